/*
 * Runs all tweens from a pool of reused slots, which handles name by index and generation. Once a
 * frame the hook calls Advance, which steps the top-level tweens in the order they were made; Play
 * then reads start values, applies the eased value and runs callbacks, and a sequence plays its
 * parts from its own time. Callbacks may create, kill or complete tweens at any point, so an ended
 * tween is just marked, and its slot is freed when the outermost Scope closes. Code that runs a
 * callback must therefore hold a Scope and check Going afterwards.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

// Frame deltas are floats; sums of them land a hair either side of round durations. Within this
// a tween counts as having reached a time, so that d seconds take exactly d * 60 frames at 60 fps.
constexpr double EPS = 1e-6;

// Dead means ended but not yet freed: one of the tween's callbacks may still be running, and its
// handle can still read the duration and elapsed time.
enum class State : std::uint8_t { Free, Running, Dead };

// The order matters: IsNodeKind and the default ease in Allocate test ranges of these values, so a
// new kind has to go inside or outside those ranges on purpose.
enum class Kind : std::uint8_t {
  Call,
  Sequence,
  Position,
  PositionX,
  PositionY,
  LocalPosition,
  LocalPositionX,
  LocalPositionY,
  Scale,
  ScaleX,
  ScaleY,
  Rotation,
  LocalRotation,
  LocalRotationBy,
  LocalEuler,
  PunchPosition,
  PunchScale,
  PunchRotation,
  Shake,
  Float,
  Vector2,
  Vector3,
  Colour,
};

bool IsNodeKind(Kind k) { return k >= Kind::Position && k <= Kind::Shake; }

template <class T>
struct Access {
  // Empty for tweens made with a given start value, which skip reading it.
  std::function<T()> get;
  std::function<void(T)> set;
};

struct Slot {
  // Raised each time the slot is freed, so handles and entries of the earlier tween no longer
  // match.
  std::uint32_t generation = 1;
  State state = State::Free;
  Kind kind = Kind::Call;
  bool unscaled = false;
  bool started = false;    // start values read
  bool finished = false;   // a part of a sequence that is done (or killed)
  bool completing = false; // inside its own completion, so a nested Complete leaves it alone
  bool useCurve = false;
  bool hasId = false;
  bool hasTarget = false;
  bool hasFrom = false;
  bool snapping = false;
  bool fadeOut = true;
  Ease ease = DEFAULT_EASE;
  // The frame the tween was made in; Advance skips it during that frame.
  std::int64_t bornFrame = 0;
  // Includes the delay. A top-level tween adds up frame deltas here, while a part gets the value
  // from its sequence's time.
  double elapsed = 0;
  float delay = 0;
  float duration = 0;
  float from[4]{};
  // The end value, or for punches and shakes the strength along each axis. A LocalRotationBy holds
  // the amount to turn until Startup adds the start angle.
  float to[4]{};
  int vibrato = 10;
  float elasticity = 1;
  float randomness = 90;
  int shakeSegment = -1;
  float shakeAngle = 0;
  Vec2 shakeFrom, shakeTo;
  // Sequence structure: parts are linked in order of their start time.
  int parent = -1;
  int firstChild = -1;
  int nextSibling = -1;
  // Seconds from the start of the sequence that holds this part, before the part's own delay.
  float startAt = 0;
  // For a sequence, the start of the part last appended or inserted, which the next Join shares.
  float joinAt = 0;
  AnimationCurve curve;
  std::string id;
  Weak<Object> target;
  Weak<Node> node;
  // The alternative held must match the kind, because std::get throws on any other.
  std::variant<std::monostate, Access<float>, Access<Vec2>, Access<Vec3>, Access<Color>> access;
  std::function<void()> call;  // delayed calls and sequence callbacks
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
};

// A place in the active list. The generation tells a stale entry from a new tween that has taken
// over the same slot.
struct Entry {
  int index;
  std::uint32_t generation;
};

// Slots in fixed blocks, so that they stay put while callbacks add tweens.
class SlotStore {
 public:
  static constexpr size_t BLOCK = 64;
  size_t size() const { return count_; }
  // Slot 70 is place 6 of block 1. Growing moves the block pointers and not the slots, so a Slot&
  // stays valid while tweens are added.
  Slot& operator[](size_t i) { return blocks_[i / BLOCK][i % BLOCK]; }
  void emplace_back() {
    if (count_ == blocks_.size() * BLOCK) blocks_.push_back(std::make_unique<Slot[]>(BLOCK));
    ++count_;
  }

 private:
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  size_t count_ = 0;
};

struct Pool {
  SlotStore slots;
  std::vector<int> freeList;
  std::vector<Entry> active;  // top-level tweens in the order they were made
  // Above zero no slot is freed by Reclaim, and Advance refuses to start a second walk.
  int depth = 0;              // walks, kills and completions under way
  bool reclaim = false;       // a tween ended or joined a sequence since the last reclaim
  bool hooked = false;
  int hookId = 0;
  bool resetRegistered = false;
};

// Constant-initialised: usable from any start-up code, whatever the order of initialisation.
constinit Pool gPool;
Pool& P() { return gPool; }

void Advance(float scaledDelta, float unscaledDelta);
void ResetAll();

void EnsureHooked() {
  Pool& p = P();
  // Tracked apart from the frame hook: ResetAll takes the hook off but leaves the handler, so the
  // handler is registered once while the hook can be added again.
  if (!p.resetRegistered) {
    App::AddResetHandler(ResetAll);
    p.resetRegistered = true;
  }
  if (!p.hooked) {
    p.hookId = App::AddHook(FramePhase::Tweens, 0, [] { Advance(Time::DeltaTime, Time::UnscaledDeltaTime); });
    p.hooked = true;
  }
}

Slot& At(int index) { return P().slots[size_t(index)]; }

// The slot a handle names while it is still handed out.
Slot* Get(detail::TweenRef r) {
  Pool& p = P();
  // A default or outdated handle gives null here instead of reaching another tween's slot.
  if (r.index < 0 || size_t(r.index) >= p.slots.size()) return nullptr;
  Slot& s = p.slots[size_t(r.index)];
  if (s.generation != r.generation || s.state == State::Free) return nullptr;
  return &s;
}

// Still running: not ended, and for a part of a sequence, neither done nor in an ended sequence.
bool Going(int index, std::uint32_t generation) {
  Slot& s = At(index);
  if (s.generation != generation || s.state != State::Running || s.finished) return false;
  if (s.parent < 0) return true;
  // A part is freed together with its sequence, so the parent index is valid for as long as the
  // part is. The climb goes on to the outermost sequence, so killing that one stops everything
  // nested in it.
  return Going(s.parent, At(s.parent).generation);
}
bool Going(detail::TweenRef r) { return Get(r) && Going(r.index, r.generation); }

bool TargetsAlive(const Slot& s) {
  if (s.hasTarget && !s.target.Get()) return false;
  // The node is checked apart from the target, since SetTarget can point a node tween at another
  // object or at none, and Startup and Apply use the node without a null test.
  if (IsNodeKind(s.kind) && !s.node.Get()) return false;
  return true;
}

void MarkDead(Slot& s) {
  s.state = State::Dead;
  P().reclaim = true;
}

// Ends without running anything more.
void EndQuietly(Slot& s) {
  // An ended part stays linked in its sequence and is skipped from then on; its slot goes when the
  // sequence is released.
  if (s.parent >= 0) s.finished = true;
  else MarkDead(s);
}

int Allocate(Kind kind) {
  EnsureHooked();
  Pool& p = P();
  int index;
  if (!p.freeList.empty()) {
    index = p.freeList.back();
    p.freeList.pop_back();
  } else {
    p.slots.emplace_back();
    index = int(p.slots.size()) - 1;
    // Room for every slot is reserved here, so that putting slots back in Release does not have to
    // allocate.
    p.freeList.reserve(p.slots.size());
  }
  Slot& s = p.slots[size_t(index)];
  s.state = State::Running;
  s.kind = kind;
  // Settings are reset when a slot is handed out; the id, curve, references and callbacks were
  // already cleared by Release.
  s.unscaled = s.started = s.finished = s.completing = s.useCurve = s.hasId = s.hasTarget = s.hasFrom = false;
  s.snapping = false;
  s.fadeOut = true;
  // Sequences, punches and shakes start out linear, because an ease would warp the timing of the
  // parts or swings. SetEase can still give them one.
  s.ease = (kind == Kind::Sequence || (kind >= Kind::PunchPosition && kind <= Kind::Shake)) ? Ease::Linear : DEFAULT_EASE;
  s.bornFrame = Time::FrameCount;
  s.elapsed = 0;
  s.delay = s.duration = 0;
  std::fill(std::begin(s.from), std::end(s.from), 0.0f);
  std::fill(std::begin(s.to), std::end(s.to), 0.0f);
  s.vibrato = 10;
  s.elasticity = 1;
  s.randomness = 90;
  s.shakeSegment = -1;
  s.shakeAngle = 0;
  s.shakeFrom = s.shakeTo = {};
  s.parent = s.firstChild = s.nextSibling = -1;
  s.startAt = s.joinAt = 0;
  // Every tween begins as a top-level one. If a sequence takes it in, Reclaim drops this entry
  // later.
  p.active.push_back({index, s.generation});
  return index;
}

void Release(int index) {
  Slot& s = At(index);
  // Parts are released first, nested sequences included, and each link is read before its slot is
  // given back.
  for (int c = s.firstChild; c >= 0;) {
    int next = At(c).nextSibling;
    Release(c);
    c = next;
  }
  s.state = State::Free;
  // From here on the old handles fail in Get, even once the slot is in use again.
  ++s.generation;
  s.curve.keys.clear();
  s.id.clear();
  s.target.Reset();
  s.node.Reset();
  s.access = std::monostate{};
  s.call = nullptr;
  s.onUpdate = nullptr;
  s.onComplete = nullptr;
  P().freeList.push_back(index);
}

// Frees ended tweens and drops stale entries; only when no walk or callback is under way, since a
// callback of the tween being freed may be running.
void Reclaim() {
  Pool& p = P();
  if (!p.reclaim) return;
  p.reclaim = false;
  // Compacts the list in place: kept entries slide down in their old order, so tweens go on being
  // stepped in the order they were made.
  size_t w = 0;
  for (size_t r = 0; r < p.active.size(); ++r) {
    Entry e = p.active[r];
    Slot& s = At(e.index);
    // The slot was freed, and perhaps reused, since this entry was written.
    if (s.generation != e.generation || s.state == State::Free) continue;
    if (s.parent >= 0) continue;  // now played by its sequence
    if (s.state == State::Dead) {
      Release(e.index);
      continue;
    }
    p.active[w++] = e;
  }
  p.active.resize(w);
}

struct Scope {
  Scope() { ++P().depth; }
  ~Scope() {
    // Scopes nest when a callback kills or completes tweens; just the outermost one frees slots,
    // after every callback has returned.
    if (--P().depth == 0) Reclaim();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

float Eased(const Slot& s, float p) { return s.useCurve ? s.curve.Evaluate(p) : Evaluate(s.ease, p); }

Vec3 V3(const float* v) { return {v[0], v[1], v[2]}; }
void Put(float* dst, Vec3 v) {
  dst[0] = v.x;
  dst[1] = v.y;
  dst[2] = v.z;
}
Vec3 Mix3(const Slot& s, float e) { return Lerp(V3(s.from), V3(s.to), e); }
// The weight e may lie outside 0..1, as with OutBack, and the value then goes past its end for a
// while.
float Mix(const Slot& s, int i, float e) { return s.from[i] + (s.to[i] - s.from[i]) * e; }

// The swing of a punch at normalised time p: `vibrato` whole swings dying out linearly, the
// swings past the start scaled by the elasticity.
float PunchWave(float p, int vibrato, float elasticity) {
  // An exact 0 at the end puts the node back on its start value without a rounding error left from
  // the sine.
  if (p >= 1) return 0;
  float w = std::sin(2 * PI * float(std::max(vibrato, 1)) * p);
  // Half-waves on the far side of the start are damped: with vibrato 1 and elasticity 0.5, p =
  // 0.75 gives -1, then -0.5, and after the fade -0.125. Elasticity 0 removes them.
  if (w < 0) w *= Clamp01(elasticity);
  return w * (1 - p);
}

Vec2 ShakePoint(Slot& s, int k, int count) {
  // With fading on and 10 points, point 0 has full strength and point 5 half of it.
  float amount = s.fadeOut ? 1 - float(k) / float(count) : 1;
  // The first direction is random; later ones turn about half a circle from the last, give or take
  // the randomness, so the node keeps crossing its start. Randomness 0 gives exact opposites.
  if (k == 0) s.shakeAngle = Random::Float(0, 360);
  else s.shakeAngle += 180 + Random::Float(-s.randomness, s.randomness);
  s.shakeAngle = std::fmod(s.shakeAngle, 360.0f);
  float a = s.shakeAngle * DEG2RAD;
  return {std::cos(a) * s.to[0] * amount, std::sin(a) * s.to[1] * amount};
}

// The shake's offset at normalised time p: straight runs between random points, the last run
// back to the start. Every point is drawn once, whatever the frame rate.
Vec2 ShakeOffset(Slot& s, float p) {
  int count = std::max(s.vibrato, 1);
  if (p >= 1) return {};
  // With 10 runs, p = 0.25 falls in run 2, halfway along it. The limit covers a p just below 1
  // whose product rounds up to the count.
  int segment = std::min(int(p * float(count)), count - 1);
  // A long frame can jump over several runs. Their points are still drawn one by one, because each
  // angle builds on the one before.
  while (s.shakeSegment < segment) {
    ++s.shakeSegment;
    s.shakeFrom = s.shakeTo;
    // The last run aims at zero, so the shake arrives at the start instead of jumping there.
    s.shakeTo = s.shakeSegment == count - 1 ? Vec2{} : ShakePoint(s, s.shakeSegment, count);
  }
  return Lerp(s.shakeFrom, s.shakeTo, p * float(count) - float(segment));
}

// Reads the start values when the tween starts (after its delay).
void Startup(Slot& s) {
  // Start values are read once, on the first Play, so moves made during the delay or by earlier
  // parts of a sequence are taken into account.
  s.started = true;
  Node* n = s.node.Get();
  switch (s.kind) {
    case Kind::Position: Put(s.from, n->Position()); break;
    case Kind::PositionX: s.from[0] = n->Position().x; break;
    case Kind::PositionY: s.from[0] = n->Position().y; break;
    case Kind::LocalPosition: Put(s.from, n->LocalPosition()); break;
    case Kind::LocalPositionX: s.from[0] = n->LocalPosition().x; break;
    case Kind::LocalPositionY: s.from[0] = n->LocalPosition().y; break;
    case Kind::Scale: Put(s.from, n->LocalScale()); break;
    case Kind::ScaleX: s.from[0] = n->LocalScale().x; break;
    case Kind::ScaleY: s.from[0] = n->LocalScale().y; break;
    case Kind::Rotation:
      s.from[0] = n->Rotation();
      // The target is restated as the start plus the difference. With a start of 350 and a
      // difference of 20 the mix runs up to 370 instead of back to 10.
      s.to[0] = s.from[0] + DeltaAngle(s.from[0], s.to[0]);
      break;
    case Kind::LocalRotation:
      s.from[0] = n->LocalRotation();
      s.to[0] = s.from[0] + DeltaAngle(s.from[0], s.to[0]);
      break;
    case Kind::LocalRotationBy:
      s.from[0] = n->LocalRotation();
      // Turns the amount into an end angle: a start of 30 and a turn of 90 give 120.
      s.to[0] += s.from[0];
      break;
    case Kind::LocalEuler: Put(s.from, n->LocalEuler()); break;
    case Kind::PunchPosition: Put(s.from, n->LocalPosition()); break;
    case Kind::PunchScale: Put(s.from, n->LocalScale()); break;
    case Kind::PunchRotation: Put(s.from, n->LocalEuler()); break;
    case Kind::Shake:
      Put(s.from, n->LocalPosition());
      // Clears the run reached and the last point, so the first run sets out from zero offset.
      s.shakeSegment = -1;
      s.shakeTo = {};
      break;
    case Kind::Float:
      // A given start value is kept, and the getter, which is empty for those tweens, is not
      // called.
      if (!s.hasFrom) s.from[0] = std::get<Access<float>>(s.access).get();
      break;
    case Kind::Vector2:
      if (!s.hasFrom) {
        Vec2 v = std::get<Access<Vec2>>(s.access).get();
        s.from[0] = v.x;
        s.from[1] = v.y;
      }
      break;
    case Kind::Vector3:
      if (!s.hasFrom) Put(s.from, std::get<Access<Vec3>>(s.access).get());
      break;
    case Kind::Colour:
      if (!s.hasFrom) {
        Color c = std::get<Access<Color>>(s.access).get();
        s.from[0] = c.r, s.from[1] = c.g, s.from[2] = c.b, s.from[3] = c.a;
      }
      break;
    case Kind::Call:
    case Kind::Sequence: break;
  }
}

void Apply(Slot& s, float p) {
  float e = Eased(s, p);
  Node* n = s.node.Get();
  switch (s.kind) {
    case Kind::Position: n->SetPosition(Mix3(s, e)); break;
    case Kind::PositionX: {
      // Reads the current position again and replaces one axis, so a MoveX and a MoveY, or other
      // code moving the other axes, can work on one node together.
      Vec3 v = n->Position();
      v.x = Mix(s, 0, e);
      n->SetPosition(v);
      break;
    }
    case Kind::PositionY: {
      Vec3 v = n->Position();
      v.y = Mix(s, 0, e);
      n->SetPosition(v);
      break;
    }
    case Kind::LocalPosition: n->SetLocalPosition(Mix3(s, e)); break;
    case Kind::LocalPositionX: {
      Vec3 v = n->LocalPosition();
      v.x = Mix(s, 0, e);
      n->SetLocalPosition(v);
      break;
    }
    case Kind::LocalPositionY: {
      Vec3 v = n->LocalPosition();
      v.y = Mix(s, 0, e);
      n->SetLocalPosition(v);
      break;
    }
    case Kind::Scale: n->SetLocalScale(Mix3(s, e)); break;
    case Kind::ScaleX: {
      Vec3 v = n->LocalScale();
      v.x = Mix(s, 0, e);
      n->SetLocalScale(v);
      break;
    }
    case Kind::ScaleY: {
      Vec3 v = n->LocalScale();
      v.y = Mix(s, 0, e);
      n->SetLocalScale(v);
      break;
    }
    case Kind::Rotation: n->SetRotation(Mix(s, 0, e)); break;
    case Kind::LocalRotation:
    case Kind::LocalRotationBy: n->SetLocalRotation(Mix(s, 0, e)); break;
    case Kind::LocalEuler: n->SetLocalEuler(Mix3(s, e)); break;
    case Kind::PunchPosition:
      // The punch is added to the value read at the start, not to the current one, so swings do
      // not build up from frame to frame.
      n->SetLocalPosition(V3(s.from) + V3(s.to) * PunchWave(e, s.vibrato, s.elasticity));
      break;
    case Kind::PunchScale: n->SetLocalScale(V3(s.from) + V3(s.to) * PunchWave(e, s.vibrato, s.elasticity)); break;
    case Kind::PunchRotation:
      n->SetLocalEuler(V3(s.from) + V3(s.to) * PunchWave(e, s.vibrato, s.elasticity));
      break;
    case Kind::Shake: {
      Vec3 v = V3(s.from);
      // Tests the plain time and not the eased one, so the last step restores the start position
      // whatever the ease. Rounding is skipped there too, which brings back a start that was not
      // whole.
      if (p < 1) {
        Vec2 o = ShakeOffset(s, e);
        v.x += o.x;
        v.y += o.y;
        if (s.snapping) {
          v.x = std::round(v.x);
          v.y = std::round(v.y);
        }
      }
      n->SetLocalPosition(v);
      break;
    }
    case Kind::Float: std::get<Access<float>>(s.access).set(Mix(s, 0, e)); break;
    case Kind::Vector2: std::get<Access<Vec2>>(s.access).set({Mix(s, 0, e), Mix(s, 1, e)}); break;
    case Kind::Vector3: std::get<Access<Vec3>>(s.access).set(Mix3(s, e)); break;
    case Kind::Colour:
      std::get<Access<Color>>(s.access).set({Mix(s, 0, e), Mix(s, 1, e), Mix(s, 2, e), Mix(s, 3, e)});
      break;
    case Kind::Call:
    case Kind::Sequence: break;
  }
}

void Play(int index, std::uint32_t generation, double t);

// Plays the parts reached by sequence time t, in order of their start times.
void PlaySequence(int index, std::uint32_t generation, double t) {
  Slot& s = At(index);
  // An ease on a sequence bends the time its parts see: 1 s into a 2 s sequence with InQuad gives
  // 0.25 of the length, so the parts are played at 0.5 s. The clamp holds an overshooting ease
  // inside the sequence.
  double at = t;
  if (s.duration > 0 && (s.useCurve || s.ease != Ease::Linear))
    at = std::clamp(double(Eased(s, float(t / s.duration))), 0.0, 1.0) * s.duration;
  for (int c = s.firstChild; c >= 0;) {
    Slot& part = At(c);
    // Finished parts are not played again, even if a curve takes the time backwards.
    if (!part.finished && at + EPS >= part.startAt) {
      double local = at - part.startAt;
      // The part's delay counts from its start: start 1, delay 0.5 and sequence time 1.75 play it
      // at 0.25. Its time may lie past its end, and Play then finishes it.
      if (local + EPS >= part.delay) Play(c, part.generation, std::max(0.0, local - part.delay));
      // A callback in the part may have ended this sequence, and then the later parts must not
      // run.
      if (!Going(index, generation)) return;
    }
    // The link is read after the part has played, so a part that a callback has just added behind
    // it is reached in this same walk.
    c = part.nextSibling;
  }
}

// Shows the tween at its own time t (delay excluded), runs its update and, at its end, its
// completion. Any callback may end it, or its sequence; every step checks.
void Play(int index, std::uint32_t generation, double t) {
  Slot& s = At(index);
  // A tween whose object is gone ends without OnComplete, as there is nothing left to write to.
  if (!TargetsAlive(s)) {
    EndQuietly(s);
    return;
  }
  // The tolerance lets a sum a hair short of the duration count as the end, and t is then set to
  // the exact duration so that the end value is hit.
  bool done = t + EPS >= s.duration;
  if (done) t = s.duration;
  // Top-level tweens have had their time added in Step; a part has no clock of its own.
  if (s.parent >= 0) s.elapsed = t + s.delay;
  if (s.kind == Kind::Sequence) {
    PlaySequence(index, generation, t);
  } else if (s.kind != Kind::Call) {
    if (!s.started) {
      Startup(s);
      // Reading the start value may run the caller's getter, which can end this tween.
      if (!Going(index, generation)) return;
    }
    // A zero duration goes straight to the end value, which also avoids dividing by zero.
    Apply(s, s.duration > 0 ? Clamp01(float(t / s.duration)) : 1.0f);
  }
  if (!Going(index, generation)) return;
  if (s.onUpdate) {
    s.onUpdate();
    if (!Going(index, generation)) return;
  }
  if (!done) return;
  // Ended before its completion steps run: they see it as no longer tweening.
  if (s.parent >= 0) s.finished = true;
  else MarkDead(s);
  // The slot is still held although the tween has ended, because every path into Play has a Scope
  // open; the function is not destroyed while it runs. A delayed call's own function comes before
  // OnComplete.
  if (s.call) s.call();
  if (s.onComplete) s.onComplete();
}

void Step(const Entry& e, double delta) {
  Slot& s = At(e.index);
  s.elapsed += delta;
  if (s.elapsed + EPS < s.delay) {
    // A waiting tween whose target has gone ends now instead of at the end of its delay.
    if (!TargetsAlive(s)) MarkDead(s);
    return;
  }
  // Time beyond the delay is not lost: a delay of 0.5 with 0.51 elapsed plays at 0.01.
  Play(e.index, e.generation, std::max(0.0, s.elapsed - s.delay));  // checks the targets itself
}

void CompleteTop(int index, std::uint32_t generation) {
  Slot& s = At(index);
  if (!TargetsAlive(s)) {
    MarkDead(s);
    return;
  }
  // Set before any callback runs: an OnUpdate that calls Complete on its own tween would otherwise
  // start the same completion again without end.
  s.completing = true;
  s.elapsed = std::max(s.elapsed, double(s.delay) + s.duration);
  // Playing at full length ends the tween in one step. A sequence plays its unfinished parts in
  // order on the way, with their callbacks.
  Play(index, generation, s.duration);
}

void Advance(float scaledDelta, float unscaledDelta) {
  Pool& p = P();
  // A callback that leads back here must not step the tweens again in the middle of the walk.
  if (p.depth > 0) return;
  Scope scope;
  const std::int64_t frame = Time::FrameCount;
  // Tweens made during this walk sit past `n`; they start on the next one.
  size_t n = p.active.size();
  for (size_t i = 0; i < n; ++i) {
    // Copied, because a callback that makes a tween can reallocate the active list.
    Entry e = p.active[i];
    Slot& s = At(e.index);
    // A tween made earlier in this frame waits for the next one, so the delta of a frame already
    // under way is not counted as its time.
    if (s.generation != e.generation || s.state != State::Running || s.parent >= 0 || s.bornFrame == frame) continue;
    // The clock is chosen by the top-level tween; parts take their time from the sequence,
    // whatever their own setting.
    Step(e, s.unscaled ? unscaledDelta : scaledDelta);
  }
}

void ResetAll() {
  Pool& p = P();
  // Walks the slots and not the active list, where parts are not kept.
  for (size_t i = 0; i < p.slots.size(); ++i) {
    Slot& s = p.slots[i];
    if (s.state == State::Free) continue;
    // Parts are released with their sequence.
    if (s.parent >= 0 && At(s.parent).state != State::Free) continue;
    s.parent = -1;
    Release(int(i));
  }
  p.active.clear();
  p.depth = 0;
  p.reclaim = false;
  // The next tween made, or RegisterTweenSystem, puts the hook back.
  if (p.hooked) App::RemoveHook(p.hookId);
  p.hooked = false;
}

// Ends the matching tweens without running their completion and returns how many there were. Parts
// are not matched by their own tag or target; they stop when their sequence does.
template <class Match>
int KillWhere(Match match) {
  Pool& p = P();
  // If this was called from a tween callback, the slots are freed when the outer walk ends,
  // otherwise on return.
  Scope scope;
  int count = 0;
  for (size_t i = 0; i < p.active.size(); ++i) {
    Entry e = p.active[i];
    Slot& s = At(e.index);
    if (s.generation != e.generation || s.state != State::Running || s.parent >= 0 || !match(s)) continue;
    MarkDead(s);
    ++count;
  }
  return count;
}

// Brings the matching top-level tweens to their end at once, in the order they were made,
// callbacks included.
template <class Match>
int CompleteWhere(Match match) {
  Pool& p = P();
  Scope scope;
  int count = 0;
  // Only the tweens running now: those that completion steps start are left to run.
  size_t n = p.active.size();
  for (size_t i = 0; i < n; ++i) {
    Entry e = p.active[i];
    Slot& s = At(e.index);
    // Checked afresh for each entry, since an earlier completion may have killed this tween or put
    // it in a sequence.
    if (s.generation != e.generation || s.state != State::Running || s.parent >= 0 || s.completing || !match(s))
      continue;
    CompleteTop(e.index, e.generation);
    ++count;
  }
  return count;
}

auto ByTag(std::string_view tag) {
  // The tag is a view and not a copy, so its text has to outlive the whole walk, including
  // completion callbacks when completing.
  return [tag](const Slot& s) { return s.hasId && s.id == tag; };
}
auto ByTarget(const Object* target) {
  return [target](const Slot& s) { return s.hasTarget && s.target.Is(target); };
}

Tween MakeNodeTween(Kind kind, Node* node, const float* to, int count, float duration) {
  int index = Allocate(kind);
  Slot& s = At(index);
  s.node = Weak<Node>(node);
  // The node is also the default target, so killing, completing or asking by node finds the tween
  // without a SetTarget call.
  s.target = Weak<Object>(node);
  s.hasTarget = true;
  std::copy(to, to + count, s.to);
  // A negative duration counts as zero, and the tween then ends on its first step after the delay.
  s.duration = std::max(duration, 0.0f);
  return Tween(detail::TweenRef{index, s.generation});
}

// Recomputes the length of the sequences holding a part whose span changed.
void Grow(int index) {
  Slot& s = At(index);
  if (s.parent < 0) return;
  Slot& seq = At(s.parent);
  // A part at 1 s with a delay of 0.5 and a duration of 2 needs a sequence of at least 3.5 s. The
  // length does not shrink, so time added by AppendInterval survives; the call below passes the
  // change on to outer sequences.
  seq.duration = std::max(seq.duration, s.startAt + s.delay + s.duration);
  Grow(s.parent);
}

}  // namespace

// --- Handles ---------------------------------------------------------------------------------

template <class Self>
Self& TweenControl<Self>::SetEase(Ease ease) {
  // Setters do nothing on an ended or outdated handle and still return it, so chained calls need
  // no check.
  if (Going(ref_)) {
    Slot& s = At(ref_.index);
    s.ease = ease;
    s.useCurve = false;
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetEase(const AnimationCurve& curve) {
  if (Going(ref_)) {
    Slot& s = At(ref_.index);
    s.curve = curve;
    s.useCurve = true;
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetDelay(float seconds) {
  if (Going(ref_)) {
    // A longer delay on a part can lengthen its sequence, but parts added after it keep their
    // start times and may now overlap it.
    At(ref_.index).delay = std::max(seconds, 0.0f);
    Grow(ref_.index);
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetUpdate(bool unscaled) {
  if (Going(ref_)) At(ref_.index).unscaled = unscaled;
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetId(std::string_view tag) {
  if (Going(ref_)) {
    Slot& s = At(ref_.index);
    s.id.assign(tag);
    // An empty tag takes the id away.
    s.hasId = !tag.empty();
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetTarget(Object* target) {
  if (Going(ref_)) {
    Slot& s = At(ref_.index);
    s.target = Weak<Object>(target);
    // Null takes the target away, so searches by target no longer find the tween; a node tween
    // still ends with its node.
    s.hasTarget = target != nullptr;
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::OnUpdate(std::function<void()> fn) {
  if (Going(ref_)) At(ref_.index).onUpdate = std::move(fn);
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::OnComplete(std::function<void()> fn) {
  if (Going(ref_)) At(ref_.index).onComplete = std::move(fn);
  return static_cast<Self&>(*this);
}

template <class Self>
bool TweenControl<Self>::IsActive() const {
  return Going(ref_);
}

template <class Self>
void TweenControl<Self>::Kill() {
  if (!Going(ref_)) return;
  Scope scope;
  // Killing a part leaves its sequence running at the same length, with that part's remaining time
  // empty.
  EndQuietly(At(ref_.index));
}

template <class Self>
void TweenControl<Self>::Complete() {
  if (!Going(ref_)) return;
  Slot& s = At(ref_.index);
  if (s.parent >= 0 || s.completing) return;  // parts complete with their sequence
  Scope scope;
  CompleteTop(ref_.index, ref_.generation);
}

template <class Self>
float TweenControl<Self>::Duration() const {
  // Uses Get and not Going, so a tween that has just ended still answers, for instance inside its
  // own OnComplete. Once the slot is freed the answer is 0.
  Slot* s = Get(ref_);
  return s ? s->duration : 0.0f;
}

template <class Self>
float TweenControl<Self>::Elapsed() const {
  Slot* s = Get(ref_);
  return s ? float(s->elapsed) : 0.0f;
}

// The member bodies live in this source file, so both handle types are instantiated here for other
// files to link against.
template class TweenControl<Tween>;
template class TweenControl<Sequence>;

// --- Sequences -------------------------------------------------------------------------------

namespace {
enum Where { APPEND, JOIN, INSERT };
}

Sequence& Sequence::Add(detail::TweenRef child, int where, float at) {
  if (!Going(ref_)) return *this;
  Slot* c = Get(child);
  bool ok = c && c->state == State::Running && c->parent < 0 && child.index != ref_.index;
  // Climbs from this sequence through those that hold it. If A is inside B, adding B to A would
  // close a ring, and the climbs in Going and Grow would not end.
  for (int a = At(ref_.index).parent; ok && a >= 0; a = At(a).parent)
    if (a == child.index) ok = false;  // would hold itself
  if (!ok) {
    Log::Warning("tween: only a running tween that belongs to no sequence can be added to one");
    return *this;
  }
  Slot& seq = At(ref_.index);
  c->parent = ref_.index;
  P().reclaim = true;  // its entry among the top-level tweens goes
  // A tween that was already running starts over when the sequence reaches it and reads its start
  // value again.
  c->elapsed = 0;
  c->started = false;
  switch (where) {
    case APPEND:
      // Starts at the current end, interval included. Appending 1 s and then 2 s puts the second
      // at 1; a Join after that also starts at 1, and the length stays 3 if the joined part is no
      // longer than 2 s.
      c->startAt = seq.duration;
      seq.joinAt = c->startAt;
      break;
    case JOIN: c->startAt = seq.joinAt; break;
    default:
      c->startAt = std::max(at, 0.0f);
      seq.joinAt = c->startAt;
      break;
  }
  // Keep parts ordered by start time, later additions after earlier ones at the same time.
  int* link = &seq.firstChild;
  while (*link >= 0 && At(*link).startAt <= c->startAt) link = &At(*link).nextSibling;
  // The link is either the sequence's first part or some part's next one, so inserting at the
  // front, in the middle or at the end is the same step. Slots do not move, so the pointer holds.
  c->nextSibling = *link;
  *link = child.index;
  Grow(child.index);
  return *this;
}

Sequence& Sequence::Append(const Tween& t) { return Add(t.Ref(), APPEND, 0); }
Sequence& Sequence::Append(const Sequence& s) { return Add(s.Ref(), APPEND, 0); }
Sequence& Sequence::Join(const Tween& t) { return Add(t.Ref(), JOIN, 0); }
Sequence& Sequence::Join(const Sequence& s) { return Add(s.Ref(), JOIN, 0); }
Sequence& Sequence::Insert(float atSeconds, const Tween& t) { return Add(t.Ref(), INSERT, atSeconds); }
Sequence& Sequence::Insert(float atSeconds, const Sequence& s) { return Add(s.Ref(), INSERT, atSeconds); }

Sequence& Sequence::AppendInterval(float seconds) {
  if (Going(ref_)) {
    // Adds empty time at the end, which the next Append starts after. The join point stays put, so
    // a Join still starts with the part before the interval.
    At(ref_.index).duration += std::max(seconds, 0.0f);
    Grow(ref_.index);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  // Checked before the call is made: a delayed call that no sequence took in would run by itself
  // on a later frame.
  if (!Going(ref_)) return *this;
  Tween t = Tweens::DelayedCall(0, std::move(fn));
  return Add(t.Ref(), APPEND, 0);
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (!Going(ref_)) return *this;
  Tween t = Tweens::DelayedCall(0, std::move(fn));
  return Add(t.Ref(), INSERT, atSeconds);
}

// --- Makers ----------------------------------------------------------------------------------

Tween Tweens::Move(Node* node, Vec3 to, float duration) {
  float v[3] = {to.x, to.y, to.z};
  return MakeNodeTween(Kind::Position, node, v, 3, duration);
}
// The address of the parameter is enough, as the value is copied into the slot before this
// returns.
Tween Tweens::MoveX(Node* node, float to, float duration) { return MakeNodeTween(Kind::PositionX, node, &to, 1, duration); }
Tween Tweens::MoveY(Node* node, float to, float duration) { return MakeNodeTween(Kind::PositionY, node, &to, 1, duration); }
Tween Tweens::LocalMove(Node* node, Vec3 to, float duration) {
  float v[3] = {to.x, to.y, to.z};
  return MakeNodeTween(Kind::LocalPosition, node, v, 3, duration);
}
Tween Tweens::LocalMoveX(Node* node, float to, float duration) {
  return MakeNodeTween(Kind::LocalPositionX, node, &to, 1, duration);
}
Tween Tweens::LocalMoveY(Node* node, float to, float duration) {
  return MakeNodeTween(Kind::LocalPositionY, node, &to, 1, duration);
}
Tween Tweens::Scale(Node* node, Vec3 to, float duration) {
  float v[3] = {to.x, to.y, to.z};
  return MakeNodeTween(Kind::Scale, node, v, 3, duration);
}
Tween Tweens::Scale(Node* node, float uniform, float duration) { return Scale(node, Vec3{uniform, uniform, uniform}, duration); }
Tween Tweens::ScaleX(Node* node, float to, float duration) { return MakeNodeTween(Kind::ScaleX, node, &to, 1, duration); }
Tween Tweens::ScaleY(Node* node, float to, float duration) { return MakeNodeTween(Kind::ScaleY, node, &to, 1, duration); }
Tween Tweens::Rotate(Node* node, float toZ, float duration) { return MakeNodeTween(Kind::Rotation, node, &toZ, 1, duration); }
Tween Tweens::LocalRotate(Node* node, float toZ, float duration) {
  return MakeNodeTween(Kind::LocalRotation, node, &toZ, 1, duration);
}
Tween Tweens::RotateBy(Node* node, float byZ, float duration) {
  return MakeNodeTween(Kind::LocalRotationBy, node, &byZ, 1, duration);
}
Tween Tweens::LocalEuler(Node* node, Vec3 to, float duration) {
  float v[3] = {to.x, to.y, to.z};
  return MakeNodeTween(Kind::LocalEuler, node, v, 3, duration);
}

namespace {
Tween MakePunch(Kind kind, Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  float v[3] = {punch.x, punch.y, punch.z};
  Tween t = MakeNodeTween(kind, node, v, 3, duration);
  // The handle was made just above, so its slot can be used without a check.
  Slot& s = At(t.Ref().index);
  s.vibrato = vibrato;
  s.elasticity = elasticity;
  return t;
}
}  // namespace

Tween Tweens::PunchPosition(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(Kind::PunchPosition, node, punch, duration, vibrato, elasticity);
}
Tween Tweens::PunchScale(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(Kind::PunchScale, node, punch, duration, vibrato, elasticity);
}
Tween Tweens::PunchRotation(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(Kind::PunchRotation, node, punch, duration, vibrato, elasticity);
}

Tween Tweens::ShakePosition(Node* node, float duration, float strength, int vibrato, float randomness, bool snapping,
                            bool fadeOut) {
  // Shakes in the plane; ShakePoint uses the x and y strengths.
  return ShakePosition(node, duration, Vec3{strength, strength, 0}, vibrato, randomness, snapping, fadeOut);
}

Tween Tweens::ShakePosition(Node* node, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                            bool fadeOut) {
  float v[3] = {strength.x, strength.y, strength.z};
  Tween t = MakeNodeTween(Kind::Shake, node, v, 3, duration);
  Slot& s = At(t.Ref().index);
  s.vibrato = vibrato;
  // At 180 the next point can lie in any direction.
  s.randomness = std::clamp(randomness, 0.0f, 180.0f);
  s.snapping = snapping;
  s.fadeOut = fadeOut;
  return t;
}

namespace {
template <class T>
Tween MakeValue(Kind kind, std::function<T()> get, std::function<void(T)> set, const float* from, const float* to,
                int count, float duration) {
  int index = Allocate(kind);
  Slot& s = At(index);
  s.access.template emplace<Access<T>>(Access<T>{std::move(get), std::move(set)});
  std::copy(to, to + count, s.to);
  // Without a start value the getter has to be callable, since Startup will ask it.
  if (from) {
    std::copy(from, from + count, s.from);
    s.hasFrom = true;
  }
  s.duration = std::max(duration, 0.0f);
  return Tween(detail::TweenRef{index, s.generation});
}
}  // namespace

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  return MakeValue<float>(Kind::Float, std::move(get), std::move(set), nullptr, &to, 1, duration);
}
Tween Tweens::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
  float v[2] = {to.x, to.y};
  return MakeValue<Vec2>(Kind::Vector2, std::move(get), std::move(set), nullptr, v, 2, duration);
}
Tween Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
  float v[3] = {to.x, to.y, to.z};
  return MakeValue<Vec3>(Kind::Vector3, std::move(get), std::move(set), nullptr, v, 3, duration);
}
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  float v[4] = {to.r, to.g, to.b, to.a};
  return MakeValue<Color>(Kind::Colour, std::move(get), std::move(set), nullptr, v, 4, duration);
}
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> set) {
  // Needs no getter because the start value is given.
  return MakeValue<float>(Kind::Float, nullptr, std::move(set), &from, &to, 1, duration);
}
Tween Tweens::Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> set) {
  float f[2] = {from.x, from.y}, v[2] = {to.x, to.y};
  return MakeValue<Vec2>(Kind::Vector2, nullptr, std::move(set), f, v, 2, duration);
}
Tween Tweens::Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> set) {
  float f[3] = {from.x, from.y, from.z}, v[3] = {to.x, to.y, to.z};
  return MakeValue<Vec3>(Kind::Vector3, nullptr, std::move(set), f, v, 3, duration);
}
Tween Tweens::Value(Color from, Color to, float duration, std::function<void(Color)> set) {
  float f[4] = {from.r, from.g, from.b, from.a}, v[4] = {to.r, to.g, to.b, to.a};
  return MakeValue<Color>(Kind::Colour, nullptr, std::move(set), f, v, 4, duration);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> fn) {
  int index = Allocate(Kind::Call);
  Slot& s = At(index);
  s.call = std::move(fn);
  // The wait is stored as the duration and not as a delay, so it shows in Duration, OnUpdate runs
  // during the wait, and a sequence counts it as the part's length.
  s.duration = std::max(delay, 0.0f);
  return Tween(detail::TweenRef{index, s.generation});
}

Sequence Tweens::NewSequence() {
  // Starts with no length, so a sequence still empty when it is first stepped ends there; parts
  // should be added before the next frame's walk.
  int index = Allocate(Kind::Sequence);
  return Sequence(detail::TweenRef{index, At(index).generation});
}

// --- Finding and control ---------------------------------------------------------------------

int Tweens::Kill(std::string_view tag) { return tag.empty() ? 0 : KillWhere(ByTag(tag)); }
// Null matches nothing and returns 0.
int Tweens::Kill(const Object* target) { return target ? KillWhere(ByTarget(target)) : 0; }
int Tweens::Complete(std::string_view tag) { return tag.empty() ? 0 : CompleteWhere(ByTag(tag)); }
int Tweens::Complete(const Object* target) { return target ? CompleteWhere(ByTarget(target)) : 0; }
void Tweens::KillAll() {
  // Parts need no separate kill, as they count as ended along with their sequence.
  KillWhere([](const Slot&) { return true; });
}

namespace {
template <class Match>
bool AnyWhere(Match match) {
  for (const Entry& e : P().active) {
    const Slot& s = At(e.index);
    // The same filter as in killing: entries can be stale or dead until the next reclaim, and
    // parts are not seen by their own tag or target.
    if (s.generation == e.generation && s.state == State::Running && s.parent < 0 && match(s)) return true;
  }
  return false;
}
}  // namespace

bool Tweens::IsTweening(std::string_view tag) { return !tag.empty() && AnyWhere(ByTag(tag)); }
bool Tweens::IsTweening(const Object* target) { return target && AnyWhere(ByTarget(target)); }

int Tweens::ActiveCount() {
  int n = 0;
  for (const Entry& e : P().active) {
    const Slot& s = At(e.index);
    // A sequence counts as one, however many parts it holds.
    if (s.generation == e.generation && s.state == State::Running && s.parent < 0) ++n;
  }
  return n;
}

void Tweens::SetCapacity(int tweens, int sequences) {
  Pool& p = P();
  // Both kinds share one pool, so the two numbers are simply added.
  size_t want = size_t(std::max(tweens, 0)) + size_t(std::max(sequences, 0));
  if (p.slots.size() >= want) return;
  p.freeList.reserve(want);
  p.active.reserve(want);
  // Lowest slots are handed out first.
  size_t first = p.slots.size();
  while (p.slots.size() < want) p.slots.emplace_back();
  // Pushed in reverse because Allocate takes from the back: four new slots go in as 3, 2, 1, 0.
  // Testing before the decrement ends the loop properly even when first is 0.
  for (size_t i = want; i-- > first;) p.freeList.push_back(int(i));
}

// Sets up the frame hook ahead of the first tween; calling it again changes nothing while the hook
// is in place.
void RegisterTweenSystem() { EnsureHooked(); }

}  // namespace engine
