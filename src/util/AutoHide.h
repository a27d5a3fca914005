#pragma once
#include "engine/core/Component.h"

// Hides its object `lifeTime` seconds of game time after it is shown, or hands it back to the
// object pool when `recycle` is set. Showing it again starts the wait over.
class AutoHide : public engine::Component {
 public:
  float lifeTime = 1;
  bool recycle = false;

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;
};
