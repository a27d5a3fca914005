#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

// Keeps listed interface elements upright, at a constant size whatever this object's scale, and
// pinned by their lower-left anchor: (0, 0) to this object's parent, (0, 1) to the top-left and
// (1, 1) to the top-right corner of the screen; other anchors are left where they are.
class FixationFull : public engine::Component {
 public:
  std::vector<engine::Weak<engine::RectTransform>> fixList;
  int count = 0;  // entries handled, taken from fixList when enabled
  engine::Vec3 leftUp{}, rightUp{};

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void LateUpdate() override;
};

// Widens the camera on screens taller than 16:9 so the authored width stays in view: the
// orthographic size becomes size169 x (height / width) / (16 / 9) when that is larger.
class ScreenRatio : public engine::Component {
 public:
  float size169 = 5;
  engine::Camera* nowCamera = nullptr;  // the camera on this object

  void Fields(engine::FieldVisitor& f) override { f("size169", size169); }
  void Awake() override;
  void OnEnable() override;
  // The size for a screen of this many pixels.
  static float SizeFor(float size169, int width, int height);
};

// Where a sprite is put on the screen.
enum class SpriteAnchor { Top = 0, TopLeft = 1, TopRight = 2, Left = 3, Right = 4, Bottom = 5, BottomLeft = 6, BottomRight = 7 };

// Moves its object to a screen edge or corner once after it is shown, then switches itself off.
class SpriteSite : public engine::Component {
 public:
  SpriteAnchor anchor = SpriteAnchor::Top;

  void Fields(engine::FieldVisitor& f) override { f("anchor", anchor); }
  void LateUpdate() override;
  // The screen point (pixels, origin bottom-left) of an anchor on a screen of this size.
  static engine::Vec2 ScreenPoint(SpriteAnchor anchor, int width, int height);

 private:
  engine::Weak<engine::Camera> camera_;
};
