#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteDraw.h"

namespace engine {

// A simple emitter: particles born at the node (inside `radius`), moving along the node's up
// direction spread by `spreadAngle`, pulled down by `gravity`, changing from the start to the end
// colour and size over their life. Emission follows time (`rateOverTime` per second) and distance
// (`rateOverDistance` per world unit the node moves), plus `burst` particles at each Play().
// Particles live in world space by default, so a moving emitter leaves them behind (trails).
class ParticleSystem : public Component, public WorldRenderer {
 public:
  Sprite* sprite = nullptr;  // null: plain squares
  float rateOverTime = 10;
  float rateOverDistance = 0;
  int burst = 0;
  float duration = 0;        // seconds of emission per Play(); 0: until Stop()
  float lifetime = 1;
  float lifetimeRandom = 0;  // each lifetime is lifetime +- this
  float startSpeed = 1;
  float startSpeedRandom = 0;
  float startSize = 0.2f;
  float endSize = 0.2f;
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};  // the colour at the end of a life: a fade by default
  float gravity = 0;           // world units per second squared, downwards
  float spreadAngle = 0;       // degrees around the node's up direction; 360: all around
  float radius = 0;            // world units around the node where particles are born
  bool worldSpace = true;
  bool playOnEnable = true;
  bool unscaledTime = false;
  int maxParticles = 500;
  int sortingLayer = 0;
  int sortingOrder = 0;

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // These act on this system and, with `withChildren`, on every system below its node.
  void Play(bool withChildren = true);   // restarts emission (and the burst); keeps live particles
  void Stop(bool withChildren = true);   // stops emitting; live particles play out
  void Clear(bool withChildren = true);  // removes live particles
  void SetEmission(bool on, bool withChildren = true);

  bool IsEmitting() const { return playing_ && emission_; }
  bool IsAlive() const { return IsEmitting() || !particles_.empty(); }
  int ParticleCount() const { return int(particles_.size()); }
  // Advances the simulation by `dt` seconds (the frame step calls this).
  void Simulate(float dt);

  struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1;
  };
  const std::vector<Particle>& Particles() const { return particles_; }

  int SortingLayer() const override { return sortingLayer; }
  int SortingOrder() const override { return sortingOrder; }
  const Node* RenderNode() const override { return GetNode(); }
  void Draw(const Camera& camera) override;

 private:
  void PlaySelf();
  void Emit(Vec2 at, Vec2 up);
  float Rand01();
  template <class F>
  void ForEach(bool withChildren, F f);

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emission_ = true;
  float playTime_ = 0;
  float timeCarry_ = 0, distanceCarry_ = 0;
  bool hasLast_ = false;
  Vec2 lastPos_;
  std::uint64_t rng_ = 0;
  SpriteMesh mesh_;
};

}  // namespace engine
