#pragma once
#include <cstdint>

namespace engine {

// The engine's one shared uniform generator. Seeded from the clock at start unless Seed() fixes
// it, so that a seed reproduces a whole run.
class Random {
 public:
  static void Seed(std::uint64_t seed);
  static std::uint64_t Next();
  static int Int(int minInclusive, int maxInclusive);
  static float Float(float min, float max);  // uniform in [min, max]
  static float Value();                      // uniform in [0, 1]
};

}  // namespace engine
