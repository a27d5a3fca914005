#include "engine/render/ChromaticAberration.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/Graphics.h"

namespace engine {
namespace {

constexpr float OFFSET_AT_FULL = 0.05f;  // of the screen's width

void Quad(SDL_Texture* frame, float x0, float x1, float u0, float u1, float h, Color c) {
  if (x1 <= x0) return;
  const Vec2 pos[4] = {{x0, 0}, {x1, 0}, {x1, h}, {x0, h}};
  const Vec2 uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
  const Color col[4] = {c, c, c, c};
  Graphics::DrawQuad(frame, pos, uv, col);
}

// One channel (picked by the vertex colour) of the picture, moved by dx pixels.
void Channel(SDL_Texture* frame, float dx, float w, float h, Color channel) {
  const float d = std::min(std::abs(dx), w);
  const float edge = 0.5f / w;  // the centre of the outermost column
  if (dx < 0) {
    Quad(frame, 0, w - d, d / w, 1, h, channel);
    Quad(frame, w - d, w, 1 - edge, 1 - edge, h, channel);
  } else if (dx > 0) {
    Quad(frame, d, w, 0, 1 - d / w, h, channel);
    Quad(frame, 0, d, edge, edge, h, channel);
  } else {
    Quad(frame, 0, w, 0, 1, h, channel);
  }
}

}  // namespace

float ChromaticAberrationOffset(float intensity, int screenWidth) {
  return std::clamp(intensity, 0.0f, 1.0f) * OFFSET_AT_FULL * float(screenWidth);
}

void DrawChromaticAberration(SDL_Texture* frame, float offsetPixels) {
  if (!frame) {
    const int d = int(std::lround(offsetPixels));
    Graphics::ShiftChannels(-d, d);
    return;
  }
  const float w = float(Graphics::Width()), h = float(Graphics::Height());
  if (w <= 0 || h <= 0) return;
  SDL_BlendMode before = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(frame, &before);
  Graphics::FillRect({0, 0, w, h}, Color::Black());
  // Each channel added on black rebuilds the picture, the red and blue ones displaced.
  SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_ADD);
  Channel(frame, -offsetPixels, w, h, {1, 0, 0, 1});
  Channel(frame, 0, w, h, {0, 1, 0, 1});
  Channel(frame, offsetPixels, w, h, {0, 0, 1, 1});
  SDL_SetTextureBlendMode(frame, before);
}

}  // namespace engine
