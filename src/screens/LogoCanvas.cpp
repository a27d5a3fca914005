/*
 * Takes a new player through picking a language and typing a name. Every edit passes through
 * ChangeName, which filters and cuts the text, puts the result in trueText and the field, and
 * switches the confirm button. SureName then reads only trueText, so the stored name has been
 * through the filter. confirmed_ lets one confirmation through per showing, and OnShow rearms it.
 */
#include "src/screens/LogoCanvas.h"

#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/platform/Clock.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/View.h"
#include "src/core/GameControl.h"
#include "src/core/Scenes.h"
#include "src/progress/LanguageData.h"
#include "src/progress/SettingData.h"
#include "src/util/ScriptHelper.h"

namespace {

// The characters a name may not hold: the separators of the save file's compound values (',',
// '&', '|', '@') and the other marks the ranking service reads specially.
constexpr std::u32string_view REMOVED = U"~!@#$%^&*()`;',/:<>?|";

bool Keep(char32_t c) {
  if (REMOVED.find(c) != std::u32string_view::npos) return false;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // control characters
  if (c == 0xFFFD) return false;  // what broken bytes read as (a cut character, half of a UTF-16 pair)
  return c <= 0x10FFFF;
}

int Utf16Units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace

void LogoCanvas::Fields(engine::FieldVisitor& f) {
  f("root1", root1);
  f("root2", root2);
  f("languageList", languageList);
  f("input", input);
  f("trueText", trueText);
  f("sureButton", sureButton);
  f("mask", mask);
  f("buttonSprites", buttonSprites);
}

std::string LogoCanvas::GetSafeValue(const std::string& value) {
  std::u32string chars = engine::DecodeUtf8(value);
  std::erase_if(chars, [](char32_t c) { return !Keep(c); });
  return engine::EncodeUtf8(chars);
}

std::string LogoCanvas::CutName(const std::string& value, int units) {
  std::u32string chars = engine::DecodeUtf8(value);
  size_t keep = 0;
  // keep stops at the first character that would pass the limit: with 10 units, nine letters and
  // then an emoji need 9 + 2 = 11, so only the nine letters stay.
  for (int used = 0; keep < chars.size(); ++keep) {
    used += Utf16Units(chars[keep]);
    if (used > units) break;
  }
  chars.resize(keep);
  return engine::EncodeUtf8(chars);
}

// Only the plain space counts as blank; an empty name fails too, since the search finds nothing.
bool LogoCanvas::CanConfirm(const std::string& name) { return name.find_first_not_of(' ') != std::string::npos; }

std::string LogoCanvas::MakeName(const std::string& name, std::int64_t seconds, int draw) {
  // 32-bit arithmetic that wraps: today's clock pushes many draws past the top, and the negative
  // number that gives is kept as it is.
  const auto s = std::uint32_t(std::int32_t(seconds));
  // Unsigned arithmetic wraps where signed overflow would be undefined. Seconds 1700000000 with
  // draw 10 give 1701000000; with draw 5000 the sum 2200000000 passes 2147483647 and is stored as
  // -2094967296.
  const auto n = std::int32_t(s + std::uint32_t(draw) * 100000u);
  return name + "@" + std::to_string(n);
}

void LogoCanvas::Awake() {
  if (auto* view = GetComponent<engine::View>())
    Own(view->Subscribe(engine::View::Event::ShowStarted, [this] { OnShow(); }));
  if (input) {
    Own(input->OnValueChanged([this](const std::string& s) { ChangeName(s); }));
    // Return in the field confirms the name as the button does (nothing while it is empty).
    Own(input->OnSubmit([this](const std::string&) { SureName(); }));
  }
  if (sureButton) Own(sureButton->OnClick([this] { SureName(); }));
  ScriptHelper::SetActive(mask, false);
  BuildLanguageButtons();
}

void LogoCanvas::BuildLanguageButtons() {
  if (!languageList || languageList->ChildCount() == 0) return;
  GameControl* gc = GameControl::Instance;
  const int count = gc ? int(gc->language.size()) : 0;
  engine::Node* templ = languageList->Child(0);
  while (languageList->ChildCount() < count) ScriptHelper::AddChild(languageList, templ);
  for (int i = 0; i < languageList->ChildCount(); ++i) {
    engine::Node* n = languageList->Child(i);
    // Surplus children are hidden, the template among them when there is no language. Past the
    // check below, i < count also means that gc is not null.
    n->SetActive(i < count);
    if (i >= count) continue;
    n->SetName("Language" + std::to_string(i));
    if (engine::Node* label = n->FindChild("Label"))
      if (auto* t = label->GetComponent<engine::Text>()) t->SetText(gc->language[size_t(i)]->showName);
    // Sprites repeat in turn: with three of them, button 4 gets sprite 1.
    if (!buttonSprites.empty())
      if (auto* image = n->GetComponent<engine::Image>()) image->SetSprite(buttonSprites[size_t(i) % buttonSprites.size()]);
    if (auto* b = n->GetComponent<engine::Button>()) b->SetClickHandler([this, i] { ChooseLanguage(i); });
  }
}

void LogoCanvas::OnShow() {
  confirmed_ = false;
  ScriptHelper::SetActive(root1, true);
  ScriptHelper::SetActive(root2, false);
  ScriptHelper::SetActive(mask, false);
  if (sureButton) sureButton->SetInteractable(false);
}

void LogoCanvas::ChooseLanguage(int index) {
  if (GameControl::Instance) GameControl::Instance->ChooseLanguage(index);
  ScriptHelper::SetActive(root1, false);
  ScriptHelper::SetActive(root2, true);
  if (auto* group = root2 ? root2->GetComponent<engine::CanvasGroup>() : nullptr) {
    // A fade left from an earlier choice would keep driving alpha against the new one.
    engine::Tweens::Kill(group);
    group->alpha = 0;
    engine::UiTweens::Fade(group, 1, PAGE_FADE).SetUpdate(true);
  }
  // The name can be typed at once.
  if (input) {
    // Text already in the field has caused no new change event, so it is run through here to set
    // trueText and the button.
    ChangeName(input->GetText());
    input->Focus();
  }
}

void LogoCanvas::ChangeName(const std::string& s) {
  const std::string name = CutName(GetSafeValue(s));
  if (trueText) trueText->SetText(name);
  // Written back without notice, or the field's change event would call this method again; equal
  // text is left alone.
  if (input && input->GetText() != name) input->SetTextWithoutNotify(name);
  if (sureButton) sureButton->SetInteractable(CanConfirm(name));
}

void LogoCanvas::SureName() {
  if (confirmed_) return;
  const std::string name = trueText ? trueText->GetText() : std::string();
  if (!CanConfirm(name)) return;
  // Set before the number is drawn, so the button and Return together cannot produce a second
  // name.
  confirmed_ = true;
  const std::int64_t seconds = engine::Clock::UtcNow().SecondsSince1970();
  // The filter removes '@', so the one added here is the only one in the stored name.
  SettingData::Setting_Name = MakeName(name, seconds, engine::Random::Int(0, DRAW_MAX));
  if (input) input->EndEdit();
  ScriptHelper::SetActive(mask, true);
  PlayClosingTransition();
  engine::UiEvents::Send(DONE_EVENT);
  SettingData::Save();
}
