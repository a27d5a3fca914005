#include "App.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "Lifecycle.h"
#include "MainQueue.h"
#include "Routine.h"
#include "Scene.h"
#include "Time.h"

namespace engine {
namespace {

struct Hook {
  int id;
  int order;
  std::function<void()> fn;
};

struct State {
  std::map<FramePhase, std::vector<Hook>> hooks;
  std::vector<std::function<void()>> resets;
  int nextId = 1;
  double accumulator = 0;
  bool quit = false;
};
State& S() {
  static State s;
  return s;
}

void RunHooks(FramePhase phase) {
  auto it = S().hooks.find(phase);
  if (it == S().hooks.end()) return;
  // Hooks are set up at start; index walk tolerates one being added meanwhile.
  auto& list = it->second;
  for (size_t i = 0; i < list.size(); ++i) list[i].fn();
}

}  // namespace

int App::AddHook(FramePhase phase, int order, std::function<void()> fn) {
  int id = S().nextId++;
  auto& list = S().hooks[phase];
  list.push_back({id, order, std::move(fn)});
  std::stable_sort(list.begin(), list.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
  return id;
}

void App::RemoveHook(int id) {
  for (auto& [phase, list] : S().hooks) std::erase_if(list, [id](const Hook& h) { return h.id == id; });
}

void App::Frame(double realDelta) {
  State& s = S();
  ++Time::FrameCount;
  Time::RealtimeSinceStartup += realDelta;
  Time::UnscaledDeltaTime = float(realDelta);
  Time::UnscaledTime += realDelta;
  double capped = std::min(realDelta, double(Time::MaximumDeltaTime));
  double scaled = capped * Time::TimeScale;

  RunHooks(FramePhase::Input);

  // Fixed steps on the scaled-time accumulator: the step length follows FixedDeltaTime, which the
  // game scales together with the time scale, so steps keep their real-time rate.
  if (Time::TimeScale > 0 && Time::FixedDeltaTime > 0) {
    s.accumulator += scaled;
    const double eps = 1e-9;
    while (s.accumulator + eps >= Time::FixedDeltaTime) {
      s.accumulator -= Time::FixedDeltaTime;
      Time::InFixedStep = true;
      Time::DeltaTime = Time::FixedDeltaTime;
      Lifecycle::RunStarts();
      Lifecycle::DispatchFixedUpdate();
      RunHooks(FramePhase::FixedStep);
      Time::InFixedStep = false;
      if (Time::TimeScale <= 0 || Time::FixedDeltaTime <= 0) break;
    }
    if (s.accumulator < 0) s.accumulator = 0;
  }

  Time::DeltaTime = float(scaled);
  Time::TimeSinceStart += scaled;
  Lifecycle::RunStarts();
  Lifecycle::DispatchUpdate();

  MainQueue::Drain();
  Routines::ResumeFrameWaits();

  RunHooks(FramePhase::Tweens);

  Lifecycle::DispatchLateUpdate();
  RunHooks(FramePhase::LateUpdate);

  RunHooks(FramePhase::Render);

  Routines::ResumeEndOfFrame();
  RunHooks(FramePhase::EndOfFrame);

  Lifecycle::ProcessDestroys();
  SceneManager::ProcessPendingLoad();
}

void App::Step(int frames) {
  for (int i = 0; i < frames; ++i) Frame(HEADLESS_DELTA);
}

void App::RunRealtime(const std::function<bool()>& afterFrame) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!S().quit) {
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    Frame(dt);
    if (afterFrame && !afterFrame()) break;
    if (Time::TargetFrameRate > 0) {
      auto target = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / Time::TargetFrameRate));
      if (Clock::now() < target) std::this_thread::sleep_until(target);
    }
  }
}

void App::Quit() { S().quit = true; }
bool App::QuitRequested() { return S().quit; }

void App::AddResetHandler(std::function<void()> fn) { S().resets.push_back(std::move(fn)); }

void App::Reset() {
  State& s = S();
  SceneManager::Reset();
  Routines::Reset();
  Lifecycle::Reset();
  MainQueue::Clear();
  for (auto& r : s.resets) r();
  Time::Reset();
  s.accumulator = 0;
  s.quit = false;
}

}  // namespace engine
