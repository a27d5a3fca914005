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

namespace {

// A stretched, tinted full-screen picture is drawn from a copy kept at the screen's size: the
// picture must be the one drawn stretched each frame, in the first frame and the later ones,
// and an opaque one stands in for the clear under it.
TEST(SoftwareDrawTest, KeptFullScreenPicturesDrawLikeStretchedOnes) {
  ASSERT_TRUE(Graphics::InitSoftware(540, 960));
  TexturePtr tex = TwoColourTexture(100, 200, 50);  // left half green, right half red, opaque
  const Vec2 pos[4] = {{0, 0}, {540, 0}, {540, 960}, {0, 960}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Color half{1, 1, 1, 0.5f};
  const Color tinted[4] = {half, half, half, half};
  const Color white[4] = {Color::White(), Color::White(), Color::White(), Color::White()};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    Graphics::Clear({0, 0, 1, 1});
    Graphics::DrawQuad(tex.get(), pos, uv, tinted);  // half over the blue clear
    SDL_Surface* shot = Graphics::Capture();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(rendertest::Near(PixelAt(shot, 100, 500), {0, 128, 128})) << PixelAt(shot, 100, 500);
    EXPECT_TRUE(rendertest::Near(PixelAt(shot, 440, 500), {128, 0, 128})) << PixelAt(shot, 440, 500);
    SDL_FreeSurface(shot);
    Graphics::Present();

    Graphics::Clear({0, 0, 1, 1});
    Graphics::DrawQuad(tex.get(), pos, uv, white);  // opaque: nothing of the clear shows
    shot = Graphics::Capture();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot, 100, 500), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(shot, 440, 500), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(shot, 0, 0), (Rgb{0, 255, 0}));
    SDL_FreeSurface(shot);
    Graphics::Present();
  }
  tex.reset();
  Graphics::Shutdown();
}

}  // namespace
