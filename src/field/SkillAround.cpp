/*
 * Each fixed step pulls the node towards its target, if it has one, and turns it; a pause stops
 * both.
 */
#include "src/field/SkillAround.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "src/core/GameData.h"

namespace {
constexpr float KEEP = 0.8f;  // share of the gap left after each step
}

void SkillAround::Fields(engine::FieldVisitor& f) {
  f("follow", follow);
  f("rot", rot);
}

void SkillAround::FixedUpdate() {
  if (GameData::IsPause) return;
  engine::Node* n = GetNode();
  if (follow) {
    engine::Vec3 target = follow->Position();
    // A gap of 1 becomes 0.8, then 0.64, without overshooting.
    n->SetPosition(target + (n->Position() - target) * KEEP);
  }
  n->SetLocalEuler(n->LocalEuler() + rot * engine::Time::FixedDeltaTime);
}
