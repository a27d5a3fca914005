#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;
class ScrollBar;

// Content larger than its viewport, moved by dragging and by the mouse wheel, clipped to the
// viewport (the viewport gets a RectMask). Normalized positions run from 0 (bottom, left) to 1
// (top, right): vertical 1 shows the top of the content.
class ScrollView : public Component, public PointerHandler {
 public:
  enum class Movement { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  // this node when empty
  bool horizontal = false;
  bool vertical = true;
  Movement movementType = Movement::Elastic;
  float elasticity = 0.1f;          // seconds to spring back, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 60;     // canvas units per wheel step
  ScrollBar* verticalScrollbar = nullptr;
  ScrollBar* horizontalScrollbar = nullptr;

  void Fields(FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  float GetVerticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float v);
  float GetHorizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v);
  void StopMovement() { velocity_ = {}; }
  // Moves the content the least that brings `node` (a node inside it) wholly into view.
  void ScrollIntoView(Node* node);
  Vec2 Velocity() const { return velocity_; }
  bool IsDragging() const { return dragging_; }

  int PointerEvents() const override { return DRAG | SCROLL; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void OnScroll(const PointerEvent& e) override;

 private:
  struct Bounds {
    Vec2 min, max;
  };
  RectTransform* View() const;
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;  // in the viewport's space
  Vec2 Offset(Vec2 delta) const;
  // Moves the content by a delta given in the viewport's space.
  void MoveContent(Vec2 delta);
  bool PointerInView(Vec2 screen, Vec2& local) const;
  void SyncScrollbars();
  float Normalized(int axis);
  void SetNormalized(int axis, float v);

  bool dragging_ = false;
  Vec2 dragStartPointer_{}, dragStartContent_{};
  Vec2 velocity_{};
  Vec2 prevContent_{};
  bool havePrev_ = false;
  bool syncing_ = false;
};

}  // namespace engine
