#pragma once
#include "src/field/behaviours/EnemyBehaviour.h"

class StateData;

// A state giver: struck, it gives the player its state (or renews it when it runs already),
// flashes on the player and sweeps the screen's chromatic aberration on for the state's length.
class BE_05 : public EnemyBehaviour {
 public:
  StateData* additionState = nullptr;

  void Fields(engine::FieldVisitor& f) override;

 protected:
  void Attach(EnemyEntity& enemy) override;

 private:
  void Struck();
};
