#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Button;
class InputField;
class Text;

// A letter grid for writing into a text field without a keyboard: a player holding only a
// gamepad moves the focus over its keys and presses them. A letter key adds its character to the
// end of the field as typed text would (so the field's own value-changed rules still apply), the
// delete key (and the pad's X) takes the last character back, the case key switches between
// capitals and small letters (capitals while the field is empty, small after the first letter),
// the space key adds a space and the done key presses `submit`.
//
// Put it on a node that stays active: its `board` shows while a gamepad is plugged in or was used
// last, and the focus then goes to its first key.
class OnScreenKeyboard : public Component {
 public:
  Weak<InputField> target;    // may live outside this object
  Node* board = nullptr;       // what shows and hides
  Node* keys = nullptr;        // the letter keys; its first child is the key copied for each one
  std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.";
  Button* caseKey = nullptr;
  Button* spaceKey = nullptr;
  Button* deleteKey = nullptr;
  Button* doneKey = nullptr;
  Weak<Button> submit;         // what the done key presses; the done key dims while it cannot

  void Fields(FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void Type(const std::string& utf8);
  void Delete();
  void SwitchCase();
  bool Capitals() const { return capitals_; }
  bool BoardShown() const;

 private:
  void BuildKeys();
  void Relabel();
  bool Wanted() const;
  bool capitals_ = true;
  bool manualCase_ = false;  // the case key was pressed: no more switching by itself
  bool wasShown_ = false;
};

}  // namespace engine
