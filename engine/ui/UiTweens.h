#pragma once
#include "engine/tween/Tweens.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

// Tweens of UI values. Each belongs to what it animates (Tweens::Kill/Complete by that target):
// fades and colours to the group or graphic, fills to the image, anchored positions and sizes to
// the node (like the transform tweens).
class UiTweens {
 public:
  static Tween Fade(CanvasGroup* group, float to, float duration);
  static Tween Fade(Graphic* graphic, float to, float duration);
  static Tween ColorTo(Graphic* graphic, Color to, float duration);
  static Tween Fill(Image* image, float to, float duration);
  static Tween AnchorPos(RectTransform* rt, Vec2 to, float duration);
  static Tween AnchorPosX(RectTransform* rt, float to, float duration);
  static Tween AnchorPosY(RectTransform* rt, float to, float duration);
  static Tween Size(RectTransform* rt, Vec2 to, float duration);
};

}  // namespace engine
