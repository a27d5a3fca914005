/*
 * Three independent components that move their own node: a wrapping scroll, a random placement on
 * enabling and a noise-driven hover.
 */
#include "src/util/Drift.h"

#include "engine/core/Node.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

void MoveXLoop::Update() {
  engine::Node* n = GetNode();
  n->Translate({speed * engine::Time::DeltaTime, 0, 0}, true);
  engine::Vec3 p = n->LocalPosition();
  // The overshoot is dropped: with maxX 10 and minX -10, reaching 10.3 puts the node at exactly
  // -10.
  if (p.x <= minX)
    p.x = maxX;
  else if (p.x >= maxX)
    p.x = minX;
  else
    return;
  n->SetLocalPosition(p);
}

void RandomTransform::OnEnable() {
  if (!randomPosition) return;
  GetNode()->SetLocalPosition({engine::Random::Float(posMin.x, posMax.x), engine::Random::Float(posMin.y, posMax.y),
                               engine::Random::Float(posMin.z, posMax.z)});
}

engine::AssetProblem Wiggle::Check() const {
  if (octaves < 1) return {"octaves", "needs at least one layer"};
  return {};
}

engine::Vec2 Wiggle::Shake2D(float amplitude, float frequency, int octaves, float hold, float t) {
  float sx = 0, sy = 0, weights = 0;
  float w = 1, f = frequency;
  for (int i = 0; i < octaves; ++i) {
    const float e = t / (1 - f) / 10;
    sx += w * (2 * engine::PerlinNoise(e, 0.5f) - 1);
    // The noise coordinates are swapped between x and y, so the two axes do not move in step.
    sy += w * (2 * engine::PerlinNoise(0.5f, e) - 1);
    weights += w;
    w *= hold;
    f *= 20;
  }
  // Two layers with hold 0.2 weigh 1 and 0.2, so the sums are divided by 1.2.
  if (weights == 0) return {0, 0};
  return {sx / weights * amplitude, sy / weights * amplitude};
}

void Wiggle::Update() {
  const engine::Vec2 p = Shake2D(amplitude, frequency, octaves, hold, float(engine::Time::TimeSinceStart));
  // Replaces the whole local position, z included; a resting offset has to come from a parent.
  GetNode()->SetLocalPosition({p.x, p.y, 0});
}
