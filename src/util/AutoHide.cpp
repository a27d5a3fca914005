#include "src/util/AutoHide.h"

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "src/core/InstanceManager.h"

void AutoHide::Fields(engine::FieldVisitor& f) {
  f("lifeTime", lifeTime);
  f("recycle", recycle);
}

void AutoHide::OnEnable() {
  // Only our own wait is restarted: whoever showed the object may have started its animations
  // just before showing it.
  engine::Tweens::Kill(this);
  engine::Tweens::DelayedCall(lifeTime, [this] {
    if (recycle && InstanceManager::Instance)
      InstanceManager::Instance->Recycle(GetNode(), 0);
    else
      GetNode()->SetActive(false);
  }).SetTarget(this);
}

void AutoHide::OnDisable() { engine::Tweens::Kill(this); }
