#include "src/progress/LanguageLabel.h"

#include "src/core/EventManager.h"
#include "src/util/GameTool.h"

#if __has_include("engine/ui/Text.h") && __has_include("engine/ui/TextTyper.h")
#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"
#define LANGUAGE_LABEL_HAS_UI 1
#endif

void LanguageLabel::Awake() { EventManager::Add(GameEvent::Language, this, &LanguageLabel::Refresh); }

void LanguageLabel::Start() { Refresh(); }

void LanguageLabel::OnDestroy() { EventManager::Remove(GameEvent::Language, this, &LanguageLabel::Refresh); }

void LanguageLabel::Refresh() {
  std::string text = GameTool::GetLanguage(languageID);
#ifdef LANGUAGE_LABEL_HAS_UI
  if (auto* typer = GetComponent<engine::TextTyper>()) {
    typer->Play(text);
    return;
  }
  if (auto* label = GetComponent<engine::Text>()) label->SetText(text);
#else
  (void)text;
#endif
}
