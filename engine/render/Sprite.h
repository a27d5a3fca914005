#pragma once
#include <string>

#include "engine/core/Asset.h"
#include "engine/render/Graphics.h"

namespace engine {

// One frame of a sprite atlas, found by name (names may be Chinese text).
class Sprite : public Asset {
 public:
  TexturePtr texture;
  int atlasWidth = 0, atlasHeight = 0;
  SDL_Rect rect{};                // pixels in the atlas, origin top-left
  Vec2 pivot{0.5f, 0.5f};         // fraction of the frame, origin bottom-left
  float pixelsPerUnit = 100;
  float border[4] = {0, 0, 0, 0}; // nine-slice: left, bottom, right, top, in pixels
  bool HasBorder() const { return border[0] + border[1] + border[2] + border[3] > 0; }
  Vec2 SizeInUnits() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

}  // namespace engine
