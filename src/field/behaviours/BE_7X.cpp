/*
 * Plays a death in stages: Killed changes layer and collider and starts the slide, Ignite adds
 * fire, gravity and spin when the slide ends, and Update recycles the enemy below the field.
 * Placed puts the flag, body, layer and collider back for the next spawn of the pooled copy.
 */
#include "src/field/behaviours/BE_7X.h"

#include "engine/core/Node.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "src/core/ConstValue.h"
#include "src/core/GameData.h"
#include "src/field/EnemyEntity.h"
#include "src/util/ScriptHelper.h"

void BE_7X::Fields(engine::FieldVisitor& f) { f("ani", ani); }

void BE_7X::Attach(EnemyEntity& enemy) {
  if (engine::Node* body = Body()) strike_ = body->GetComponentInChildren<engine::Collider2D>(true);
  enemy.OnInit.AddListener([this] { Placed(); });
  enemy.OnDead.AddListener([this] { Killed(); });
}

engine::Node* BE_7X::Body() const { return ani ? ani->GetNode() : nullptr; }

void BE_7X::Placed() {
  isDead = false;
  RecycleEffect(bindEffect);
  if (engine::Node* body = Body()) {
    body->SetLocalRotation(0);
    // The rest position is 0.4 * 0.6 = 0.24, short of the 0.4 the slide goes to.
    body->SetLocalPosition({REST_X, 0, 0});
  }
  ScriptHelper::SetLayer(GetNode(), ConstValue::LAYER_ENEMY);
  if (strike_) strike_->SetEnabled(false);
}

void BE_7X::Killed() {
  if (isDead) return;  // a roll already burns
  ScriptHelper::SetLayer(GetNode(), ConstValue::LAYER_SKILL);
  if (strike_) strike_->SetEnabled(true);
  isDead = true;
  if (ani) ani->SetTrigger("Dead");
  entity->isMove = false;
  // The tween has the enemy as its target, like the timer below, so Tweens::Kill on the enemy ends
  // both.
  if (engine::Node* body = Body()) engine::Tweens::LocalMoveX(body, OFFSET, SLIDE_TIME).SetTarget(entity);
  After(SLIDE_TIME, [this] { Ignite(); });
}

void BE_7X::Ignite() {
  if (engine::Node* fire = TakeEffect("FireRoll")) {
    bindEffect = fire;
    fire->SetParent(GetNode(), false);
    if (engine::Node* body = Body()) fire->SetPosition(body->Position());
    fire->SetLocalPosition({OFFSET, 0, 0});
    fire->SetLocalScale(engine::Vec3::One());
    fire->SetActive(true);
  }
  if (entity->mRigidbody) entity->mRigidbody->SetGravityScale(FALL_GRAVITY);
  if (engine::Node* body = Body()) engine::Tweens::RotateBy(body, SPIN, SPIN_TIME).SetTarget(entity);
}

void BE_7X::Update() {
  // This is the behaviour's own flag, set in Killed, so a living enemy is not recycled here.
  if (!isDead) return;
  if (entity->GetNode()->Position().y < GameData::PosYMin - BELOW_FIELD) {
    RecycleEffect(bindEffect);
    entity->Recycle();
  }
}

void BE_7X::OnDisable() {
  RecycleEffect(bindEffect);
}
