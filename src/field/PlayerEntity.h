#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

// Decides every contact between the player and an enemy (strike or hurt) and plays the feedback.
class PlayerEntity : public engine::Component {
 public:
  static inline PlayerEntity* Instance = nullptr;
  engine::Animator* ani = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void OnDestroy() override;
  // The character's animations play at the player's speed (PlayerData::globalSpeed).
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;

  void Attack();
  void Hurt();
  void AttackEffect();
  void HurtEffect();
  void DoAni(const std::string& s);
  void DoAni(const std::string& s, bool b);
};
