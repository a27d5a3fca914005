#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Animator.h"

// On an animator's object: when the animator enters `state`, the skeleton (the animator that
// poses the object's parts, found below it on first use) starts its own animation `animation`,
// at the state's speed times the game's global speed; with `loop` it starts over whenever it ends.
class AnimatorToSkeleton : public engine::Component, public engine::AnimationEventReceiver {
 public:
  std::string state;      // the driving animator's state that carries this
  std::string animation;  // the skeleton's state to play
  bool loop = false;
  engine::Weak<engine::Animator> skeletonAni;  // found on first use when not authored
  bool init = false;

  void Fields(engine::FieldVisitor& f) override {
    f("state", state);
    f("animation", animation);
    f("loop", loop);
    f("skeletonAni", skeletonAni);
  }
  void LateUpdate() override;
  void OnAnimationEvent(const std::string&) override {}
  void OnAnimatorStateEnter(const std::string& entered, float speed) override;

 private:
  bool playing_ = false;
};
