#pragma once
#include "engine/core/Component.h"

// A trigger above the top of the field: every enemy that climbs into it goes back to the pool,
// so enemies that got past the player do not pile up for the rest of the run. Enemies moving
// down (entering from above) pass through.
class EnemyExit : public engine::Component {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};
