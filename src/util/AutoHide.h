#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

// Hides its object `lifeTime` seconds of game time after it is shown, or hands it back to the
// object pool when `recycle` is set. Showing it stops every animation still running on the object
// and starts the wait over, so a reused effect never finishes an earlier use's motion.
class AutoHide : public engine::Component {
 public:
  float lifeTime = 1;
  bool recycle = false;

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Tween timer_;
};
