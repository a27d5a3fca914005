/*
 * Simulates and draws particles on the CPU. Each frame LateUpdate ages, moves and removes the
 * living, then turns elapsed time and distance moved into whole births, carrying the fractions
 * over to the next frame. Draw later collects the survivors as coloured quads in one mesh. Playing
 * and emission are separate switches: new particles from Simulate need both, while living ones
 * keep moving without either.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

// Rates times distances land a hair under whole numbers (0.2 units at 10 per unit is 1.9999998).
constexpr float CARRY_EPS = 1e-3f;

// Each system draws from its own generator, seeded in creation order: effects stay reproducible
// in headless runs without taking numbers from the game's shared generator.
std::uint64_t& SeedCounter() {
  // The reset handler is registered once, on first use, and restarts the numbering so that systems
  // seeded after a reset get the same sequences again.
  static std::uint64_t n = 0;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    App::AddResetHandler([] { n = 0; });
  }
  return n;
}

}  // namespace

// Only the settings are visited; live particles, carries and the generator's state are not.
void ParticleSystem::Fields(FieldVisitor& f) {
  f("sprite", sprite);
  f("rateOverTime", rateOverTime);
  f("rateOverDistance", rateOverDistance);
  f("burst", burst);
  f("duration", duration);
  f("lifetime", lifetime);
  f("lifetimeRandom", lifetimeRandom);
  f("startSpeed", startSpeed);
  f("startSpeedRandom", startSpeedRandom);
  f("startSize", startSize);
  f("endSize", endSize);
  f("startColor", startColor);
  f("endColor", endColor);
  f("gravity", gravity);
  f("spreadAngle", spreadAngle);
  f("radius", radius);
  f("worldSpace", worldSpace);
  f("playOnEnable", playOnEnable);
  f("unscaledTime", unscaledTime);
  f("maxParticles", maxParticles);
  f("sortingLayer", sortingLayer);
  f("sortingOrder", sortingOrder);
}

float ParticleSystem::Rand01() {
  // Zero means not seeded yet, so a system takes its number at its first random draw. The final OR
  // with 1 keeps the state nonzero, because an xorshift generator would stay at zero forever.
  if (rng_ == 0) rng_ = 0x9E3779B97F4A7C15ull * (++SeedCounter()) | 1;
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  // The top 24 bits fit a float exactly, so the result lies in 0 up to but not including 1.
  return float(rng_ >> 40) / float(1u << 24);
}

void ParticleSystem::OnEnable() {
  RenderSystem::AddWorldRenderer(this);
  if (playOnEnable) {
    particles_.clear();
    PlaySelf();
  }
}

void ParticleSystem::OnDisable() { RenderSystem::RemoveWorldRenderer(this); }

template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  std::vector<ParticleSystem*> all;
  GetNode()->GetComponentsInChildren<ParticleSystem>(all, true);
  // Makes sure this system is acted on even if the search did not list it, and not twice if it
  // did.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
  for (ParticleSystem* p : all) f(*p);
}

void ParticleSystem::PlaySelf() {
  playing_ = true;
  emission_ = true;
  playTime_ = 0;
  timeCarry_ = 0;
  distanceCarry_ = 0;
  // Forgets the last position, so a jump made between two plays does not count as distance
  // travelled.
  hasLast_ = false;
  if (burst > 0 && GetNode()) {
    Vec2 at = GetNode()->Position().XY();
    for (int i = 0; i < burst; ++i) Emit(at, GetNode()->Up().XY());
  }
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) { p.PlaySelf(); });
}
void ParticleSystem::Stop(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) { p.playing_ = false; });
}
void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}
void ParticleSystem::SetEmission(bool on, bool withChildren) {
  ForEach(withChildren, [on](ParticleSystem& p) {
    p.emission_ = on;
    // Emission switched back on does not count the distance moved while it was off.
    p.hasLast_ = false;
    p.timeCarry_ = 0;
    p.distanceCarry_ = 0;
  });
}

void ParticleSystem::Emit(Vec2 at, Vec2 up) {
  // At the cap the new particle is dropped, and no random numbers are used up. A negative maximum
  // counts as zero.
  if (int(particles_.size()) >= std::max(maxParticles, 0)) return;
  Particle p;
  // A spread of 60 degrees gives angles from -30 to 30 around the up direction.
  float ang = (Rand01() - 0.5f) * spreadAngle * DEG2RAD;
  float cs = std::cos(ang), sn = std::sin(ang);
  Vec2 dir{up.x * cs - up.y * sn, up.x * sn + up.y * cs};
  float speed = startSpeed + (Rand01() * 2 - 1) * startSpeedRandom;
  p.vel = dir * speed;
  p.pos = at;
  if (radius > 0) {
    // The square root spreads births evenly over the disc's area; without it they would crowd the
    // centre. A draw of 0.25 lands at half the radius.
    float r = radius * std::sqrt(Rand01()), a = Rand01() * 2 * PI;
    p.pos += Vec2{std::cos(a), std::sin(a)} * r;
  }
  if (!worldSpace) {
    // Local particles keep node-space positions and velocities.
    Affine inv = GetNode()->WorldMatrix().Inverse();
    p.pos = inv.Apply(p.pos);
    p.vel = inv.ApplyVector(p.vel);
  }
  // The floor keeps the life positive even when the random part exceeds the lifetime, since Draw
  // divides by it.
  p.life = std::max(0.01f, lifetime + (Rand01() * 2 - 1) * lifetimeRandom);
  particles_.push_back(p);
}

void ParticleSystem::LateUpdate() { Simulate(unscaledTime ? Time::UnscaledDeltaTime : Time::DeltaTime); }

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move the living.
  for (auto& p : particles_) {
    p.age += dt;
    p.vel.y -= gravity * dt;
    p.pos += p.vel * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

  if (!playing_) return;
  playTime_ += dt;
  // The frame that reaches the duration still emits below, because the playing check has already
  // passed.
  if (duration > 0 && playTime_ >= duration) playing_ = false;
  if (!emission_ || !GetNode()) return;
  Vec2 now = GetNode()->Position().XY();
  Vec2 up = GetNode()->Up().XY();
  if (rateOverTime > 0) {
    timeCarry_ += dt * rateOverTime;
    // At 10 per second and 0.016 s frames the carry grows by 0.16, so the seventh frame reaches
    // 1.12: one birth, 0.12 kept. The epsilon can round 1.9999998 up to 2, which is why the
    // remainder is clamped at zero.
    int n = int(timeCarry_ + CARRY_EPS);
    timeCarry_ = std::max(0.0f, timeCarry_ - float(n));
    for (int i = 0; i < n; ++i) {
      Emit(now, up);
      // Spread the frame's births over its time, so a burst of them does not sit in one spot.
      if (!particles_.empty() && n > 1) {
        Particle& p = particles_.back();
        float back = dt * float(i) / float(n);
        p.age += back;
        p.pos += p.vel * back;
      }
    }
  }
  if (rateOverDistance > 0) {
    // The first frame after a play or an emission switch has no earlier position to measure from,
    // so it only records one.
    if (hasLast_) {
      Vec2 d = now - lastPos_;
      float len = d.Length();
      distanceCarry_ += len * rateOverDistance;
      int n = int(distanceCarry_ + CARRY_EPS);
      distanceCarry_ = std::max(0.0f, distanceCarry_ - float(n));
      // Along the path moved this frame, so a fast emitter leaves an unbroken line.
      for (int i = 0; i < n; ++i) Emit(lastPos_ + d * (float(i + 1) / float(n)), up);
    }
    lastPos_ = now;
    hasLast_ = true;
  }
}

void ParticleSystem::Draw(const Camera& camera) {
  if (particles_.empty()) return;
  mesh_.Clear();
  Affine local = worldSpace ? Affine{} : GetNode()->WorldMatrix();
  SpriteUV uv = sprite ? UVOf(*sprite) : SpriteUV{};
  for (const auto& p : particles_) {
    float t = Clamp01(p.age / p.life);
    Color c = Lerp(startColor, endColor, t);
    if (c.a <= 0) continue;
    // The half size is added after the node's transform, so a local system's node moves its
    // particles but neither scales nor turns their squares.
    float half = Lerp(startSize, endSize, t) * 0.5f;
    Vec2 center = worldSpace ? p.pos : local.Apply(p.pos);
    Vec2 pos[4] = {camera.WorldToDraw(center + Vec2{-half, -half}), camera.WorldToDraw(center + Vec2{half, -half}),
                   camera.WorldToDraw(center + Vec2{half, half}), camera.WorldToDraw(center + Vec2{-half, half})};
    Vec2 uvs[4] = {{uv.u0, uv.vBottom}, {uv.u1, uv.vBottom}, {uv.u1, uv.vTop}, {uv.u0, uv.vTop}};
    mesh_.AddQuad(pos, uvs, c);
  }
  mesh_.Draw(sprite ? sprite->texture.get() : nullptr);
}

}  // namespace engine
