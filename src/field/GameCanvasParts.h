#pragma once
// Helpers shared by the parts of the HUD (GameCanvas.cpp, GameCanvasCombo.cpp,
// GameCanvasScore.cpp); not for use elsewhere.
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace hud {

template <class T>
T* ChildComponent(engine::Node* n, const char* child) {
  engine::Node* c = n ? n->FindChild(child) : nullptr;
  return c ? c->GetComponent<T>() : nullptr;
}

// Fades a canvas group to `to` after `delay`; the tween belongs to the group.
inline void FadeGroup(engine::CanvasGroup* cg, float to, float duration, float delay) {
  if (!cg) return;
  engine::Tweens::To([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, to, duration)
      .SetDelay(delay)
      .SetTarget(cg);
}

}  // namespace hud
