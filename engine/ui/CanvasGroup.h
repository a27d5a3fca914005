#pragma once
#include "engine/core/Component.h"
#include "engine/render/Animator.h"

namespace engine {

// Fades and gates a whole subtree: its alpha multiplies the children's, `interactable` off makes
// every button below unusable, `blocksRaycasts` off lets the pointer pass through the subtree.
class CanvasGroup : public Component, public AnimationTarget {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void Fields(FieldVisitor& f) override {
    f("alpha", alpha);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
    f("ignoreParentGroups", ignoreParentGroups);
  }
  float GetAlpha() const { return alpha; }
  void SetAlpha(float a) { alpha = a; }
  void SetAnimatedAlpha(float a) override { alpha = a; }
};

// Clips the drawing and the pointer hits of its children to its rectangle (scroll views).
class RectMask : public Component {
 public:
  float padding = 0;  // grows the clip rectangle by this many canvas units on each side
  void Fields(FieldVisitor& f) override { f("padding", padding); }
};

}  // namespace engine
