#pragma once

namespace engine {

// Smooth two-dimensional gradient noise (Perlin's), from 0 to 1 and 0.5 at every whole-number
// lattice point. The same coordinates always give the same value: nothing is seeded.
float PerlinNoise(float x, float y);

}  // namespace engine
