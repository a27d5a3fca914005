#include "Routine.h"

#include <vector>

#include "Component.h"
#include "Time.h"

namespace engine {
namespace {

struct Running {
  Routine::Handle handle;
  Weak<Component> owner;
  bool hasOwner = false;
};

std::vector<Running>& List() {
  static std::vector<Running> list;
  return list;
}
int gWalkDepth = 0;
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

void Compact() {
  if (gWalkDepth > 0) return;
  auto& l = List();
  std::erase_if(l, [](const Running& r) { return !r.handle; });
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
  auto& l = List();
  size_t n = l.size();
  ++gWalkDepth;
  for (size_t i = 0; i < n; ++i) {
    Running& r = l[i];
    if (!r.handle) continue;
    if (OwnerGone(r)) {
      r.handle.destroy();
      l[i].handle = {};
      continue;
    }
    RoutineWait& w = r.handle.promise().wait;
    bool isEnd = w.kind == RoutineWait::Kind::EndOfFrame;
    if (endOfFrame != isEnd) continue;
    if (!endOfFrame && !Ready(w)) continue;
    Routine::Handle h = r.handle;
    const Component* owner = r.hasOwner ? r.owner.Get() : nullptr;
    l[i].handle = {};
    bool alive;
    try {
      alive = ResumeOwned(h, owner);
    } catch (...) {
      --gWalkDepth;
      Compact();
      throw;
    }
    if (alive) List()[i].handle = h;  // the list may have grown (not moved past i's slot)
  }
  --gWalkDepth;
  Compact();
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
  List().push_back(std::move(r));
}

void Routines::StopAll(const Component* owner) {
  for (Resuming* r = gResuming; r; r = r->outer)
    if (owner && r->owner == owner) r->stopped = true;
  for (auto& r : List())
    if (r.handle && r.hasOwner && r.owner.Is(owner)) {
      r.handle.destroy();
      r.handle = {};
    }
  Compact();
}

void Routines::ResumeFrameWaits() { Walk(false); }
void Routines::ResumeEndOfFrame() { Walk(true); }

int Routines::RunningCount() {
  int n = 0;
  for (auto& r : List())
    if (r.handle) ++n;
  return n;
}

void Routines::Reset() {
  for (auto& r : List())
    if (r.handle) r.handle.destroy();
  List().clear();
}

}  // namespace engine
