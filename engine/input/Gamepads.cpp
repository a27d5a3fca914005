/*
 * Turns SDL controller events into presses and releases of PadButton, for sticks and triggers as
 * well as real buttons. One shared State keeps the open pads by SDL instance id, each with the
 * buttons it holds, and Set compares against that list so that only changes go out. A pad has to
 * be opened by its added event before its buttons and axes count.
 */
#include "engine/input/Gamepads.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Stick and trigger travel, of 32767: pressed past the first, released under the second.
constexpr int PRESS_AT = 16000, RELEASE_AT = 9000;

struct Pad {
  SDL_GameController* controller = nullptr;
  // Buttons whose press was sent and whose release was not; unplugging sends the releases owed.
  std::vector<PadButton> held;
};

struct State {
  std::map<SDL_JoystickID, Pad> pads;
  bool started = false;
};
State& S() {
  static State s;
  return s;
}

InputEvent PadEvent(SDL_JoystickID pad, PadButton b, bool down) {
  InputEvent e;
  e.kind = InputEvent::Kind::Pad;
  e.source = pad;
  e.button = int(b);
  e.down = down;
  return e;
}

// Adds a press or release of `b` when it changes.
void Set(SDL_JoystickID id, PadButton b, bool down, std::vector<InputEvent>& out) {
  // Events from a pad that was not opened here, or is already closed, are ignored.
  auto it = S().pads.find(id);
  if (it == S().pads.end()) return;
  auto& held = it->second.held;
  const bool was = std::find(held.begin(), held.end(), b) != held.end();
  if (was == down) return;
  if (down) held.push_back(b);
  else std::erase(held, b);
  out.push_back(PadEvent(id, b, down));
}

bool Held(SDL_JoystickID id, PadButton b) {
  auto it = S().pads.find(id);
  return it != S().pads.end() && std::find(it->second.held.begin(), it->second.held.end(), b) != it->second.held.end();
}

// One direction of an axis with slack: pressed past PRESS_AT, released under RELEASE_AT.
void Axis(SDL_JoystickID id, int value, PadButton b, std::vector<InputEvent>& out) {
  // The line to cross depends on the present state. At 12000 a held direction stays held, since
  // that is above 9000, while a free one stays free, since it is not above 16000.
  const bool on = Held(id, b) ? value > RELEASE_AT : value > PRESS_AT;
  Set(id, b, on, out);
}

}  // namespace

bool Gamepads::Init() {
  if (S().started) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning("gamepads: none can be used (%s)", SDL_GetError());
    return false;
  }
  S().started = true;
  return true;
}

void Gamepads::Shutdown() {
  State& s = S();
  // The pads are closed while the subsystem still runs, before it is shut down below.
  for (auto& [id, pad] : s.pads) SDL_GameControllerClose(pad.controller);
  s.pads.clear();
  if (s.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.started = false;
}

int Gamepads::Count() { return int(S().pads.size()); }

void Gamepads::Translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
  State& s = S();
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // For an added event `which` is a device index, while the other controller events carry the
      // instance id. That is why the id for the map is asked from the opened controller.
      if (!SDL_IsGameController(ev.cdevice.which)) break;
      SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
      if (!c) {
        Log::Warning("gamepads: cannot open %s (%s)", SDL_GameControllerNameForIndex(ev.cdevice.which), SDL_GetError());
        break;
      }
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (s.pads.count(id)) {
        SDL_GameControllerClose(c);  // opened twice: the count of opens goes back
        break;
      }
      s.pads[id].controller = c;
      const char* name = SDL_GameControllerName(c);
      Log::Info("gamepad connected: %s", name ? name : "unnamed");
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = s.pads.find(ev.cdevice.which);
      if (it == s.pads.end()) break;
      // These go out directly rather than through Set, as the whole entry is erased just below. It
      // has to happen before the erase, while the list still exists.
      for (PadButton b : std::vector(it->second.held)) out.push_back(PadEvent(it->first, b, false));
      SDL_GameControllerClose(it->second.controller);
      s.pads.erase(it);
      Log::Info("gamepad disconnected");
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int b = ev.cbutton.button;
      if (b < 0 || b > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) break;  // paddles and the like: not ours
      // The cast relies on PadButton listing its first fifteen values in SDL's order, A to
      // DpadRight. Reordering the enum would mix up the buttons.
      Set(ev.cbutton.which, PadButton(b), ev.type == SDL_CONTROLLERBUTTONDOWN, out);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const SDL_JoystickID id = ev.caxis.which;
      const int v = ev.caxis.value;
      switch (ev.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          // Both directions are tested on each motion, so a stick thrown from full left to full
          // right in one event releases StickLeft and presses StickRight.
          Axis(id, -v, PadButton::StickLeft, out);
          Axis(id, v, PadButton::StickRight, out);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // SDL counts down as positive
          Axis(id, -v, PadButton::StickUp, out);
          Axis(id, v, PadButton::StickDown, out);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Axis(id, v, PadButton::LeftTrigger, out); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Axis(id, v, PadButton::RightTrigger, out); break;
        default: break;
      }
      break;
    }
    default: break;
  }
}

}  // namespace engine
