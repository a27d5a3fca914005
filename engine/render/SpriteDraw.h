#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Graphics.h"
#include "engine/render/Sprite.h"

namespace engine {

// Triangles of one texture, built in a local space with y up, then mapped to drawing
// coordinates and drawn in one call. World renderers and the UI share these builders.
struct SpriteMesh {
  std::vector<Vertex2D> vertices;
  std::vector<int> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // Corners bottom-left, bottom-right, top-right, top-left.
  void AddQuad(const Vec2 pos[4], const Vec2 uv[4], Color c);
  template <class Map>
  void MapPositions(Map map) {
    for (auto& v : vertices) v.pos = map(v.pos);
  }
  void Draw(SDL_Texture* texture) const;
};

// The texture coordinates of a sprite's frame: u0 left, u1 right, vBottom, vTop.
struct SpriteUV {
  float u0 = 0, u1 = 1, vBottom = 1, vTop = 0;
};
SpriteUV UVOf(const Sprite& s);

// `area` is in the local space, y up: x, y its bottom-left corner.
void AppendSimple(SpriteMesh& mesh, const Sprite& s, Rect area, Color c);
// Nine-slice: the corners keep their size (border pixels times `borderScale`), the edges stretch
// along one axis and the middle along both. Borders shrink when the area is smaller than them.
void AppendSliced(SpriteMesh& mesh, const Sprite& s, Rect area, float borderScale, Color c);
// Repeats the frame at `tile` size from the bottom-left corner, cropping the last row and column.
void AppendTiled(SpriteMesh& mesh, const Sprite& s, Rect area, Vec2 tile, Color c);

// Screen drawing for the UI: `screen` is in drawing coordinates (pixels, top-left corner, y down).
void DrawSprite(const Sprite& s, Rect screen, Color c, bool flipX = false, bool flipY = false);
// Border pixels of the sprite are drawn `borderScale` screen pixels wide.
void DrawSliced(const Sprite& s, Rect screen, Color c, float borderScale = 1);
// Tiles at the frame's size times `tileScale`, in screen pixels.
void DrawTiled(const Sprite& s, Rect screen, Color c, float tileScale = 1);

}  // namespace engine
