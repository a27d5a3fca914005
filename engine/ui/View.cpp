/*
 * Runs a state machine of Hidden, Showing, Shown and Hiding, with one progress value going from 0
 * to 1 and back. Show and Hide set the state, then call UiNavigation, the subclass hook and the
 * listeners, in that order. Update advances the progress, Animate turns it into scale and alpha,
 * and Finish settles the end state. Switching the node on or off also triggers OnEnable and
 * OnDisable, so inTransition_ marks the view's own switches. PopupView uses the hooks to join and
 * leave the pop-up stack.
 */
#include "engine/ui/View.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

bool Scales(View::Animation a) { return a == View::Animation::Scale || a == View::Animation::ScaleFade; }
bool Fades(View::Animation a) { return a == View::Animation::Fade || a == View::Animation::ScaleFade; }

}  // namespace

void View::Fields(FieldVisitor& f) {
  f("showAnimation", showAnimation);
  f("hideAnimation", hideAnimation);
  f("showDuration", showDuration);
  f("hideDuration", hideDuration);
  f("hiddenScale", hiddenScale);
  f("unscaledTime", unscaledTime);
  f("closeOnBack", closeOnBack);
  f("startHidden", startHidden);
  f("showOnStart", showOnStart);
  f("firstSelected", firstSelected);
}

// Adds the group on first need, so even a view that never fades gains one when it is first hidden.
CanvasGroup* View::Group() {
  if (auto* g = GetComponent<CanvasGroup>()) return g;
  return GetNode()->AddComponent<CanvasGroup>();
}

void View::Awake() {
  baseScale_ = GetNode()->LocalScale();
  // True when Show is what woke an inactive node; the start flags below must not hide it again.
  if (inTransition_) return;
  if (showOnStart) {
    pendingShowOnStart_ = true;
    state_ = State::Hidden;
    progress_ = 0;
    // The node stays active so that Start can run, and until then wears the starting look of its
    // show animation.
    Animate(0, true);
  } else if (startHidden) {
    state_ = State::Hidden;
    progress_ = 0;
    inTransition_ = true;
    GetNode()->SetActive(false);
    inTransition_ = false;
  }
}

void View::Start() {
  if (pendingShowOnStart_) {
    pendingShowOnStart_ = false;
    Show();
  }
}

void View::OnEnable() {
  if (inTransition_ || pendingShowOnStart_) return;
  // Activated by someone else: shown as it is.
  state_ = State::Shown;
  progress_ = 1;
  Animate(1, true);
  UiNavigation::ViewShown(this);
}

void View::OnDisable() {
  if (inTransition_) return;
  // Deactivated by someone else: hidden without notifications.
  if (state_ == State::Hiding) Animate(1, true);
  state_ = State::Hidden;
  progress_ = 0;
  UiNavigation::ViewHidden(this);
  // The hook still runs, although no listener is told, so that a PopupView leaves the pop-up
  // stack.
  OnHideStarted();
}

void View::OnDestroy() { UiNavigation::ViewHidden(this); }

void View::Animate(float p, bool showing) {
  Animation a = showing ? showAnimation : hideAnimation;
  float look;
  if (showing) {
    look = p;
  } else {
    float q = 1 - p;  // how far the hide has gone
    // The hide starts slowly and speeds up: at p 0.5, q is 0.5, InQuad gives 0.25 and look is
    // 0.75. With hiddenScale 0.85 that is a scale factor of 0.9625.
    look = 1 - Evaluate(Ease::InQuad, q);
  }
  Node* n = GetNode();
  if (Scales(a)) {
    // OutBack runs past 1 before it settles, which suits a scale; the alpha below uses OutQuad,
    // which stays within 0 to 1.
    float e = showing ? Evaluate(Ease::OutBack, p) : look;
    float s = Lerp(hiddenScale, 1.0f, e);
    n->SetLocalScale({baseScale_.x * s, baseScale_.y * s, baseScale_.z});
  } else if (p >= 1 || p <= 0) {
    n->SetLocalScale(baseScale_);
  }
  if (Fades(a)) Group()->alpha = showing ? Evaluate(Ease::OutQuad, p) : look;
}

void View::Show(bool instant) {
  if (state_ == State::Shown) return;
  if (state_ == State::Showing) {
    if (instant) Finish();
    return;
  }
  pendingShowOnStart_ = false;
  bool fromHidden = state_ == State::Hidden;
  if (!GetNode()->ActiveSelf()) {
    // Without the flag, OnEnable would take this for an outside activation and jump straight to
    // Shown.
    inTransition_ = true;
    GetNode()->SetActive(true);
    inTransition_ = false;
  }
  // A hide that is turned round keeps its progress: from 0.4, a showDuration of 0.25 needs only
  // 0.15 seconds more.
  if (fromHidden) {
    progress_ = 0;
  } else if (auto* g = GetComponent<CanvasGroup>()) {
    // Showing again in the middle of hiding: the pop-up turns round where it is.
    g->interactable = savedInteractable_;
  }
  state_ = State::Showing;
  UiNavigation::ViewShown(this);
  OnShowStarted();
  Notify(Event::ShowStarted);
  if (state_ != State::Showing) return;  // a listener changed its mind
  // When not finishing at once, the look is set here rather than at the next Update, so the view
  // does not appear at full size first.
  if (instant || showAnimation == Animation::None || showDuration <= 0)
    Finish();
  else
    Animate(progress_, true);
}

void View::Hide(bool instant) {
  if (state_ == State::Hidden) return;
  if (state_ == State::Hiding) {
    if (instant) Finish();
    return;
  }
  state_ = State::Hiding;
  // Nothing in a closing view can be pressed.
  if (auto* g = GetComponent<CanvasGroup>()) {
    // Saved before it is overwritten, so a group that was not interactable beforehand stays that
    // way when Finish or a new Show restores it.
    savedInteractable_ = g->interactable;
    g->interactable = false;
  } else {
    savedInteractable_ = true;
    Group()->interactable = false;
  }
  UiNavigation::ViewHidden(this);
  OnHideStarted();
  Notify(Event::HideStarted);
  // A HideStarted listener may have called Show, or finished the hide itself; carrying on would
  // then disturb the newer state.
  if (state_ != State::Hiding) return;
  if (instant || hideAnimation == Animation::None || hideDuration <= 0)
    Finish();
  else
    Animate(progress_, false);
}

void View::Update() {
  if (!IsAnimating()) return;
  float dt = unscaledTime ? Time::UnscaledDeltaTime : Time::DeltaTime;
  if (state_ == State::Showing) {
    // The floor avoids a division by zero if the duration is set to 0 during the animation. With
    // 0.25 seconds and steps of 0.05, progress grows by 0.2 a step.
    progress_ = std::min(1.0f, progress_ + dt / std::max(showDuration, 1e-4f));
    Animate(progress_, true);
  } else {
    progress_ = std::max(0.0f, progress_ - dt / std::max(hideDuration, 1e-4f));
    Animate(progress_, false);
  }
  // Steps of a fixed clock add up to a hair below the duration.
  if ((state_ == State::Showing && progress_ >= 1 - 1e-4f) || (state_ == State::Hiding && progress_ <= 1e-4f)) Finish();
}

void View::Finish() {
  if (state_ == State::Showing) {
    progress_ = 1;
    Animate(1, true);
    // Set before the listeners run, so one that calls Hide from ShowFinished starts a normal hide.
    state_ = State::Shown;
    Notify(Event::ShowFinished);
  } else if (state_ == State::Hiding) {
    progress_ = 0;
    // Back to the authored look, so the next show starts from it.
    GetNode()->SetLocalScale(baseScale_);
    if (auto* g = GetComponent<CanvasGroup>()) {
      // A view that fades in either direction gets alpha 1 here, not a remembered value, so an
      // authored alpha below 1 is not kept.
      if (Fades(hideAnimation) || Fades(showAnimation)) g->alpha = 1;
      g->interactable = savedInteractable_;
    }
    // The state changes before deactivation and the listeners come last, so a Show called from
    // HideFinished starts from a fully hidden, inactive view.
    state_ = State::Hidden;
    inTransition_ = true;
    GetNode()->SetActive(false);
    inTransition_ = false;
    Notify(Event::HideFinished);
  }
}

// ---- PopupView

void PopupView::Fields(FieldVisitor& f) {
  View::Fields(f);
  f("backdropColor", backdropColor);
  f("closeOnBackdrop", closeOnBackdrop);
  f("bringToFront", bringToFront);
}

void PopupView::OnShowStarted() {
  if (bringToFront) GetNode()->SetAsLastSibling();
  UiNavigation::PopupShown(this);
}

void PopupView::OnHideStarted() { UiNavigation::PopupHidden(this); }

void PopupView::OnPointerClick(const PointerEvent& e) {
  // Only a tap on the backdrop itself: not on the dialog's pieces, nor inside its own rectangle.
  if (!closeOnBackdrop || e.hitNode != GetNode() || !IsShown()) return;
  Vec2 local;
  auto* rt = GetComponent<RectTransform>();
  // Without a RectTransform, or when the point cannot be converted, the tap counts as outside and
  // closes the pop-up.
  if (rt && UiScreenToLocal(GetNode(), e.position, local) && rt->GetRect().Contains(local)) return;
  Hide();
}

void PopupView::Draw(UiDrawContext& ctx) {
  const Canvas* canvas = ctx.GetCanvas();
  if (!canvas || backdropColor.a <= 0) return;
  // The canvas rectangle, seen from this node.
  Node* root = canvas->GetNode();
  auto* rt = root->GetComponent<RectTransform>();
  Vec2 size = rt ? rt->Size() : canvas->Size();
  // Goes from the canvas root to world and back into this node's space, which cancels the pop-up's
  // own scale: at 0.85 about the centre, a corner at 500 becomes about 588 and is drawn at 500
  // again.
  Affine m = ctx.Matrix().Inverse() * UiWorldMatrix(root);
  // The corners lie half the size either side of the root's origin, so the root's pivot is taken
  // to be its centre.
  float hw = size.x * 0.5f, hh = size.y * 0.5f;
  const Vec2 p[4] = {m.Apply({-hw, -hh}), m.Apply({hw, -hh}), m.Apply({hw, hh}), m.Apply({-hw, hh})};
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  Color c = backdropColor;
  // The backdrop fades with the pop-up but does not shrink with it.
  c.a *= ctx.Alpha();
  ctx.AddQuad(nullptr, p, uv, c);
}

}  // namespace engine
