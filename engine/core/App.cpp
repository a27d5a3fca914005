#include "App.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "Lifecycle.h"
#include "MainQueue.h"
#include "Routine.h"
#include "SafeList.h"
#include "Scene.h"
#include "Time.h"

namespace engine {
namespace {

struct Hook {
  int id = 0;
  int order = 0;
  std::function<void()> fn;
};

struct State {
  // Each phase's hooks, in ascending order. One added while hooks run waits for the next walk
  // and only then takes its place by order.
  std::map<FramePhase, SafeList<Hook>> hooks;
  std::vector<std::function<void()>> resets;
  int nextId = 1;
  double accumulator = 0;
  bool quit = false;
};
State& S() {
  static State s;
  return s;
}

bool Earlier(const Hook& a, const Hook& b) { return a.order < b.order; }

void RunHooks(FramePhase phase) {
  State& s = S();
  auto it = s.hooks.find(phase);
  if (it == s.hooks.end()) return;
  SafeList<Hook>& list = it->second;
  list.ForEach([](const Hook& h) { h.fn(); });
  list.Sort(Earlier);
}

}  // namespace

int App::AddHook(FramePhase phase, int order, std::function<void()> fn) {
  State& s = S();
  int id = s.nextId++;
  SafeList<Hook>& list = s.hooks[phase];
  list.Add(Hook{id, order, std::move(fn)});
  list.Sort(Earlier);  // waits for the end of the walk when hooks run
  return id;
}

Subscription App::Subscribe(FramePhase phase, int order, std::function<void()> fn) {
  State& s = S();
  SafeList<Hook>& list = s.hooks[phase];
  Subscription token = list.Subscribe(Hook{s.nextId++, order, std::move(fn)});
  list.Sort(Earlier);
  return token;
}

void App::RemoveHook(int id) {
  for (auto& [phase, list] : S().hooks) list.RemoveLast([id](const Hook& h) { return h.id == id; });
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
    // A float step length is a hair off its decimal value; without some slack a step that lands
    // exactly on a frame (every 0.1 s at 60 fps and 50 steps a second) could slip a frame late.
    const double eps = Time::FixedDeltaTime * 1e-4;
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

void App::RunRealtime(const std::function<bool()>& afterFrame, const std::function<double(double)>& delta) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!S().quit) {
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (delta) dt = delta(dt);
    if (dt < 0) break;  // the frames to play are over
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
