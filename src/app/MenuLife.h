#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class RectTransform;
}

// What keeps the menu alive while it waits for the player.

// A character's idle on an interface image: it breathes (a slow squash and stretch) and now and
// then hops. `phase` (seconds) keeps characters side by side out of step. Its own rectangle's
// position and scale are taken as the rest pose when it starts.
class IdleBob : public engine::Component {
 public:
  float phase = 0;
  float breath = 0.035f;    // how much it swells, of its size
  float period = 1.8f;      // seconds a breath
  float hopEvery = 4.5f;    // seconds between hops; 0: never
  float hopHeight = 36;     // canvas units
  static constexpr float HOP_TIME = 0.36f;

  void Fields(engine::FieldVisitor& f) override;
  void Start() override;
  void Update() override;

 private:
  engine::RectTransform* rt_ = nullptr;
  engine::Vec2 restAt_{};
  engine::Vec3 restScale_{1, 1, 1};
  float t_ = 0;
};

// Leaves drifting down over the screen, swaying and turning; one that leaves at the bottom comes
// back in at the top. The leaves are made once, when it wakes; they take no touches.
class DriftingLeaves : public engine::Component {
 public:
  std::string sprite = "trail_leaf";
  int count = 9;
  float size = 64;         // canvas units, before each leaf's own scale
  float fallSpeed = 90;    // canvas units a second
  float sway = 60;         // canvas units either way
  float alpha = 0.85f;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Update() override;

 private:
  struct Leaf {
    engine::RectTransform* rt = nullptr;
    float x = 0, y = 0, speed = 1, swayPhase = 0, spin = 0, turn = 0;
  };
  std::vector<Leaf> leaves_;
  float t_ = 0;
};

void RegisterMenuLifeTypes();
