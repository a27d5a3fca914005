#pragma once
#include <cstdint>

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
//
// The layout pass visits only what changed: the setters, activation and changes of parent or
// children mark the rectangle (and so the path to it) for the next pass.
class RectTransform : public Component {
 public:
  void Fields(FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnTransformChildrenChanged() override;

  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 a);
  void SetAnchorMax(Vec2 a);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 p);
  void SetSizeDelta(Vec2 d);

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

  // Asks the next layout pass to lay out this rectangle and everything below it.
  void MarkLayoutDirty();
  // Asks it to lay out the parent (a layout group there stacks this rectangle with its siblings).
  void MarkParentLayoutDirty();
  // What the layout pass reads and clears.
  bool LayoutDirty() const { return dirty_; }
  bool ChildLayoutDirty() const { return childDirty_; }
  void ClearLayoutDirty() { dirty_ = childDirty_ = false; }
  void ClearChildLayoutDirty() { childDirty_ = false; }

  static RectTransform* Of(const Node* n);

 private:
  // What lies above the node, found once per change of the scene's structure.
  struct Links {
    std::uint64_t version = 0;
    RectTransform* parentRect = nullptr;  // on the parent node
    RectTransform* aboveRect = nullptr;   // the nearest ancestor with a rectangle
    Canvas* ownRootCanvas = nullptr;      // a root canvas on this very node
    Canvas* sizeCanvas = nullptr;         // the canvas giving the parent size, when no rectangle does
    Canvas* rootCanvas = nullptr;         // the topmost canvas above or on the node
  };
  const Links& Linked() const;
  void Place();
  bool placed_ = false;
  bool dirty_ = true, childDirty_ = false;
  Vec2 lastRef_{};
  const Node* lastParent_ = nullptr;
  mutable Links links_;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};  // authored; GetAnchoredPosition() gives the live value
  Vec2 sizeDelta_{100, 100};
};

}  // namespace engine
