#pragma once
#include <SDL2/SDL.h>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Screen positions are pixels of the output, origin bottom-left, y up (as cameras convert them).
struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// Touches (SDL touch events, and the mouse as one finger), keys and the wheel, refreshed once per
// frame in the input step. Headless scripts inject the same events.
class Input {
 public:
  static int TouchCount();
  static Touch GetTouch(int index);
  static bool GetKey(SDL_Keycode key);
  static bool GetKeyDown(SDL_Keycode key);
  static bool GetKeyUp(SDL_Keycode key);
  static Vec2 MousePosition();
  static float MouseWheel();  // vertical wheel steps this frame
};

}  // namespace engine
