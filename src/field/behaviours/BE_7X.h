#pragma once
#include "engine/core/Object.h"
#include "src/field/behaviours/EnemyBehaviour.h"

namespace engine {
class Animator;
class Collider2D;
}

// A fire roll (its enemy has specialDead): killed, whatever killed it, it moves to the skill
// layer, curls up (the "Dead" trigger of its body's animator), slides out from the pole, and
// after 0.3 s falls at gravity 0.8 inside a fire effect, spinning three turns in 2 s, striking
// the enemies it falls through. It goes back to the pool only once it is 2 units below the field.
//
// The strikes come from a trigger collider with a BS_Attack below the body, so they come from
// where the roll burns; that collider is on only while the roll burns (alive, the enemy's own
// collider is the one that meets the player, and a second one would be struck twice).
class BE_7X : public EnemyBehaviour {
 public:
  engine::Animator* ani = nullptr;  // on the body, a child of the enemy
  engine::Weak<engine::Node> bindEffect;  // the fire, while it burns
  bool isDead = false;

  static constexpr float OFFSET = 0.4f;
  static constexpr float REST_X = OFFSET * 0.6f;
  static constexpr float SLIDE_TIME = 0.3f;
  static constexpr float FALL_GRAVITY = 0.8f;
  static constexpr float SPIN = 1080, SPIN_TIME = 2;
  static constexpr float BELOW_FIELD = 2;

  void Fields(engine::FieldVisitor& f) override;
  void Update() override;
  void OnDisable() override;

 protected:
  void Attach(EnemyEntity& enemy) override;
  bool StopsOnRunEnd() const override { return true; }

 private:
  void Placed();
  void Killed();
  void Ignite();
  engine::Node* Body() const;
  engine::Collider2D* strike_ = nullptr;
};
