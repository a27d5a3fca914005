#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CallbackList.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;
class RectTransform;
class Text;

// Base of everything the player can press: the interactable flag (with the canvas groups above),
// the tint that shows normal, pressed and disabled, and selection by the event system.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  // tinted; the graphic on the same node when empty
  bool tintChildren = true;          // the labels and icons below dim with it
  bool navigable = true;             // the gamepad's and the keyboard's focus may land on it
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  bool IsInteractable() const;
  void SetInteractable(bool on) { interactable = on; }
  // Every selectable enabled in an active hierarchy, in no particular order: what the focus
  // looks through instead of walking every element of every canvas each frame.
  static const std::vector<Selectable*>& AllEnabled();
  bool IsPressed() const { return pressed_; }

  int PointerEvents() const override { return DOWN | UP | CLICK | SELECT; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  bool CanSelect() const override { return IsInteractable(); }

 protected:
  // Press and release as the subclasses see them (a release also comes when the element goes
  // away or stops being interactable while held).
  virtual void Pressed() {}
  virtual void Released() {}
  void ApplyTint(bool force);
  bool pressed_ = false;

 private:
  int tintState_ = -1;
};

// A button: click handlers set from code (replaced freely), and a separate list for authored
// navigation that code never clears; press and release notifications for hold buttons. It
// bounces: it sinks a little while pressed and springs back past its size when let go (on real
// time, so it bounces over a paused run too).
class Button : public Selectable {
 public:
  bool bounce = true;
  // Runs whenever a button with click handlers is activated, before them (the program plays its
  // click there); hold buttons, which only have press handlers, stay quiet.
  static inline std::function<void()> OnAnyClick;
  static constexpr float PRESS_SCALE = 0.92f;
  static constexpr float PRESS_TIME = 0.06f;
  static constexpr float RELEASE_TIME = 0.28f;

  void Fields(FieldVisitor& f) override;
  void OnDisable() override;

  // Code handlers run first, then the authored actions.
  // A click handler for as long as the returned token lives (see Component::Own).
  [[nodiscard]] Subscription OnClick(std::function<void()> fn) { return clickHandlers_.Subscribe(std::move(fn)); }
  int AddClickHandler(std::function<void()> fn) { return clickHandlers_.Add(std::move(fn)); }
  void RemoveClickHandler(int id) { clickHandlers_.Remove(id); }
  void ClearClickHandlers() { clickHandlers_.Clear(); }
  void SetClickHandler(std::function<void()> fn) {
    clickHandlers_.Clear();
    if (fn) clickHandlers_.Add(std::move(fn));
  }
  int ClickHandlerCount() const { return clickHandlers_.Count(); }
  [[nodiscard]] Subscription OnAuthoredClick(std::function<void()> fn) { return authored_.Subscribe(std::move(fn)); }
  int AddAuthoredClick(std::function<void()> fn) { return authored_.Add(std::move(fn)); }
  void RemoveAuthoredClick(int id) { authored_.Remove(id); }

  int AddPressHandler(std::function<void()> fn) { return pressHandlers_.Add(std::move(fn)); }
  int AddReleaseHandler(std::function<void()> fn) { return releaseHandlers_.Add(std::move(fn)); }
  void RemovePressHandler(int id) { pressHandlers_.Remove(id); }
  void RemoveReleaseHandler(int id) { releaseHandlers_.Remove(id); }
  void ClearPressHandlers() {
    pressHandlers_.Clear();
    releaseHandlers_.Clear();
  }

  // A click from code or a script: does what a tap does, if the button is interactable.
  bool Click();

  void OnPointerClick(const PointerEvent& e) override;

 protected:
  void Pressed() override;
  void Released() override;

 private:
  // The bounce scales the node from the scale it had before the press, and leaves it there.
  void BounceTo(float k, float duration, bool springy);
  CallbackList<> clickHandlers_, authored_, pressHandlers_, releaseHandlers_;
  Tween bounce_;
  Vec3 bounceBase_{1, 1, 1};
  bool sunk_ = false;  // pressed down, not yet let go
};

// An on/off switch; the checkmark node shows while on.
class Toggle : public Selectable {
 public:
  bool isOn = true;
  Node* checkmark = nullptr;

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  bool IsOn() const { return isOn; }
  // Notifies when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  [[nodiscard]] Subscription OnValueChanged(std::function<void(bool)> fn) { return changed_.Subscribe(std::move(fn)); }
  int AddValueChanged(std::function<void(bool)> fn) { return changed_.Add(std::move(fn)); }
  void RemoveValueChanged(int id) { changed_.Remove(id); }
  void OnPointerClick(const PointerEvent& e) override;

 private:
  void Show();
  CallbackList<bool> changed_;
};

// Direction of sliders and scroll bars.
enum class SlideDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A value between minValue and maxValue chosen by dragging along the rectangle.
class Slider : public Selectable {
 public:
  float minValue = 0, maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  SlideDirection direction = SlideDirection::LeftToRight;
  RectTransform* fillRect = nullptr;
  RectTransform* handleRect = nullptr;

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  float GetValue() const { return value; }
  float NormalizedValue() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  [[nodiscard]] Subscription OnValueChanged(std::function<void(float)> fn) { return changed_.Subscribe(std::move(fn)); }
  int AddValueChanged(std::function<void(float)> fn) { return changed_.Add(std::move(fn)); }
  void RemoveValueChanged(int id) { changed_.Remove(id); }

  int PointerEvents() const override { return Selectable::PointerEvents() | DRAG; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  void Set(float v, bool notify);
  void FromPointer(Vec2 screen);
  void UpdateVisuals();
  CallbackList<float> changed_;
};

// A handle of `size` (a share of the bar) at `value` (0..1): the scroll bar of a scroll view, or a
// plain setting bar.
class ScrollBar : public Selectable {
 public:
  float value = 0;
  float size = 0.2f;
  int numberOfSteps = 0;  // 0 or 1: continuous
  SlideDirection direction = SlideDirection::LeftToRight;
  RectTransform* handleRect = nullptr;

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  float GetValue() const { return value; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetSize(float s);
  [[nodiscard]] Subscription OnValueChanged(std::function<void(float)> fn) { return changed_.Subscribe(std::move(fn)); }
  int AddValueChanged(std::function<void(float)> fn) { return changed_.Add(std::move(fn)); }
  void RemoveValueChanged(int id) { changed_.Remove(id); }

  int PointerEvents() const override { return Selectable::PointerEvents() | DRAG; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  void Set(float v, bool notify);
  float AlongFromPointer(Vec2 screen, bool& ok) const;
  void UpdateVisuals();
  float grabOffset_ = 0;
  CallbackList<float> changed_;
};

}  // namespace engine
