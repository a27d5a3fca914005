#include "src/field/EnemyEntity.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tweens.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"

namespace {
// The standard death fall: how hard the body is knocked away, and for how long it falls before
// it goes back to the pool.
constexpr int PUSH_MIN = 30, PUSH_MAX = 50;
constexpr int TOSS_MIN = 20, TOSS_MAX = 40;
constexpr float TURN_TIME = 1.0f;
constexpr float FALL_TIME = 1.5f;
}  // namespace

void EnemyEntity::Fields(engine::FieldVisitor& f) {
  f("speed", speed);
  f("score", score);
  f("interval", interval);
  f("delay", delay);
  f("canAttack", canAttack);
  f("specialDead", specialDead);
  f("specialMove", specialMove);
}

void EnemyEntity::Awake() {
  mRigidbody = GetComponent<engine::Rigidbody2D>();
  mCollider = GetComponent<engine::BoxCollider2D>();
}

void EnemyEntity::OnEnable() { OwnWhileEnabled(EventManager::Subscribe(GameEvent::GameStart, this, &EnemyEntity::Recycle)); }

void EnemyEntity::OnDisable() {
  // A pooled enemy carries nothing into its next use: no mirroring, no late timer or animation.
  GetNode()->SetLocalScale(engine::Vec3::One());
  engine::Tweens::Kill(this);
  engine::Tweens::Kill(GetNode());
}

void EnemyEntity::Update() {
  if (GameData::IsPause || isDead || !isMove) return;
  GetNode()->Translate({0, nowSpeed * GameData::EnemySpeedRatio * engine::Time::DeltaTime, 0}, true);
}

void EnemyEntity::Init(int bornSite, bool left, float add) {
  nowSite = bornSite;
  isLeft = left;
  speedAdd = add;
  GetNode()->SetLocalRotation(0);
  nowSpeed = speed * speedAdd;
  if (mRigidbody) mRigidbody->SetGravityScale(0);
  if (mCollider) mCollider->SetEnabled(true);
  isDead = false;
  isMove = false;
  OnInit.Invoke();
  if (!specialMove) {
    engine::Tweens::DelayedCall(delay, [this] { isMove = true; }).SetTarget(this);
  }
}

void EnemyEntity::Dead(bool hurt) {
  isHurt = hurt;
  engine::Tweens::Kill(this);
  engine::Tweens::Kill(GetNode());
  OnDead.Invoke();
  if (!specialDead) DropAni();
}

void EnemyEntity::DropAni() {
  if (mCollider) mCollider->SetEnabled(false);
  isDead = true;
  if (mRigidbody) mRigidbody->SetGravityScale(1);
  int a = engine::Random::Int(PUSH_MIN, PUSH_MAX);
  bool mirrored = GetNode()->LocalScale().x < 0;
  float fx = mirrored ? float(-a) : float(a);
  float fy = 0;
  if (isHurt) {
    // Flung twice as far and tossed upwards: it was the one that hurt the player.
    fy = float(engine::Random::Int(TOSS_MIN, TOSS_MAX));
    fx *= 2;
  }
  if (mRigidbody) mRigidbody->AddForce({fx, fy});
  engine::Tweens::LocalRotate(GetNode(), mirrored ? float(a) : float(-a), TURN_TIME);
  engine::Tweens::DelayedCall(FALL_TIME, [this] { Recycle(); }).SetTarget(this);
}

void EnemyEntity::Recycle() {
  if (InstanceManager::Instance) InstanceManager::Instance->Recycle(GetNode(), 0);
}
