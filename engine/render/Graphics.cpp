#include "engine/render/Graphics.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Stage.h"
#include "engine/render/LayerCache.h"
#include "engine/render/PngFile.h"
#include "engine/render/QuadCopy.h"

namespace engine {
namespace {

struct State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // headless target
  bool headless = false;
  bool software = false;  // SDL's software renderer, headless or in a window
  bool ownsVideo = false;
  int width = 0, height = 0;  // stage size, taken once a frame (LatchSize)
  int outW = 0, outH = 0;     // output size
  SDL_Rect stage{};           // in output pixels
  std::function<void(Rect, int, int)> barPainter;
  std::function<void()> barsBeforeCapture;
  // A clear not drawn yet: the first thing drawn may cover the whole screen and make it moot.
  bool clearPending = false;
  SDL_Color clearColor{};
  // Textures made by the current renderer. A renderer takes its textures with it when destroyed,
  // so anything still holding one from before must neither draw nor free it.
  std::unordered_set<SDL_Texture*> live;
  std::shared_ptr<int> generation = std::make_shared<int>(0);
  // Textures of earlier renderers that are still held. Their memory went with their renderer and
  // comes back for new textures; one made at such an address would pass for the old one (drawn by
  // a stale sprite, never re-rendered by a stale label), so it is parked instead, unused, until the
  // renderer goes. Shared with the deleters, which may run after this state is gone.
  std::shared_ptr<std::unordered_set<SDL_Texture*>> stale = std::make_shared<std::unordered_set<SDL_Texture*>>();
  std::vector<SDL_Texture*> parked;
  std::vector<SDL_Rect> clips;
  std::vector<SDL_Color> colorScratch;
  bool warnedStale = false;
  std::function<void()> beforeCapture;
  std::vector<Vertex2D> splitVerts;  // scratch of the software drawing, reused
  LayerCache layers;
  std::vector<Uint32> rowScratch;    // one row of the software screen, for ShiftChannels
  // The offscreen picture of BeginOffscreen, owned here and listed in `live` while it exists.
  SDL_Texture* offscreen = nullptr;
  int offscreenW = 0, offscreenH = 0;
  bool offscreenActive = false;
  bool warnedNoTargets = false;
  int forcedW = 0, forcedH = 0;   // a replay's recorded size
  WindowPlacement windowed;       // the window's size and place as a window, kept while fullscreen
};
State& S() {
  static State s;
  return s;
}

Uint8 To255(float v) { return Uint8(std::lround(Clamp01(v) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {To255(c.r), To255(c.g), To255(c.b), To255(c.a)}; }

// Software drawing: triangles wider or taller than this many pixels are halved first.
constexpr float MAX_SOFTWARE_TRIANGLE = 192;

bool IsBig(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
  float w = std::max({a.pos.x, b.pos.x, c.pos.x}) - std::min({a.pos.x, b.pos.x, c.pos.x});
  float h = std::max({a.pos.y, b.pos.y, c.pos.y}) - std::min({a.pos.y, b.pos.y, c.pos.y});
  return w > MAX_SOFTWARE_TRIANGLE || h > MAX_SOFTWARE_TRIANGLE;
}

bool HasBigTriangle(const Vertex2D* v, int vertexCount, const int* indices, int indexCount) {
  const int n = indices ? indexCount : vertexCount;
  for (int i = 0; i + 2 < n; i += 3)
    if (indices ? IsBig(v[indices[i]], v[indices[i + 1]], v[indices[i + 2]]) : IsBig(v[i], v[i + 1], v[i + 2]))
      return true;
  return false;
}

Vertex2D Midpoint(const Vertex2D& a, const Vertex2D& b) {
  return {(a.pos + b.pos) * 0.5f, (a.uv + b.uv) * 0.5f,
          {(a.color.r + b.color.r) / 2, (a.color.g + b.color.g) / 2, (a.color.b + b.color.b) / 2,
           (a.color.a + b.color.a) / 2}};
}

// Halves the triangle across its longest edge until every part is small.
void SplitTriangle(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c, std::vector<Vertex2D>& out) {
  if (!IsBig(a, b, c)) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    return;
  }
  float ab = (b.pos - a.pos).Length(), bc = (c.pos - b.pos).Length(), ca = (a.pos - c.pos).Length();
  if (ab >= bc && ab >= ca) {
    Vertex2D m = Midpoint(a, b);
    SplitTriangle(a, m, c, out);
    SplitTriangle(m, b, c, out);
  } else if (bc >= ca) {
    Vertex2D m = Midpoint(b, c);
    SplitTriangle(a, b, m, out);
    SplitTriangle(a, m, c, out);
  } else {
    Vertex2D m = Midpoint(c, a);
    SplitTriangle(a, b, m, out);
    SplitTriangle(m, b, c, out);
  }
}

void Submit(State& s, SDL_Texture* texture, const Vertex2D* vertices, int vertexCount, const int* indices,
            int indexCount) {
  s.colorScratch.resize(size_t(vertexCount));
  for (int i = 0; i < vertexCount; ++i) s.colorScratch[size_t(i)] = ToSdl(vertices[i].color);
  const int stride = int(sizeof(Vertex2D));
  SDL_RenderGeometryRaw(s.renderer, texture, &vertices[0].pos.x, stride, s.colorScratch.data(), int(sizeof(SDL_Color)),
                        &vertices[0].uv.x, stride, vertexCount, indices, indices ? indexCount : 0,
                        indices ? int(sizeof(int)) : 0);
}

void FlushClear(State& s) {
  if (!s.clearPending) return;
  s.clearPending = false;
  SDL_SetRenderDrawColor(s.renderer, s.clearColor.r, s.clearColor.g, s.clearColor.b, s.clearColor.a);
  SDL_RenderClear(s.renderer);
}

// Triangles as they are, except that on a software renderer big textured ones are halved first:
// SDL's software rasteriser loses precision on them, so their texture coordinates drift across
// the far half (and, in a window, read past the texture). Halved until small, they draw the same
// picture (the mapping is affine), exactly.
void DrawAsTriangles(State& s, SDL_Texture* texture, const Vertex2D* vertices, int vertexCount, const int* indices,
                     int indexCount) {
  FlushClear(s);
  if (texture && s.software && HasBigTriangle(vertices, vertexCount, indices, indexCount)) {
    s.splitVerts.clear();
    const int n = indices ? indexCount : vertexCount;
    for (int i = 0; i + 2 < n; i += 3) {
      const Vertex2D& a = vertices[indices ? indices[i] : i];
      const Vertex2D& b = vertices[indices ? indices[i + 1] : i + 1];
      const Vertex2D& c = vertices[indices ? indices[i + 2] : i + 2];
      SplitTriangle(a, b, c, s.splitVerts);
    }
    Submit(s, texture, s.splitVerts.data(), int(s.splitVerts.size()), nullptr, 0);
    return;
  }
  // SDL reads only the vertices the indices name, so a run of them needs no copy.
  Submit(s, texture, vertices, vertexCount, indices, indexCount);
}

bool CoversScreen(const State& s, const SDL_Rect& r) {
  return s.clips.empty() && r.x <= 0 && r.y <= 0 && r.x + r.w >= s.width && r.y + r.h >= s.height;
}

// Software renderers copy whole pixels: edges are rounded to the nearest pixel boundary, as the
// triangle fill would cover the pixels whose centres lie inside.
SDL_Rect PixelRect(const Rect& r) {
  const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
  return {x0, y0, int(std::lround(r.x + r.w)) - x0, int(std::lround(r.y + r.h)) - y0};
}

void FillAsRect(State& s, const QuadCopy& q) {
  const SDL_Color k = ToSdl(q.color);
  if (s.software) {
    const SDL_Rect r = PixelRect(q.dst);
    if (r.w <= 0 || r.h <= 0) return;
    if (k.a == 255 && CoversScreen(s, r)) {  // an opaque fill of everything is a clear
      s.clearPending = true;
      s.clearColor = k;
      return;
    }
    FlushClear(s);
    SDL_SetRenderDrawColor(s.renderer, k.r, k.g, k.b, k.a);
    SDL_RenderFillRect(s.renderer, &r);
    return;
  }
  FlushClear(s);
  const SDL_FRect r{q.dst.x, q.dst.y, q.dst.w, q.dst.h};
  SDL_SetRenderDrawColor(s.renderer, k.r, k.g, k.b, k.a);
  SDL_RenderFillRectF(s.renderer, &r);
}

// The texture's pixels under the quad's texture coordinates, at least one pixel.
SDL_Rect SourceRect(SDL_Texture* texture, const QuadCopy& q) {
  int tw = 1, th = 1;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  auto span = [](float a, float b, int size, int& start, int& length) {
    int lo = std::clamp(int(std::lround(a * float(size))), 0, size - 1);
    int hi = std::clamp(int(std::lround(b * float(size))), lo + 1, size);
    start = lo;
    length = hi - lo;
  };
  SDL_Rect r{};
  span(q.u0, q.u1, tw, r.x, r.w);
  span(q.v0, q.v1, th, r.y, r.h);
  return r;
}

// A copy with the quad's colour as the texture's modulation, put back to white afterwards.
void CopyTinted(State& s, SDL_Texture* texture, SDL_Color k, const SDL_Rect* src, const SDL_Rect* dst,
                const SDL_FRect* dstF, SDL_RendererFlip flip) {
  const bool tinted = k.r != 255 || k.g != 255 || k.b != 255 || k.a != 255;
  if (tinted) {
    SDL_SetTextureColorMod(texture, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(texture, k.a);
  }
  if (dstF) SDL_RenderCopyExF(s.renderer, texture, src, dstF, 0, nullptr, flip);
  else if (flip != SDL_FLIP_NONE) SDL_RenderCopyEx(s.renderer, texture, src, dst, 0, nullptr, flip);
  else SDL_RenderCopy(s.renderer, texture, src, dst);
  if (tinted) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
}

// Draws the quad as a copy; false when it is better drawn as triangles.
bool DrawAsCopy(State& s, SDL_Texture* texture, const QuadCopy& q) {
  if (!texture) {
    FillAsRect(s, q);
    return true;
  }
  const SDL_Color k = ToSdl(q.color);
  const SDL_Rect src = SourceRect(texture, q);
  const auto flip = SDL_RendererFlip((q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0));
  if (!s.software) {
    FlushClear(s);
    const SDL_FRect dst{q.dst.x, q.dst.y, q.dst.w, q.dst.h};
    CopyTinted(s, texture, k, &src, nullptr, &dst, flip);
    return true;
  }
  const SDL_Rect dst = PixelRect(q.dst);
  if (dst.w <= 0 || dst.h <= 0) return true;
  const bool plain = dst.w == src.w && dst.h == src.h && flip == SDL_FLIP_NONE &&
                     (k.r & k.g & k.b & k.a) == 255;
  const bool big = 4 * std::int64_t(dst.w) * dst.h >= std::int64_t(s.width) * s.height;
  if (big && !plain) {
    if (const LayerCache::Layer* layer = s.layers.Get(s.renderer, texture, src, dst.w, dst.h, flip, k)) {
      if (layer->opaque && CoversScreen(s, dst)) {
        s.clearPending = false;  // covered whole
        SDL_SetTextureBlendMode(layer->texture, SDL_BLENDMODE_NONE);
      } else {
        FlushClear(s);
        SDL_SetTextureBlendMode(layer->texture, SDL_BLENDMODE_BLEND);
      }
      SDL_RenderCopy(s.renderer, layer->texture, nullptr, &dst);
      return true;
    }
  }
  // SDL's software copies mirror by rotating through temporary surfaces: small mirrored
  // pictures fill faster as triangles.
  if (flip != SDL_FLIP_NONE) return false;
  FlushClear(s);
  CopyTinted(s, texture, k, &src, &dst, nullptr, SDL_FLIP_NONE);
  return true;
}

void InitImage() {
  static bool done = false;
  if (done) return;
  done = true;
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) Log::Warning("PNG support missing: %s", IMG_GetError());
}

void ApplyClip() {
  State& s = S();
  if (!s.renderer) return;
  if (s.clips.empty()) SDL_RenderSetClipRect(s.renderer, nullptr);
  else SDL_RenderSetClipRect(s.renderer, &s.clips.back());
}

// The stage within an output of that size, and the viewport that sends drawing into it.
void SetOutput(State& s, int w, int h) {
  s.outW = w;
  s.outH = h;
  const Rect r = Stage::For(w, h);
  s.stage = {int(r.x), int(r.y), int(r.w), int(r.h)};
  s.width = s.stage.w;
  s.height = s.stage.h;
}

void ApplyViewport(State& s) {
  if (!s.renderer || s.offscreenActive) return;
  const bool whole = s.stage.x == 0 && s.stage.y == 0 && s.stage.w == s.outW && s.stage.h == s.outH;
  if (whole && s.forcedW <= 0) {
    SDL_RenderSetViewport(s.renderer, nullptr);
    return;
  }
  // A replay scaled into a window draws in its recorded size, which SDL's logical size keeps
  // centred; the stage lies inside that.
  SDL_Rect base{0, 0, s.outW, s.outH};
  if (!s.headless && s.forcedW > 0) {
    SDL_RenderSetLogicalSize(s.renderer, s.forcedW, s.forcedH);
    SDL_RenderGetViewport(s.renderer, &base);
  }
  SDL_Rect v{base.x + s.stage.x, base.y + s.stage.y, s.stage.w, s.stage.h};
  SDL_RenderSetViewport(s.renderer, &v);
}

// The side bars, drawn in output pixels with the viewport and clips off for the moment.
void PaintBars(State& s) {
  if (!s.renderer || s.offscreenActive || s.forcedW > 0) return;
  if (s.stage.w == s.outW && s.stage.h == s.outH) return;
  SDL_RenderSetViewport(s.renderer, nullptr);
  SDL_RenderSetClipRect(s.renderer, nullptr);
  const Rect stage{float(s.stage.x), float(s.stage.y), float(s.stage.w), float(s.stage.h)};
  if (s.barPainter) {
    s.barPainter(stage, s.outW, s.outH);
  } else {
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    const SDL_Rect left{0, 0, s.stage.x, s.outH}, right{s.stage.x + s.stage.w, 0, s.outW - s.stage.x - s.stage.w, s.outH};
    SDL_RenderFillRect(s.renderer, &left);
    SDL_RenderFillRect(s.renderer, &right);
  }
  ApplyViewport(s);
  ApplyClip();
}

void RefreshSize() {
  State& s = S();
  int w = 0, h = 0;
  if (s.renderer) SDL_GetRendererOutputSize(s.renderer, &w, &h);
  SetOutput(s, w, h);
}

void AfterRendererCreated() {
  State& s = S();
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
  s.clips.clear();
  s.clearPending = false;
  RefreshSize();
  InitImage();
}

}  // namespace

bool Graphics::InitWindow(int width, int height, const char* title) {
  WindowPlacement p;
  p.width = width;
  p.height = height;
  return InitWindow(p, title);
}

namespace {

// The size and place a window can have on this desktop: within the usable area of the display
// it opens on, with the same shape.
WindowPlacement Fit(WindowPlacement p) {
  const int displays = SDL_GetNumVideoDisplays();
  int display = 0;
  bool onScreen = false;
  if (p.placed)
    for (int i = 0; i < displays; ++i) {
      SDL_Rect b{};
      SDL_GetDisplayBounds(i, &b);
      const SDL_Point centre{p.x + p.width / 2, p.y + p.height / 2};
      if (SDL_PointInRect(&centre, &b)) {
        display = i;
        onScreen = true;
        break;
      }
    }
  if (!onScreen) p.placed = false;
  SDL_Rect usable{};
  if (displays > 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Only a window that cannot fit the usable area shrinks.
    const double room = 1.0;
    const double scale = std::min({1.0, room * usable.w / p.width, room * usable.h / p.height});
    if (scale < 1.0) {
      p.width = std::max(64, int(p.width * scale));
      p.height = std::max(64, int(p.height * scale));
      Log::Info("the window is larger than the screen; it opens at %dx%d", p.width, p.height);
    }
    if (p.placed) {
      p.x = std::clamp(p.x, usable.x, std::max(usable.x, usable.x + usable.w - p.width));
      p.y = std::clamp(p.y, usable.y, std::max(usable.y, usable.y + usable.h - p.height));
    }
  }
  return p;
}

}  // namespace

bool Graphics::InitWindow(const WindowPlacement& wanted, const char* title) {
  Shutdown();
  State& s = S();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error("cannot start the video system: %s", SDL_GetError());
    return false;
  }
  s.ownsVideo = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A touch is already reported as a touch; the mouse is turned into a touch by Input itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The launcher entry and the icon theme know the program by this name.
  SDL_SetHint(SDL_HINT_APP_NAME, "polestrike");
  const WindowPlacement p = Fit(wanted);
  const int x = p.placed ? p.x : int(SDL_WINDOWPOS_CENTERED), y = p.placed ? p.y : int(SDL_WINDOWPOS_CENTERED);
  s.window = SDL_CreateWindow(title, x, y, p.width, p.height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN |
                                  (p.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!s.window) {
    Log::Error("cannot open a window: %s", SDL_GetError());
    Shutdown();
    return false;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!s.renderer) {
    Log::Warning("no GPU renderer (%s); drawing in software", SDL_GetError());
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
  }
  if (!s.renderer) {
    Log::Error("cannot create a renderer: %s", SDL_GetError());
    Shutdown();
    return false;
  }
  s.windowed = p;
  s.windowed.fullscreen = false;
  LatchSize();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(s.renderer, &info);
  s.headless = false;
  s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0;
  AfterRendererCreated();
  Log::Info("renderer: %s, %dx%d pixels", info.name, Width(), Height());
  return true;
}

bool Graphics::InitSoftware(int width, int height) {
  Shutdown();
  State& s = S();
  // No alpha channel: a screen needs none, and SDL blends into one several times faster.
  s.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (!s.surface) {
    Log::Error("cannot create a %dx%d drawing surface: %s", width, height, SDL_GetError());
    return false;
  }
  s.renderer = SDL_CreateSoftwareRenderer(s.surface);
  if (!s.renderer) {
    Log::Error("cannot create the software renderer: %s", SDL_GetError());
    Shutdown();
    return false;
  }
  s.headless = true;
  s.software = true;
  AfterRendererCreated();
  LatchSize();
  return true;
}

void Graphics::Shutdown() {
  State& s = S();
  // The renderer frees its textures; the offscreen picture goes with it.
  if (s.offscreen) s.live.erase(s.offscreen);
  s.offscreen = nullptr;
  s.offscreenW = s.offscreenH = 0;
  s.offscreenActive = false;
  // Every texture still in `live` has a holder (deleters take theirs out).
  s.stale->insert(s.live.begin(), s.live.end());
  s.live.clear();
  s.parked.clear();
  // Textures still held elsewhere belong to the old renderer: their deleters must not free them.
  s.generation = std::make_shared<int>(*s.generation + 1);
  s.layers.Clear();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  if (s.surface) SDL_FreeSurface(s.surface);
  s.renderer = nullptr;
  s.window = nullptr;
  s.surface = nullptr;
  s.clips.clear();
  s.width = s.height = s.forcedW = s.forcedH = 0;
  if (s.ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.ownsVideo = false;
  s.headless = false;
  s.software = false;
  s.clearPending = false;
  s.width = s.height = 0;
}

bool Graphics::IsReady() { return S().renderer != nullptr; }
bool Graphics::IsHeadless() { return S().headless; }
SDL_Renderer* Graphics::Renderer() { return S().renderer; }
SDL_Window* Graphics::Window() { return S().window; }
SDL_Surface* Graphics::Surface() { return S().surface; }

int Graphics::Width() { return S().width; }
int Graphics::Height() { return S().height; }
int Graphics::OutputWidth() { return S().outW; }
int Graphics::OutputHeight() { return S().outH; }
Rect Graphics::StageRect() {
  const SDL_Rect& r = S().stage;
  return {float(r.x), float(r.y), float(r.w), float(r.h)};
}
void Graphics::SetBarPainter(std::function<void(Rect, int, int)> paint, std::function<void()> beforeCapture) {
  S().barPainter = std::move(paint);
  S().barsBeforeCapture = std::move(beforeCapture);
}
bool Graphics::IsSoftware() { return S().software; }

void Graphics::LatchSize() {
  State& s = S();
  if (!s.renderer) {
    s.width = s.height = 0;
    return;
  }
  if (s.forcedW > 0) {
    SetOutput(s, s.forcedW, s.forcedH);
    ApplyViewport(s);
    return;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(s.renderer, &w, &h);
  SetOutput(s, w, h);
  ApplyViewport(s);
  if (s.window && !IsFullscreen()) {
    WindowPlacement& w = s.windowed;
    SDL_GetWindowSize(s.window, &w.width, &w.height);
    SDL_GetWindowPosition(s.window, &w.x, &w.y);
    w.placed = true;
  }
}

void Graphics::ForceSize(int width, int height) {
  State& s = S();
  if (!s.renderer) return;
  s.forcedW = std::max(0, width);
  s.forcedH = std::max(0, height);
  // Headless, the surface is as large as the replay needs and the recorded size is its top-left
  // corner; in a window SDL's logical size scales it into the window (LatchSize sets both).
  if (!s.headless) SDL_RenderSetLogicalSize(s.renderer, s.forcedW, s.forcedH);
  LatchSize();
}

WindowPlacement Graphics::Placement() {
  State& s = S();
  WindowPlacement p = s.windowed;
  p.fullscreen = IsFullscreen();
  return p;
}

void Graphics::SetFullscreen(bool on) {
  State& s = S();
  if (!s.window || on == IsFullscreen()) return;
  if (on) LatchSize();  // the window's size and place as a window, kept for later
  if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning("cannot %s fullscreen: %s", on ? "go" : "leave", SDL_GetError());
}

bool Graphics::IsFullscreen() {
  State& s = S();
  return s.window && (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Graphics::SetWindowIcon(const std::string& pngPath) {
  State& s = S();
  if (!s.window) return;
  InitImage();
  if (SDL_Surface* icon = IMG_Load(pngPath.c_str())) {
    SDL_SetWindowIcon(s.window, icon);
    SDL_FreeSurface(icon);
  }
}

Uint32 Graphics::TextureFormat() {
  return S().renderer && !IsSoftware() ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
}

TexturePtr Graphics::CreateTexture(SDL_Surface* surface) {
  State& s = S();
  if (!s.renderer || !surface) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(s.renderer, surface);
  while (t && s.stale->count(t)) {
    s.parked.push_back(t);
    t = SDL_CreateTextureFromSurface(s.renderer, surface);
  }
  if (!t) {
    Log::Error("cannot create a texture: %s", SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  s.live.insert(t);
  std::weak_ptr<int> gen = s.generation;
  return TexturePtr(t, [gen, stale = s.stale](SDL_Texture* tex) {
    if (gen.expired()) {  // its renderer is gone and freed it already
      stale->erase(tex);
      return;
    }
    S().live.erase(tex);
    S().layers.Forget(tex);
    SDL_DestroyTexture(tex);
  });
}

TexturePtr Graphics::LoadTexture(const std::string& path) {
  InitImage();
  SDL_Surface* surf = IMG_Load(path.c_str());
  if (!surf) {
    Log::Error("cannot read image %s: %s", path.c_str(), IMG_GetError());
    return nullptr;
  }
  TexturePtr t = CreateTexture(surf);
  SDL_FreeSurface(surf);
  return t;
}

bool Graphics::IsLive(SDL_Texture* texture) { return texture && S().live.count(texture) > 0; }

void Graphics::Clear(Color c) {
  State& s = S();
  if (!s.renderer) return;
  s.clearPending = true;
  s.clearColor = ToSdl(c);
}

void Graphics::DrawTriangles(SDL_Texture* texture, const Vertex2D* vertices, int vertexCount, const int* indices,
                             int indexCount) {
  State& s = S();
  if (!s.renderer || vertexCount <= 0) return;
  if (texture && !s.live.count(texture)) {
    if (!s.warnedStale) Log::Warning("a texture of an earlier renderer was drawn; it is skipped");
    s.warnedStale = true;
    return;
  }
  if (!indices) {
    DrawAsTriangles(s, texture, vertices, vertexCount, nullptr, 0);
    return;
  }
  // Quads that are plain rectangles go as copies, the triangles between them as they are, in
  // the order given.
  int pending = 0;  // first index not drawn yet
  QuadCopy q;
  for (int i = 0; i + 5 < indexCount;) {
    if (!FindQuadCopy(vertices, indices + i, q)) {
      i += 3;
      continue;
    }
    if (i > pending) DrawAsTriangles(s, texture, vertices, vertexCount, indices + pending, i - pending);
    if (!DrawAsCopy(s, texture, q)) DrawAsTriangles(s, texture, vertices, vertexCount, indices + i, 6);
    i += 6;
    pending = i;
  }
  if (pending < indexCount) DrawAsTriangles(s, texture, vertices, vertexCount, indices + pending, indexCount - pending);
}

void Graphics::DrawQuad(SDL_Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color colors[4]) {
  Vertex2D v[4];
  for (int i = 0; i < 4; ++i) v[i] = {pos[i], uv[i], colors[i]};
  static const int IDX[6] = {0, 1, 2, 0, 2, 3};
  DrawTriangles(texture, v, 4, IDX, 6);
}

void Graphics::FillRect(Rect r, Color c) {
  const Vec2 pos[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Color col[4] = {c, c, c, c};
  DrawQuad(nullptr, pos, uv, col);
}

SDL_Texture* Graphics::BeginOffscreen() {
  State& s = S();
  if (!s.renderer) return nullptr;
  if (!SDL_RenderTargetSupported(s.renderer)) {
    if (!s.warnedNoTargets) Log::Warning("the renderer cannot draw into textures; screen passes are skipped");
    s.warnedNoTargets = true;
    return nullptr;
  }
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return nullptr;
  if (s.offscreen && (s.offscreenW != w || s.offscreenH != h)) {
    s.live.erase(s.offscreen);
    SDL_DestroyTexture(s.offscreen);
    s.offscreen = nullptr;
  }
  if (!s.offscreen) {
    s.offscreen = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!s.offscreen) {
      if (!s.warnedNoTargets) Log::Warning("cannot make an offscreen picture: %s", SDL_GetError());
      s.warnedNoTargets = true;
      return nullptr;
    }
    SDL_SetTextureScaleMode(s.offscreen, SDL_ScaleModeLinear);
    s.offscreenW = w;
    s.offscreenH = h;
    s.live.insert(s.offscreen);
  }
  FlushClear(s);  // a clear still pending belongs to the screen
  if (SDL_SetRenderTarget(s.renderer, s.offscreen) != 0) return nullptr;
  s.offscreenActive = true;
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
  ApplyClip();
  return s.offscreen;
}

void Graphics::EndOffscreen() {
  State& s = S();
  if (!s.renderer || !s.offscreenActive) return;
  SDL_SetRenderTarget(s.renderer, nullptr);
  s.offscreenActive = false;
  ApplyViewport(s);
  ApplyClip();
}

bool Graphics::ShiftChannels(int redDx, int blueDx) {
  State& s = S();
  if (!s.renderer || !s.surface || s.surface->format->BytesPerPixel != 4) return false;
  FlushClear(s);
  SDL_RenderFlush(s.renderer);  // the software renderer batches: draw what is queued first
  SDL_Surface* surf = s.surface;
  if (SDL_MUSTLOCK(surf) && SDL_LockSurface(surf) != 0) return false;
  const SDL_PixelFormat* f = surf->format;
  const Uint32 rMask = f->Rmask, bMask = f->Bmask, keep = ~(rMask | bMask);
  // The stage's columns only: the bars are painted afterwards and must not bleed into it.
  const int x0 = std::clamp(s.stage.x, 0, surf->w), w = std::clamp(s.stage.w, 0, surf->w - x0);
  const int rows = std::min(surf->h, s.stage.h);
  s.rowScratch.resize(size_t(w));
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surf->pixels) + size_t(y) * size_t(surf->pitch)) + x0;
    std::copy(row, row + w, s.rowScratch.begin());
    for (int x = 0; x < w; ++x) {
      const int rx = std::clamp(x - redDx, 0, w - 1), bx = std::clamp(x - blueDx, 0, w - 1);
      row[x] = (s.rowScratch[size_t(x)] & keep) | (s.rowScratch[size_t(rx)] & rMask) | (s.rowScratch[size_t(bx)] & bMask);
    }
  }
  if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
  return true;
}

void Graphics::PushClip(Rect r) {
  State& s = S();
  SDL_Rect want{int(std::floor(r.x)), int(std::floor(r.y)), 0, 0};
  want.w = int(std::ceil(r.x + r.w)) - want.x;
  want.h = int(std::ceil(r.y + r.h)) - want.y;
  want.w = std::max(want.w, 0);
  want.h = std::max(want.h, 0);
  if (!s.clips.empty()) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&s.clips.back(), &want, &out)) out = {want.x, want.y, 0, 0};
    want = out;
  }
  s.clips.push_back(want);
  ApplyClip();
}

void Graphics::PopClip() {
  State& s = S();
  if (!s.clips.empty()) s.clips.pop_back();
  ApplyClip();
}

void Graphics::Present() {
  State& s = S();
  if (!s.renderer) return;
  EndOffscreen();
  // Clips belong to one frame; a drawer that forgot to pop must not clip the next one.
  if (!s.clips.empty()) {
    s.clips.clear();
    ApplyClip();
  }
  FlushClear(s);
  PaintBars(s);
  s.layers.NextFrame();
  if (s.window) SDL_RenderPresent(s.renderer);
  else SDL_RenderFlush(s.renderer);
}

SDL_Surface* Graphics::CaptureOutput(bool drawFirst) {
  State& s = S();
  if (!s.renderer) return nullptr;
  if (drawFirst && s.beforeCapture) s.beforeCapture();
  FlushClear(s);
  const bool whole = s.stage.w == s.outW && s.stage.h == s.outH;
  if (whole || s.forcedW > 0 || s.offscreenActive) return Capture(false);
  if (s.barsBeforeCapture) s.barsBeforeCapture();
  PaintBars(s);
  SDL_RenderSetViewport(s.renderer, nullptr);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s.outW, s.outH, 24, SDL_PIXELFORMAT_RGB24);
  if (out && SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB24, out->pixels, out->pitch) != 0) {
    Log::Error("cannot read the screen: %s", SDL_GetError());
    SDL_FreeSurface(out);
    out = nullptr;
  }
  ApplyViewport(s);
  return out;
}

void Graphics::SetBeforeCapture(std::function<void()> fn) { S().beforeCapture = std::move(fn); }

SDL_Surface* Graphics::Capture(bool drawFirst) {
  State& s = S();
  if (!s.renderer) return nullptr;
  if (drawFirst && s.beforeCapture) s.beforeCapture();
  FlushClear(s);
  int w = Width(), h = Height();
  // A window scaled for a replay holds the picture at its own pixel size: read that, then bring it
  // to the recorded size.
  SDL_Rect port{};
  SDL_RenderGetViewport(s.renderer, &port);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(s.renderer, &sx, &sy);
  const int rw = s.window && s.forcedW > 0 ? int(std::lround(port.w * sx)) : w;
  const int rh = s.window && s.forcedW > 0 ? int(std::lround(port.h * sy)) : h;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, rw, rh, 24, SDL_PIXELFORMAT_RGB24);
  if (!out) return nullptr;
  // The surface's own size at the stage's place (output pixels): SDL puts the viewport back to the
  // whole output when the window is resized (going fullscreen), and reading "the viewport" would
  // then run past the surface's end. A replay scaled into a window reads its scaled viewport.
  SDL_Rect area{port.x, port.y, rw, rh};
  if (s.window && s.forcedW <= 0 && !s.offscreenActive) area = {s.stage.x, s.stage.y, rw, rh};
  const bool scaled = s.window && s.forcedW > 0;
  if (SDL_RenderReadPixels(s.renderer, scaled ? nullptr : &area, SDL_PIXELFORMAT_RGB24, out->pixels, out->pitch) != 0) {
    Log::Error("cannot read the screen: %s", SDL_GetError());
    SDL_FreeSurface(out);
    return nullptr;
  }
  if (rw != w || rh != h) {
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (scaled) SDL_BlitScaled(out, nullptr, scaled, nullptr);
    SDL_FreeSurface(out);
    out = scaled;
  }
  return out;
}

bool Graphics::SavePNG(SDL_Surface* surface, const std::string& path) {
  if (!surface) return false;
  std::string error;
  if (!EncodePng(surface, path, error)) {
    Log::Error("cannot write %s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
