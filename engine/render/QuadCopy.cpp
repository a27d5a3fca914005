#include "engine/render/QuadCopy.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Positions and texture coordinates come out of float transforms: a rotation of exactly zero
// still leaves rounding noise far below a pixel.
constexpr float POS_EPS = 1e-3f;
constexpr float UV_EPS = 1e-6f;

bool Near(float a, float b, float eps) { return std::fabs(a - b) <= eps; }
bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

bool FindQuadCopy(const Vertex2D* v, const int* idx, QuadCopy& out) {
  const int a = idx[0], b = idx[1], c = idx[2], d = idx[5];
  if (idx[3] != a || idx[4] != c) return false;
  const Vertex2D* q[4] = {&v[a], &v[b], &v[c], &v[d]};
  for (int i = 1; i < 4; ++i)
    if (!SameColor(q[i]->color, q[0]->color)) return false;
  // Around the quad the edges alternate between horizontal and vertical; along a horizontal edge
  // only u may change, along a vertical one only v.
  for (int start = 0; start < 2; ++start) {
    bool ok = true;
    for (int e = 0; e < 4 && ok; ++e) {
      const Vertex2D& p = *q[e];
      const Vertex2D& n = *q[(e + 1) % 4];
      const bool horizontal = (e + start) % 2 == 0;
      if (horizontal) ok = Near(p.pos.y, n.pos.y, POS_EPS) && Near(p.uv.y, n.uv.y, UV_EPS);
      else ok = Near(p.pos.x, n.pos.x, POS_EPS) && Near(p.uv.x, n.uv.x, UV_EPS);
    }
    if (!ok) continue;
    const Vertex2D* minX = q[0];
    const Vertex2D* maxX = q[0];
    const Vertex2D* minY = q[0];
    const Vertex2D* maxY = q[0];
    for (const Vertex2D* p : q) {
      if (p->pos.x < minX->pos.x) minX = p;
      if (p->pos.x > maxX->pos.x) maxX = p;
      if (p->pos.y < minY->pos.y) minY = p;
      if (p->pos.y > maxY->pos.y) maxY = p;
    }
    const float w = maxX->pos.x - minX->pos.x, h = maxY->pos.y - minY->pos.y;
    if (w <= POS_EPS || h <= POS_EPS) return false;
    out.dst = {minX->pos.x, minY->pos.y, w, h};
    out.flipX = minX->uv.x > maxX->uv.x;
    out.flipY = minY->uv.y > maxY->uv.y;
    out.u0 = std::min(minX->uv.x, maxX->uv.x);
    out.u1 = std::max(minX->uv.x, maxX->uv.x);
    out.v0 = std::min(minY->uv.y, maxY->uv.y);
    out.v1 = std::max(minY->uv.y, maxY->uv.y);
    out.color = q[0]->color;
    return true;
  }
  return false;
}

}  // namespace engine
