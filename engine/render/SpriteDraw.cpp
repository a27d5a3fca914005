/*
 * Builds textured quads for sprites in a space with y up, and draws them. The Append functions
 * turn a frame's atlas rectangle into texture coordinates and add cells to the caller's mesh,
 * after whatever it already holds. The screen functions take one shared scratch mesh, append into
 * an area whose y starts at 0, flip the positions to y down and submit everything in one call.
 * Since the scratch mesh is shared, one sprite has to be drawn before the next is begun.
 */
#include "engine/render/SpriteDraw.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SpriteMesh::AddQuad(const Vec2 pos[4], const Vec2 uv[4], Color c) {
  // Indices count from the vertices already in the mesh, so quads can pile up: the second one uses
  // 4, 5, 6 and 4, 6, 7.
  int base = int(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back({pos[i], uv[i], c});
  for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

void SpriteMesh::Draw(SDL_Texture* texture) const {
  if (indices.empty()) return;
  Graphics::DrawTriangles(texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

SpriteUV UVOf(const Sprite& s) {
  float aw = float(std::max(s.atlasWidth, 1)), ah = float(std::max(s.atlasHeight, 1));
  // v grows downwards in the atlas, so the bottom edge has the larger value: y 10 and height 20 in
  // an atlas 100 high give vBottom 0.3 and vTop 0.1.
  return {s.rect.x / aw, (s.rect.x + s.rect.w) / aw, (s.rect.y + s.rect.h) / ah, s.rect.y / ah};
}

namespace {

void AddCell(SpriteMesh& mesh, float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1,
             Color c) {
  // Empty slices, such as the side of a nine-slice without a border there, add no quad.
  if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
  const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  mesh.AddQuad(p, uv, c);
}

// Two border widths fitted inside a length, keeping their ratio.
void FitBorders(float& a, float& b, float length) {
  float sum = a + b;
  if (sum > length && sum > 0) {
    // Borders of 30 and 10 in a length of 20 become 15 and 5, which leaves an empty middle.
    float k = length / sum;
    a *= k;
    b *= k;
  }
}

}  // namespace

void AppendSimple(SpriteMesh& mesh, const Sprite& s, Rect a, Color c) {
  SpriteUV uv = UVOf(s);
  AddCell(mesh, a.x, a.x + a.w, a.y, a.y + a.h, uv.u0, uv.u1, uv.vBottom, uv.vTop, c);
}

void AppendSliced(SpriteMesh& mesh, const Sprite& s, Rect a, float borderScale, Color c) {
  if (!s.HasBorder()) {
    AppendSimple(mesh, s, a, c);
    return;
  }
  SpriteUV uv = UVOf(s);
  float aw = float(std::max(s.atlasWidth, 1)), ah = float(std::max(s.atlasHeight, 1));
  float l = s.border[0] * borderScale, b = s.border[1] * borderScale;
  float r = s.border[2] * borderScale, t = s.border[3] * borderScale;
  FitBorders(l, r, a.w);
  FitBorders(b, t, a.h);
  const float xs[4] = {a.x, a.x + l, a.x + a.w - r, a.x + a.w};
  const float ys[4] = {a.y, a.y + b, a.y + a.h - t, a.y + a.h};
  // The cuts in the texture use the unscaled border pixels; borderScale and the fitting change
  // just the drawn widths.
  const float us[4] = {uv.u0, uv.u0 + s.border[0] / aw, uv.u1 - s.border[2] / aw, uv.u1};
  const float vs[4] = {uv.vBottom, uv.vBottom - s.border[1] / ah, uv.vTop + s.border[3] / ah, uv.vTop};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) AddCell(mesh, xs[i], xs[i + 1], ys[j], ys[j + 1], us[i], us[i + 1], vs[j], vs[j + 1], c);
}

void AppendTiled(SpriteMesh& mesh, const Sprite& s, Rect a, Vec2 tile, Color c) {
  if (tile.x <= 0 || tile.y <= 0 || a.w <= 0 || a.h <= 0) return;
  SpriteUV uv = UVOf(s);
  // A runaway size must not build millions of quads.
  const int MAX_TILES = 4096;
  // The small subtraction keeps a rounding error from adding a sliver: 3.00005 tiles count as 3.
  int cols = int(std::ceil(a.w / tile.x - 1e-4f)), rows = int(std::ceil(a.h / tile.y - 1e-4f));
  if (long(cols) * rows > MAX_TILES) {
    AppendSimple(mesh, s, a, c);
    return;
  }
  for (int j = 0; j < rows; ++j) {
    float y0 = a.y + j * tile.y, y1 = std::min(y0 + tile.y, a.y + a.h);
    float fy = (y1 - y0) / tile.y;
    for (int i = 0; i < cols; ++i) {
      float x0 = a.x + i * tile.x, x1 = std::min(x0 + tile.x, a.x + a.w);
      float fx = (x1 - x0) / tile.x;
      // A cropped tile shows the matching share of the frame: with tiles 10 wide in an area of 25,
      // the third column is 5 wide and shows the left half.
      AddCell(mesh, x0, x1, y0, y1, uv.u0, uv.u0 + (uv.u1 - uv.u0) * fx, uv.vBottom,
              uv.vBottom + (uv.vTop - uv.vBottom) * fy, c);
    }
  }
}

namespace {

SpriteMesh& Scratch() {
  static SpriteMesh m;
  // Clearing keeps the vectors' capacity, so later draws reuse the memory.
  m.Clear();
  return m;
}

// Local areas for screen drawing sit at the screen rect's x with y up from 0; this flips them back.
auto ScreenMap(Rect screen) {
  return [screen](Vec2 p) { return Vec2{p.x, screen.y + screen.h - p.y}; };
}

}  // namespace

void DrawSprite(const Sprite& s, Rect screen, Color c, bool flipX, bool flipY) {
  // This test can itself create a pending texture; if that fails, the next draw tries again.
  if (!s.texture) return;
  SpriteMesh& m = Scratch();
  AppendSimple(m, s, {screen.x, 0, screen.w, screen.h}, c);
  float cx = screen.x + screen.w * 0.5f, cy = screen.h * 0.5f;
  m.MapPositions([&](Vec2 p) {
    // Mirrors about the middle of the area: with the middle at 20, x 10 becomes 30.
    if (flipX) p.x = 2 * cx - p.x;
    if (flipY) p.y = 2 * cy - p.y;
    return ScreenMap(screen)(p);
  });
  m.Draw(s.texture.get());
}

void DrawSliced(const Sprite& s, Rect screen, Color c, float borderScale) {
  if (!s.texture) return;
  SpriteMesh& m = Scratch();
  AppendSliced(m, s, {screen.x, 0, screen.w, screen.h}, borderScale, c);
  m.MapPositions(ScreenMap(screen));
  m.Draw(s.texture.get());
}

void DrawTiled(const Sprite& s, Rect screen, Color c, float tileScale) {
  if (!s.texture) return;
  SpriteMesh& m = Scratch();
  AppendTiled(m, s, {screen.x, 0, screen.w, screen.h}, {s.rect.w * tileScale, s.rect.h * tileScale}, c);
  m.MapPositions(ScreenMap(screen));
  m.Draw(s.texture.get());
}

}  // namespace engine
