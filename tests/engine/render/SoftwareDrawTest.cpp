#include <gtest/gtest.h>

#include "RenderTestUtil.h"
#include "engine/render/Graphics.h"

using namespace engine;
using rendertest::PixelAt;
using rendertest::Rgb;

namespace {

// A big atlas-sized texture: green where the picture is, red beyond it.
TexturePtr TwoColourTexture(int w, int h, int greenWidth) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = x < greenWidth ? 0x00FF00FF : 0xFF0000FF;
  TexturePtr t = Graphics::CreateTexture(s);
  SDL_FreeSurface(s);
  return t;
}

TEST(SoftwareDrawTest, BigTexturedQuadsSampleTheirOwnRectangleEverywhere) {
  ASSERT_TRUE(Graphics::InitSoftware(540, 960));
  // A full-screen picture taken from the left of a 1760 x 3000 texture, as a menu background
  // from a UI atlas: SDL's software rasteriser alone drifts into the red across half the quad.
  TexturePtr tex = TwoColourTexture(1760, 3000, 1100);
  const float u1 = 1080.0f / 1760.0f, v1 = 1920.0f / 3000.0f;
  // Corners from the bottom-left, as a canvas lays them out (y up): the diagonal runs from the
  // bottom-left to the top-right.
  const Vec2 pos[4] = {{0, 960}, {540, 960}, {540, 0}, {0, 0}};
  const Vec2 uv[4] = {{0, v1}, {u1, v1}, {u1, 0}, {0, 0}};
  const Color white[4] = {Color::White(), Color::White(), Color::White(), Color::White()};
  Graphics::Clear(Color::Black());
  Graphics::DrawQuad(tex.get(), pos, uv, white);
  SDL_Surface* shot = Graphics::Capture();
  ASSERT_NE(shot, nullptr);
  int wrong = 0;
  for (int y = 2; y < 960; y += 17)
    for (int x = 2; x < 540; x += 13)
      if (!(PixelAt(shot, x, y) == Rgb{0, 255, 0})) ++wrong;
  SDL_FreeSurface(shot);
  EXPECT_EQ(wrong, 0);
  tex.reset();
  Graphics::Shutdown();
}

}  // namespace
