/*
 * Relays one animator's state entries to a second animator. OnAnimatorStateEnter finds that target
 * once, starts its animation and sets playing_; LateUpdate relies on that flag to restart a
 * finished loop.
 */
#include "src/util/AnimatorToSkeleton.h"

#include <vector>

#include "engine/core/Node.h"
#include "src/core/PlayerData.h"

void AnimatorToSkeleton::OnAnimatorStateEnter(const std::string& entered, float speed) {
  if (entered != state) {
    // Only ends the looping; the skeleton's animation is not stopped here.
    playing_ = false;
    return;
  }
  if (!init) {
    // Set even when the search finds nothing, so the children are searched at most once.
    init = true;
    if (!skeletonAni.Get()) {
      // The first animator below this object that is not the one driving it.
      const engine::Animator* own = GetComponent<engine::Animator>();
      std::vector<engine::Animator*> found;
      GetNode()->GetComponentsInChildren(found, true);
      for (engine::Animator* a : found)
        if (a != own) {
          skeletonAni = a;
          break;
        }
    }
  }
  engine::Animator* skeleton = skeletonAni.Get();
  if (!skeleton) return;
  skeleton->speed = speed * PlayerData::globalSpeed;
  skeleton->Play(animation);
  playing_ = true;
}

void AnimatorToSkeleton::LateUpdate() {
  if (!loop || !playing_) return;
  engine::Animator* skeleton = skeletonAni.Get();
  if (!skeleton || !skeleton->IsInState(animation)) {
    playing_ = false;
    return;
  }
  if (skeleton->NormalizedTime() >= 1) skeleton->Play(animation);
}
