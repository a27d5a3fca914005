/*
 * Edits a line of text as code points and mirrors it into a label, with a caret and an input
 * method preview. Keyboard text and paste go through Insert; Apply then enforces the limit,
 * re-encodes the public string, updates the label and notifies listeners. Focus starts SDL text
 * input, Update handles keys while focused, and EndEdit stops it and reports the final text. The
 * composition string is shared by all fields, so it is cleared when focus begins and ends.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

struct Ime {
  bool watching = false;
  std::string composition;
};
Ime& I() {
  static Ime i;
  return i;
}

// An editing event replaces the whole preview, and committed text ends it. SDL ignores the return
// value of an event watch.
int ImeWatch(void*, SDL_Event* e) {
  if (e->type == SDL_TEXTEDITING) I().composition = e->edit.text;
  else if (e->type == SDL_TEXTINPUT) I().composition.clear();
  return 0;
}

void WatchIme() {
  if (I().watching) return;
  I().watching = true;
  SDL_AddEventWatch(ImeWatch, nullptr);
}

}  // namespace

const std::string& InputField::Composition() { return I().composition; }

void InputField::Fields(FieldVisitor& f) {
  Selectable::Fields(f);
  f("text", text);
  f("characterLimit", characterLimit);
  f("textComponent", textComponent);
  f("placeholder", placeholder);
  f("caretColor", caretColor);
  f("caretWidth", caretWidth);
}

void InputField::Awake() {
  // The field shows what was typed, never mark-up.
  if (textComponent) textComponent->richText = false;
  // Code points make the caret and the limit count characters: "é" is two bytes in text but one
  // entry here.
  chars_ = DecodeUtf8(text);
  if (characterLimit > 0 && int(chars_.size()) > characterLimit) chars_.resize(size_t(characterLimit));
  text = EncodeUtf8(chars_);
  caret_ = int(chars_.size());
  Refresh();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) EndEdit();
}

// Expects the caret already moved for the new content, then clamps it. Listeners run last, when
// text, caret and label agree, and only if the content differs.
void InputField::Apply(std::u32string c, bool notify) {
  if (characterLimit > 0 && int(c.size()) > characterLimit) c.resize(size_t(characterLimit));
  bool changed = c != chars_;
  chars_ = std::move(c);
  caret_ = std::clamp(caret_, 0, int(chars_.size()));
  text = EncodeUtf8(chars_);
  Refresh();
  if (changed && notify) changed_.Invoke(text);
}

void InputField::SetText(std::string t) {
  // Set to the uncut length; Apply clamps it, so 12 characters with a limit of 10 leave the caret
  // at 10.
  caret_ = int(DecodeUtf8(t).size());
  Apply(DecodeUtf8(t), true);
}

void InputField::SetTextWithoutNotify(std::string t) {
  caret_ = int(DecodeUtf8(t).size());
  Apply(DecodeUtf8(t), false);
}

void InputField::Insert(const std::string& utf8) {
  std::u32string add = DecodeUtf8(utf8);
  std::erase_if(add, [](char32_t c) { return c == '\n' || c == '\r' || c == '\t' || c < 0x20; });
  if (add.empty()) return;
  if (characterLimit > 0) {
    // Only the new text is cut: with 8 of 10 characters used, adding 5 keeps the first 2. Left to
    // Apply, the cut could drop existing text after the caret.
    int room = characterLimit - int(chars_.size());
    if (room <= 0) return;
    if (int(add.size()) > room) add.resize(size_t(room));
  }
  std::u32string c = chars_;
  c.insert(size_t(caret_), add);
  caret_ += int(add.size());
  Apply(std::move(c), true);
}

void InputField::Paste() {
  if (!SDL_HasClipboardText()) return;
  char* clip = SDL_GetClipboardText();
  if (!clip) return;
  std::string text(clip);
  SDL_free(clip);
  Insert(text);
}

void InputField::Backspace() {
  if (caret_ <= 0) return;
  std::u32string c = chars_;
  c.erase(size_t(caret_ - 1), 1);
  --caret_;
  Apply(std::move(c), true);
}

void InputField::Focus() {
  if (focused_ || !IsInteractable()) return;
  // Set before selecting the node, so a Focus call coming back from the selection returns at once.
  focused_ = true;
  blink_ = 0;
  caret_ = int(chars_.size());
  WatchIme();
  I().composition.clear();
  if (EventSystem::CurrentSelected() != GetNode()) EventSystem::SetSelected(GetNode());
  // The input method's candidate window goes next to the field.
  if (auto* rt = GetComponent<RectTransform>()) {
    Rect r = rt->GetRect();
    Vec2 a = UiLocalToScreen(GetNode(), {r.x, r.y}), b = UiLocalToScreen(GetNode(), {r.x + r.w, r.y + r.h});
    float screenH = 0;
    int w = 0, h = 0;
    if (SDL_Window* win = SDL_GetKeyboardFocus()) SDL_GetWindowSize(win, &w, &h);
    screenH = float(h);
    // UI screen y grows upward and SDL's downward, so the upper edge is subtracted from the window
    // height: 720 - 100 gives 620.
    SDL_Rect ir{int(std::min(a.x, b.x)), int(screenH - std::max(a.y, b.y)), int(std::fabs(b.x - a.x)), int(std::fabs(b.y - a.y))};
    SDL_SetTextInputRect(&ir);
  }
  SDL_StartTextInput();
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared first, so that a nested EndEdit returns early and Refresh shows the text without a
  // preview.
  focused_ = false;
  I().composition.clear();
  SDL_StopTextInput();
  Refresh();
  endEdit_.Invoke(text);
}

void InputField::OnPointerClick(const PointerEvent&) { Focus(); }
void InputField::OnDeselect() { EndEdit(); }

void InputField::Update() {
  if (!focused_) return;
  if (!IsInteractable()) {
    EndEdit();
    return;
  }
  blink_ += Time::UnscaledDeltaTime;
  const std::string& typed = Input::TextInput();
  // Typed text goes in before the editing keys and Return are handled, so a submit in the same
  // frame includes it.
  if (!typed.empty()) Insert(typed);
  const bool command = Input::GetKey(SDLK_LCTRL) || Input::GetKey(SDLK_RCTRL) || Input::GetKey(SDLK_LGUI) ||
                       Input::GetKey(SDLK_RGUI);
  const bool shift = Input::GetKey(SDLK_LSHIFT) || Input::GetKey(SDLK_RSHIFT);
  if ((command && Input::GetKeyDown(SDLK_v)) || (shift && Input::GetKeyDown(SDLK_INSERT))) Paste();
  if (Input::GetKeyDown(SDLK_BACKSPACE)) Backspace();
  if (Input::GetKeyDown(SDLK_DELETE) && caret_ < int(chars_.size())) {
    std::u32string c = chars_;
    c.erase(size_t(caret_), 1);
    Apply(std::move(c), true);
  }
  if (Input::GetKeyDown(SDLK_LEFT)) caret_ = std::max(caret_ - 1, 0), blink_ = 0;
  if (Input::GetKeyDown(SDLK_RIGHT)) caret_ = std::min(caret_ + 1, int(chars_.size())), blink_ = 0;
  if (Input::GetKeyDown(SDLK_HOME)) caret_ = 0;
  if (Input::GetKeyDown(SDLK_END)) caret_ = int(chars_.size());
  Refresh();
  if (Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER)) {
    EndEdit();
    submit_.Invoke(text);
  }
}

void InputField::Refresh() {
  const std::string& comp = I().composition;
  bool composing = focused_ && !comp.empty();
  if (textComponent) {
    if (composing) {
      // The preview goes into a copy; chars_ and text stay as committed.
      std::u32string shown = chars_;
      shown.insert(size_t(std::clamp(caret_, 0, int(shown.size()))), DecodeUtf8(comp));
      std::string s = EncodeUtf8(shown);
      if (s != textComponent->GetText()) textComponent->SetText(std::move(s));
    } else if (textComponent->GetText() != text) {
      textComponent->SetText(text);
    }
  }
  if (placeholder) {
    bool show = chars_.empty() && !composing;
    if (placeholder->ActiveSelf() != show) placeholder->SetActive(show);
  }
}

void InputField::Draw(UiDrawContext& ctx) {
  // Visible for the first half of each second; setting blink_ to 0 shows the caret at once.
  if (!focused_ || !textComponent || std::fmod(blink_, 1.0f) >= 0.5f) return;
  // The caret sits after the preview: position 3 with 2 composed characters gives 5.
  int at = caret_ + int(DecodeUtf8(I().composition).size());
  Rect c = textComponent->CaretRect(at);
  // From the label's space to this node's.
  Affine m = UiWorldMatrix(GetNode()).Inverse() * UiWorldMatrix(textComponent->GetNode());
  float w = caretWidth;
  const Vec2 p[4] = {m.Apply({c.x, c.y}), m.Apply({c.x + w, c.y}), m.Apply({c.x + w, c.y + c.h}), m.Apply({c.x, c.y + c.h})};
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  Color col = caretColor;
  col.a *= ctx.Alpha();
  ctx.AddQuad(nullptr, p, uv, col);
}

}  // namespace engine
