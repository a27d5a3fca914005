#pragma once
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

// A one-line text field: tapping it starts SDL text input (with the platform's input method:
// the text being composed shows at the caret), typed text goes in at the caret up to the
// character limit, Ctrl+V (or Shift+Insert) pastes the clipboard, Backspace/Delete/arrows/
// Home/End edit, Return or selecting something else ends the edit. Headless runs type through
// Input::InjectText like a keyboard.
class InputField : public Selectable, public UiDrawable {
 public:
  std::string text;
  int characterLimit = 0;  // characters (not bytes); 0: no limit
  Text* textComponent = nullptr;
  Node* placeholder = nullptr;  // shown while the field is empty
  Color caretColor{0.2f, 0.2f, 0.2f, 1};
  float caretWidth = 3;

  void Fields(FieldVisitor& f) override;
  void Awake() override;
  void OnDisable() override;
  void Update() override;

  const std::string& GetText() const { return text; }
  // Notifies when the text changes (the limit applies).
  void SetText(std::string t);
  void SetTextWithoutNotify(std::string t);
  // Typed text, inserted at the caret.
  void Insert(const std::string& utf8);
  // The clipboard's text, inserted at the caret as if typed (line breaks and other control
  // characters dropped).
  void Paste();
  void Backspace();

  bool IsFocused() const { return focused_; }
  void Focus();
  void EndEdit();
  int CaretPosition() const { return caret_; }

  // A listener for as long as the returned token lives (see Component::Own).
  [[nodiscard]] Subscription OnValueChanged(std::function<void(const std::string&)> fn) {
    return changed_.Subscribe(std::move(fn));
  }
  int AddValueChanged(std::function<void(const std::string&)> fn) { return changed_.Add(std::move(fn)); }
  void RemoveValueChanged(int id) { changed_.Remove(id); }
  int AddEndEdit(std::function<void(const std::string&)> fn) { return endEdit_.Add(std::move(fn)); }
  // Return (or keypad Enter) while editing: the edit ends, then these hear the text, as a form's
  // default button would.
  [[nodiscard]] Subscription OnSubmit(std::function<void(const std::string&)> fn) {
    return submit_.Subscribe(std::move(fn));
  }
  void RemoveEndEdit(int id) { endEdit_.Remove(id); }

  int PointerEvents() const override { return Selectable::PointerEvents(); }
  void OnPointerClick(const PointerEvent& e) override;
  void OnDeselect() override;

  void Draw(UiDrawContext& ctx) override;
  bool HitLocal(Vec2) const override { return false; }
  bool IsRaycastTarget() const override { return false; }

  // The text the input method is composing (SDL_TEXTEDITING), shown at the caret.
  static const std::string& Composition();

 private:
  void Apply(std::u32string chars, bool notify);
  void Refresh();
  std::u32string chars_;
  int caret_ = 0;
  bool focused_ = false;
  float blink_ = 0;
  CallbackList<const std::string&> changed_, endEdit_, submit_;
};

}  // namespace engine
