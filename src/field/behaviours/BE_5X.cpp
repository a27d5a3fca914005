/*
 * Runs one spawn as a chain of timers begun by the enemy's OnInit: mirror the height, hang the
 * thread, wait, drop, pause, then climb. isDown covers everything before the pause, and Update
 * recycles the enemy above the field only once it is false.
 */
#include "src/field/behaviours/BE_5X.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "src/core/GameData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/behaviours/SpiderNet.h"

void BE_5X::Attach(EnemyEntity& enemy) {
  enemy.OnInit.AddListener([this] { Placed(); });
  enemy.OnDead.AddListener([this] { RecycleEffect(bindEffect); });
}

void BE_5X::Placed() {
  engine::Node* self = entity->GetNode();
  const engine::Vec3 p = self->Position();
  self->SetPosition({p.x, -p.y, p.z});
  isDown = true;
  MakeThread();
  After(DROP_WAIT, [this] {
    entity->isMove = true;
    Spider();
  });
}

void BE_5X::MakeThread() {
  // A pooled copy may still hold the thread of its last spawn, so that one goes back before
  // bindEffect is overwritten.
  RecycleEffect(bindEffect);
  engine::Node* net = TakeEffect("Net");
  if (!net) return;
  bindEffect = net;
  const engine::Node* self = entity->GetNode();
  if (engine::Node* site = net->FindChild("Site")) {
    site->SetLocalPosition({self->Position().x, 0, 0});
    site->SetLocalScale({self->LocalScale().x, 1, 1});
    if (auto* thread = site->GetComponent<SpiderNet>()) thread->sprider = entity->GetNode();
  }
  net->SetActive(true);
}

void BE_5X::Spider() {
  const float interval = entity->interval;
  const float r = engine::Random::Float(-interval, interval);
  // The drop: within 10 % of `interval`, shorter for faster spawns.
  const float drop = (0.1f * r + interval) / (entity->speedAdd > 0 ? entity->speedAdd : 1.0f);
  // With interval 2 and speedAdd 1.25, r lies between -2 and 2, so the drop lasts 1.44 to 1.76 s.
  After(drop, [this] {
    isDown = false;
    entity->isMove = false;
    After(entity->delay, [this] {
      entity->isMove = true;
      // Negating the speed turns the drop into the climb at the same rate.
      entity->SetSpeed(-entity->GetSpeed());
    });
  });
}

void BE_5X::Update() {
  if (isDown || !entity || entity->isDead) return;
  if (entity->GetNode()->Position().y > GameData::PosYMax) entity->Recycle();
}

void BE_5X::OnDisable() {
  RecycleEffect(bindEffect);
}
