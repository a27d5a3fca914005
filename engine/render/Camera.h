#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// An orthographic camera looking down +z from its node's position. Screen points are output
// pixels with the origin at the bottom-left and y up (as Input reports them); a screen point's z
// is the distance in front of the camera.
class Camera : public Component {
 public:
  float orthographicSize = 5;            // half the visible height, in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  bool clear = true;                     // fill the screen with the background before drawing
  float depth = 0;                       // cameras draw in ascending depth
  int cullingMask = -1;                  // bit n set: nodes on layer n are drawn
  // Moves what the camera draws of the world (not the screen-point conversions, not the UI on
  // it): a shake that leaves the camera's node, and everything that reads it, where it is.
  Vec2 shakeOffset{0, 0};

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;

  bool Culls(int layer) const;  // whether nodes of this layer are drawn
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;
  float PixelsPerUnit() const;  // screen pixels per world unit

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // World point to drawing coordinates (pixels, origin top-left, y down), shaken by shakeOffset.
  Vec2 WorldToDraw(Vec2 world) const;
  // The same without the shake: for interfaces drawn through this camera.
  Vec2 WorldToDrawSteady(Vec2 world) const;

  // The first enabled camera in depth order, or null.
  static Camera* Main();
  // Enabled cameras in drawing order (depth, then the order they were enabled in).
  static const std::vector<Camera*>& AllCameras();

 private:
  std::uint64_t seq_ = 0;
};

inline constexpr int LAYER_UI = 5;

}  // namespace engine
