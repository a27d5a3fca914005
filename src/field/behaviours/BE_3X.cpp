/*
 * Shows a marker in the enemy's column each time its OnInit fires.
 */
#include "src/field/behaviours/BE_3X.h"

#include "engine/core/Node.h"
#include "src/field/EnemyEntity.h"

void BE_3X::Attach(EnemyEntity& enemy) {
  enemy.OnInit.AddListener([this] { Placed(); });
}

void BE_3X::Placed() {
  engine::Node* warn = TakeEffect("Warn");
  if (!warn) return;
  const engine::Node* self = entity->GetNode();
  warn->SetPosition({self->Position().x, 0, 0});
  // A negative x scale mirrors the marker along with the enemy.
  warn->SetLocalScale({self->LocalScale().x, 1, 1});
  warn->SetActive(true);
}
