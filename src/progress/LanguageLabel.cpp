#include "src/progress/LanguageLabel.h"

#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"
#include "src/core/EventManager.h"
#include "src/util/GameTool.h"

void LanguageLabel::Awake() { EventManager::Add(GameEvent::Language, this, &LanguageLabel::Refresh); }

void LanguageLabel::Start() { Refresh(); }

void LanguageLabel::OnDestroy() { EventManager::Remove(GameEvent::Language, this, &LanguageLabel::Refresh); }

void LanguageLabel::Refresh() {
  std::string text = GameTool::GetLanguage(languageID);
  if (auto* typer = GetComponent<engine::TextTyper>()) {
    typer->Play(std::move(text));
    return;
  }
  if (auto* label = GetComponent<engine::Text>()) label->SetText(std::move(text));
}
