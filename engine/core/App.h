#pragma once
#include <functional>

#include "engine/core/Subscription.h"

namespace engine {

// Places in the frame where engine modules hook in, in frame order:
//   Input → (per fixed step: components' FixedUpdate, then FixedStep hooks: physics, triggers)
//   → components' Update → Routines (main-thread queue, then routines waiting a frame, time or a
//   condition) → Tweens → components' LateUpdate, then LateUpdate hooks → Render → EndOfFrame
//   (routines waiting for the end of the frame, then EndOfFrame hooks) → deferred destroys →
//   pending scene load.
enum class FramePhase { Input, FixedStep, Tweens, LateUpdate, Render, EndOfFrame };

class App {
 public:
  // Hooks run in ascending `order` within their phase. Returns an id for RemoveHook.
  static int AddHook(FramePhase phase, int order, std::function<void()> fn);
  static void RemoveHook(int id);
  // A hook for as long as the returned token lives (see Component::OwnWhileEnabled).
  [[nodiscard]] static Subscription Subscribe(FramePhase phase, int order, std::function<void()> fn);

  // One frame with the given real time since the previous frame.
  static void Frame(double realDelta);
  // The headless driver: `frames` frames on a fixed clock of 1/60 s.
  static void Step(int frames = 1);
  static constexpr double HEADLESS_DELTA = 1.0 / 60.0;

  // Real-time loop at Time::TargetFrameRate until Quit(); `afterFrame` returns false to stop.
  // `delta`, when given, turns each measured frame length into the one the frame runs with (a
  // recording rounds it, a replay hands back the recorded one); a negative length ends the loop.
  static void RunRealtime(const std::function<bool()>& afterFrame = nullptr,
                          const std::function<double(double)>& delta = nullptr);

  static void Quit();
  static bool QuitRequested();

  // Tears everything down between tests: scenes, routines, queues, time and the state of every
  // module that registered a reset handler. Hooks stay, so a module hooks itself in once.
  static void Reset();
  // Called by Reset; modules that keep process-wide state register a reset too.
  static void AddResetHandler(std::function<void()> fn);
};

// How a process-wide store registers its reset, from a namespace-scope object of its own file:
//   const engine::RegisteredReset reset{&Store::Reset};
// so App::Reset() puts every store back at its start values with one call.
struct RegisteredReset {
  explicit RegisteredReset(std::function<void()> fn) { App::AddResetHandler(std::move(fn)); }
};

}  // namespace engine
