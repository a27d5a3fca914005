/*
 * Builds each tween from a getter and a setter that work on the live object, then tags it with the
 * target it can be found by. The lambdas capture plain pointers, which do not keep the object
 * alive. The functions do not stop earlier tweens, so two on the same value both write to it.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween UiTweens::Fade(CanvasGroup* g, float to, float duration) {
  return Tweens::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration).SetTarget(g);
}

Tween UiTweens::Fade(Graphic* g, float to, float duration) {
  return Tweens::To([g] { return g->GetColor().a; }, [g](float a) { g->SetAlpha(a); }, to, duration).SetTarget(g);
}

// Animates the whole colour, alpha included, so it competes with a Fade of the same graphic.
Tween UiTweens::ColorTo(Graphic* g, Color to, float duration) {
  return Tweens::To([g] { return g->GetColor(); }, [g](Color c) { g->SetColor(c); }, to, duration).SetTarget(g);
}

Tween UiTweens::Fill(Image* img, float to, float duration) {
  return Tweens::To([img] { return img->GetFillAmount(); }, [img](float v) { img->SetFillAmount(v); }, to, duration)
      .SetTarget(img);
}

// The target is read from rt at once, so rt must not be null even if the tween never advances.
Tween UiTweens::AnchorPos(RectTransform* rt, Vec2 to, float duration) {
  return Tweens::To([rt] { return rt->GetAnchoredPosition(); }, [rt](Vec2 p) { rt->SetAnchoredPosition(p); }, to, duration)
      .SetTarget(rt->GetNode());
}

// Writes through the x setter alone, so it can run beside AnchorPosY with another duration; both
// have the node as target, so killing by node ends both.
Tween UiTweens::AnchorPosX(RectTransform* rt, float to, float duration) {
  return Tweens::To([rt] { return rt->GetAnchoredPosition().x; }, [rt](float x) { rt->SetAnchoredX(x); }, to, duration)
      .SetTarget(rt->GetNode());
}

Tween UiTweens::AnchorPosY(RectTransform* rt, float to, float duration) {
  return Tweens::To([rt] { return rt->GetAnchoredPosition().y; }, [rt](float y) { rt->SetAnchoredY(y); }, to, duration)
      .SetTarget(rt->GetNode());
}

Tween UiTweens::Size(RectTransform* rt, Vec2 to, float duration) {
  return Tweens::To([rt] { return rt->Size(); }, [rt](Vec2 s) { rt->SetSize(s); }, to, duration).SetTarget(rt->GetNode());
}

}  // namespace engine
