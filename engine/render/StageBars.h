#pragma once

namespace engine {

// The side bars of a stage narrower than the output (a portrait game in a landscape window): the
// stage's own picture, blurred and dimmed, its outer strip on each side stretched across the bar,
// so the bars carry on the scene's own art instead of standing empty. The picture is taken again every
// REFRESH_FRAMES drawn frames (and at once when the stage's size changes), so the bars follow the
// scene at a fraction of a frame's cost; nothing is taken while the stage is the whole output.
class StageBars {
 public:
  static constexpr int REFRESH_FRAMES = 20;
  // Hooks the bars in (again after a reset: never doubled).
  static void Install();
};

}  // namespace engine
