#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Makes its object trail a target (closing a fifth of the gap every fixed step) and spin.
class SkillAround : public engine::Component {
 public:
  engine::Weak<engine::Node> follow;
  engine::Vec3 rot;  // Euler degrees per second

  void Fields(engine::FieldVisitor& f) override;
  void FixedUpdate() override;
};
