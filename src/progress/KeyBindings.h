#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <string>

// The keyboard's keys for the game's actions, two per action, kept with the settings. One key
// serves one action at most, so no key is ever bound to opposite actions (left and right, jump
// and dive) at once: binding a key taken elsewhere swaps the two. The gamepad's buttons are
// fixed. The actions reach the game through the engine's InputMap ("left", "right", "jump",
// "dive", and "ui_back" for pause and back).
struct KeyBindings {
  enum Action { Left, Right, Jump, Dive, Back, COUNT };
  static constexpr int SLOTS = 2;
  using Table = std::array<std::array<SDL_Keycode, SLOTS>, COUNT>;

  static inline Table Keys{};

  static Table Defaults();
  // The InputMap action each one is read through.
  static const char* ActionName(Action a);
  // Puts `key` in the slot; where it was already bound, the slot's old key takes its place there.
  // SDLK_UNKNOWN empties the slot.
  static void Bind(Action a, int slot, SDL_Keycode key);
  static void ResetToDefaults();
  // Hands the table to the InputMap (with the pad's buttons).
  static void Apply();

  // "k&k|k&k|..." in action order, 0 for an empty slot; Decode refuses (false, table unchanged)
  // anything else: a wrong count, a number that is no key, a key twice.
  static std::string Encode(const Table& t);
  static bool Decode(const std::string& text, Table& out);

  static void Reset();  // the defaults, applied (tests)
};
