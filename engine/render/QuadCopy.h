#pragma once
#include "engine/core/Math.h"
#include "engine/render/Graphics.h"

namespace engine {

// A textured or filled rectangle that can be drawn as a plain copy instead of two triangles:
// axis-aligned on the screen, its texture stretched along the same axes (possibly mirrored), one
// colour at every corner. Renderers copy rectangles much faster than they fill triangles, and a
// software renderer fills big triangles imprecisely.
struct QuadCopy {
  Rect dst;            // drawing coordinates: x, y the top-left corner, y down
  float u0, v0;        // texture coordinates at the top-left and bottom-right corners of dst,
  float u1, v1;        // before mirroring (u0 <= u1, v0 <= v1)
  bool flipX = false;  // the texture runs right to left across dst
  bool flipY = false;  // ... bottom to top
  Color color;
};

// Whether the quad of vertices[indices[i..i+5]] (two triangles sharing the diagonal from the first
// corner to the third, as {a, b, c, a, c, d}) is such a rectangle; fills `out` when it is.
bool FindQuadCopy(const Vertex2D* vertices, const int* indices, QuadCopy& out);

}  // namespace engine
