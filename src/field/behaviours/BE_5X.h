#pragma once
#include "engine/core/Object.h"
#include "src/field/behaviours/EnemyBehaviour.h"

// A spider (its enemy has specialMove and a negative speed): it starts above the field, as far
// above it as it was placed below, and after 3 s drops on a thread for about `interval` seconds,
// pauses for `delay` seconds and climbs back out through the top. It is never recycled while it
// drops, wherever it is.
class BE_5X : public EnemyBehaviour {
 public:
  engine::Weak<engine::Node> bindEffect;  // the thread, while there is one
  bool isDown = true;                     // still dropping

  static constexpr float DROP_WAIT = 3;

  void Update() override;
  void OnDisable() override;

  void Spider();

 protected:
  void Attach(EnemyEntity& enemy) override;
  bool StopsOnRunEnd() const override { return true; }

 private:
  void Placed();
  void MakeThread();
};
