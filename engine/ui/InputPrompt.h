#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {

class Text;

// How to do an action with the device in use, beside the button it stands for: the pad's button
// picture while a gamepad is in use, a key cap with the action's first key while the keyboard
// is, nothing while a finger or the mouse is. Put it on a node that stays active; it shows and
// hides its two pieces.
class InputPrompt : public Component {
 public:
  std::string action = "ui_back";
  Node* pad = nullptr;        // the pad's button
  Node* key = nullptr;        // the key cap
  Text* keyLabel = nullptr;   // the key's name on the cap

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Refresh();
};

}  // namespace engine
