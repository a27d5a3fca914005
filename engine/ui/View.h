#pragma once
#include "engine/core/Component.h"
#include "engine/ui/CallbackList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class CanvasGroup;

// A screen or panel that shows and hides with an animation (scale and/or fade, or none), and
// tells listeners when showing starts and finishes and when hiding starts and finishes. A hidden
// view's node is inactive. Views the back action may close register as shown while shown.
class View : public Component {
 public:
  enum class Animation { None = 0, Scale = 1, Fade = 2, ScaleFade = 3 };
  enum class Event { ShowStarted = 0, ShowFinished = 1, HideStarted = 2, HideFinished = 3 };

  Animation showAnimation = Animation::ScaleFade;
  Animation hideAnimation = Animation::ScaleFade;
  float showDuration = 0.25f;
  float hideDuration = 0.2f;
  float hiddenScale = 0.85f;  // the scale a scaling view grows from and shrinks to
  bool unscaledTime = true;   // views animate while the game is paused
  bool closeOnBack = true;    // the back action may hide it
  bool startHidden = false;   // hidden at once when the scene starts
  bool showOnStart = false;   // shown, animated and notified, when the scene starts
  Node* firstSelected = nullptr;  // where a gamepad's or the keyboard's focus starts in this view

  void Fields(FieldVisitor& f) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  void Show(bool instant = false);
  void Hide(bool instant = false);
  // Shown or showing (not hiding, not hidden).
  bool IsShown() const { return state_ == State::Showing || state_ == State::Shown; }
  bool IsVisible() const { return state_ != State::Hidden; }
  bool IsAnimating() const { return state_ == State::Showing || state_ == State::Hiding; }

  // A listener for as long as the returned token lives (see Component::Own).
  [[nodiscard]] Subscription Subscribe(Event e, std::function<void()> fn) {
    return lists_[int(e)].Subscribe(std::move(fn));
  }
  int AddListener(Event e, std::function<void()> fn) { return lists_[int(e)].Add(std::move(fn)); }
  void RemoveListener(Event e, int id) { lists_[int(e)].Remove(id); }

 protected:
  virtual void OnShowStarted() {}
  virtual void OnHideStarted() {}

 private:
  enum class State { Hidden, Showing, Shown, Hiding };
  // The one place the look of the animation is decided: progress 0 hidden, 1 shown.
  void Animate(float progress, bool showing);
  void Finish();
  void Notify(Event e) { lists_[int(e)].Invoke(); }
  CanvasGroup* Group();

  State state_ = State::Hidden;  // until it wakes active (then shown) or is shown
  float progress_ = 0;
  Vec3 baseScale_{1, 1, 1};
  bool inTransition_ = false;  // our own activation changes, not someone else's
  bool pendingShowOnStart_ = false;
  bool savedInteractable_ = true;
  CallbackList<> lists_[4];
};

// A view on a dimming backdrop over the whole canvas that takes every touch outside the dialog,
// on the pop-up stack while shown: the back action closes the top pop-up first.
class PopupView : public View, public UiDrawable, public PointerHandler {
 public:
  Color backdropColor{0, 0, 0, 0.6f};
  bool closeOnBackdrop = false;  // a tap on the backdrop closes it
  bool bringToFront = true;      // drawn above its siblings when shown

  void Fields(FieldVisitor& f) override;

  void Draw(UiDrawContext& ctx) override;
  bool HitLocal(Vec2) const override { return true; }
  bool IsRaycastTarget() const override { return IsVisible(); }
  bool DrawsFirst() const override { return true; }
  int PointerEvents() const override { return closeOnBackdrop ? CLICK : 0; }
  void OnPointerClick(const PointerEvent& e) override;

 protected:
  void OnShowStarted() override;
  void OnHideStarted() override;
};

}  // namespace engine
