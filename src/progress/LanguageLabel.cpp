/*
 * Shows the text of languageID at Start and again at each Language event.
 */
#include "src/progress/LanguageLabel.h"

#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"
#include "src/core/EventManager.h"
#include "src/util/GameTool.h"

void LanguageLabel::Awake() { Own(EventManager::Subscribe(GameEvent::Language, this, &LanguageLabel::Refresh)); }

void LanguageLabel::Start() { Refresh(); }

void LanguageLabel::Refresh() {
  std::string text = GameTool::GetLanguage(languageID);
  // A typer takes precedence: it is given the text to play, and the label is not set here.
  if (auto* typer = GetComponent<engine::TextTyper>()) {
    typer->Play(std::move(text));
    return;
  }
  if (auto* label = GetComponent<engine::Text>()) label->SetText(std::move(text));
}
