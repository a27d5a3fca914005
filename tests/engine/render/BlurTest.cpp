/*
 * Checks an image blur made of two steps: a downscale that averages square blocks of an RGB24
 * surface into packed 32-bit pixels, and a Gaussian that reworks such an image in place. The tests
 * run the steps apart, on inputs simple enough to work out the expected pixels by hand. Surfaces
 * are created here and freed as soon as the downscale has read them.
 */
#include "engine/render/Blur.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using engine::Blur;
using engine::BlurImage;

// An RGB24 frame as the screen capture gives it; `rgb(x, y)` is 0xRRGGBB.
SDL_Surface* Frame(int w, int h, const std::function<std::uint32_t(int, int)>& rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = rgb(x, y);
      // SDL may pad a row, so rows are stepped by pitch: 5 pixels hold 15 bytes of colour but can
      // take 16.
      std::uint8_t* p = base + y * s->pitch + x * 3;
      p[0] = std::uint8_t(c >> 16);
      p[1] = std::uint8_t(c >> 8);
      p[2] = std::uint8_t(c);
    }
  return s;
}

int Red(const BlurImage& im, int x, int y) { return int(im.pixels[size_t(y * im.width + x)] & 0xFF); }
int Blue(const BlurImage& im, int x, int y) { return int((im.pixels[size_t(y * im.width + x)] >> 16) & 0xFF); }

TEST(BlurTest, TheCaptureShrinksByTwoToThePowerDownResAveragingEachBlock) {
  struct Case {
    int w, h, downRes, outW, outH;
  };
  // Sides are shifted right and round down, 5x3 by 1 giving 2x1, but never fall below 1: 3 >> 4
  // would be 0.
  for (const Case c : {Case{1080, 1920, 1, 540, 960}, Case{1080, 1920, 0, 1080, 1920}, Case{540, 960, 2, 135, 240},
                       Case{5, 3, 1, 2, 1}, Case{3, 3, 4, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " >> " + std::to_string(c.downRes));
    SDL_Surface* f = Frame(c.w, c.h, [](int, int) { return 0x102030u; });
    BlurImage im;
    Blur::Downscale(f, c.downRes, im);
    SDL_FreeSurface(f);
    EXPECT_EQ(im.width, c.outW);
    EXPECT_EQ(im.height, c.outH);
    ASSERT_EQ(im.pixels.size(), size_t(c.outW * c.outH));
    EXPECT_EQ(im.pixels[0], 0xFF302010u) << "R, G, B, A from the low byte; opaque";
  }
  // A checkerboard of red and blue averages, block by block, to one purple.
  SDL_Surface* f = Frame(8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFF0000u : 0x0000FFu; });
  BlurImage im;
  Blur::Downscale(f, 1, im);
  SDL_FreeSurface(f);
  // Each 2x2 block holds two red and two blue pixels: 2 * 255 / 4 = 127.5, cut to 127.
  EXPECT_EQ(Red(im, 2, 3), 127);
  EXPECT_EQ(Blue(im, 2, 3), 127);
}

TEST(BlurTest, NoPassLeavesThePictureEachPassSpreadsABrightPointEvenly) {
  BlurImage im;
  im.width = im.height = 31;
  im.pixels.assign(31 * 31, 0xFF000000u);
  // The point has 15 pixels on each side, so two passes of reach 3 stay clear of the edges.
  im.pixels[15 * 31 + 15] = 0xFFFFFFFFu;
  BlurImage same = im;
  Blur::Gaussian(same, 0);
  EXPECT_EQ(same.pixels, im.pixels);

  auto spread = [&](int passes) {
    BlurImage b = im;
    Blur::Gaussian(b, passes);
    return b;
  };
  const BlurImage one = spread(1), two = spread(2);
  // Symmetric about the point, and the same across and down.
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(Red(one, 15 - d, 15), Red(one, 15 + d, 15));
    EXPECT_EQ(Red(one, 15, 15 - d), Red(one, 15 + d, 15));
  }
  EXPECT_EQ(Red(one, 15, 15), 25) << "255 x 20/64 x 20/64, rounded";
  EXPECT_GT(Red(one, 16, 15), Red(one, 17, 15));
  EXPECT_EQ(Red(one, 19, 15), 0) << "one pass reaches three pixels";
  // A second pass spreads wider and lower.
  EXPECT_LT(Red(two, 15, 15), Red(one, 15, 15));
  // Five pixels out is beyond one pass's reach of three, so only the second can have brought light
  // here.
  EXPECT_GT(Red(two, 20, 15), 0);
  // Alpha stays opaque; a flat picture stays flat (edges repeat their pixel).
  EXPECT_EQ(two.pixels[0] >> 24, 0xFFu);
  BlurImage flat;
  flat.width = 7;
  flat.height = 5;
  flat.pixels.assign(35, 0xFF4080C0u);
  Blur::Gaussian(flat, 3);
  // With a reach of three, the blur of each of the 5 rows hangs over the top or bottom, where
  // missing pixels would darken the result.
  for (std::uint32_t p : flat.pixels) EXPECT_EQ(p, 0xFF4080C0u);
}

}  // namespace
