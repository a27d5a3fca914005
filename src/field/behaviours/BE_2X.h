#pragma once
#include "engine/core/Object.h"
#include "src/field/behaviours/EnemyBehaviour.h"

namespace engine {
class Animator;
}

// A time giver that advances in bursts: it moves only between its animation's "MoveBegin" and
// "MoveEnd" events; struck, it adds `addTime` seconds to the countdown (in either mode).
class BE_2X : public EnemyBehaviour {
 public:
  engine::Animator* ani = nullptr;
  int addTime = 2;

  void Fields(engine::FieldVisitor& f) override;
  void Start() override;
  void OnDestroy() override;

  static constexpr const char* MOVE_BEGIN = "MoveBegin";
  static constexpr const char* MOVE_END = "MoveEnd";

 protected:
  void Attach(EnemyEntity& enemy) override;

 private:
  void Struck();
  engine::Weak<engine::Animator> listened_;
  int listener_ = 0;
};
