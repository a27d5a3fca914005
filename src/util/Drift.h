#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Moves its object along its own x axis at `speed` units a second of game time and wraps it:
// at minX or below it jumps to maxX, at maxX or above to minX (clouds, scrolling backdrops).
class MoveXLoop : public engine::Component {
 public:
  float speed = 1;
  float minX = -10, maxX = 10;

  void Fields(engine::FieldVisitor& f) override {
    f("speed", speed);
    f("minX", minX);
    f("maxX", maxX);
  }
  void Update() override;
};

// Puts its object at a random local position inside a box each time it is shown.
class RandomTransform : public engine::Component {
 public:
  bool randomPosition = true;
  engine::Vec3 posMin{}, posMax{};

  void Fields(engine::FieldVisitor& f) override {
    f("randomPosition", randomPosition);
    f("posMin", posMin);
    f("posMax", posMax);
  }
  void OnEnable() override;
};

// Sets its object's local position to a smooth noise offset every frame: a gentle hover.
class Wiggle : public engine::Component {
 public:
  float amplitude = 1;
  float frequency = 0.98f;
  int octaves = 2;
  float hold = 0.2f;

  void Fields(engine::FieldVisitor& f) override {
    f("amplitude", amplitude);
    f("frequency", frequency);
    f("octaves", octaves);
    f("hold", hold);
  }
  engine::AssetProblem Check() const override;
  void Update() override;

  // The offset at game time t: `octaves` layers of Perlin noise, each next one `hold` times as
  // strong and 20 times the frequency, averaged by weight and scaled by the amplitude.
  static engine::Vec2 Shake2D(float amplitude, float frequency, int octaves, float hold, float t);
};
