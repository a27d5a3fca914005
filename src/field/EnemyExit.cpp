/*
 * Sends living enemies that climb into the trigger back to the pool.
 */
#include "src/field/EnemyExit.h"

#include "engine/physics/Collider2D.h"
#include "src/field/EnemyEntity.h"

void EnemyExit::OnTriggerEnter2D(engine::Collider2D* other) {
  auto* enemy = other ? other->GetComponent<EnemyEntity>() : nullptr;
  // A dead enemy is skipped because DropAni has already scheduled its recycling.
  if (!enemy || enemy->isDead || enemy->GetSpeed() <= 0) return;
  enemy->Recycle();
}
