#include "Routine.h"

#include <vector>

#include "SafeList.h"

#include "Component.h"
#include "Time.h"

namespace engine {
namespace {

struct Running {
  Routine::Handle handle;  // empty while it is being resumed
  Weak<Component> owner;
  bool hasOwner = false;
};

SafeList<Running>& List() {
  static SafeList<Running> list;
  return list;
}
// The routines being resumed (one inside another when a routine starts one): they are out of the
// list while they run, so StopAll marks them here instead, and they end at their next wait.
struct Resuming {
  const Component* owner;
  bool stopped;
  Resuming* outer;
};
Resuming* gResuming = nullptr;

bool OwnerGone(const Running& r) {
  if (!r.hasOwner) return false;
  Component* c = r.owner.Get();
  return !c || !c->GetNode() || !c->GetNode()->ActiveInHierarchy();
}

// Resumes once; returns true while the routine is still suspended.
bool ResumeOne(Routine::Handle h) {
  h.promise().wait = {};
  h.resume();
  if (h.promise().error) {
    auto e = h.promise().error;
    h.destroy();
    std::rethrow_exception(e);
  }
  if (h.done()) {
    h.destroy();
    return false;
  }
  return true;
}

// Resumes a routine of `owner` (or none); returns true while it is still suspended.
bool ResumeOwned(Routine::Handle h, const Component* owner) {
  Resuming self{owner, false, gResuming};
  gResuming = &self;
  bool alive;
  try {
    alive = ResumeOne(h);
  } catch (...) {
    gResuming = self.outer;
    throw;
  }
  gResuming = self.outer;
  if (alive && self.stopped) {
    h.destroy();
    return false;
  }
  return alive;
}

bool Ready(RoutineWait& w) {
  switch (w.kind) {
    case RoutineWait::Kind::None: return true;
    case RoutineWait::Kind::Frame: return Time::FrameCount > w.sinceFrame;
    case RoutineWait::Kind::EndOfFrame: return false;
    case RoutineWait::Kind::Seconds:
      if (Time::FrameCount <= w.sinceFrame) return false;
      w.remaining -= Time::DeltaTime;
      return w.remaining <= 0;
    case RoutineWait::Kind::RealSeconds:
      if (Time::FrameCount <= w.sinceFrame) return false;
      w.remaining -= Time::UnscaledDeltaTime;
      return w.remaining <= 0;
    case RoutineWait::Kind::Until: return w.until();
  }
  return true;
}

void Walk(bool endOfFrame) {
  SafeList<Running>& list = List();
  list.ForEachEntry([&](SafeList<Running>::Id id, Running& r) {
    if (!r.handle) return;
    if (OwnerGone(r)) {
      r.handle.destroy();
      r.handle = {};
      list.Remove(id);
      return;
    }
    RoutineWait& w = r.handle.promise().wait;
    bool isEnd = w.kind == RoutineWait::Kind::EndOfFrame;
    if (endOfFrame != isEnd) return;
    if (!endOfFrame && !Ready(w)) return;
    Routine::Handle h = r.handle;
    const Component* owner = r.hasOwner ? r.owner.Get() : nullptr;
    r.handle = {};
    bool alive;
    try {
      alive = ResumeOwned(h, owner);
    } catch (...) {
      list.Remove(id);  // the failed routine is already destroyed
      throw;
    }
    // The entry stays in place while the walk lasts, whatever the routine started meanwhile.
    if (alive) r.handle = h;
    else list.Remove(id);
  });
}

}  // namespace

void detail::RoutineAwait::await_suspend(Routine::Handle h) {
  wait.sinceFrame = Time::FrameCount;
  h.promise().wait = std::move(wait);
}

void Routines::Start(Routine routine, Component* owner) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!ResumeOwned(h, owner)) return;
  Running r;
  r.handle = h;
  r.hasOwner = owner != nullptr;
  r.owner = Weak<Component>(owner);
  List().Add(std::move(r));
}

void Routines::StopAll(const Component* owner) {
  for (Resuming* r = gResuming; r; r = r->outer)
    if (owner && r->owner == owner) r->stopped = true;
  SafeList<Running>& list = List();
  list.ForEachEntry([&](SafeList<Running>::Id id, Running& r) {
    if (!r.handle || !r.hasOwner || !r.owner.Is(owner)) return;
    r.handle.destroy();
    r.handle = {};
    list.Remove(id);
  });
}

void Routines::ResumeFrameWaits() { Walk(false); }
void Routines::ResumeEndOfFrame() { Walk(true); }

int Routines::RunningCount() {
  int n = 0;
  List().Each([&](const Running& r) { n += bool(r.handle); });
  return n;
}

void Routines::Reset() {
  List().ForEach([](Running& r) {
    if (r.handle) r.handle.destroy();
    r.handle = {};
  });
  List().Clear();
}

}  // namespace engine
