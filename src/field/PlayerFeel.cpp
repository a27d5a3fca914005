#include "src/field/PlayerFeel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/PlayerData.h"
#include "src/field/HandleControl.h"
#include "src/field/PlayerEntity.h"

using engine::Vec2;

namespace {

// Squash (wide and low) before the jump, stretch on the way up, a small overshoot at the top.
constexpr PlayerFeel::Key JUMP[] = {
    {0.00f, 1.00f, 1.00f, 0}, {0.05f, 1.16f, 0.84f, 0}, {0.14f, 0.88f, 1.16f, 0},
    {0.24f, 1.05f, 0.96f, 0}, {0.32f, 1.00f, 1.00f, 0},
};
// A little lift and crouch before the dive, then a long body for as long as it lasts.
constexpr PlayerFeel::Key DIVE[] = {
    {0.00f, 1.00f, 1.00f, 0.00f}, {0.05f, 1.12f, 0.86f, 0.10f},
    {0.13f, 0.86f, 1.18f, 0.00f}, {0.20f, 0.90f, 1.12f, 0.00f},
};
// The dive's end: the long body squashes and settles.
constexpr PlayerFeel::Key LAND[] = {
    {0.00f, 0.90f, 1.12f, 0}, {0.07f, 1.16f, 0.84f, 0}, {0.16f, 0.96f, 1.04f, 0}, {0.24f, 1.00f, 1.00f, 0},
};
constexpr float STRIKE_SX = 1.12f, STRIKE_SY = 0.9f;
constexpr float TURN_MIN = 0.25f;  // the narrowest the body gets mid-turn

float Smooth(float p) { return p * p * (3 - 2 * p); }
float OutQuad(float p) { return 1 - (1 - p) * (1 - p); }

}  // namespace

void PlayerFeel::Fields(engine::FieldVisitor& f) { f("playerRoot", playerRoot); }

void PlayerFeel::Awake() {
  Instance = this;
  Own(EventManager::Subscribe(GameEvent::GameStart, this, &PlayerFeel::Reset));
  Own(EventManager::Subscribe(GameEvent::Up, this, &PlayerFeel::OnUp));
  Own(EventManager::Subscribe(GameEvent::Down, this, &PlayerFeel::OnDown));
  Own(EventManager::Subscribe(GameEvent::Attack, this, &PlayerFeel::OnAttack));
  Own(EventManager::Subscribe(GameEvent::Hurt, this, &PlayerFeel::OnHurt));
}

void PlayerFeel::OnDestroy() {
  // A pooled character outlives the field: it leaves with its plain look.
  hopT_ = stopT_ = hurtT_ = -1;
  keys_ = nullptr;
  offset_ = {};
  scale_ = {1, 1};
  red_ = 0;
  ApplyTo(posed_.Get());
  if (Instance == this) Instance = nullptr;
}

void PlayerFeel::Reset() {
  hopT_ = stopT_ = hurtT_ = -1;
  keys_ = nullptr;
  seen_ = false;
  lastDown_ = false;
  offset_ = {};
  scale_ = {1, 1};
  red_ = 0;
  ApplyTo(posed_.Get());
}

engine::SpriteRenderer* PlayerFeel::Body() const {
  return PlayerEntity::Instance ? PlayerEntity::Instance->GetNode()->GetComponent<engine::SpriteRenderer>() : nullptr;
}

void PlayerFeel::Play(const Key* keys, int count, bool hold) {
  keys_ = keys;
  keyCount_ = count;
  keyT_ = 0;
  keyHold_ = hold;
}

void PlayerFeel::OnUp() { Play(JUMP, int(std::size(JUMP)), false); }
void PlayerFeel::OnDown() { Play(DIVE, int(std::size(DIVE)), true); }

void PlayerFeel::OnAttack() {
  // The body stops only on its own strikes, not on a fire ball's.
  if (!playerRoot || PlayerData::ani != PlayerAni::Down) return;
  engine::Vec3 at = playerRoot->Position();
  stopAt_ = Vec2{at.x, at.y} + offset_;
  stopT_ = 0;
}

void PlayerFeel::OnHurt() { hurtT_ = 0; }

void PlayerFeel::LateUpdate() {
  if (!playerRoot) return;
  const float dt = GameData::IsPause ? 0.0f : engine::Time::DeltaTime;
  engine::Vec3 p3 = playerRoot->Position();
  const Vec2 at{p3.x, p3.y};
  const float side = playerRoot->LocalScale().x < 0 ? -1.0f : 1.0f;
  const bool down = HandleControl::Instance && HandleControl::Instance->isDown;

  // A move between sites happened since the last frame: hop from where the body was drawn.
  if (seen_ && (std::fabs(at.x - lastAt_.x) > 1e-3f || side != lastSide_)) {
    hopFrom_ = lastAt_.x + offset_.x - at.x;
    hopTurn_ = side != lastSide_;
    hopT_ = 0;
  }
  if (seen_ && lastDown_ && !down) Play(LAND, int(std::size(LAND)), false);
  seen_ = true;
  lastAt_ = at;
  lastSide_ = side;
  lastDown_ = down;

  Vec2 offset{}, scale{1, 1};
  if (keys_) {
    keyT_ += dt;
    const Key& last = keys_[keyCount_ - 1];
    if (keyT_ >= last.t) {
      if (keyHold_) {
        scale = {last.sx, last.sy};
        offset.y += last.lift;
      }
      // A held profile lasts while the dive does; the dive's end plays its own.
      if (!(keyHold_ && down)) keys_ = nullptr;
    } else {
      int i = 0;
      while (i + 1 < keyCount_ - 1 && keyT_ >= keys_[i + 1].t) ++i;
      const Key& a = keys_[i];
      const Key& b = keys_[i + 1];
      float e = Smooth(std::clamp((keyT_ - a.t) / std::max(b.t - a.t, 1e-4f), 0.0f, 1.0f));
      scale = {a.sx + (b.sx - a.sx) * e, a.sy + (b.sy - a.sy) * e};
      offset.y += a.lift + (b.lift - a.lift) * e;
    }
  }

  if (hopT_ >= 0) {
    hopT_ += dt;
    float q = std::min(hopT_ / HOP_TIME, 1.0f);
    float e = OutQuad(q);
    float arc = std::sin(engine::PI * q);
    offset.x += hopFrom_ * (1 - e);
    offset.y += HOP_HEIGHT * arc;
    scale.x *= 1 + 0.15f * arc;
    scale.y *= 1 - 0.10f * arc;
    if (hopTurn_) {
      // Mirrored as before the move at first, narrowing through the turn to the new side.
      float turn = -1 + 2 * e;
      scale.x *= turn < 0 ? std::min(turn, -TURN_MIN) : std::max(turn, TURN_MIN);
    }
    if (q >= 1) hopT_ = -1;
  }

  if (stopT_ >= 0) {
    stopT_ += dt;
    Vec2 held = stopAt_ - at;
    if (stopT_ < HIT_STOP) {
      offset = held;
      scale.x *= STRIKE_SX;
      scale.y *= STRIKE_SY;
    } else {
      float e = OutQuad(std::min((stopT_ - HIT_STOP) / HIT_CATCH, 1.0f));
      offset = held * (1 - e) + offset * e;
      if (stopT_ >= HIT_STOP + HIT_CATCH) stopT_ = -1;
    }
  }

  red_ = 0;
  if (hurtT_ >= 0) {
    hurtT_ += dt;
    float q = std::min(hurtT_ / HURT_FLASH, 1.0f);
    red_ = std::pow(1 - q, 1.5f);
    if (q >= 1) hurtT_ = -1;
  }

  offset_ = offset;
  scale_ = scale;
  engine::SpriteRenderer* body = Body();
  if (posed_.Get() != body) {
    // Another character took the field: the one before gets its plain look back.
    Vec2 o = offset_, s = scale_;
    float r = red_;
    offset_ = {};
    scale_ = {1, 1};
    red_ = 0;
    ApplyTo(posed_.Get());
    offset_ = o;
    scale_ = s;
    red_ = r;
    posed_ = body;
  }
  ApplyTo(body);
}

void PlayerFeel::ApplyTo(engine::SpriteRenderer* sprite) {
  if (!sprite) return;
  sprite->poseOffset = offset_;
  sprite->poseScale = scale_;
  // The hurt clip blinks the alpha; the flash only takes the green and blue away.
  float gb = 1 - 0.75f * red_;
  sprite->color.r = 1;
  sprite->color.g = gb;
  sprite->color.b = gb;
}
