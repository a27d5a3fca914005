#pragma once
#include <memory>

#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite, or a plain colour when it has none, drawn in the node's rectangle.
class Image : public Graphic, public AnimationTarget {
 public:
  // Authored as numbers: imageType 0 simple, 1 sliced, 2 tiled, 3 filled; fill method 0 horizontal,
  // 1 vertical, 4 radial 360 (2 and 3 are drawn as radial 360).
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Sprite* sprite = nullptr;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Sliced and tiled: sprite pixels per canvas unit, relative to 100 pixels per unit.
  float pixelsPerUnitMultiplier = 1;

  void Fields(FieldVisitor& f) override;
  void Draw(UiDrawContext& ctx) override;

  void SetSprite(Sprite* s) { sprite = s; }
  // Shows a whole texture (a screenshot, a capture) through a sprite this image owns.
  void SetTexture(TexturePtr texture, int width, int height);
  Sprite* GetSprite() const { return sprite; }
  void SetFillAmount(float v) { fillAmount = Clamp01(v); }
  float GetFillAmount() const { return fillAmount; }
  // Sets the rectangle to the sprite's size in canvas units.
  void SetNativeSize();

  void SetAnimatedSprite(Sprite* s) override { sprite = s; }
  void SetAnimatedAlpha(float a) override { color.a = a; }

  // The filled area as triangles in local space (tests and drawing share it); uv follow the area.
  struct FillTriangle {
    Vec2 p[3];
  };
  static int RadialFill(Rect area, float amount, int origin, bool clockwise, FillTriangle out[8]);

 private:
  std::unique_ptr<Sprite> ownSprite_;
};

}  // namespace engine
