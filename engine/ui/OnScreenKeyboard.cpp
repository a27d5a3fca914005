/*
 * Turns presses on a grid of key nodes into edits of the target field's text. Awake builds the
 * grid from one template key and wires the buttons. A letter key types whatever its label shows
 * when pressed, so Relabel decides both what the player sees and what is written. Update polls
 * whether the board is wanted, hands it the focus when it appears and handles the pad's own delete
 * button.
 */
#include "engine/ui/OnScreenKeyboard.h"

#include <cctype>

#include "engine/core/Node.h"
#include "engine/core/Utf8.h"
#include "engine/input/Gamepads.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFocus.h"

namespace engine {
namespace {

Text* LabelOf(Node* key) {
  Node* label = key ? key->FindChild("Label") : nullptr;
  return label ? label->GetComponent<Text>() : nullptr;
}

}  // namespace

void OnScreenKeyboard::Fields(FieldVisitor& f) {
  f("target", target);
  f("board", board);
  f("keys", keys);
  f("characters", characters);
  f("caseKey", caseKey);
  f("spaceKey", spaceKey);
  f("deleteKey", deleteKey);
  f("doneKey", doneKey);
  f("submit", submit);
}

void OnScreenKeyboard::Awake() {
  BuildKeys();
  if (caseKey) Own(caseKey->OnClick([this] { SwitchCase(); }));
  if (spaceKey) Own(spaceKey->OnClick([this] { Type(" "); }));
  if (deleteKey) Own(deleteKey->OnClick([this] { Delete(); }));
  if (doneKey) Own(doneKey->OnClick([this] {
    if (Button* b = submit.Get()) b->Click();
  }));
  if (InputField* field = target.Get()) Own(field->OnValueChanged([this](const std::string& text) {
    // An empty field starts a name again: a capital first.
    if (text.empty() && !manualCase_) capitals_ = true;
    Relabel();
  }));
}

void OnScreenKeyboard::BuildKeys() {
  if (!keys || keys->ChildCount() == 0) return;
  const std::u32string chars = DecodeUtf8(characters);
  Node* templ = keys->Child(0);
  // Only the shortfall is cloned: with one template child and 39 characters, i runs from 1 to 38.
  // Children beyond the last character are switched off below.
  for (size_t i = size_t(keys->ChildCount()); i < chars.size(); ++i) Node::Clone(templ, keys);
  for (int i = 0; i < keys->ChildCount(); ++i) {
    Node* key = keys->Child(i);
    const bool used = size_t(i) < chars.size();
    key->SetActive(used);
    if (!used) continue;
    key->SetName("Key" + std::to_string(i));
    // The label is read at press time, so this one handler serves both cases.
    if (auto* b = key->GetComponent<Button>()) b->SetClickHandler([this, key] {
        if (Text* t = LabelOf(key)) Type(t->GetText());
      });
  }
  Relabel();
}

void OnScreenKeyboard::Relabel() {
  if (!keys) return;
  const std::u32string chars = DecodeUtf8(characters);
  for (int i = 0; i < keys->ChildCount() && size_t(i) < chars.size(); ++i) {
    char32_t c = chars[size_t(i)];
    // Case is switched for ASCII only, as std::toupper is undefined for values outside unsigned
    // char. Other characters keep the form they were authored in.
    if (c < 0x80) c = char32_t(capitals_ ? std::toupper(int(c)) : std::tolower(int(c)));
    Text* t = LabelOf(keys->Child(i));
    const std::string label = EncodeUtf8(std::u32string(1, c));
    if (t && t->GetText() != label) t->SetText(label);
  }
}

void OnScreenKeyboard::Type(const std::string& utf8) {
  InputField* field = target.Get();
  if (!field || utf8.empty()) return;
  field->SetText(field->GetText() + utf8);
  const std::u32string added = DecodeUtf8(utf8);
  // Digits and signs leave the capital waiting: after typing 7 the next letter is still a capital,
  // and the one after it is small.
  const bool letter = !added.empty() && added[0] < 0x80 && std::isalpha(int(added[0]));
  if (letter && !manualCase_ && capitals_) {
    capitals_ = false;
    Relabel();
  }
}

void OnScreenKeyboard::Delete() {
  InputField* field = target.Get();
  if (!field) return;
  std::u32string chars = DecodeUtf8(field->GetText());
  if (chars.empty()) return;
  // Working on decoded text removes a whole code point, never part of a UTF-8 sequence.
  chars.pop_back();
  field->SetText(EncodeUtf8(chars));
}

void OnScreenKeyboard::SwitchCase() {
  capitals_ = !capitals_;
  // Nothing here clears this again, so emptying the field no longer brings capitals back.
  manualCase_ = true;
  Relabel();
}

bool OnScreenKeyboard::Wanted() const { return Gamepads::Count() > 0 || Input::LastDevice() == InputDevice::Gamepad; }

bool OnScreenKeyboard::BoardShown() const { return board && board->ActiveInHierarchy(); }

void OnScreenKeyboard::OnEnable() {
  // Makes the next Update treat a visible board as newly shown and give it the focus.
  wasShown_ = false;
  if (board) board->SetActive(Wanted());
}

void OnScreenKeyboard::Update() {
  if (!board) return;
  const bool want = Wanted();
  if (board->ActiveSelf() != want) board->SetActive(want);
  const bool shown = BoardShown();
  // Coming up, the board takes the focus: the pad's first press then writes a letter.
  if (shown && !wasShown_ && keys && keys->ChildCount() > 0) UiFocus::SetFocused(keys->Child(0));
  wasShown_ = shown;
  if (!shown) return;
  // Comes after the return above, so X deletes nothing while the board is hidden.
  if (Input::GetPadButtonDown(PadButton::X)) Delete();
  if (Button* b = submit.Get(); doneKey && b) doneKey->SetInteractable(b->IsInteractable());
}

}  // namespace engine
