/*
 * Maps normalised time to eased progress with polynomials; t is not clamped here, so callers keep
 * it in range.
 */
#include "Ease.h"

namespace engine {

float Evaluate(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutBack: {
      // The classic overshoot of about 10 %.
      constexpr float S = 1.70158f;
      float u = t - 1;
      // At t = 0, u is -1 and the product is -1, so the result is 0.
      return u * u * ((S + 1) * u + S) + 1;
    }
  }
  return t;
}

}  // namespace engine
