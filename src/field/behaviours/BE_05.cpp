/*
 * Listens to its enemy's OnHurt and answers each strike with a state, a flash and a screen sweep.
 */
#include "src/field/behaviours/BE_05.h"

#include "src/core/PlayerData.h"
#include "src/core/Scenes.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"

void BE_05::Fields(engine::FieldVisitor& f) {
  f("entity", entity);
  f("additionState", additionState);
}

void BE_05::Attach(EnemyEntity& enemy) {
  enemy.OnHurt.AddListener([this] { Struck(); });
}

void BE_05::Struck() {
  if (!additionState) return;
  // A running state is restarted, not doubled.
  if (StateEntity* running = PlayerData::GetState(additionState)) running->Reset();
  else StateEntity::Create(additionState)->Add();
  ShowOnPlayer("Flash", {-0.4f, 0, 0});
  if (Game* game = Game::Instance) {
    // With a lastTime of 5 and a CA_DURATION of 1, the sweep back would start after 4.
    game->ChangeCA(true);
    // Each strike its own sweep back, ending when a state of full length ends.
    game->ChangeCALater(additionState->lastTime - Game::CA_DURATION);
  }
}
