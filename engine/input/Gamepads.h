#pragma once
#include <SDL2/SDL.h>

#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Gamepads through SDL's game controller API: pads are opened as they are plugged in (those
// already there arrive the same way at the start) and closed when pulled out, their held buttons
// released. Sticks and triggers become buttons, with some slack so a stick resting near the line
// does not flicker.
class Gamepads {
 public:
  // Starts the game controller system; false (logged) when it cannot.
  static bool Init();
  static void Shutdown();
  static int Count();
  // Turns one SDL event into pad events; other events add nothing.
  static void Translate(const SDL_Event& ev, std::vector<InputEvent>& out);
};

}  // namespace engine
