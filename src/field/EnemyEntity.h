#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/SafeList.h"

namespace engine {
class Rigidbody2D;
class BoxCollider2D;
}  // namespace engine

// A hook list that behaviours attach their rules to (once, for the enemy's whole life); one
// attached while the hook runs is first called the next time.
struct EnemyHook {
  void AddListener(std::function<void()> fn) { listeners_.Add(std::move(fn)); }
  void Invoke() {
    listeners_.ForEach([](const std::function<void()>& fn) { fn(); });
  }
  void Clear() { listeners_.Clear(); }

 private:
  engine::SafeList<std::function<void()>> listeners_;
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
