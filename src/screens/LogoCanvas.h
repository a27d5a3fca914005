#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class CanvasGroup;
class InputField;
class Sprite;
class Text;
}  // namespace engine

// The first-run screen: the language page, then the name page. The confirmed name is the
// player's identity in the online rankings: the typed name, '@' and a number that makes it
// unique. Confirming sends "InitOver" (whose authored navigation goes on to the menu) and saves
// the settings.
class LogoCanvas : public engine::Component {
 public:
  engine::Node* root1 = nullptr;         // the language page
  engine::Node* root2 = nullptr;         // the name page; fades in through its canvas group
  engine::Node* languageList = nullptr;  // one button per language table; the first child is the template
  engine::InputField* input = nullptr;
  engine::Text* trueText = nullptr;      // the accepted (filtered and shortened) name
  engine::Button* sureButton = nullptr;
  engine::Weak<engine::Node> mask;       // full-screen input blocker once the name is confirmed
  std::vector<engine::Sprite*> buttonSprites;  // the language buttons' looks, in turn

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;

  // When the screen's view shows: the language page, the confirm button off.
  void OnShow();
  // A language button: that language becomes current, and the name page fades in.
  void ChooseLanguage(int index);
  // The field's every change: filtered, cut to its first characters, fed back to the field.
  void ChangeName(const std::string& s);
  void SureName();

  // The typed name without the characters the save file and the ranking reserve for themselves
  // ("~!@#$%^&*();',/:<>?|" and the grave accent), without control characters and without
  // anything that is not a Unicode scalar value (so what is left is always valid UTF-8).
  static std::string GetSafeValue(const std::string& value);
  // At most `units` UTF-16 code units of whole characters: a character outside the basic plane
  // (two units) stays whole or goes whole.
  static std::string CutName(const std::string& value, int units = NAME_UNITS);
  // Whether a filtered name can be confirmed: it has something besides spaces.
  static bool CanConfirm(const std::string& name);
  // The stored name: `name`, '@', then seconds + draw * 100000 in wrapping 32-bit arithmetic.
  static std::string MakeName(const std::string& name, std::int64_t seconds, int draw);

  static constexpr int NAME_UNITS = 10;
  static constexpr int DRAW_MAX = 7999;
  static constexpr float PAGE_FADE = 0.5f;
  static constexpr const char* DONE_EVENT = "InitOver";

 private:
  void BuildLanguageButtons();
  bool confirmed_ = false;
};
