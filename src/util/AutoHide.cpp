#include "src/util/AutoHide.h"

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "src/core/InstanceManager.h"

void AutoHide::Fields(engine::FieldVisitor& f) {
  f("lifeTime", lifeTime);
  f("recycle", recycle);
}

void AutoHide::OnEnable() {
  engine::Node* node = GetNode();
  // Whoever shows the object starts its new animations after showing it.
  engine::Tweens::Kill(node);
  timer_ = engine::Tweens::DelayedCall(lifeTime, [this] {
             if (recycle && InstanceManager::Instance)
               InstanceManager::Instance->Recycle(GetNode(), 0);
             else
               GetNode()->SetActive(false);
           }).SetTarget(node);
}

// A hidden object has nothing left to hide; its animations stay as whoever hid it left them.
void AutoHide::OnDisable() { timer_.Kill(); }
