#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

class EnemyEntity;

// What every special enemy's behaviour shares: its enemy, found when it is created, to whose
// hooks it attaches its rule once for the life of the pooled copy; every per-spawn reset happens
// in the enemy's OnInit. Timers a behaviour starts belong to its enemy, so they end with the
// enemy's own when it dies or goes back to the pool. Behaviours that keep timers running
// (StopsOnRunEnd) also stop them when the run ends, so a finished run's field stands still.
class EnemyBehaviour : public engine::Component {
 public:
  EnemyEntity* entity = nullptr;

  void Awake() override;
  void OnEnable() override;

 protected:
  // Called once, from Awake, with the enemy found.
  virtual void Attach(EnemyEntity& enemy) = 0;
  virtual bool StopsOnRunEnd() const { return false; }

  // A one-shot timer of game time owned by the enemy.
  engine::Tween After(float seconds, std::function<void()> fn);
  // A pooled effect shown on the player character at `local`, at scale 1.
  static engine::Node* ShowOnPlayer(const char* effect, engine::Vec3 local);
  // A pooled effect, not shown yet (null without a pool).
  static engine::Node* TakeEffect(const char* effect);
  // Hands a bound effect back to the pool at once, if there is one, and forgets it.
  static void RecycleEffect(engine::Weak<engine::Node>& effect);

 private:
  void OnRunEnd();
};
