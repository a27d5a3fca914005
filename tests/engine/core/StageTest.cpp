#include "engine/core/Stage.h"

#include <gtest/gtest.h>

namespace {

struct StageCase {
  float maxAspect;
  int w, h;
  engine::Rect expected;
};

class StageTest : public ::testing::TestWithParam<StageCase> {
 protected:
  void TearDown() override { engine::Stage::SetMaxAspect(0); }
};

TEST_P(StageTest, TheGameGetsTheLargestCentredRectangleOfItsShape) {
  const StageCase& c = GetParam();
  engine::Stage::SetMaxAspect(c.maxAspect);
  const engine::Rect r = engine::Stage::For(c.w, c.h);
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.w, c.expected.w);
  EXPECT_FLOAT_EQ(r.h, c.expected.h);
}

INSTANTIATE_TEST_SUITE_P(Outputs, StageTest,
                         ::testing::Values(
                             // Any shape: the whole output.
                             StageCase{0, 1280, 720, {0, 0, 1280, 720}},
                             // The game's own shape and narrower phones: the whole output.
                             StageCase{9.0f / 16, 540, 960, {0, 0, 540, 960}},
                             StageCase{9.0f / 16, 1080, 2340, {0, 0, 1080, 2340}},
                             // Wider: centred, whole pixels, the bars take the rest (and the odd pixel).
                             StageCase{9.0f / 16, 1280, 720, {437, 0, 405, 720}},
                             StageCase{9.0f / 16, 1920, 1080, {656, 0, 608, 1080}},
                             StageCase{9.0f / 16, 541, 960, {0, 0, 540, 960}},
                             StageCase{9.0f / 16, 800, 960, {130, 0, 540, 960}},
                             // Nothing to draw into.
                             StageCase{9.0f / 16, 0, 0, {0, 0, 0, 0}}));

}  // namespace
