#pragma once
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Named actions bound to keys and pad buttons, read instead of single keys so that the player can
// change the keys and a gamepad does the same. The engine's own: "ui_up", "ui_down", "ui_left",
// "ui_right" (moving the focus in menus), "ui_accept" (pressing the focused element) and
// "ui_back" (the back action); a game adds its own.
class InputMap {
 public:
  // Sets (or replaces) an action's bindings.
  static void Define(const std::string& action, std::vector<SDL_Keycode> keys, std::vector<PadButton> pads);
  static void SetKeys(const std::string& action, std::vector<SDL_Keycode> keys);
  // An action not defined has none.
  static const std::vector<SDL_Keycode>& Keys(const std::string& action);
  static const std::vector<PadButton>& Pads(const std::string& action);

  static bool Held(const std::string& action);
  static bool JustPressed(const std::string& action);
  static bool JustReleased(const std::string& action);

  // The engine's own actions at their defaults (the games' are forgotten).
  static void Reset();

  // How a key is written for the player ("Space", "Left", "A"), short enough for a key cap.
  static std::string KeyName(SDL_Keycode key);
};

}  // namespace engine
