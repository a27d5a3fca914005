#include "engine/core/Stage.h"

#include <cmath>

namespace engine {
namespace {
float maxAspect = 0;
}

void Stage::SetMaxAspect(float widthOverHeight) { maxAspect = widthOverHeight > 0 ? widthOverHeight : 0; }
float Stage::MaxAspect() { return maxAspect; }

Rect Stage::For(int outputWidth, int outputHeight) {
  const float w = float(outputWidth), h = float(outputHeight);
  if (maxAspect <= 0 || outputHeight <= 0 || w <= h * maxAspect + 0.5f) return {0, 0, w, h};
  // Whole pixels, so that nothing of the game is drawn half on a bar.
  const float stageW = std::round(h * maxAspect);
  return {std::floor((w - stageW) / 2), 0, stageW, h};
}

}  // namespace engine
