/*
 * Links a behaviour to its enemy and lends it timers and pooled effects. After marks each timer
 * with the enemy as target, which lets OnRunEnd stop them all with one Kill.
 */
#include "src/field/behaviours/EnemyBehaviour.h"

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "src/core/EventManager.h"
#include "src/core/InstanceManager.h"
#include "src/field/EnemyEntity.h"
#include "src/field/PlayerEntity.h"

void EnemyBehaviour::Awake() {
  if (!entity) entity = GetComponent<EnemyEntity>();
  if (entity) Attach(*entity);
}

void EnemyBehaviour::OnEnable() {
  if (StopsOnRunEnd()) OwnWhileEnabled(EventManager::Subscribe(GameEvent::GameOver, this, &EnemyBehaviour::OnRunEnd));
}

void EnemyBehaviour::OnRunEnd() {
  // An enemy in its standard death fall still finishes it and goes back to the pool.
  if (!entity || entity->isDead) return;
  engine::Tweens::Kill(entity);
  // Tweens may target the enemy component or its node, and each target needs its own Kill.
  engine::Tweens::Kill(entity->GetNode());
}

engine::Tween EnemyBehaviour::After(float seconds, std::function<void()> fn) {
  return engine::Tweens::DelayedCall(seconds, std::move(fn)).SetTarget(entity);
}

engine::Node* EnemyBehaviour::TakeEffect(const char* effect) {
  return InstanceManager::Instance ? InstanceManager::Instance->GetRes(ResourceType::Effect, effect) : nullptr;
}

engine::Node* EnemyBehaviour::ShowOnPlayer(const char* effect, engine::Vec3 local) {
  PlayerEntity* player = PlayerEntity::Instance;
  // An effect is taken only when there is a player to carry it, so none leaves the pool unused.
  engine::Node* e = player ? TakeEffect(effect) : nullptr;
  if (!e) return nullptr;
  e->SetParent(player->GetNode(), false);
  e->SetLocalPosition(local);
  e->SetLocalScale(engine::Vec3::One());
  e->SetActive(true);
  return e;
}

void EnemyBehaviour::RecycleEffect(engine::Weak<engine::Node>& effect) {
  engine::Node* e = effect.Get();
  // Forgetting the handle first makes a repeated call harmless, as when death and then OnDisable
  // both recycle the same effect.
  effect.Reset();
  if (e && InstanceManager::Instance) InstanceManager::Instance->Recycle(e, 0);
}
