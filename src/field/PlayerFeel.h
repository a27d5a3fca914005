#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class SpriteRenderer;
}

// The character's look around the moves the rules make at once: a short hop between sites (a
// turn when it changes sides), the squash and stretch of a jump and of a dive with their
// anticipation and follow-through, the freeze of a strike and the red flash of a hurt. Only the
// drawing moves (the sprite's pose): the player's node, its collider and every timing of the
// rules stay exactly where the moves put them, so a run plays the same with or without it.
class PlayerFeel : public engine::Component {
 public:
  static inline PlayerFeel* Instance = nullptr;

  engine::Node* playerRoot = nullptr;

  static constexpr float HOP_TIME = 0.09f;
  static constexpr float HOP_HEIGHT = 0.14f;
  static constexpr float HIT_STOP = 0.06f;   // the body holds where it struck
  static constexpr float HIT_CATCH = 0.05f;  // then catches up with the dive
  static constexpr float HURT_FLASH = 0.45f;

  // One key of a squash-and-stretch profile: the sprite's scale and lift at a time.
  struct Key {
    float t, sx, sy, lift;
  };

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // What the sprite shows now, relative to the node (tests and screenshots read it).
  engine::Vec2 PoseOffset() const { return offset_; }
  engine::Vec2 PoseScale() const { return scale_; }
  float RedFlash() const { return red_; }

 private:
  void Reset();
  void OnUp();
  void OnDown();
  void OnAttack();
  void OnHurt();
  // Starts a squash-and-stretch profile from its first key.
  void Play(const Key* keys, int count, bool hold);
  void ApplyTo(engine::SpriteRenderer* sprite);
  engine::SpriteRenderer* Body() const;

  engine::Weak<engine::SpriteRenderer> posed_;  // the sprite the last pose went to
  bool seen_ = false;                           // last frame's logical place is known
  engine::Vec2 lastAt_{};
  float lastSide_ = 1;
  bool lastDown_ = false;

  float hopT_ = -1, hopFrom_ = 0;  // hop: time, and the drawn x it started from, relative
  bool hopTurn_ = false;
  const Key* keys_ = nullptr;      // the running profile
  int keyCount_ = 0;
  float keyT_ = 0;
  bool keyHold_ = false;           // the last key stays (the dive's stretch while it lasts)
  float stopT_ = -1;               // hit-stop: time, and where the body was held
  engine::Vec2 stopAt_{};
  float hurtT_ = -1;

  engine::Vec2 offset_{}, scale_{1, 1};
  float red_ = 0;
};
