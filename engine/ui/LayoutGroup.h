#pragma once
#include "engine/core/Component.h"

namespace engine {

class RectTransform;

// Components that size or place rectangles during the canvas layout pass (after the frame's
// updates, before drawing and before pointer hits). Lower priority runs first on a node.
class UiLayoutController {
 public:
  virtual ~UiLayoutController() = default;
  virtual int LayoutPriority() const = 0;
  virtual void ApplyLayout() = 0;
};

// Marks its node for the next layout pass when it starts or stops taking part (its fields are
// authored, not changed in play).
class LayoutPart : public Component {
 public:
  void OnEnable() override { MarkLayout(); }
  void OnDisable() override { MarkLayout(); }

 protected:
  virtual void MarkLayout();
};

// A child's wishes in a layout group.
class LayoutElement : public LayoutPart {
 public:
  bool ignoreLayout = false;
  float preferredWidth = -1;   // -1: the rectangle's own width
  float preferredHeight = -1;
  void Fields(FieldVisitor& f) override {
    f("ignoreLayout", ignoreLayout);
    f("preferredWidth", preferredWidth);
    f("preferredHeight", preferredHeight);
  }

 protected:
  void MarkLayout() override;  // the group above
};

// Stacks the active children top to bottom (vertical) or left to right, in child order.
class LayoutGroup : public LayoutPart, public UiLayoutController {
 public:
  bool vertical = true;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  float spacing = 0;
  int childAlignment = 0;  // 0..8: upper left, upper centre, upper right, middle left, ... lower right
  bool controlChildWidth = false;   // across the stacking axis: stretch children to the group
  bool controlChildHeight = false;

  void Fields(FieldVisitor& f) override;
  int LayoutPriority() const override { return 1; }
  void ApplyLayout() override;
  // The size the children need along both axes (padding included).
  Vec2 PreferredSize() const;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() { vertical = true; }
};
class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() { vertical = false; }
};

// Cells of a fixed size, filled row by row from the top left.
class GridLayoutGroup : public LayoutPart, public UiLayoutController {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  int columns = 0;  // 0: as many as fit the width

  void Fields(FieldVisitor& f) override;
  int LayoutPriority() const override { return 1; }
  void ApplyLayout() override;
  Vec2 PreferredSize() const;
  int ColumnCount() const;
};

// Sizes its rectangle to the preferred size of its layout group or label. A label's text changes
// without telling anyone: every layout pass asks the labels of the enabled fitters whether their
// size changed.
class ContentSizeFitter : public LayoutPart, public UiLayoutController {
 public:
  bool fitWidth = false;
  bool fitHeight = true;
  void Fields(FieldVisitor& f) override {
    f("fitWidth", fitWidth);
    f("fitHeight", fitHeight);
  }
  int LayoutPriority() const override { return 0; }
  void ApplyLayout() override;
  void OnEnable() override;
  void OnDisable() override;
  // Marks the fitters whose label now needs another size.
  static void MarkChangedTexts();

 private:
  Vec2 textSize_{-1, -1};
};

}  // namespace engine
