#include "src/app/Menus.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/Scenes.h"
#include "src/progress/LanguageData.h"
#include "src/progress/SettingData.h"

void ModeButton::Fields(engine::FieldVisitor& f) {
  f("mode", mode);
  f("mask", mask);
}

engine::AssetProblem ModeButton::Check() const {
  if (mode != int(GameMode::Classic) && mode != int(GameMode::Timed))
    return {"mode", "0 (Classic) or 1 (Timed), not " + std::to_string(mode)};
  return {};
}

void ModeButton::Awake() {
  if (mask) mask->SetActive(false);
  if (auto* b = GetComponent<engine::Button>()) handler_ = b->AddClickHandler([this] { ChooseMode(); });
}

void ModeButton::ChooseMode() {
  GameData::Mode = GameMode(mode);
  PlayClosingTransition();
  if (mask) mask->SetActive(true);
}

void LanguageButton::Fields(engine::FieldVisitor& f) {
  f("index", index);
  f("label", label);
  f("mask", mask);
}

engine::AssetProblem LanguageButton::Check() const {
  if (index < 0) return {"index", "a language table index is 0 or more"};
  return {};
}

void LanguageButton::Awake() {
  if (mask) mask->SetActive(false);
  if (auto* b = GetComponent<engine::Button>()) b->AddClickHandler([this] { ChooseLanguage(); });
}

void LanguageButton::Start() {
  GameControl* gc = GameControl::Instance;
  if (!gc || index >= int(gc->language.size())) {
    engine::Log::Warning("language button %d: there is no such language table; the button is hidden", index);
    GetNode()->SetActive(false);
    return;
  }
  if (label) label->SetText(gc->language[size_t(index)]->showName);
}

void LanguageButton::ChooseLanguage() {
  GameControl* gc = GameControl::Instance;
  if (!gc) return;
  gc->ChooseLanguage(index);
  // The choice is kept at once, so the next start goes straight to the menu.
  SettingData::Save();
  PlayClosingTransition();
  if (mask) mask->SetActive(true);
  engine::UiEvents::Send(DONE_EVENT);
}

void SceneMusic::Fields(engine::FieldVisitor& f) { f("music", music); }

void SceneMusic::Start() {
  if (music) playing_ = engine::SoundManager::Play(*music);
}

void SceneMusic::OnDestroy() {
  if (playing_) playing_->Stop();
  playing_.reset();
}

void RegisterMenuTypes() {
  engine::ComponentRegistry::Register<ModeButton>("ModeButton");
  engine::ComponentRegistry::Register<LanguageButton>("LanguageButton");
  engine::ComponentRegistry::Register<SceneMusic>("SceneMusic");
}
