#include "engine/render/Blur.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {
namespace {

// The four channels of a pixel spread over the four 16-bit lanes of 64 bits, so that one
// multiply-add weighs all of them: the sums of a 7-tap kernel of weight 64 stay below 2^14.
inline std::uint64_t Spread(std::uint32_t p) {
  return std::uint64_t(p & 0x00FF00FFu) | (std::uint64_t(p & 0xFF00FF00u) << 24);
}
inline std::uint32_t Gather(std::uint64_t lanes) {
  return std::uint32_t(lanes & 0x00FF00FFu) | std::uint32_t((lanes >> 24) & 0xFF00FF00u);
}

constexpr std::uint64_t KERNEL[7] = {1, 6, 15, 20, 15, 6, 1};  // sums to 64
constexpr int KERNEL_SHIFT = 6;
constexpr std::uint64_t LANE_MASK = 0x00FF00FF00FF00FFull;
constexpr std::uint64_t LANE_HALF = 0x0020002000200020ull;  // rounds each lane to the nearest

// One 7-tap pass over the `count` samples of `line`, written `stride` apart into `dst`.
void Convolve(const std::uint64_t* line, int count, int spread, std::uint32_t* dst, int stride) {
  for (int i = 0; i < count; ++i) {
    std::uint64_t acc = LANE_HALF;
    for (int k = 0; k < 7; ++k) {
      int j = std::clamp(i + (k - 3) * spread, 0, count - 1);
      acc += line[j] * KERNEL[k];
    }
    dst[size_t(i) * size_t(stride)] = Gather((acc >> KERNEL_SHIFT) & LANE_MASK);
  }
}

}  // namespace

void Blur::Downscale(const SDL_Surface* frame, int downRes, BlurImage& out) {
  out.width = out.height = 0;
  out.pixels.clear();
  if (!frame || frame->w <= 0 || frame->h <= 0) return;
  downRes = std::clamp(downRes, 0, 12);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(frame), SDL_PIXELFORMAT_ABGR8888, 0);
  if (!rgba) return;
  const int block = 1 << downRes;
  out.width = std::max(1, frame->w >> downRes);
  out.height = std::max(1, frame->h >> downRes);
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
  const auto* base = static_cast<const std::uint8_t*>(rgba->pixels);
  std::vector<std::uint32_t> sums(size_t(out.width) * 3);
  for (int oy = 0; oy < out.height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = oy * block, y1 = std::min(rgba->h, y0 + block);
    int samplesY = 0;
    for (int y = y0; y < y1; ++y, ++samplesY) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(base + size_t(y) * size_t(rgba->pitch));
      for (int ox = 0; ox < out.width; ++ox) {
        const int x0 = ox * block, x1 = std::min(rgba->w, x0 + block);
        std::uint32_t r = 0, g = 0, b = 0;
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t p = row[x];
          r += p & 0xFF;
          g += (p >> 8) & 0xFF;
          b += (p >> 16) & 0xFF;
        }
        sums[size_t(ox) * 3] += r;
        sums[size_t(ox) * 3 + 1] += g;
        sums[size_t(ox) * 3 + 2] += b;
      }
    }
    for (int ox = 0; ox < out.width; ++ox) {
      const int x0 = ox * block, x1 = std::min(rgba->w, x0 + block);
      const std::uint32_t n = std::uint32_t(std::max(1, (x1 - x0) * samplesY));
      const std::uint32_t r = sums[size_t(ox) * 3] / n, g = sums[size_t(ox) * 3 + 1] / n,
                          b = sums[size_t(ox) * 3 + 2] / n;
      out.pixels[size_t(oy) * size_t(out.width) + size_t(ox)] = r | g << 8 | b << 16 | 0xFF000000u;
    }
  }
  SDL_FreeSurface(rgba);
}

void Blur::Gaussian(BlurImage& image, int passes) {
  const int w = image.width, h = image.height;
  if (passes <= 0 || w <= 0 || h <= 0) return;
  std::vector<std::uint64_t> line(size_t(std::max(w, h)));
  for (int pass = 0; pass < passes; ++pass) {
    const int spread = pass + 1;
    for (int y = 0; y < h; ++y) {
      std::uint32_t* row = image.pixels.data() + size_t(y) * size_t(w);
      for (int x = 0; x < w; ++x) line[size_t(x)] = Spread(row[x]);
      Convolve(line.data(), w, spread, row, 1);
    }
    for (int x = 0; x < w; ++x) {
      std::uint32_t* col = image.pixels.data() + size_t(x);
      for (int y = 0; y < h; ++y) line[size_t(y)] = Spread(col[size_t(y) * size_t(w)]);
      Convolve(line.data(), h, spread, col, w);
    }
  }
}

SDL_Surface* Blur::ToSurface(const BlurImage& image) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return nullptr;
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.pixels.data() + size_t(y) * size_t(image.width), image.width,
                reinterpret_cast<std::uint32_t*>(base + size_t(y) * size_t(s->pitch)));
  return s;
}

}  // namespace engine
