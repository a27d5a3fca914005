/*
 * Polls the last used input device each frame and shows a pad picture, a key cap or neither,
 * touching nodes and label only when their state differs.
 */
#include "engine/ui/InputPrompt.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/ui/Text.h"

namespace engine {

void InputPrompt::Fields(FieldVisitor& f) {
  f("action", action);
  f("pad", pad);
  f("key", key);
  f("keyLabel", keyLabel);
}

void InputPrompt::OnEnable() { Refresh(); }
void InputPrompt::LateUpdate() { Refresh(); }

void InputPrompt::Refresh() {
  const InputDevice d = Input::LastDevice();
  const auto& keys = InputMap::Keys(action);
  if (pad && pad->ActiveSelf() != (d == InputDevice::Gamepad)) pad->SetActive(d == InputDevice::Gamepad);
  // An action with no keys hides the cap, which also guarantees that keys[0] below exists.
  const bool showKey = d == InputDevice::Keyboard && !keys.empty();
  if (key && key->ActiveSelf() != showKey) key->SetActive(showKey);
  if (showKey && keyLabel) {
    std::string name = InputMap::KeyName(keys[0]);
    if (keyLabel->text != name) keyLabel->SetText(name);
  }
}

}  // namespace engine
