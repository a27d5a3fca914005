#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;

// The rectangle of a UI node, laid out in its parent's rectangle. Units are canvas units (the
// reference resolution), y up.
//
// The node's local position is the one place the position lives: the anchored position is read
// from it relative to the anchor reference point, so tweens and code that move the node and code
// that sets the anchored position agree. When the parent's size or the anchors change, the layout
// pass moves the node by the change of the reference point, so the anchored position is kept.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};  // authored; GetAnchoredPosition() gives the live value
  Vec2 sizeDelta{100, 100};

  void Fields(FieldVisitor& f) override;
  void Awake() override;

  Vec2 GetAnchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  void SetAnchoredX(float x) { SetAnchoredPosition({x, GetAnchoredPosition().y}); }
  void SetAnchoredY(float y) { SetAnchoredPosition({GetAnchoredPosition().x, y}); }

  // Size of the rectangle: the anchors' share of the parent plus sizeDelta.
  Vec2 Size() const;
  // Sets sizeDelta so the rectangle gets this size with the current anchors.
  void SetSize(Vec2 size);
  // The rectangle in the node's own space: the pivot at the origin.
  Rect GetRect() const;
  // The parent's rectangle size (the canvas size at a canvas root).
  Vec2 ParentSize() const;
  // Where the pivot sits, in the parent's space, when the anchored position is zero.
  Vec2 AnchorReference() const;

  // The root canvas above (or on) this node, if any.
  Canvas* GetCanvas() const;

  // Keeps the anchored position across changes of the parent or the anchors (the layout pass).
  void SyncLayout();

  static RectTransform* Of(const Node* n);

 private:
  void Place();
  bool placed_ = false;
  Vec2 lastRef_{};
  const Node* lastParent_ = nullptr;
};

}  // namespace engine
