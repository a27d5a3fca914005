#pragma once
#include "engine/core/Math.h"

namespace engine {

// The part of the output the game draws into. A game of one shape (a portrait game on a landscape
// window) sets the widest shape it takes; on outputs wider than that it gets the largest centred
// rectangle of that shape, and the side bars around it are left to decoration. Cameras, canvases,
// input and the headless scripts all work inside the stage, so a layout made for the shape holds on
// any window; only the bars are drawn in output pixels.
class Stage {
 public:
  // Width over height; 0 (the default) takes any shape: the stage is the whole output.
  static void SetMaxAspect(float widthOverHeight);
  static float MaxAspect();
  // The stage on an output of that size: output pixels, x, y its top-left corner, y down.
  static Rect For(int outputWidth, int outputHeight);
};

}  // namespace engine
