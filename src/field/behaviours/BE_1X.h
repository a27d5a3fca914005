#pragma once
#include "src/field/behaviours/EnemyBehaviour.h"

class StateData;

// A speed changer: struck, it moves the player's speed one step (its state's effectValue1)
// within [0.5, 1.5], shown as an untimed state whose layer count is the net number of steps.
// A step the other way first takes a layer off the opposite state.
class BE_1X : public EnemyBehaviour {
 public:
  StateData* additionState = nullptr;
  StateData* oppositionState = nullptr;

  static constexpr float SPEED_MIN = 0.5f, SPEED_MAX = 1.5f;

  void Fields(engine::FieldVisitor& f) override;

 protected:
  void Attach(EnemyEntity& enemy) override;

 private:
  void Struck();
};
