/*
 * Checks the detection of textured quads that can be drawn as a plain rectangle copy, with
 * mirroring at most. FindQuadCopy takes four vertices and six indices, and on success fills in the
 * target rectangle, the texture range and the flips. One test varies the vertices under fixed
 * indices, the other the indices under fixed vertices.
 */
#include <gtest/gtest.h>

#include "engine/render/QuadCopy.h"

using namespace engine;

namespace {

// Two triangles sharing the diagonal from corner 0 to corner 2.
const int QUAD[6] = {0, 1, 2, 0, 2, 3};

struct Case {
  const char* what;
  Vertex2D v[4];
  bool copy;
  // Compared only when copy is true.
  bool flipX = false, flipY = false;
};

Vertex2D V(float x, float y, float u, float v, Color c = Color::White()) { return {{x, y}, {u, v}, c}; }

TEST(QuadCopyTest, OnlyUnturnedOneColourRectanglesAreCopies) {
  const Color red{1, 0, 0, 1};
  const Case cases[] = {
      {"screen corners from the top-left", {V(10, 20, 0, 0), V(50, 20, 1, 0), V(50, 80, 1, 1), V(10, 80, 0, 1)}, true},
      {"canvas corners from the bottom-left", {V(10, 80, 0, 1), V(50, 80, 1, 1), V(50, 20, 1, 0), V(10, 20, 0, 0)}, true},
      {"mirrored by a negative scale", {V(50, 80, 0, 1), V(10, 80, 1, 1), V(10, 20, 1, 0), V(50, 20, 0, 0)}, true, true},
      {"upside down", {V(10, 20, 0, 1), V(50, 20, 1, 1), V(50, 80, 1, 0), V(10, 80, 0, 0)}, true, false, true},
      {"a quarter turn of the texture", {V(10, 20, 0, 1), V(50, 20, 0, 0), V(50, 80, 1, 0), V(10, 80, 1, 1)}, false},
      {"turned on the screen", {V(30, 10, 0, 0), V(60, 40, 1, 0), V(30, 70, 1, 1), V(0, 40, 0, 1)}, false},
      {"skewed", {V(10, 20, 0, 0), V(50, 20, 1, 0), V(60, 80, 1, 1), V(20, 80, 0, 1)}, false},
      {"a gradient", {V(10, 20, 0, 0, red), V(50, 20, 1, 0, red), V(50, 80, 1, 1), V(10, 80, 0, 1)}, false},
      {"no width", {V(10, 20, 0, 0), V(10, 20, 1, 0), V(10, 80, 1, 1), V(10, 80, 0, 1)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuadCopy q{};
    ASSERT_EQ(FindQuadCopy(c.v, QUAD, q), c.copy);
    if (!c.copy) continue;
    // Corners 10 to 50 and 20 to 80 give 40 by 60; the size stays positive for mirrored quads too.
    EXPECT_EQ(q.dst, (Rect{10, 20, 40, 60}));
    EXPECT_EQ(q.flipX, c.flipX);
    EXPECT_EQ(q.flipY, c.flipY);
    // The range runs from low to high even when mirrored; only the flags tell the direction.
    EXPECT_EQ(q.u0, 0);
    EXPECT_EQ(q.u1, 1);
    EXPECT_EQ(q.v0, 0);
    EXPECT_EQ(q.v1, 1);
  }
}

TEST(QuadCopyTest, TrianglesThatDoNotShareTheDiagonalAreNoQuad) {
  const Vertex2D v[4] = {V(10, 20, 0, 0), V(50, 20, 1, 0), V(50, 80, 1, 1), V(10, 80, 0, 1)};
  // These share the side 1-2 instead, so they overlap and leave part of the rectangle uncovered,
  // though the vertices are those of an accepted case.
  const int fan[6] = {0, 1, 2, 1, 2, 3};
  QuadCopy q{};
  EXPECT_FALSE(FindQuadCopy(v, fan, q));
}

}  // namespace
