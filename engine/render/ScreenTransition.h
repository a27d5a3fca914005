#pragma once
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Sprite;

// Full-screen transitions drawn over everything. The angular wipe sweeps a wedge round the screen
// centre: forwards it covers the screen (a scene is leaving) and the screen stays covered until
// the next transition; backwards it uncovers it (a scene has started). The flash fades a colour
// out over the screen.
class ScreenTransition {
 public:
  static void PlayAngular(Color color, const Sprite* picture, bool backwards, bool unscaledTime, float duration,
                          std::function<void()> done = nullptr);
  static void PlayFlash(Color color, bool unscaledTime, float duration);
  static bool IsPlaying();
  // Part of the screen the wipe covers, 0..1.
  static float Coverage();
  static void Stop();
};

}  // namespace engine
