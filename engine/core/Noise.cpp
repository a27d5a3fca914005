/*
 * Computes repeatable 2D gradient noise in 0..1. Each point is placed in a unit cell, the four
 * corners are hashed through a shared table to pick gradients, and the corner values are blended
 * with smoothed weights.
 */
#include "engine/core/Noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// A fixed shuffle of 0..255, doubled so that lookups of a lookup need no wrapping.
const std::array<std::uint8_t, 512>& Permutation() {
  static const std::array<std::uint8_t, 512> table = [] {
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[size_t(i)] = std::uint8_t(i);
    std::uint32_t s = 0x9E3779B9u;
    // Swaps each entry with one at or below it, so every value from 0 to 255 still occurs exactly
    // once.
    for (int i = 255; i > 0; --i) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      const int j = int(s % std::uint32_t(i + 1));
      std::swap(p[size_t(i)], p[size_t(j)]);
    }
    std::array<std::uint8_t, 512> t{};
    for (int i = 0; i < 512; ++i) t[size_t(i)] = p[size_t(i & 255)];
    return t;
  }();
  return table;
}

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so neighbouring cells join without a
// crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Dot product of the offset with one of eight gradients picked by the hash.
float Gradient(std::uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

float PerlinNoise(float x, float y) {
  const auto& p = Permutation();
  const float fx = std::floor(x), fy = std::floor(y);
  // The mask repeats the pattern every 256 units and maps cell -1 to 255. The largest lookup is
  // 255 + 255 + 1 = 511, the table's last entry.
  const int xi = int(static_cast<long long>(fx) & 255), yi = int(static_cast<long long>(fy) & 255);
  const float dx = x - fx, dy = y - fy;
  const float u = Fade(dx), v = Fade(dy);
  const std::uint8_t aa = p[size_t(p[size_t(xi)] + yi)], ab = p[size_t(p[size_t(xi)] + yi + 1)];
  const std::uint8_t ba = p[size_t(p[size_t(xi + 1)] + yi)], bb = p[size_t(p[size_t(xi + 1)] + yi + 1)];
  const float x1 = Gradient(aa, dx, dy) + u * (Gradient(ba, dx - 1, dy) - Gradient(aa, dx, dy));
  const float x2 = Gradient(ab, dx, dy - 1) + u * (Gradient(bb, dx - 1, dy - 1) - Gradient(ab, dx, dy - 1));
  const float n = x1 + v * (x2 - x1);  // within -1..1 for these gradients
  // At whole-number coordinates the offsets are 0, so n is 0 and the result 0.5.
  const float out = 0.5f + 0.5f * n;
  return out < 0 ? 0 : (out > 1 ? 1 : out);
}

}  // namespace engine
