/*
 * Grants the support skills and lets skill objects strike enemies. Each OnTrigger adds a state
 * first; fire and shield then tie an effect's life to that state through OnRemove. BS_Attack works
 * by contact instead: it stores the enemy in PlayerData::target, which its Attack reads back, and
 * then raises the Attack event.
 */
#include "src/field/Skills.h"

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"

namespace {

StateEntity* AddState(const StateData* data) {
  StateEntity* se = StateEntity::Create(data);
  se->Add();
  return se;
}

// The effect goes back to the pool the moment its state ends.
void RecycleOnRemove(StateEntity* se, engine::Node* effect) {
  if (!effect) return;
  // Held weakly because the node may be destroyed before the state ends; the callback then does
  // nothing.
  engine::Weak<engine::Node> weak(effect);
  se->OnRemove = [weak] {
    if (engine::Node* n = weak.Get(); n && InstanceManager::Instance) InstanceManager::Instance->Recycle(n, 0);
  };
}

EnemyEntity* EnemyOf(engine::Node* n) {
  // The collider may sit on a child of the enemy, so the search climbs from its node to the root.
  for (; n; n = n->Parent())
    if (auto* e = n->GetComponent<EnemyEntity>()) return e;
  return nullptr;
}

}  // namespace

void BS_Diamond::OnTrigger() {
  AddState(additionState);
  // The cast drops the fraction: an effectValue1 of 2.9 adds 2.
  if (additionState) GameData::DiamondAdd += int(additionState->effectValue1);
}

void BS_Fire::OnTrigger() {
  StateEntity* se = AddState(additionState);
  // The state stays granted even when there is no controller to make the effect.
  if (!PlayControl::Instance) return;
  float radius = additionState ? additionState->effectValue1 : 0;
  RecycleOnRemove(se, PlayControl::Instance->CreateAroundEffect("FireBall", radius));
}

void BS_Shield::OnTrigger() {
  StateEntity* se = AddState(additionState);
  if (!PlayControl::Instance) return;
  RecycleOnRemove(se, PlayControl::Instance->CreateFollowEffect("Shield"));
}

void BS_Attack::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!other || other->GetNode()->Layer() != ConstValue::LAYER_ENEMY) return;
  EnemyEntity* enemy = EnemyOf(other->GetNode());
  if (!enemy) return;
  PlayerData::target = enemy;
  Attack();
  // Skill kills build the combo and the score like the player's own strikes.
  EventManager::Do(GameEvent::Attack);
}

void BS_Attack::Attack() {
  EnemyEntity* target = PlayerData::target;
  if (!target) return;
  engine::Node* enemy = target->GetNode();
  if (InstanceManager::Instance)
    if (engine::Node* hit = InstanceManager::Instance->GetRes(ResourceType::Effect, "Hit2")) {
      // World scale is used, so a mirrored parent counts too.
      bool mirrored = enemy->LossyScale().x < 0;
      float x = mirrored ? engine::Random::Float(-0.4f, -0.2f) : engine::Random::Float(0.2f, 0.4f);
      float y = engine::Random::Float(-0.1f, 0.1f);
      hit->SetPosition(enemy->Position() + engine::Vec3(x, y, 0));
      hit->SetActive(true);
    }
  target->OnHurt.Invoke();
  target->Dead(false);
}
