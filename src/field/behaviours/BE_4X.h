#pragma once
#include "engine/core/Math.h"
#include "src/field/behaviours/EnemyBehaviour.h"

// A jumper (its enemy has specialMove): it stands still for about its enemy's `delay`, then
// climbs for `interval` seconds while it slides to a neighbouring column, and so on, starting
// with a pause. It keeps its side of the pole.
class BE_4X : public EnemyBehaviour {
 public:
  engine::AnimationCurve moveCurve1;  // the slide when its direction matches the enemy's side
  engine::AnimationCurve moveCurve2;
  bool isJump = false;

  void Fields(engine::FieldVisitor& f) override;

  // Switches between standing and climbing, and waits for the next switch.
  void Jump();
  // Slides to a neighbouring column (bouncing off the outer ones) over `interval` seconds.
  void ChangeLine();

 protected:
  void Attach(EnemyEntity& enemy) override;
  bool StopsOnRunEnd() const override { return true; }
};
