#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "Object.h"

namespace engine {

class Component;

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, Frame, EndOfFrame, Seconds, RealSeconds, Until };
  Kind kind = Kind::None;
  double remaining = 0;
  std::function<bool()> until;
  std::int64_t sinceFrame = 0;
};

// A routine is a C++20 coroutine returning Routine, with these waits:
//   co_await WaitForFrame{};             resumes next frame, after Update
//   co_await WaitForEndOfFrame{};        resumes after rendering (screen capture)
//   co_await WaitForSeconds{1.5f};       scaled game time (frozen at time scale 0)
//   co_await WaitForSecondsRealtime{3};  unscaled time
//   co_await WaitUntil{[&]{ return done; }};
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

namespace detail {
struct RoutineAwait {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForFrame : detail::RoutineAwait {
  WaitForFrame() { wait.kind = RoutineWait::Kind::Frame; }
};
struct WaitForEndOfFrame : detail::RoutineAwait {
  WaitForEndOfFrame() { wait.kind = RoutineWait::Kind::EndOfFrame; }
};
struct WaitForSeconds : detail::RoutineAwait {
  explicit WaitForSeconds(double s) { wait.kind = RoutineWait::Kind::Seconds; wait.remaining = s; }
};
struct WaitForSecondsRealtime : detail::RoutineAwait {
  explicit WaitForSecondsRealtime(double s) { wait.kind = RoutineWait::Kind::RealSeconds; wait.remaining = s; }
};
struct WaitUntil : detail::RoutineAwait {
  explicit WaitUntil(std::function<bool()> f) { wait.kind = RoutineWait::Kind::Until; wait.until = std::move(f); }
};

// The scheduler the frame loop drives. Routines without an owner run until they finish.
class Routines {
 public:
  static void Start(Routine routine, Component* owner = nullptr);
  static void StopAll(const Component* owner);
  // Frame-loop steps.
  static void ResumeFrameWaits();
  static void ResumeEndOfFrame();
  static int RunningCount();
  static void Reset();
};

}  // namespace engine
