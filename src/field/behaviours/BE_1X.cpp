#include "src/field/behaviours/BE_1X.h"

#include <algorithm>
#include <cmath>

#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"

void BE_1X::Fields(engine::FieldVisitor& f) {
  f("additionState", additionState);
  f("oppositionState", oppositionState);
}

void BE_1X::Attach(EnemyEntity& enemy) {
  enemy.OnHurt.AddListener([this] { Struck(); });
}

void BE_1X::Struck() {
  if (!additionState) return;
  const float step = additionState->effectValue1;
  const float old = PlayerData::globalSpeed;
  // Kept on a grid of thousandths, so steps up and down never drift off the limits.
  const float now = std::round(std::clamp(old + step, SPEED_MIN, SPEED_MAX) * 1000.0f) / 1000.0f;
  PlayerData::globalSpeed = now;
  if (now == old) return;  // already at the limit: nothing to show
  ShowOnPlayer(step > 0 ? "SpeedUp" : "SpeedDown", {0, 0, 0});
  if (StateEntity* opposite = PlayerData::GetState(oppositionState)) {
    opposite->ChangeLayer(-1);
    return;
  }
  if (StateEntity* same = PlayerData::GetState(additionState)) {
    same->ChangeLayer(1);
    return;
  }
  StateEntity::Create(additionState)->Add();
}
