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
#include "Scene.h"
#include "Time.h"

namespace engine {
namespace {

struct Hook {
  int id;
  int order;
  std::function<void()> fn;
  bool removed = false;
};

struct State {
  std::map<FramePhase, std::vector<Hook>> hooks;
  std::vector<std::function<void()>> resets;
  int nextId = 1;
  double accumulator = 0;
  bool quit = false;
  // Hooks added or removed while hooks run take effect once the walk is over: a list that moves
  // under a running hook would run one twice or skip the next.
  int walking = 0;
  std::vector<std::pair<FramePhase, Hook>> added;
  bool anyRemoved = false;
};
State& S() {
  static State s;
  return s;
}

void Insert(FramePhase phase, Hook hook) {
  auto& list = S().hooks[phase];
  list.push_back(std::move(hook));
  std::stable_sort(list.begin(), list.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
}

void Settle() {
  State& s = S();
  if (s.anyRemoved) {
    for (auto& [phase, list] : s.hooks) std::erase_if(list, [](const Hook& h) { return h.removed; });
    s.anyRemoved = false;
  }
  if (!s.added.empty()) {
    auto added = std::move(s.added);
    s.added.clear();
    for (auto& [phase, hook] : added) Insert(phase, std::move(hook));
  }
}

void RunHooks(FramePhase phase) {
  State& s = S();
  auto it = s.hooks.find(phase);
  if (it == s.hooks.end()) return;
  struct Walk {
    Walk() { ++S().walking; }
    ~Walk() {
      if (--S().walking == 0) Settle();
    }
  } walk;
  auto& list = it->second;
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i].removed) list[i].fn();
}

}  // namespace

int App::AddHook(FramePhase phase, int order, std::function<void()> fn) {
  State& s = S();
  int id = s.nextId++;
  if (s.walking > 0) s.added.push_back({phase, Hook{id, order, std::move(fn)}});
  else Insert(phase, Hook{id, order, std::move(fn)});
  return id;
}

void App::RemoveHook(int id) {
  State& s = S();
  std::erase_if(s.added, [id](const auto& p) { return p.second.id == id; });
  for (auto& [phase, list] : s.hooks) {
    if (s.walking == 0) {
      std::erase_if(list, [id](const Hook& h) { return h.id == id; });
      continue;
    }
    // Marked only: the hook may be the one running.
    for (auto& h : list)
      if (h.id == id) h.removed = s.anyRemoved = true;
  }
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
