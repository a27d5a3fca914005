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
  // Taken out of the shared list before running, so that a failing item never runs twice.
  std::vector<std::function<void()>> batch;
  batch.swap(gRunning);
  int n = int(batch.size());
  struct Recycle {
    std::vector<std::function<void()>>& batch;
    ~Recycle() {
      batch.clear();
      if (gRunning.empty()) gRunning.swap(batch);  // keep the storage for the next drain
    }
  } recycle{batch};
  for (auto& fn : batch) fn();
  return n;
}

void MainQueue::Clear() {
  std::lock_guard lock(gMutex);
  gQueue.clear();
}

}  // namespace engine
