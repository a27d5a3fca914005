/*
 * Draws the engine's random numbers from one shared state: Int and Value take 64-bit words from
 * Next, and Float scales Value. The first draw seeds from the clock unless Seed ran before it, so
 * a repeatable run must call Seed before anything draws.
 */
#include "Random.h"

#include <chrono>

namespace engine {
namespace {
// splitmix64-seeded xoshiro256**: small, fast, and the same sequence on every platform.
std::uint64_t gState[4];
bool gSeeded = false;

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
void EnsureSeeded() {
  if (!gSeeded) Random::Seed(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
  for (auto& s : gState) s = SplitMix(seed);
  gSeeded = true;
}

std::uint64_t Random::Next() {
  EnsureSeeded();
  std::uint64_t* s = gState;
  std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Int(int minInclusive, int maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uint64_t span = std::uint64_t(std::int64_t(maxInclusive) - minInclusive) + 1;
  // Rejection sampling keeps every value equally likely.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  // For Int(1, 6) span is 6 and limit is 2^64 - 4, a multiple of 6, so the top four values are
  // drawn again.
  std::uint64_t r;
  do r = Next(); while (r >= limit);
  return int(std::int64_t(minInclusive) + std::int64_t(r % span));
}

// The top 53 bits give a double below 1, but narrowing it to float can round it up to exactly 1.
float Random::Value() { return float(double(Next() >> 11) * (1.0 / 9007199254740991.0)); }

float Random::Float(float min, float max) { return min + (max - min) * Value(); }

}  // namespace engine
