// Playing tweens: reading start values, showing a tween at a time, punches and shakes, sequences,
// completion, and the walk of every frame.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenPool.h"

namespace engine::detail {
namespace {

// Turns elapsed time into values on nodes and setters, and ends tweens that reach their duration.
// AdvanceTweens walks the top-level list; Step adds the frame's delta to a tween and hands Play
// its time with the delay taken off. Play reads the start values once through Startup and shows
// the tween through Apply, or passes the time to PlaySequence, which calls Play again for the
// parts. User callbacks run in the middle of this, so an index travels with its generation and
// Going is asked again before playback carries on. CompleteTop enters the same path at the full
// duration.
float Eased(const TweenUse& s, float p) { return s.useCurve ? s.curve.Evaluate(p) : Evaluate(s.ease, p); }

Vec3 V3(const float* v) { return {v[0], v[1], v[2]}; }
void Put(float* dst, Vec3 v) {
  dst[0] = v.x;
  dst[1] = v.y;
  dst[2] = v.z;
}
Vec3 Mix3(const float* from, const float* to, float e) { return Lerp(V3(from), V3(to), e); }
float Mix(const float* from, const float* to, int i, float e) { return from[i] + (to[i] - from[i]) * e; }

// Rests on the order of TweenKind: the node, punch and shake kinds must stay together from
// Position to Shake. A node kind placed outside this range would skip the node check in
// TargetsAlive and reach code that uses the node without testing it.
bool IsNodeKind(TweenKind k) { return k >= TweenKind::Position && k <= TweenKind::Shake; }

bool TargetsAlive(const TweenUse& s) {
  if (s.hasTarget && !s.target.Get()) return false;
  if (IsNodeKind(s.kind) && !NodeOf(s)) return false;
  return true;
}

// The swing of a punch at normalised time p: `vibrato` whole swings dying out linearly, the
// swings past the start scaled by the elasticity.
float PunchWave(float p, int vibrato, float elasticity) {
  // The eased time can pass 1, where the fade 1 - p would turn negative and start the swing again.
  if (p >= 1) return 0;
  float w = std::sin(2 * PI * float(std::max(vibrato, 1)) * p);
  // Only the swing past the start is scaled. With vibrato 1, elasticity 0.5 and p = 0.75 the sine
  // is -1, becomes -0.5, and fades to -0.125 of the punch.
  if (w < 0) w *= Clamp01(elasticity);
  return w * (1 - p);
}

Vec2 ShakePoint(ShakeTween& s, int k, int count) {
  // With 10 runs the strength is full at k = 0 and half at k = 5. The last run never asks for a
  // point, as ShakeOffset sends it to zero.
  float amount = s.fadeOut ? 1 - float(k) / float(count) : 1;
  if (k == 0) s.angle = Random::Float(0, 360);
  else s.angle += 180 + Random::Float(-s.randomness, s.randomness);
  s.angle = std::fmod(s.angle, 360.0f);
  float a = s.angle * DEG2RAD;
  return {std::cos(a) * s.strength[0] * amount, std::sin(a) * s.strength[1] * amount};
}

// The shake's offset at normalised time p: straight runs between random points, the last run
// back to the start. Every point is drawn once, whatever the frame rate.
Vec2 ShakeOffset(ShakeTween& s, float p) {
  int count = std::max(s.vibrato, 1);
  if (p >= 1) return {};
  int segment = std::min(int(p * float(count)), count - 1);
  // A long frame may skip several runs, yet each skipped point is still drawn, which keeps the
  // random draws the same at any frame rate. With 10 runs, going from p = 0.05 to 0.37 draws
  // points 1, 2 and 3 and lands 0.7 of the way from point 2 to point 3.
  while (s.segment < segment) {
    ++s.segment;
    s.segmentFrom = s.segmentTo;
    s.segmentTo = s.segment == count - 1 ? Vec2{} : ShakePoint(s, s.segment, count);
  }
  return Lerp(s.segmentFrom, s.segmentTo, p * float(count) - float(segment));
}

// Reads the start values when the tween starts (after its delay).
void StartNode(TweenKind kind, NodeTween& d) {
  // Used without a null test because Play checks TargetsAlive before it calls Startup or Apply.
  Node* n = d.node.Get();
  switch (kind) {
    case TweenKind::Position: Put(d.from, n->Position()); break;
    case TweenKind::PositionX: d.from[0] = n->Position().x; break;
    case TweenKind::PositionY: d.from[0] = n->Position().y; break;
    case TweenKind::LocalPosition: Put(d.from, n->LocalPosition()); break;
    case TweenKind::LocalPositionX: d.from[0] = n->LocalPosition().x; break;
    case TweenKind::LocalPositionY: d.from[0] = n->LocalPosition().y; break;
    case TweenKind::Scale: Put(d.from, n->LocalScale()); break;
    case TweenKind::ScaleX: d.from[0] = n->LocalScale().x; break;
    case TweenKind::ScaleY: d.from[0] = n->LocalScale().y; break;
    case TweenKind::Rotation:
      d.from[0] = n->Rotation();
      // Rewrites the end so that a plain mix takes the short way: from 350 to 10 the difference is
      // 20, so the end becomes 370.
      d.to[0] = d.from[0] + DeltaAngle(d.from[0], d.to[0]);
      break;
    case TweenKind::LocalRotation:
      d.from[0] = n->LocalRotation();
      d.to[0] = d.from[0] + DeltaAngle(d.from[0], d.to[0]);
      break;
    case TweenKind::LocalRotationBy:
      d.from[0] = n->LocalRotation();
      // Here `to` arrives as an amount and becomes an absolute angle, so this may run only once
      // per tween; `started` sees to that. From 30, an amount of 720 ends at 750, two whole turns.
      d.to[0] += d.from[0];
      break;
    case TweenKind::LocalEuler: Put(d.from, n->LocalEuler()); break;
    default: break;
  }
}

void ApplyNode(TweenKind kind, NodeTween& d, float e) {
  Node* n = d.node.Get();
  switch (kind) {
    case TweenKind::Position: n->SetPosition(Mix3(d.from, d.to, e)); break;
    case TweenKind::PositionX: {
      // Reads the position afresh each time and replaces one axis, so another tween or other code
      // can move the remaining axes meanwhile.
      Vec3 v = n->Position();
      v.x = Mix(d.from, d.to, 0, e);
      n->SetPosition(v);
      break;
    }
    case TweenKind::PositionY: {
      Vec3 v = n->Position();
      v.y = Mix(d.from, d.to, 0, e);
      n->SetPosition(v);
      break;
    }
    case TweenKind::LocalPosition: n->SetLocalPosition(Mix3(d.from, d.to, e)); break;
    case TweenKind::LocalPositionX: {
      Vec3 v = n->LocalPosition();
      v.x = Mix(d.from, d.to, 0, e);
      n->SetLocalPosition(v);
      break;
    }
    case TweenKind::LocalPositionY: {
      Vec3 v = n->LocalPosition();
      v.y = Mix(d.from, d.to, 0, e);
      n->SetLocalPosition(v);
      break;
    }
    case TweenKind::Scale: n->SetLocalScale(Mix3(d.from, d.to, e)); break;
    case TweenKind::ScaleX: {
      Vec3 v = n->LocalScale();
      v.x = Mix(d.from, d.to, 0, e);
      n->SetLocalScale(v);
      break;
    }
    case TweenKind::ScaleY: {
      Vec3 v = n->LocalScale();
      v.y = Mix(d.from, d.to, 0, e);
      n->SetLocalScale(v);
      break;
    }
    case TweenKind::Rotation: n->SetRotation(Mix(d.from, d.to, 0, e)); break;
    case TweenKind::LocalRotation:
    case TweenKind::LocalRotationBy: n->SetLocalRotation(Mix(d.from, d.to, 0, e)); break;
    case TweenKind::LocalEuler: n->SetLocalEuler(Mix3(d.from, d.to, e)); break;
    default: break;
  }
}

void StartPunch(TweenKind kind, PunchTween& d) {
  Node* n = d.node.Get();
  if (kind == TweenKind::PunchPosition) Put(d.from, n->LocalPosition());
  else if (kind == TweenKind::PunchScale) Put(d.from, n->LocalScale());
  else Put(d.from, n->LocalEuler());
}

void ApplyPunch(TweenKind kind, PunchTween& d, float e) {
  Node* n = d.node.Get();
  // Adds the swing to the stored start, not to the current value, so offsets don't pile up from
  // frame to frame.
  Vec3 v = V3(d.from) + V3(d.punch) * PunchWave(e, d.vibrato, d.elasticity);
  if (kind == TweenKind::PunchPosition) n->SetLocalPosition(v);
  else if (kind == TweenKind::PunchScale) n->SetLocalScale(v);
  else n->SetLocalEuler(v);
}

void ApplyShake(ShakeTween& d, float p, float e) {
  Vec3 v = V3(d.from);
  // The plain time decides the end while the eased time only picks the point, so the shake ends on
  // its exact, unrounded start even if a curve doesn't finish at 1.
  if (p < 1) {
    Vec2 o = ShakeOffset(d, e);
    v.x += o.x;
    v.y += o.y;
    if (d.snapping) {
      v.x = std::round(v.x);
      v.y = std::round(v.y);
    }
  }
  d.node->SetLocalPosition(v);
}

// Values come and go through the tween's getter and setter as floats, component by component.
void Unpack(float v, float* out) { out[0] = v; }
void Unpack(Vec2 v, float* out) { out[0] = v.x, out[1] = v.y; }
void Unpack(Vec3 v, float* out) { Put(out, v); }
void Unpack(Color c, float* out) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }
float Mixed(const ValueTween<float>& d, float e) { return Mix(d.from, d.to, 0, e); }
Vec2 Mixed(const ValueTween<Vec2>& d, float e) { return {Mix(d.from, d.to, 0, e), Mix(d.from, d.to, 1, e)}; }
Vec3 Mixed(const ValueTween<Vec3>& d, float e) { return Mix3(d.from, d.to, e); }
Color Mixed(const ValueTween<Color>& d, float e) {
  return {Mix(d.from, d.to, 0, e), Mix(d.from, d.to, 1, e), Mix(d.from, d.to, 2, e), Mix(d.from, d.to, 3, e)};
}

void Startup(TweenUse& s) {
  s.started = true;
  std::visit(
      [&](auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, NodeTween>) {
          StartNode(s.kind, d);
        } else if constexpr (std::is_same_v<D, PunchTween>) {
          StartPunch(s.kind, d);
        } else if constexpr (std::is_same_v<D, ShakeTween>) {
          Put(d.from, d.node->LocalPosition());
          // Makes the first ShakeOffset call open run 0, which takes the zeroed segmentTo as its
          // starting point.
          d.segment = -1;
          d.segmentTo = {};
        } else if constexpr (!std::is_same_v<D, CallTween> && !std::is_same_v<D, SequenceTween>) {
          // A value with a known start has an empty getter, and calling an empty std::function
          // throws.
          if (!d.hasFrom) Unpack(d.get(), d.from);
        }
      },
      s.data);
}

// Shows the tween at normalised time p.
void Apply(TweenUse& s, float p) {
  float e = Eased(s, p);
  std::visit(
      [&](auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, NodeTween>) {
          ApplyNode(s.kind, d, e);
        } else if constexpr (std::is_same_v<D, PunchTween>) {
          ApplyPunch(s.kind, d, e);
        } else if constexpr (std::is_same_v<D, ShakeTween>) {
          ApplyShake(d, p, e);
        } else if constexpr (!std::is_same_v<D, CallTween> && !std::is_same_v<D, SequenceTween>) {
          d.set(Mixed(d, e));
        }
      },
      s.data);
}

void Play(int index, std::uint32_t generation, double t);

// Plays the parts reached by sequence time t, in order of their start times.
void PlaySequence(int index, std::uint32_t generation, double t) {
  // An ease on the sequence bends the clock of all its parts. With a duration of 4 and an eased
  // value of 0.25 at t = 2, the parts see time 1. The clamp keeps an overshooting ease within the
  // sequence.
  TweenUse& s = At(index).use;
  double at = t;
  if (s.duration > 0 && (s.useCurve || s.ease != Ease::Linear))
    at = std::clamp(double(Eased(s, float(t / s.duration))), 0.0, 1.0) * s.duration;
  for (int c = std::get<SequenceTween>(s.data).firstChild; c >= 0;) {
    TweenSlot& slot = At(c);
    TweenUse& part = slot.use;
    if (!part.finished && at + TWEEN_EPS >= part.startAt) {
      double local = at - part.startAt;
      // A part starting at 1 with a delay of 0.5 is played at 0.5 when the sequence reaches 2. The
      // max removes the tiny negative time the tolerance lets through.
      if (local + TWEEN_EPS >= part.delay) Play(c, slot.generation, std::max(0.0, local - part.delay));
      if (!Going(index, generation)) return;
    }
    c = part.nextSibling;
  }
}

// Shows the tween at its own time t (delay excluded), runs its update and, at its end, its
// completion. Any callback may end it, or its sequence; every step checks.
void Play(int index, std::uint32_t generation, double t) {
  TweenSlot& slot = At(index);
  TweenUse& s = slot.use;
  // A part whose target is gone is only marked finished, without its completion, and the rest of
  // the sequence plays on.
  if (!TargetsAlive(s)) {
    EndQuietly(slot);
    return;
  }
  bool done = t + TWEEN_EPS >= s.duration;
  // Pins the time to the end, so the last value shown is the exact end value however far the frame
  // overshot.
  if (done) t = s.duration;
  // Step advances only top-level tweens; a part's elapsed time follows from its sequence.
  if (s.parent >= 0) s.elapsed = t + s.delay;
  if (s.kind == TweenKind::Sequence) {
    PlaySequence(index, generation, t);
  } else if (s.kind != TweenKind::Call) {
    if (!s.started) {
      Startup(s);
      if (!Going(index, generation)) return;
    }
    // A zero duration shows the end at once and avoids dividing by zero.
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
  else MarkDead(slot);
  // Going is already false here, so it isn't asked between the two calls. The callbacks stay
  // intact while they run because MarkDead only queues the slot, and Reclaim waits until no walk
  // is under way.
  if (auto* call = std::get_if<CallTween>(&s.data); call && call->call) call->call();
  if (s.onComplete) s.onComplete();
}

void Step(const TweenEntry& e, double delta) {
  TweenSlot& slot = At(e.index);
  TweenUse& s = slot.use;
  s.elapsed += delta;
  if (s.elapsed + TWEEN_EPS < s.delay) {
    // Ends a waiting tween as soon as its target goes, rather than when the delay runs out.
    if (!TargetsAlive(s)) MarkDead(slot);
    return;
  }
  Play(e.index, e.generation, std::max(0.0, s.elapsed - s.delay));  // checks the targets itself
}

}  // namespace

void CompleteTop(int index, std::uint32_t generation) {
  TweenSlot& slot = At(index);
  TweenUse& s = slot.use;
  if (!TargetsAlive(s)) {
    MarkDead(slot);
    return;
  }
  s.completing = true;
  // Covers the delay too. A tween completed while still waiting has not started, so Play reads its
  // start values now and then shows the end.
  s.elapsed = std::max(s.elapsed, double(s.delay) + s.duration);
  Play(index, generation, s.duration);
}

void AdvanceTweens(float scaledDelta, float unscaledDelta) {
  // A call from inside a tween callback does nothing, so no tween moves twice in one walk.
  if (Walking()) return;
  TweenScope scope;
  const std::int64_t frame = Time::FrameCount;
  // Tweens made during this walk start on the next one.
  Active().ForEach([&](const TweenEntry& e) {
    TweenSlot& s = At(e.index);
    // The generation test drops entries whose slot has since been released or reused.
    if (s.generation != e.generation || s.state != TweenState::Running || s.use.parent >= 0 ||
        s.use.bornFrame == frame)
      return;
    Step(e, s.use.unscaled ? unscaledDelta : scaledDelta);
  });
}

void Grow(int index) {
  TweenUse& s = At(index).use;
  if (s.parent < 0) return;
  TweenUse& seq = At(s.parent).use;
  // Only ever lengthens: a part at 2 with delay 0.5 and duration 1 makes the sequence last at
  // least 3.5. The longer sequence may itself be a part, so the change climbs until there is no
  // parent.
  seq.duration = std::max(seq.duration, s.startAt + s.delay + s.duration);
  Grow(s.parent);
}

}  // namespace engine::detail
