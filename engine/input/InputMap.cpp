/*
 * Ties action names to keys and pad buttons, and tells whether an action is held, just pressed or
 * just released. The three queries share Any, which tries the bound keys and then the pad buttons
 * with the matching Input getter, so only bindings are stored here and the frame's state stays in
 * Input. An unknown action reads as off, and asking about it adds no entry.
 */
#include "engine/input/InputMap.h"

#include <map>


namespace engine {
namespace {

struct Binding {
  std::vector<SDL_Keycode> keys;
  std::vector<PadButton> pads;
};

using P = PadButton;

std::map<std::string, Binding> Defaults() {
  return {
      {"ui_up", {{SDLK_UP}, {P::DpadUp, P::StickUp}}},
      {"ui_down", {{SDLK_DOWN}, {P::DpadDown, P::StickDown}}},
      {"ui_left", {{SDLK_LEFT}, {P::DpadLeft, P::StickLeft}}},
      {"ui_right", {{SDLK_RIGHT}, {P::DpadRight, P::StickRight}}},
      {"ui_accept", {{SDLK_RETURN, SDLK_KP_ENTER}, {P::A}}},
      {"ui_back", {{SDLK_ESCAPE, SDLK_AC_BACK}, {P::B, P::Start}}},
  };
}

// Bindings are settings, not state: a test's reset leaves them (the game's own settings reset
// theirs).
std::map<std::string, Binding>& Map() {
  static std::map<std::string, Binding> m = Defaults();
  return m;
}

const Binding* Find(const std::string& action) {
  auto& m = Map();
  auto it = m.find(action);
  return it == m.end() ? nullptr : &it->second;
}

template <class KeyTest, class PadTest>
bool Any(const std::string& action, KeyTest key, PadTest pad) {
  const Binding* b = Find(action);
  if (!b) return false;
  for (SDL_Keycode k : b->keys)
    if (key(k)) return true;
  for (PadButton p : b->pads)
    if (pad(p)) return true;
  return false;
}

}  // namespace

void InputMap::Define(const std::string& action, std::vector<SDL_Keycode> keys, std::vector<PadButton> pads) {
  // Replaces both lists of an action that already exists.
  Map()[action] = {std::move(keys), std::move(pads)};
}

// Leaves the pad buttons as they are; an action not known yet is created without any.
void InputMap::SetKeys(const std::string& action, std::vector<SDL_Keycode> keys) { Map()[action].keys = std::move(keys); }

const std::vector<SDL_Keycode>& InputMap::Keys(const std::string& action) {
  // Gives unknown actions something lasting to refer to, since the result is a reference.
  static const std::vector<SDL_Keycode> none;
  const Binding* b = Find(action);
  return b ? b->keys : none;
}

const std::vector<PadButton>& InputMap::Pads(const std::string& action) {
  static const std::vector<PadButton> none;
  const Binding* b = Find(action);
  return b ? b->pads : none;
}

bool InputMap::Held(const std::string& action) { return Any(action, Input::GetKey, Input::GetPadButton); }
// Edges are those of single keys: with Enter held, pressing keypad Enter makes ui_accept just
// pressed again.
bool InputMap::JustPressed(const std::string& action) { return Any(action, Input::GetKeyDown, Input::GetPadButtonDown); }
bool InputMap::JustReleased(const std::string& action) { return Any(action, Input::GetKeyUp, Input::GetPadButtonUp); }

// Actions added with Define go as well; only the ui_ ones are left, with their first bindings.
void InputMap::Reset() { Map() = Defaults(); }

std::string InputMap::KeyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_UNKNOWN: return "";
    case SDLK_ESCAPE: return "Esc";
    case SDLK_RETURN: return "Enter";
    case SDLK_BACKSPACE: return "Bksp";
    case SDLK_PAGEUP: return "PgUp";
    case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_LCTRL: return "L Ctrl";
    case SDLK_RCTRL: return "R Ctrl";
    case SDLK_LSHIFT: return "L Shift";
    case SDLK_RSHIFT: return "R Shift";
    default: break;
  }
  // SDL's names work without a video system for everything but layout-dependent letters.
  const char* name = SDL_GetKeyName(key);
  if (name && *name) return name;
  // A key SDL has no name for still gets a distinct label from its number.
  return "#" + std::to_string(int(key));
}

}  // namespace engine
