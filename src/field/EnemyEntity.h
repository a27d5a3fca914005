#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Rigidbody2D;
class BoxCollider2D;
}  // namespace engine

// A hook list that behaviours attach their rules to.
struct EnemyHook {
  std::vector<std::function<void()>> listeners;
  void AddListener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
  void Invoke() const {
    auto copy = listeners;
    for (auto& fn : copy) fn();
  }
};

// Every enemy: authored tuning, the climb, and the two ways of dying.
class EnemyEntity : public engine::Component {
 public:
  // Authored.
  float speed = 1;
  int score = 10;
  float interval = 1;
  float delay = 0;
  bool canAttack = false;
  bool specialDead = false;
  bool specialMove = false;
  EnemyHook OnInit, OnHurt, OnDead;
  // Run time.
  bool isDead = false;
  bool isHurt = false;
  bool isMove = false;
  int nowSite = 0;
  bool isLeft = false;
  float speedAdd = 1;
  engine::Rigidbody2D* mRigidbody = nullptr;
  engine::BoxCollider2D* mCollider = nullptr;
  float nowSpeed = 0;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Init(int bornSite, bool isLeft, float speedAdd);
  void Dead(bool isHurt);
  void DropAni();
  void Recycle();
  void SetSpeed(float v) { nowSpeed = v; }
  float GetSpeed() const { return nowSpeed; }
};
