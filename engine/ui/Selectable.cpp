/*
 * Implements the pressable controls on one shared base that tracks the press, decides whether
 * input is accepted and tints the graphics. Pointer events set the pressed state and call the
 * Pressed and Released hooks; LateUpdate checks again each frame, because a control can stop being
 * interactable without any event. Slider and ScrollBar turn a screen point into a fraction along
 * their rectangle and pass it to their Set, which limits the value, moves the anchors of the
 * visuals and only then notifies. Overrides of OnEnable and OnDisable call the base first, which
 * keeps the shared list of enabled controls right.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

void CollectGraphics(Node* n, const Selectable* owner, std::vector<Graphic*>& out) {
  for (auto& c : n->Components())
    if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back(g);
  for (int i = 0; i < n->ChildCount(); ++i) {
    Node* ch = n->Child(i);
    // A selectable below tints its own subtree.
    if (auto* s = ch->GetComponent<Selectable>(); s && s != owner) continue;
    CollectGraphics(ch, owner, out);
  }
}

// Where a screen point falls along a rectangle, 0 at the direction's start and 1 at its end.
bool Along(const Component* c, SlideDirection dir, Vec2 screen, float& t) {
  auto* rt = c->GetComponent<RectTransform>();
  Vec2 local;
  if (!rt || !UiScreenToLocal(c->GetNode(), screen, local)) return false;
  Rect r = rt->GetRect();
  // The fraction is not clamped: a point outside gives less than 0 or more than 1, and callers
  // limit it. With r.x = -50 and r.w = 200, local.x = 100 gives 0.75 from the left and 0.25 from
  // the right. A rectangle without extent gives 0.
  switch (dir) {
    case SlideDirection::LeftToRight: t = r.w > 0 ? (local.x - r.x) / r.w : 0; break;
    case SlideDirection::RightToLeft: t = r.w > 0 ? 1 - (local.x - r.x) / r.w : 0; break;
    case SlideDirection::BottomToTop: t = r.h > 0 ? (local.y - r.y) / r.h : 0; break;
    case SlideDirection::TopToBottom: t = r.h > 0 ? 1 - (local.y - r.y) / r.h : 0; break;
  }
  return true;
}

bool Horizontal(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft; }
bool Reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

// Sets the anchors of `rt` along the direction's axis to [a, b] (fractions from the start).
void SetAlong(RectTransform* rt, SlideDirection d, float a, float b) {
  if (!rt) return;
  // The ends swap as well as flip, so that min stays below max: [0, 0.3] becomes [0.7, 1].
  if (Reversed(d)) {
    float na = 1 - b, nb = 1 - a;
    a = na;
    b = nb;
  }
  Vec2 min = rt->AnchorMin(), max = rt->AnchorMax();
  if (Horizontal(d)) {
    min.x = a;
    max.x = b;
  } else {
    min.y = a;
    max.y = b;
  }
  rt->SetAnchors(min, max);
}

}  // namespace

// ---- Selectable

void Selectable::Fields(FieldVisitor& f) {
  f("interactable", interactable);
  f("targetGraphic", targetGraphic);
  f("tintChildren", tintChildren);
  f("navigable", navigable);
  f("normalColor", normalColor);
  f("pressedColor", pressedColor);
  f("disabledColor", disabledColor);
}

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && UiGroupsInteractable(GetNode());
}

namespace {
// Built on first use, so it exists whatever the order in which static objects are set up.
std::vector<Selectable*>& EnabledList() {
  static std::vector<Selectable*> list;
  return list;
}
}  // namespace

// This is the live list: enabling or disabling a control during a walk over it changes it and
// invalidates iterators.
const std::vector<Selectable*>& Selectable::AllEnabled() { return EnabledList(); }

void Selectable::OnEnable() {
  EnabledList().push_back(this);
  // Forced, because the colours or the graphics may have changed while the remembered state stayed
  // the same.
  ApplyTint(true);
}

void Selectable::OnDisable() {
  std::erase(EnabledList(), this);
  // The flag is cleared before the hook runs, so handlers see the control as not pressed and a
  // pointer-up that follows doesn't release it twice.
  if (pressed_) {
    pressed_ = false;
    Released();
  }
}

void Selectable::LateUpdate() {
  if (pressed_ && !IsInteractable()) {
    pressed_ = false;
    Released();
  }
  ApplyTint(false);
}

void Selectable::ApplyTint(bool force) {
  int state = !IsInteractable() ? 2 : pressed_ ? 1 : 0;
  // Only a change of state repaints. A new colour or an added child graphic shows at the next
  // change or forced call.
  if (!force && state == tintState_) return;
  tintState_ = state;
  Color c = state == 2 ? disabledColor : state == 1 ? pressedColor : normalColor;
  Graphic* target = targetGraphic ? targetGraphic : GetComponent<Graphic>();
  if (!tintChildren) {
    if (target) target->SetTint(c);
    return;
  }
  std::vector<Graphic*> all;
  CollectGraphics(GetNode(), this, all);
  // The chosen target may lie outside this subtree, or under a nested selectable that the walk
  // skipped, and must still be tinted.
  if (target && std::find(all.begin(), all.end(), target) == all.end()) all.push_back(target);
  for (Graphic* g : all) g->SetTint(c);
}

void Selectable::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  Pressed();
  ApplyTint(false);
}

void Selectable::OnPointerUp(const PointerEvent&) {
  if (!pressed_) return;
  pressed_ = false;
  Released();
  ApplyTint(false);
}

// ---- Button

void Button::Fields(FieldVisitor& f) {
  Selectable::Fields(f);
  f("bounce", bounce);
}

void Button::OnDisable() {
  // The base goes first: ending a held press calls Released, which may start the spring, and the
  // code below then kills it and restores the scale.
  Selectable::OnDisable();
  // A button hidden mid-bounce comes back at its own size.
  if (sunk_ || bounce_.IsActive()) {
    bounce_.Kill();
    sunk_ = false;
    GetNode()->SetLocalScale(bounceBase_);
  }
}

void Button::Pressed() {
  if (bounce) {
    // The base scale is taken only at rest. Read in the middle of a bounce, it would be a passing
    // value such as 0.95, and quick taps would shrink the button for good.
    if (!sunk_ && !bounce_.IsActive()) bounceBase_ = GetNode()->LocalScale();
    sunk_ = true;
    BounceTo(PRESS_SCALE, PRESS_TIME, false);
  }
  pressHandlers_.Invoke();
}

void Button::Released() {
  if (bounce && sunk_) {
    sunk_ = false;
    BounceTo(1, RELEASE_TIME, true);
  }
  releaseHandlers_.Invoke();
}

void Button::BounceTo(float k, float duration, bool springy) {
  // Let go: past the full size by most of the way it sank, a little under it, then at rest.
  static const AnimationCurve SPRING{{{0, 0, 0, 6}, {0.35f, 1.75f, 0, 0}, {0.7f, 0.92f, 0, 0}, {1, 1, 0, 0}}};
  // The old tween must go first, or two would write the same scale. From a full sink to 0.92, the
  // curve's peak of 1.75 reaches 0.92 + 0.08 * 1.75 = 1.06 times the base.
  bounce_.Kill();
  Vec3 to{bounceBase_.x * k, bounceBase_.y * k, bounceBase_.z};
  bounce_ = Tweens::Scale(GetNode(), to, duration).SetUpdate(true);
  if (springy)
    bounce_.SetEase(SPRING);
  else
    bounce_.SetEase(Ease::OutQuad);
}

void Button::OnPointerClick(const PointerEvent&) { Click(); }

// The result tells whether the click was accepted, not whether a handler ran. The check is made
// once, so the authored actions still run when a code handler turns the button off.
bool Button::Click() {
  if (!IsInteractable()) return false;
  if (OnAnyClick && (clickHandlers_.Count() > 0 || authored_.Count() > 0)) OnAnyClick();
  clickHandlers_.Invoke();
  authored_.Invoke();
  return true;
}

// ---- Toggle

void Toggle::Fields(FieldVisitor& f) {
  Selectable::Fields(f);
  f("isOn", isOn);
  f("checkmark", checkmark);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  Show();
}

void Toggle::Show() {
  if (checkmark && checkmark->ActiveSelf() != isOn) checkmark->SetActive(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  Show();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  // The state and the checkmark change before the handlers run, so they can read IsOn().
  SetIsOnWithoutNotify(on);
  changed_.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn);
}

// ---- Slider

void Slider::Fields(FieldVisitor& f) {
  Selectable::Fields(f);
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("value", value);
  f("wholeNumbers", wholeNumbers);
  f("direction", direction);
  f("fillRect", fillRect);
  f("handleRect", handleRect);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  // Works with the limits reversed too: minValue 10, maxValue 0 and value 2 give -8 / -10 = 0.8.
  // Equal limits would divide by zero and give 0.
  return maxValue != minValue ? Clamp01((value - minValue) / (maxValue - minValue)) : 0;
}

void Slider::Set(float v, bool notify) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value;
  value = v;
  UpdateVisuals();
  // Sent last, with the value stored and drawn. A handler that sets the same value again causes no
  // second notification.
  if (changed && notify) changed_.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  SetAlong(fillRect, direction, 0, t);
  // Both anchors meet at t, so the handle marks a point while the fill spans a range.
  SetAlong(handleRect, direction, t, t);
}

void Slider::FromPointer(Vec2 screen) {
  float t;
  // With limits 0 and 10, a point at 0.37 gives 3.7, which Set rounds to 4 for whole numbers.
  if (Along(this, direction, screen, t)) Set(Lerp(minValue, maxValue, Clamp01(t)), true);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (IsInteractable()) FromPointer(e.position);
}

// ---- ScrollBar

void ScrollBar::Fields(FieldVisitor& f) {
  Selectable::Fields(f);
  f("value", value);
  f("size", size);
  f("numberOfSteps", numberOfSteps);
  f("direction", direction);
  f("handleRect", handleRect);
}

void ScrollBar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void ScrollBar::Set(float v, bool notify) {
  v = Clamp01(v);
  // n steps have n - 1 gaps: with 5 steps, 0.3 becomes round(1.2) / 4 = 0.25. A single step would
  // divide by zero, hence the test.
  if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
  bool changed = v != value;
  value = v;
  UpdateVisuals();
  if (changed && notify) changed_.Invoke(v);
}

void ScrollBar::SetValue(float v) { Set(v, true); }
void ScrollBar::SetValueWithoutNotify(float v) { Set(v, false); }

void ScrollBar::SetSize(float s) {
  size = Clamp01(s);
  UpdateVisuals();
}

void ScrollBar::UpdateVisuals() {
  float s = Clamp01(size);
  // The handle travels only the part of the bar it doesn't cover. Size 0.2 at value 0.5 spans
  // 0.4..0.6, and value 1 ends exactly at 1.
  float a = value * (1 - s);
  SetAlong(handleRect, direction, a, a + s);
}

float ScrollBar::AlongFromPointer(Vec2 screen, bool& ok) const {
  float t = 0;
  ok = Along(this, direction, screen, t);
  return t;
}

void ScrollBar::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  bool ok;
  float t = AlongFromPointer(e.position, ok);
  if (!ok) return;
  float s = Clamp01(size);
  float start = value * (1 - s);
  // The offset is measured from the handle's centre and used by OnDrag. With the handle at
  // 0.4..0.6, a press at 0.45 stores -0.05.
  if (t >= start && t <= start + s) {
    // Grabbed the handle: it keeps its place under the pointer.
    grabOffset_ = t - (start + s * 0.5f);
  } else {
    grabOffset_ = 0;
    // A press on the bare track centres the handle there, as far as the ends allow. A handle that
    // fills the bar has no travel, and 1 - s would be zero.
    if (s < 1) Set((t - s * 0.5f) / (1 - s), true);
  }
}

void ScrollBar::OnBeginDrag(const PointerEvent& e) { OnDrag(e); }

void ScrollBar::OnDrag(const PointerEvent& e) {
  if (!IsInteractable()) return;
  bool ok;
  float t = AlongFromPointer(e.position, ok);
  float s = Clamp01(size);
  if (!ok || s >= 1) return;
  // Solves UpdateVisuals for the value. Continuing the press at 0.45, a drag to 0.65 gives (0.65 +
  // 0.05 - 0.1) / 0.8 = 0.75; Set clamps whatever lies beyond the ends.
  Set((t - grabOffset_ - s * 0.5f) / (1 - s), true);
}

}  // namespace engine
