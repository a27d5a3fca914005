#pragma once

namespace engine {

class Camera;

// Something drawn in screen space after a camera's world renderers: a UI canvas, a screen
// transition. A drawer with no camera is an overlay drawn once, after every camera.
class ScreenDrawer {
 public:
  virtual ~ScreenDrawer() = default;
  virtual int DrawOrder() const = 0;       // ascending within the same camera
  virtual int DrawLayer() const = 0;       // node layer, tested against the camera's culling mask
  virtual Camera* DrawCamera() const = 0;  // nullptr: overlay
  virtual void DrawScreen(Camera* camera) = 0;
};

class RenderSystem {
 public:
  static void AddScreenDrawer(ScreenDrawer* d);
  static void RemoveScreenDrawer(ScreenDrawer* d);
};

}  // namespace engine
