#include "MainQueue.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gQueue;
std::vector<std::function<void()>> gRunning;
}  // namespace

void MainQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(gMutex);
  gQueue.push_back(std::move(fn));
}

int MainQueue::Drain() {
  {
    std::lock_guard lock(gMutex);
    if (gQueue.empty()) return 0;
    gRunning.swap(gQueue);
  }
  int n = int(gRunning.size());
  for (auto& fn : gRunning) fn();
  gRunning.clear();
  return n;
}

void MainQueue::Clear() {
  std::lock_guard lock(gMutex);
  gQueue.clear();
}

}  // namespace engine
