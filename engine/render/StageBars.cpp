#include "engine/render/StageBars.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/render/Blur.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

struct State {
  int hook = 0;
  TexturePtr picture;
  int pictureW = 0, pictureH = 0;  // the stage size the picture was taken at
  int sinceTaken = 0;
  BlurImage scratch;
};
State& S() {
  static State s;
  return s;
}

// Shrunk four times on a side and blurred: soft enough to read as background beside the sharp
// stage, small enough to cost next to nothing.
constexpr int DOWN_RES = 2;
constexpr int BLUR_PASSES = 3;
const Color DIM{0.7f, 0.7f, 0.74f, 1};
// A shadow along the stage's edges, this share of the stage's width, so the play area stands out.
constexpr float SHADOW_SHARE = 0.06f;
const Color SHADOW{0, 0, 0, 0.45f};

void Take(State& s) {
  SDL_Surface* frame = Graphics::Capture(false);
  if (!frame) return;
  Blur::Downscale(frame, DOWN_RES, s.scratch);
  SDL_FreeSurface(frame);
  Blur::Gaussian(s.scratch, BLUR_PASSES);
  if (SDL_Surface* surface = Blur::ToSurface(s.scratch)) {
    s.picture = Graphics::CreateTexture(surface);
    SDL_FreeSurface(surface);
    if (s.picture) SDL_SetTextureScaleMode(s.picture.get(), SDL_ScaleModeLinear);
  }
  s.pictureW = Graphics::Width();
  s.pictureH = Graphics::Height();
  s.sinceTaken = 0;
}

void AfterRender() {
  State& s = S();
  const Rect stage = Graphics::StageRect();
  if (!RenderSystem::DrawnThisFrame() || (stage.w >= float(Graphics::OutputWidth()) && stage.h >= float(Graphics::OutputHeight()))) {
    return;
  }
  const bool resized = s.pictureW != Graphics::Width() || s.pictureH != Graphics::Height();
  if (!s.picture || !Graphics::IsLive(s.picture.get()) || resized || ++s.sinceTaken >= StageBars::REFRESH_FRAMES) Take(s);
}

// Each bar stretches the stage's outer strip on its side (EDGE_SHARE of the stage's width) across
// the bar, so the art near the edge carries on outwards; dimmed, with a shadow at the seam.
constexpr float EDGE_SHARE = 0.12f;

void Paint(Rect stage, int outW, int outH) {
  State& s = S();
  const float h = float(outH);
  const bool live = s.picture && Graphics::IsLive(s.picture.get()) && stage.w > 0 && stage.h > 0;
  // A bar from x0 to x1; `edge` is the x where it meets the stage, `dir` +1 when it runs right.
  auto bar = [&](float x0, float x1, float edge, float dir) {
    if (x1 <= x0) return;
    const Vec2 pos[4] = {{x0, 0}, {x1, 0}, {x1, h}, {x0, h}};
    if (live) {
      const float u0 = dir < 0 ? 0 : 1 - EDGE_SHARE, u1 = dir < 0 ? EDGE_SHARE : 1;
      const Vec2 uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
      const Color c[4] = {DIM, DIM, DIM, DIM};
      Graphics::DrawQuad(s.picture.get(), pos, uv, c);
    } else {
      const Color black[4] = {Color::Black(), Color::Black(), Color::Black(), Color::Black()};
      Graphics::DrawQuad(nullptr, pos, pos, black);
    }
    // The shadow: dark at the seam, gone a little way out.
    const float w = std::min(x1 - x0, stage.w * SHADOW_SHARE);
    const float far = edge + dir * w;
    const float sx0 = std::min(edge, far), sx1 = std::max(edge, far);
    const Vec2 spos[4] = {{sx0, 0}, {sx1, 0}, {sx1, h}, {sx0, h}};
    const Color clear{0, 0, 0, 0};
    const Color at0 = dir > 0 ? SHADOW : clear, at1 = dir > 0 ? clear : SHADOW;
    const Color sc[4] = {at0, at1, at1, at0};
    Graphics::DrawQuad(nullptr, spos, spos, sc);
  };
  bar(0, stage.x, stage.x, -1);
  bar(stage.x + stage.w, float(outW), stage.x + stage.w, 1);
}

}  // namespace

void StageBars::Install() {
  State& s = S();
  if (s.hook) App::RemoveHook(s.hook);
  // Before the frame is shown (the present hook runs at 1000): the picture is of this frame.
  s.hook = App::AddHook(FramePhase::EndOfFrame, 990, [] { AfterRender(); });
  Graphics::SetBarPainter(Paint, [] { Take(S()); });
}

}  // namespace engine
