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

// One 7-tap pass along a row: `line` holds the row's samples with 3 x `spread` copies of the end
// samples on each side, so no tap needs clamping.
void ConvolveRow(const std::uint64_t* line, int count, int spread, std::uint32_t* dst) {
  const std::uint64_t* centre = line + 3 * spread;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t* p = centre + i;
    std::uint64_t acc = LANE_HALF;
    for (int k = 0; k < 7; ++k) acc += p[(k - 3) * spread] * KERNEL[k];
    dst[i] = Gather((acc >> KERNEL_SHIFT) & LANE_MASK);
  }
}

}  // namespace

void Blur::Downscale(const SDL_Surface* frame, int downRes, BlurImage& out) {
  out.width = out.height = 0;
  out.pixels.clear();
  if (!frame || frame->w <= 0 || frame->h <= 0) return;
  downRes = std::clamp(downRes, 0, 12);
  // Screen captures come as RGB24 and are read as they are; anything else is converted first.
  SDL_Surface* converted = nullptr;
  const SDL_Surface* src = frame;
  if (frame->format->format != SDL_PIXELFORMAT_RGB24) {
    converted = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(frame), SDL_PIXELFORMAT_RGB24, 0);
    if (!converted) return;
    src = converted;
  }
  const int block = 1 << downRes;
  out.width = std::max(1, src->w >> downRes);
  out.height = std::max(1, src->h >> downRes);
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
  const auto* base = static_cast<const std::uint8_t*>(src->pixels);
  // Channel sums of the output row being gathered, three per output pixel.
  std::vector<std::uint32_t> sums(size_t(out.width) * 3);
  for (int oy = 0; oy < out.height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = oy * block, y1 = std::min(src->h, y0 + block);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = base + size_t(y) * size_t(src->pitch);
      std::uint32_t* sum = sums.data();
      for (int ox = 0; ox < out.width; ++ox, sum += 3) {
        const int x0 = ox * block, x1 = std::min(src->w, x0 + block);
        for (const std::uint8_t* p = row + x0 * 3; p < row + x1 * 3; p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
    }
    const std::uint32_t rows = std::uint32_t(y1 - y0);
    for (int ox = 0; ox < out.width; ++ox) {
      const int x0 = ox * block, x1 = std::min(src->w, x0 + block);
      const std::uint32_t n = std::max(1u, std::uint32_t(x1 - x0) * rows);
      const std::uint32_t* sum = sums.data() + size_t(ox) * 3;
      out.pixels[size_t(oy) * size_t(out.width) + size_t(ox)] =
          (sum[0] / n) | (sum[1] / n) << 8 | (sum[2] / n) << 16 | 0xFF000000u;
    }
  }
  if (converted) SDL_FreeSurface(converted);
}

void Blur::Gaussian(BlurImage& image, int passes) {
  const int w = image.width, h = image.height;
  if (passes <= 0 || w <= 0 || h <= 0) return;
  std::vector<std::uint64_t> line;
  std::vector<std::uint64_t> lanes(size_t(w) * size_t(h));
  std::vector<std::uint64_t> acc(static_cast<size_t>(w));
  for (int pass = 0; pass < passes; ++pass) {
    const int spread = pass + 1;
    // Across: each row on its own.
    const int pad = 3 * spread;
    line.resize(size_t(w + 2 * pad));
    for (int y = 0; y < h; ++y) {
      std::uint32_t* row = image.pixels.data() + size_t(y) * size_t(w);
      for (int x = 0; x < w; ++x) line[size_t(pad + x)] = Spread(row[x]);
      std::fill_n(line.begin(), pad, line[size_t(pad)]);
      std::fill_n(line.begin() + pad + w, pad, line[size_t(pad + w - 1)]);
      ConvolveRow(line.data(), w, spread, row);
    }
    // Down: whole rows at a time, so the memory is read in order.
    for (size_t i = 0; i < lanes.size(); ++i) lanes[i] = Spread(image.pixels[i]);
    for (int y = 0; y < h; ++y) {
      std::fill(acc.begin(), acc.end(), LANE_HALF);
      for (int k = 0; k < 7; ++k) {
        const int sy = std::clamp(y + (k - 3) * spread, 0, h - 1);
        const std::uint64_t* src = lanes.data() + size_t(sy) * size_t(w);
        const std::uint64_t weight = KERNEL[k];
        for (int x = 0; x < w; ++x) acc[size_t(x)] += src[x] * weight;
      }
      std::uint32_t* row = image.pixels.data() + size_t(y) * size_t(w);
      for (int x = 0; x < w; ++x) row[x] = Gather((acc[size_t(x)] >> KERNEL_SHIFT) & LANE_MASK);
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
