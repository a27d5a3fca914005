// Making tweens and sequences, and the handles that set them up and control them.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenPool.h"
#include "engine/tween/Tweens.h"

namespace engine {

using namespace detail;

// --- Handles ---------------------------------------------------------------------------------

template <class Self>
Self& TweenControl<Self>::SetEase(Ease ease) {
  if (Going(ref_)) {
    TweenUse& s = At(ref_.index).use;
    s.ease = ease;
    // The two SetEase overloads share one flag, so whichever was called last decides. A curve set
    // earlier stays stored but is no longer selected.
    s.useCurve = false;
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetEase(const AnimationCurve& curve) {
  if (Going(ref_)) {
    TweenUse& s = At(ref_.index).use;
    s.curve = curve;
    s.useCurve = true;
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetDelay(float seconds) {
  if (Going(ref_)) {
    // A negative delay counts as 0.
    At(ref_.index).use.delay = std::max(seconds, 0.0f);
    Grow(ref_.index);
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetUpdate(bool unscaled) {
  if (Going(ref_)) At(ref_.index).use.unscaled = unscaled;
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetId(std::string_view tag) {
  if (Going(ref_)) At(ref_.index).use.id.assign(tag);
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::SetTarget(Object* target) {
  if (Going(ref_)) {
    TweenUse& s = At(ref_.index).use;
    s.target = Weak<Object>(target);
    // A weak reference alone cannot tell "never had a target" from "the target is gone". This flag
    // keeps the two apart, and passing null clears it, which unties the tween from its owner.
    s.hasTarget = target != nullptr;
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::OnUpdate(std::function<void()> fn) {
  // Holds one callback: a second call replaces the first rather than adding to it. OnComplete
  // works the same way.
  if (Going(ref_)) At(ref_.index).use.onUpdate = std::move(fn);
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControl<Self>::OnComplete(std::function<void()> fn) {
  if (Going(ref_)) At(ref_.index).use.onComplete = std::move(fn);
  return static_cast<Self&>(*this);
}

template <class Self>
bool TweenControl<Self>::IsActive() const {
  return Going(ref_);
}

template <class Self>
void TweenControl<Self>::Kill() {
  if (!Going(ref_)) return;
  TweenScope scope;
  EndQuietly(At(ref_.index));
}

template <class Self>
void TweenControl<Self>::Complete() {
  if (!Going(ref_)) return;
  TweenUse& s = At(ref_.index).use;
  // The completing test makes a nested call return at once, for example when a callback run by the
  // completion calls Complete on the same tween.
  if (s.parent >= 0 || s.completing) return;  // parts complete with their sequence
  TweenScope scope;
  CompleteTop(ref_.index, ref_.generation);
}

template <class Self>
float TweenControl<Self>::Duration() const {
  // An ended tween reads 0, the same as a running one of zero length, so use IsActive to tell them
  // apart. The delay is a separate field and is not counted here, although Elapsed includes it.
  TweenSlot* s = Get(ref_);
  return s ? s->use.duration : 0.0f;
}

template <class Self>
float TweenControl<Self>::Elapsed() const {
  TweenSlot* s = Get(ref_);
  return s ? float(s->use.elapsed) : 0.0f;
}

// The member bodies exist only in this file, and the header declares these two instantiations
// extern. Another handle type built on TweenControl would need its own line both here and there.
template class TweenControl<Tween>;
template class TweenControl<Sequence>;

// --- Sequences -------------------------------------------------------------------------------

namespace {
enum Where { APPEND, JOIN, INSERT };
}

// All Append, Join, Insert and callback calls end up here. The child is checked, tied to this
// sequence, given a start time, linked into the ordered list of parts, and then the length is
// brought up to date. A refused child is left as it was and goes on playing by itself if it was
// running.
Sequence& Sequence::Add(TweenRef child, int where, float at) {
  if (!Going(ref_)) return *this;
  TweenSlot* c = Get(child);
  // The index comparison catches a sequence added to itself, which the loop below would miss
  // because it starts at the parent.
  bool ok = c && c->state == TweenState::Running && c->use.parent < 0 && child.index != ref_.index;
  // Walks up through the sequences that hold this one. If A holds B, then adding A to B finds A as
  // the parent of B and is refused; otherwise the parent links would form a ring and this walk
  // would never end.
  for (int a = At(ref_.index).use.parent; ok && a >= 0; a = At(a).use.parent)
    if (a == child.index) ok = false;  // would hold itself
  if (!ok) {
    Log::Warning("tween: only a running tween that belongs to no sequence can be added to one");
    return *this;
  }
  TweenUse& seq = At(ref_.index).use;
  // std::get throws when the slot holds another kind of data, so a Sequence handle must refer to a
  // slot made by Tweens::NewSequence.
  SequenceTween& parts = std::get<SequenceTween>(seq.data);
  TweenUse& part = c->use;
  part.parent = ref_.index;
  Unlist(*c);  // now played by its sequence
  // The child may already have played for a while on its own. Its clock goes back to zero so that
  // it plays in full from its place in the sequence.
  part.elapsed = 0;
  part.started = false;
  switch (where) {
    case APPEND:
      // Reads the length before this child is counted. With a 2 second part at 0 and a 3 second
      // part joined to it, the length is 3, so the next appended part starts at 3.
      part.startAt = seq.duration;
      parts.joinAt = part.startAt;
      break;
    // joinAt is left alone, so several Joins in a row all start together with the same earlier
    // part.
    case JOIN: part.startAt = parts.joinAt; break;
    default:
      // A negative time becomes 0. The insertion also moves joinAt, so a following Join lines up
      // with this part and not with the last appended one.
      part.startAt = std::max(at, 0.0f);
      parts.joinAt = part.startAt;
      break;
  }
  // Keep parts ordered by start time, later additions after earlier ones at the same time.
  int* link = &parts.firstChild;
  while (*link >= 0 && At(*link).use.startAt <= part.startAt) link = &At(*link).use.nextSibling;
  // link points either at firstChild or at the nextSibling of the part before, so inserting at the
  // head needs no special case. With parts starting at 0, 1 and 2, a new one at 1 goes between the
  // second and the third.
  part.nextSibling = *link;
  *link = child.index;
  // Must come after parent and startAt are set, since only the child's index is passed. Add does
  // not change the sequence's duration itself, and the next Append relies on it being current.
  Grow(child.index);
  return *this;
}

// The time argument is read only for INSERT, so the 0 passed by Append and Join has no effect.
Sequence& Sequence::Append(const Tween& t) { return Add(t.Ref(), APPEND, 0); }
Sequence& Sequence::Append(const Sequence& s) { return Add(s.Ref(), APPEND, 0); }
Sequence& Sequence::Join(const Tween& t) { return Add(t.Ref(), JOIN, 0); }
Sequence& Sequence::Join(const Sequence& s) { return Add(s.Ref(), JOIN, 0); }
Sequence& Sequence::Insert(float atSeconds, const Tween& t) { return Add(t.Ref(), INSERT, atSeconds); }
Sequence& Sequence::Insert(float atSeconds, const Sequence& s) { return Add(s.Ref(), INSERT, atSeconds); }

Sequence& Sequence::AppendInterval(float seconds) {
  if (Going(ref_)) {
    // No part is created, only the length changes: at length 2 an interval of 0.5 makes the next
    // Append start at 2.5. joinAt stays put, so a Join after the interval still lines up with the
    // part before it.
    At(ref_.index).use.duration += std::max(seconds, 0.0f);
    Grow(ref_.index);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  // Checked before the call is made. On an ended sequence Add would not adopt the new tween, and
  // the callback would then run on its own.
  if (!Going(ref_)) return *this;
  // A callback is an ordinary part of zero length, so it adds nothing to the timeline, but it does
  // move joinAt: a following Join starts at the moment of the callback.
  Tween t = Tweens::DelayedCall(0, std::move(fn));
  return Add(t.Ref(), APPEND, 0);
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  // The same early check as in AppendCallback, so that no stray call is left running outside the
  // sequence.
  if (!Going(ref_)) return *this;
  Tween t = Tweens::DelayedCall(0, std::move(fn));
  return Add(t.Ref(), INSERT, atSeconds);
}

// --- Makers ----------------------------------------------------------------------------------

namespace {

// Takes the slot's current generation, which is what lets the handle go stale when the slot is
// reused.
Tween Handle(int index) { return Tween(TweenRef{index, At(index).generation}); }

// A tween of a node (its target unless told otherwise); `D` is the kind's data.
template <class D>
D& MakeOnNode(TweenKind kind, Node* node, float duration, int& index) {
  // The index goes back through the reference parameter because callers need it for the handle,
  // while the return value gives them the data to fill in.
  index = Allocate(kind);
  TweenUse& s = At(index).use;
  s.target = Weak<Object>(node);
  s.hasTarget = true;
  s.duration = std::max(duration, 0.0f);
  // Relies on Allocate having put the data type that belongs to the kind into the slot; a D that
  // does not match the kind makes std::get throw.
  D& d = std::get<D>(s.data);
  // Kept apart from target on purpose of use: target says whom the tween belongs to and can be
  // changed by SetTarget, while node is what it animates and stays the same.
  d.node = Weak<Node>(node);
  return d;
}

Tween MakeNodeTween(TweenKind kind, Node* node, Vec3 to, float duration) {
  int index;
  NodeTween& d = MakeOnNode<NodeTween>(kind, node, duration, index);
  d.to[0] = to.x, d.to[1] = to.y, d.to[2] = to.z;
  return Handle(index);
}

Tween MakeNodeTween(TweenKind kind, Node* node, float to, float duration) {
  int index;
  // Single-number kinds always use to[0], whatever the axis. MoveY stores its y there too, and the
  // kind alone tells which component is meant.
  MakeOnNode<NodeTween>(kind, node, duration, index).to[0] = to;
  return Handle(index);
}

Tween MakePunch(TweenKind kind, Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  int index;
  PunchTween& d = MakeOnNode<PunchTween>(kind, node, duration, index);
  d.punch[0] = punch.x, d.punch[1] = punch.y, d.punch[2] = punch.z;
  d.vibrato = vibrato;
  d.elasticity = elasticity;
  return Handle(index);
}

// Each Pack flattens a value into plain floats, from one for a float to four for a colour, so the
// array passed in must have room for that many.
void Pack(float v, float* out) { out[0] = v; }
void Pack(Vec2 v, float* out) { out[0] = v.x, out[1] = v.y; }
void Pack(Vec3 v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
void Pack(Color c, float* out) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

// Has no general body, so a type works only with a specialisation below. A new value type also
// needs a Pack overload and a matching ValueTween in the slot data.
template <class T>
TweenKind KindOf();
template <> TweenKind KindOf<float>() { return TweenKind::Float; }
template <> TweenKind KindOf<Vec2>() { return TweenKind::Vector2; }
template <> TweenKind KindOf<Vec3>() { return TweenKind::Vector3; }
template <> TweenKind KindOf<Color>() { return TweenKind::Colour; }

// Serves both To and Value. To passes a getter and a null from; Value passes a start value and an
// empty getter.
template <class T>
Tween MakeValue(std::function<T()> get, std::function<void(T)> set, const T* from, T to, float duration) {
  int index = Allocate(KindOf<T>());
  TweenUse& s = At(index).use;
  s.duration = std::max(duration, 0.0f);
  auto& d = std::get<ValueTween<T>>(s.data);
  d.get = std::move(get);
  d.set = std::move(set);
  Pack(to, d.to);
  // hasFrom records that the start is already known. It matters because Value tweens have no
  // getter, and calling an empty std::function throws.
  if (from) {
    Pack(*from, d.from);
    d.hasFrom = true;
  }
  return Handle(index);
}

}  // namespace

Tween Tweens::Move(Node* node, Vec3 to, float duration) { return MakeNodeTween(TweenKind::Position, node, to, duration); }
Tween Tweens::MoveX(Node* node, float to, float duration) {
  return MakeNodeTween(TweenKind::PositionX, node, to, duration);
}
Tween Tweens::MoveY(Node* node, float to, float duration) {
  return MakeNodeTween(TweenKind::PositionY, node, to, duration);
}
Tween Tweens::LocalMove(Node* node, Vec3 to, float duration) {
  return MakeNodeTween(TweenKind::LocalPosition, node, to, duration);
}
Tween Tweens::LocalMoveX(Node* node, float to, float duration) {
  return MakeNodeTween(TweenKind::LocalPositionX, node, to, duration);
}
Tween Tweens::LocalMoveY(Node* node, float to, float duration) {
  return MakeNodeTween(TweenKind::LocalPositionY, node, to, duration);
}
Tween Tweens::Scale(Node* node, Vec3 to, float duration) { return MakeNodeTween(TweenKind::Scale, node, to, duration); }
// The one number is applied to all three axes, z included.
Tween Tweens::Scale(Node* node, float uniform, float duration) { return Scale(node, Vec3{uniform, uniform, uniform}, duration); }
Tween Tweens::ScaleX(Node* node, float to, float duration) { return MakeNodeTween(TweenKind::ScaleX, node, to, duration); }
Tween Tweens::ScaleY(Node* node, float to, float duration) { return MakeNodeTween(TweenKind::ScaleY, node, to, duration); }
Tween Tweens::Rotate(Node* node, float toZ, float duration) {
  return MakeNodeTween(TweenKind::Rotation, node, toZ, duration);
}
Tween Tweens::LocalRotate(Node* node, float toZ, float duration) {
  return MakeNodeTween(TweenKind::LocalRotation, node, toZ, duration);
}
Tween Tweens::RotateBy(Node* node, float byZ, float duration) {
  return MakeNodeTween(TweenKind::LocalRotationBy, node, byZ, duration);
}
Tween Tweens::LocalEuler(Node* node, Vec3 to, float duration) {
  return MakeNodeTween(TweenKind::LocalEuler, node, to, duration);
}

Tween Tweens::PunchPosition(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(TweenKind::PunchPosition, node, punch, duration, vibrato, elasticity);
}
Tween Tweens::PunchScale(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(TweenKind::PunchScale, node, punch, duration, vibrato, elasticity);
}
Tween Tweens::PunchRotation(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(TweenKind::PunchRotation, node, punch, duration, vibrato, elasticity);
}

Tween Tweens::ShakePosition(Node* node, float duration, float strength, int vibrato, float randomness, bool snapping,
                            bool fadeOut) {
  // A single strength shakes x and y only; use the Vec3 overload to shake along z.
  return ShakePosition(node, duration, Vec3{strength, strength, 0}, vibrato, randomness, snapping, fadeOut);
}

Tween Tweens::ShakePosition(Node* node, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                            bool fadeOut) {
  int index;
  ShakeTween& d = MakeOnNode<ShakeTween>(TweenKind::Shake, node, duration, index);
  d.strength[0] = strength.x, d.strength[1] = strength.y, d.strength[2] = strength.z;
  d.vibrato = vibrato;
  // Held to the range 0 to 180, so 270 becomes 180 and -10 becomes 0.
  d.randomness = std::clamp(randomness, 0.0f, 180.0f);
  d.snapping = snapping;
  d.fadeOut = fadeOut;
  return Handle(index);
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  return MakeValue<float>(std::move(get), std::move(set), nullptr, to, duration);
}
Tween Tweens::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
  return MakeValue<Vec2>(std::move(get), std::move(set), nullptr, to, duration);
}
Tween Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
  return MakeValue<Vec3>(std::move(get), std::move(set), nullptr, to, duration);
}
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  return MakeValue<Color>(std::move(get), std::move(set), nullptr, to, duration);
}
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> set) {
  // Passing the address of a parameter is enough, because MakeValue copies the numbers out before
  // it returns.
  return MakeValue<float>(nullptr, std::move(set), &from, to, duration);
}
Tween Tweens::Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> set) {
  return MakeValue<Vec2>(nullptr, std::move(set), &from, to, duration);
}
Tween Tweens::Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> set) {
  return MakeValue<Vec3>(nullptr, std::move(set), &from, to, duration);
}
Tween Tweens::Value(Color from, Color to, float duration, std::function<void(Color)> set) {
  return MakeValue<Color>(nullptr, std::move(set), &from, to, duration);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> fn) {
  int index = Allocate(TweenKind::Call);
  TweenUse& s = At(index).use;
  std::get<CallTween>(s.data).call = std::move(fn);
  // The wait is stored as the duration, not as the delay, so Duration reports it and a later
  // SetDelay does not overwrite it. No target is set here: the call is tied to an object only if
  // SetTarget is used.
  s.duration = std::max(delay, 0.0f);
  return Handle(index);
}

Sequence Tweens::NewSequence() {
  // Starts without parts or a target. Its length comes from what is added later, and it is tied to
  // an object only through SetTarget.
  int index = Allocate(TweenKind::Sequence);
  return Sequence(TweenRef{index, At(index).generation});
}

}  // namespace engine
