#pragma once
#include "src/field/behaviours/EnemyBehaviour.h"

// A warned kind: when it is placed, a "Warn" marker shows at mid-field in its column, on the side
// it will climb.
class BE_3X : public EnemyBehaviour {
 protected:
  void Attach(EnemyEntity& enemy) override;

 private:
  void Placed();
};
