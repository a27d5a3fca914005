/*
 * Follows on-screen labels through language changes. A label looks up its languageID when it
 * starts, on the first step after its creation, and again whenever ChooseLanguage raises the
 * Language event. The test walks one scene through no language, two choices, a late label and a
 * destroyed one, so each stage depends on the state left by the one before.
 */
#include "ProgressFixture.h"

#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"
#include "src/progress/LanguageLabel.h"

namespace {

using LanguageLabelTest = ProgressTest;

TEST_F(LanguageLabelTest, LabelsFollowTheChosenLanguage) {
  LanguageData* en = UseTable({"Hello", "Play"});
  LanguageData* zh = AddAsset<LanguageData>("zh");
  zh->language = {"你好", "开始"};
  // Replaces the list UseTable had appended to, which fixes the indexes passed to ChooseLanguage:
  // 0 is English, 1 is Chinese.
  control->language = {en, zh};
  // UseTable also made its table the current one; clearing it gives the state before a language is
  // chosen.
  GameData::language = nullptr;

  auto label = [](const char* name, int id, bool typer) {
    engine::Node* n = engine::Node::Create(name);
    auto* text = n->AddComponent<engine::Text>();
    if (typer) n->AddComponent<engine::TextTyper>();
    n->AddComponent<LanguageLabel>()->languageID = id;
    return text;
  };
  engine::Text* plain = label("Plain", 1, false);
  engine::App::Step(1);
  EXPECT_EQ(plain->GetText(), "1");  // no language yet: the id

  control->ChooseLanguage(0);
  EXPECT_EQ(plain->GetText(), "Play");
  engine::Text* typed = label("Typed", 0, true);
  engine::App::Step(1);
  EXPECT_EQ(typed->GetText(), "Hello");

  control->ChooseLanguage(1);
  EXPECT_EQ(plain->GetText(), "开始");
  EXPECT_EQ(typed->GetText(), "你好");
  EXPECT_TRUE(typed->GetNode()->GetComponent<engine::TextTyper>()->IsPlaying());  // revealed letter by letter

  // A label made after the change shows the new language when it starts.
  engine::Text* late = label("Late", 1, false);
  EXPECT_EQ(late->GetText(), "");
  engine::App::Step(1);
  EXPECT_EQ(late->GetText(), "开始");

  // A destroyed label no longer listens.
  const int listeners = EventManager::Count(GameEvent::Language);
  // The listener count is read only after another step, and the last language change then runs
  // with the destroyed label gone.
  engine::Node::Destroy(plain->GetNode());
  engine::App::Step(1);
  EXPECT_EQ(EventManager::Count(GameEvent::Language), listeners - 1);
  control->ChooseLanguage(0);
  EXPECT_EQ(late->GetText(), "Play");
}

}  // namespace
