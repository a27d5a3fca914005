#pragma once
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

struct Vertex2D {
  Vec2 pos;    // screen pixels, origin top-left, y down
  Vec2 uv;     // 0..1
  Color color; // straight alpha
};

using TexturePtr = std::shared_ptr<SDL_Texture>;

// Where a window opens: its size in the desktop's units, its place when one is known, and whether
// it fills the screen.
struct WindowPlacement {
  int x = 0, y = 0, width = 540, height = 960;
  bool placed = false;  // x, y are known (a window left there before)
  bool fullscreen = false;
};

// The drawing surface: an SDL2 window on the GPU renderer, or (headless) SDL's software renderer
// drawing into a surface. Everything that draws goes through these calls.
class Graphics {
 public:
  static bool InitWindow(int width, int height, const char* title);  // resizable, high-DPI, vsync
  // The same, as it was left: a window larger than the display it opens on shrinks to fit (the
  // same shape), one whose place is on no display any more opens in the middle.
  static bool InitWindow(const WindowPlacement& placement, const char* title);
  // The window's own size and place (as a window, also while fullscreen) and fullscreen state.
  static WindowPlacement Placement();
  // Fills the screen (the desktop's resolution, no mode change) or goes back to a window.
  static void SetFullscreen(bool on);
  static bool IsFullscreen();
  static void SetWindowIcon(const std::string& pngPath);
  // Once a frame before anything reads it, the output size is taken for the whole frame, so a
  // window resized halfway through a frame does not change the size under the frame's feet.
  static void LatchSize();
  // A replay draws at the recorded size whatever the real output is: headless on a surface as
  // large as the largest recorded size, in a window scaled to fit. 0 x 0 ends it.
  static void ForceSize(int width, int height);
  static bool InitSoftware(int width, int height);                     // headless
  static void Shutdown();
  static bool IsReady();
  static bool IsHeadless();
  static bool IsSoftware();  // SDL's software renderer: headless, or a window without a GPU driver
  // The pixel format pictures become textures fastest from: ARGB8888 on a software renderer
  // (or none), which blends from it fastest; ABGR8888 on a GPU, which takes it without a
  // conversion (several times faster to upload, with Mesa).
  static Uint32 TextureFormat();
  static SDL_Renderer* Renderer();
  static SDL_Window* Window();
  static SDL_Surface* Surface();  // the headless target (null with a window)
  // The stage's size in pixels: where the game draws (engine/core/Stage), the whole output unless
  // the output is wider than the game's shape. Every drawing call below speaks stage pixels.
  static int Width();
  static int Height();
  // The whole output (the window's drawing pixels, or the headless surface) and the stage in it.
  static int OutputWidth();
  static int OutputHeight();
  static Rect StageRect();  // output pixels, x, y the top-left corner
  // Draws what lies outside the stage, in output pixels, once a frame before it is shown (and
  // before a capture of the whole output). Without a painter the bars are black. `beforeCapture`
  // runs before a capture of the whole output, with drawing still on the stage (a painter that
  // shows the stage's own picture takes it there).
  static void SetBarPainter(std::function<void(Rect stage, int outputWidth, int outputHeight)> paint,
                            std::function<void()> beforeCapture = nullptr);

  static TexturePtr CreateTexture(SDL_Surface* surface);  // does not take the surface
  static TexturePtr LoadTexture(const std::string& path);
  // Whether a texture belongs to the current renderer (textures die with the renderer that made them).
  static bool IsLive(SDL_Texture* texture);

  // Clears the whole target (kept until the next drawing, which may cover it all and make it moot).
  static void Clear(Color c);
  // Quads among the triangles (index runs {a, b, c, a, c, d}) that are axis-aligned rectangles of
  // one colour are drawn as copies; big textured triangles are split on software renderers.
  static void DrawTriangles(SDL_Texture* texture, const Vertex2D* vertices, int vertexCount, const int* indices,
                            int indexCount);
  // Corners in order top-left, top-right, bottom-right, bottom-left.
  static void DrawQuad(SDL_Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color colors[4]);
  // Rects here are screen pixels like the vertices: x, y the top-left corner, y down.
  static void FillRect(Rect screenRect, Color c);
  // Drawing into a picture the size of the screen instead of the screen, for passes over what a
  // camera drew. BeginOffscreen returns that picture (kept from frame to frame, made again when
  // the screen's size changes), or null when the renderer cannot draw into textures, in which
  // case drawing stays on the screen. EndOffscreen sends drawing back to the screen.
  static SDL_Texture* BeginOffscreen();
  static void EndOffscreen();
  // Headless only: moves the red channel of what has been drawn so far by `redDx` pixels and the
  // blue one by `blueDx` (negative: left), in place, the edge columns repeating; false without a
  // software screen. A whole-screen pass in a millisecond or two where drawing quads in software
  // would take tens.
  static bool ShiftChannels(int redDx, int blueDx);
  // Nested clip rectangles in screen pixels (scroll views).
  static void PushClip(Rect screenRect);
  static void PopClip();
  // Shows the frame (window) or completes it in the surface (headless). Clips are reset.
  static void Present();

  // The current frame as a new RGB24 surface (caller frees), and PNG encoding. `drawFirst` false
  // reads the frame as it stands, without the before-capture step (a caller that drew it).
  static SDL_Surface* Capture(bool drawFirst = true);
  // The whole output with its side bars painted, as a player sees the window (screenshots).
  static SDL_Surface* CaptureOutput(bool drawFirst = true);
  // Run by Capture before it reads the screen. A program that draws on demand draws there, so that
  // every capture shows the current state.
  static void SetBeforeCapture(std::function<void()> fn);
  static bool SavePNG(SDL_Surface* surface, const std::string& path);
};

}  // namespace engine
