#pragma once
#include "engine/core/Component.h"
#include "src/core/PlayControl.h"

class EnemyEntity;
class StateData;

// Support skills, granted before a level: each lists its state (and so its HUD slot) and adds
// its effect. They sit on the run controller's object, which collects them.

// A bigger diamond reward at the end of the run.
class BS_Diamond : public engine::Component, public SkillInterface {
 public:
  StateData* additionState = nullptr;
  void Fields(engine::FieldVisitor& f) override { f("additionState", additionState); }
  void OnTrigger() override;
};

// A fire ball circling the player at the state's radius, striking what it touches.
class BS_Fire : public engine::Component, public SkillInterface {
 public:
  StateData* additionState = nullptr;
  void Fields(engine::FieldVisitor& f) override { f("additionState", additionState); }
  void OnTrigger() override;
};

// A shield that absorbs one hurt.
class BS_Shield : public engine::Component, public SkillInterface {
 public:
  StateData* additionState = nullptr;
  void Fields(engine::FieldVisitor& f) override { f("additionState", additionState); }
  void OnTrigger() override;
};

// On skill objects: an enemy it touches is struck like a player's strike (combo and score),
// without the hit sound.
class BS_Attack : public engine::Component {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void Attack();
};
