/*
 * Plays angular wipes on a 100 x 200 software surface and checks them through the reported
 * coverage and the colour of captured pixels. App::Step moves the wipe on by frames of 1/60 s, and
 * Red reads the result back from Graphics. Graphics has to be up before frames are stepped, and
 * the render system is registered after App::Reset.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenTransition.h"

using namespace engine;

namespace {

struct TransitionTest : ::testing::Test {
  void SetUp() override {
    App::Reset();
    ASSERT_TRUE(Graphics::InitSoftware(100, 200));
    RegisterRenderSystem();
  }
  void TearDown() override {
    App::Reset();
    Graphics::Shutdown();
  }
  // Whether the pixel (drawing coordinates) shows the wipe's pure red.
  static bool Red(int x, int y) {
    SDL_Surface* s = Graphics::Capture();
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint8 r, g, b;
    // Joins the pixel's three bytes lowest first, the order a little-endian 24-bit surface uses,
    // so that SDL_GetRGB can split them by the format's masks.
    SDL_GetRGB(p[0] | p[1] << 8 | p[2] << 16, s->format, &r, &g, &b);
    SDL_FreeSurface(s);
    return r > 200 && g < 50 && b < 50;
  }
};

TEST_F(TransitionTest, ForwardsSweepsClockwiseAndStaysCoveredUntilTheOpening) {
  int done = 0;
  ScreenTransition::PlayAngular({1, 0, 0, 1}, nullptr, false, true, 1.0f, [&] { ++done; });
  App::Step(30);  // half a second of real time: the right half is covered
  EXPECT_NEAR(ScreenTransition::Coverage(), 0.5f, 0.02f);
  EXPECT_TRUE(Red(75, 100));
  EXPECT_FALSE(Red(25, 100));
  // 30 + 31 frames is one more than the 60 of the one-second wipe, which leaves room for rounding
  // in the summed time.
  App::Step(31);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(ScreenTransition::Coverage(), 1.0f);
  EXPECT_TRUE(Red(1, 1));
  EXPECT_TRUE(Red(98, 198));
  App::Step(10);  // still covered: the next scene uncovers it
  EXPECT_TRUE(Red(25, 100));
  ScreenTransition::PlayAngular({1, 0, 0, 1}, nullptr, true, true, 0.5f);
  App::Step(31);
  EXPECT_FALSE(ScreenTransition::IsPlaying());
  EXPECT_FALSE(Red(25, 100));
  EXPECT_FALSE(Red(75, 100));
}

TEST_F(TransitionTest, UnscaledWipeRunsAtTimeScaleZeroAndScaledOneWaits) {
  Time::TimeScale = 0;
  ScreenTransition::PlayAngular({1, 0, 0, 1}, nullptr, false, false, 0.5f);
  App::Step(60);
  EXPECT_FLOAT_EQ(ScreenTransition::Coverage(), 0.0f);
  ScreenTransition::PlayAngular({1, 0, 0, 1}, nullptr, false, true, 0.5f);
  App::Step(31);
  EXPECT_FLOAT_EQ(ScreenTransition::Coverage(), 1.0f);
}

}  // namespace
