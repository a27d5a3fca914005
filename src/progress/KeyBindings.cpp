/*
 * Keeps the key table and passes it to the InputMap. Bind, ResetToDefaults and Reset each end in
 * Apply, which defines the actions anew, so the table and the map agree. Decode fills only the
 * table it is given, so keys decoded into Keys take effect at the next Apply.
 */
#include "src/progress/KeyBindings.h"

#include <charconv>
#include <vector>

#include "engine/core/App.h"
#include "engine/input/InputMap.h"
#include "src/core/ConstValue.h"

namespace {

const engine::RegisteredReset reset{&KeyBindings::Reset};
// The actions exist from the start, before any settings are read.
const bool applied = (KeyBindings::Reset(), true);

using P = engine::PadButton;

std::vector<engine::PadButton> PadsOf(KeyBindings::Action a) {
  switch (a) {
    case KeyBindings::Left: return {P::DpadLeft, P::StickLeft, P::LeftShoulder};
    case KeyBindings::Right: return {P::DpadRight, P::StickRight, P::RightShoulder};
    case KeyBindings::Jump: return {P::A, P::Y, P::DpadUp};
    case KeyBindings::Dive: return {P::X, P::DpadDown, P::StickDown, P::RightTrigger};
    case KeyBindings::Back: return {P::B, P::Start};
    default: return {};
  }
}

}  // namespace

KeyBindings::Table KeyBindings::Defaults() {
  return {{{SDLK_LEFT, SDLK_a}, {SDLK_RIGHT, SDLK_d}, {SDLK_SPACE, SDLK_UP}, {SDLK_DOWN, SDLK_s},
           {SDLK_ESCAPE, SDLK_p}}};
}

const char* KeyBindings::ActionName(Action a) {
  static const char* const NAMES[COUNT] = {"left", "right", "jump", "dive", "ui_back"};
  return a >= 0 && a < COUNT ? NAMES[a] : "";
}

void KeyBindings::Bind(Action a, int slot, SDL_Keycode key) {
  if (a < 0 || a >= COUNT || slot < 0 || slot >= SLOTS) return;
  SDL_Keycode& target = Keys[size_t(a)][size_t(slot)];
  // The swap runs before target is overwritten, as it needs the old key. From the defaults,
  // binding SDLK_a to the first slot of Right moves SDLK_RIGHT to the second slot of Left. An
  // unknown key is left out because it would match every empty slot.
  if (key != SDLK_UNKNOWN)
    for (auto& action : Keys)
      for (SDL_Keycode& k : action)
        if (k == key && &k != &target) k = target;
  target = key;
  Apply();
}

void KeyBindings::ResetToDefaults() {
  Keys = Defaults();
  Apply();
}

void KeyBindings::Apply() {
  for (int a = 0; a < COUNT; ++a) {
    std::vector<SDL_Keycode> keys;
    for (SDL_Keycode k : Keys[size_t(a)])
      if (k != SDLK_UNKNOWN) keys.push_back(k);
    // The phone's back key always goes back.
    if (a == Back) keys.push_back(SDLK_AC_BACK);
    engine::InputMap::Define(ActionName(Action(a)), keys, PadsOf(Action(a)));
  }
}

std::string KeyBindings::Encode(const Table& t) {
  std::string out;
  for (size_t a = 0; a < t.size(); ++a) {
    if (a) out += ConstValue::SPLIT2;
    for (size_t s = 0; s < t[a].size(); ++s) {
      if (s) out += ConstValue::SPLIT1;
      out += std::to_string(int(t[a][s]));
    }
  }
  return out;
}

bool KeyBindings::Decode(const std::string& text, Table& out) {
  // Filled apart from out, so that a refusal halfway leaves the caller's table whole.
  Table t{};
  std::vector<SDL_Keycode> seen;
  size_t a = 0, s = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (true) {
    // Checked before each number is stored: in "97&100&115" the third number meets s = 2 and is
    // refused.
    if (a >= size_t(COUNT) || s >= size_t(SLOTS)) return false;
    int v = 0;
    auto [q, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || v < 0) return false;
    // Zero skips both checks because several slots may be empty. Otherwise 97 passes as a
    // character, while 5 is too low and 200 lacks the scancode bit.
    if (v != 0) {
      // Keys SDL names: printable characters, or scancode keys.
      const bool key = v < 0x80 ? v >= 0x08 : (v & SDLK_SCANCODE_MASK) && (v & ~SDLK_SCANCODE_MASK) < SDL_NUM_SCANCODES;
      if (!key) return false;
      for (SDL_Keycode k : seen)
        if (k == v) return false;
      seen.push_back(v);
    }
    t[a][s] = v;
    p = q;
    if (p == end) break;
    if (*p == ConstValue::SPLIT1) {
      ++s;
    } else if (*p == ConstValue::SPLIT2) {
      // An action may end only after its last slot, so a short one is refused here.
      if (s + 1 != size_t(SLOTS)) return false;
      ++a;
      s = 0;
    } else {
      return false;
    }
    // A separator at the very end is refused in the next round, where from_chars finds no digits.
    ++p;
  }
  // The text must end on the last slot of the last action, which catches missing actions.
  if (a + 1 != size_t(COUNT) || s + 1 != size_t(SLOTS)) return false;
  out = t;
  return true;
}

void KeyBindings::Reset() {
  Keys = Defaults();
  Apply();
}
