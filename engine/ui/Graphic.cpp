/*
 * Gathers a canvas's triangles into one vertex and index buffer and hands them to Graphics in
 * batches, and holds the fields and hit test shared by UI graphics. Between Begin and End,
 * SetElement fixes the matrix and alpha of the element being drawn, and the Add methods map its
 * corners and append them. A batch goes out when the texture changes, the buffer grows too large,
 * the clip changes or End is called, so drawing order is kept.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiDrawContext::Begin(const Canvas* canvas) {
  canvas_ = canvas;
  pixelScale_ = canvas ? canvas->ScaleFactor() : 1.0f;
  vertices_.clear();
  indices_.clear();
  texture_ = nullptr;
  drawCalls_ = 0;
  // Canvas world to drawing coordinates is affine for both kinds of canvas.
  Vec2 o = canvas ? canvas->WorldToDraw({0, 0}) : Vec2{0, 0};
  // Subtracting the mapped origin leaves the pure axis directions, so the matrix is built from
  // three sampled points. Without a canvas the y axis is just flipped: (3, 2) becomes (3, -2).
  Vec2 ex = canvas ? canvas->WorldToDraw({1, 0}) - o : Vec2{1, 0};
  Vec2 ey = canvas ? canvas->WorldToDraw({0, 1}) - o : Vec2{0, -1};
  toDraw_ = {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
  SetElement({}, 1);
}

void UiDrawContext::End() {
  Flush();
  canvas_ = nullptr;
}

void UiDrawContext::SetElement(const Affine& matrix, float alpha) {
  matrix_ = matrix;
  full_ = toDraw_ * matrix;
  // Stored for callers to read through Alpha(); the Add methods don't multiply it into the
  // colours.
  alpha_ = alpha;
}

Vec2 UiDrawContext::Map(Vec2 local) const { return full_.Apply(local); }

void UiDrawContext::Use(SDL_Texture* texture, int vertexCount) {
  // A mesh above the limit still goes in whole, as the start of a fresh batch.
  if (texture != texture_ || vertices_.size() + size_t(vertexCount) > 60000) {
    Flush();
    texture_ = texture;
  }
}

void UiDrawContext::Flush() {
  if (!indices_.empty() && Graphics::IsReady()) {
    Graphics::DrawTriangles(texture_, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
    ++drawCalls_;
  }
  vertices_.clear();
  indices_.clear();
}

void UiDrawContext::AddQuad(SDL_Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color colors[4]) {
  Use(texture, 4);
  int base = int(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back({Map(pos[i]), uv[i], colors[i]});
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void UiDrawContext::AddQuad(SDL_Texture* texture, const Vec2 pos[4], const Vec2 uv[4], Color c) {
  const Color cs[4] = {c, c, c, c};
  AddQuad(texture, pos, uv, cs);
}

void UiDrawContext::AddTriangle(SDL_Texture* texture, const Vec2 pos[3], const Vec2 uv[3], Color c) {
  Use(texture, 3);
  int base = int(vertices_.size());
  for (int i = 0; i < 3; ++i) vertices_.push_back({Map(pos[i]), uv[i], c});
  for (int i = 0; i < 3; ++i) indices_.push_back(base + i);
}

void UiDrawContext::AddMesh(SDL_Texture* texture, const std::vector<Vertex2D>& vertices, const std::vector<int>& indices) {
  if (indices.empty()) return;
  Use(texture, int(vertices.size()));
  int base = int(vertices_.size());
  for (const Vertex2D& v : vertices) vertices_.push_back({Map(v.pos), v.uv, v.color});
  for (int i : indices) indices_.push_back(base + i);
}

void UiDrawContext::PushClip(Rect r) {
  // Pending triangles were added under the old clip, so they must be drawn before it changes.
  Flush();
  if (Graphics::IsReady()) Graphics::PushClip(r);
}

void UiDrawContext::PopClip() {
  Flush();
  if (Graphics::IsReady()) Graphics::PopClip();
}

Rect UiDrawContext::LocalToDrawBounds(const Affine& matrix, Rect l) const {
  Affine m = toDraw_ * matrix;
  // All four corners count, since a rotation or the y flip can make any of them the extreme one.
  Vec2 p[4] = {m.Apply({l.x, l.y}), m.Apply({l.x + l.w, l.y}), m.Apply({l.x + l.w, l.y + l.h}),
               m.Apply({l.x, l.y + l.h})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void Graphic::Fields(FieldVisitor& f) {
  f("color", color);
  f("raycastTarget", raycastTarget);
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

bool Graphic::HitLocal(Vec2 local) const {
  auto* rt = GetRectTransform();
  return rt && rt->GetRect().Contains(local);
}

}  // namespace engine
