#pragma once

struct SDL_Texture;

namespace engine {

class Camera;
class Node;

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

// Something drawn in the world by every camera that sees its node's layer (sprites, particles).
// Drawn in order of sorting layer, then order in layer, then farther z first, then the order
// they were added in.
class WorldRenderer {
 public:
  virtual ~WorldRenderer() = default;
  virtual int SortingLayer() const = 0;
  virtual int SortingOrder() const = 0;
  virtual const Node* RenderNode() const = 0;  // layer and z
  virtual void Draw(const Camera& camera) = 0;
};

// A full-screen pass over what one camera drew of the world, before the camera's screen drawers
// (so the user interface stays sharp). While a camera has an active pass, it draws its world into
// an offscreen picture, which the pass then puts on the screen; headless, it draws straight to the
// software screen and the pass changes that in place. Only cameras that clear the screen take
// passes; one that does not draws straight to the screen.
class CameraPass {
 public:
  virtual ~CameraPass() = default;
  virtual Camera* PassCamera() const = 0;
  virtual bool PassActive() const = 0;  // false: the camera draws straight to the screen
  // Draws `frame` (the camera's world, the size of the screen) onto the screen; with a null
  // frame (headless), changes the screen, which holds the camera's world, in place.
  virtual void ApplyPass(SDL_Texture* frame) = 0;
};

class RenderSystem {
 public:
  // The first active pass added for a camera is the one it uses.
  static void AddCameraPass(CameraPass* p);
  static void RemoveCameraPass(CameraPass* p);
  static void AddScreenDrawer(ScreenDrawer* d);
  static void RemoveScreenDrawer(ScreenDrawer* d);
  static void AddWorldRenderer(WorldRenderer* r);
  static void RemoveWorldRenderer(WorldRenderer* r);

  // Draws one frame: clear; each enabled camera in depth order with its world renderers and
  // screen drawers; then the overlays. Does nothing without a drawing surface.
  static void RenderFrame();
  // How many world renderers the last frame drew (all cameras).
  static int LastDrawCount();
  // Whether the Render phase draws every frame (the default). A headless run that only needs
  // some frames (screenshots) turns it off and calls RenderFrame() itself before capturing:
  // drawing in software costs milliseconds a frame, and nothing in the game depends on it.
  static void SetDrawEveryFrame(bool on);
  static bool DrawsEveryFrame();
  // Whether this frame has been drawn yet (it is shown at the end of the frame).
  static bool DrawnThisFrame();
};

// Component types of this module, by name for the data loader.
void RegisterRenderComponents();
// The frame hooks: draw in the Render phase, show the frame at the end of the frame (so routines
// waiting for the end of the frame can still capture it).
void RegisterRenderSystem();

}  // namespace engine
