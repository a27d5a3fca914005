#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderSystem.h"

namespace engine {

class Camera;
class UiDrawContext;

// The root of a UI tree. It scales the reference resolution to the window and draws its subtree
// in hierarchy order (later siblings on top), either over one camera's world (screen-space camera:
// the canvas lives in that camera's world space, so UI positions and world positions agree) or as
// an overlay over everything (positions in screen pixels).
//
// Scaling: with the default "expand" match the whole 1080 x 1920 reference area always fits the
// window; a taller phone gets extra height and a wider window extra width. For a portrait game
// this keeps every authored element on screen on any aspect, which a pure width or height match
// does not (matching width cuts the bottom off on wide windows, matching height the sides on tall
// phones).
class Canvas : public Component, public ScreenDrawer {
 public:
  enum class RenderMode { Overlay = 0, Camera = 1 };
  enum class ScaleMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  RenderMode renderMode = RenderMode::Overlay;
  Weak<Camera> camera;  // screen-space camera; the main camera when empty (or gone)
  int sortOrder = 0;
  Vec2 referenceResolution{1080, 1920};
  ScaleMode scaleMode = ScaleMode::Expand;
  float matchWidthOrHeight = 0;  // MatchWidthOrHeight only: 0 width, 1 height, between: blend
  float planeDistance = 10;      // in front of the camera, for depth only

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;

  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  // The canvas size in canvas units.
  Vec2 Size() const;
  // The camera the canvas is drawn over (null for an overlay).
  Camera* WorldCamera() const;
  bool IsRoot() const;

  // Screen (pixels, origin bottom-left) to the canvas's world space and back.
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec2 world) const;
  // World to drawing coordinates (pixels, origin top-left, y down).
  Vec2 WorldToDraw(Vec2 world) const;

  // Places the canvas root for the current window and lays out what changed in its subtree (all
  // of it after a change of the canvas size).
  void UpdateLayout();

  int DrawOrder() const override { return sortOrder; }
  int DrawLayer() const override;
  Camera* DrawCamera() const override;
  void DrawScreen(Camera* camera) override;

  // Enabled root canvases, topmost first (overlays above camera canvases; higher sort order and,
  // at equal order, the later enabled on top).
  static const std::vector<Canvas*>& RootsTopmostFirst();
  static void UpdateAllLayouts();
  // The output size: the drawing surface, or the fallback size when there is none (tests).
  static Vec2 ScreenSize();
  static void SetFallbackScreenSize(Vec2 size);

 private:
  std::uint64_t seq_ = 0;
  bool registered_ = false;
  Vec2 laidOutSize_{-1, -1};
  float laidOutScale_ = -1;
  bool layoutAll_ = true;
};

}  // namespace engine
