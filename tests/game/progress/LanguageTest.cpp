/*
 * Covers the path from a text id to the words shown: the lookup in the current table, the filling
 * of numbered places, and the choice of the table itself. GetLanguage falls back to the id as text
 * when there is no table or no such entry, so a lookup always yields something to show. FormatText
 * is tested directly as well, with texts that are not in a table.
 */
#include "ProgressFixture.h"

#include "src/util/GameTool.h"

namespace {

using LanguageTest = ProgressTest;

TEST_F(LanguageTest, LookupsWithAndWithoutArguments) {
  EXPECT_EQ(GameTool::GetLanguage(37), "37");  // no language chosen yet
  EXPECT_EQ(GameTool::GetLanguage(0, {"x"}), "0");

  // Four texts, so the valid ids are 0 to 3 and id 4 is the first one past the end.
  UseTable({"zero", "You got {0} diamonds!", "{1} before {0}", "no places"});
  struct Case {
    int id;
    std::vector<std::string> args;
    const char* text;
  };
  const Case cases[] = {
      {0, {}, "zero"},
      {1, {"100"}, "You got 100 diamonds!"},
      {1, {}, "You got {0} diamonds!"},  // without arguments the places stay
      {2, {"a", "b"}, "b before a"},
      {3, {"x"}, "no places"},
      {4, {}, "4"},  // the table's length: the id, not an error
      {4, {"x"}, "4"},
      {1000000, {}, "1000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(GameTool::GetLanguage(c.id, c.args), c.text) << c.id;
}

TEST_F(LanguageTest, CompositeFormatting) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    const char* result;
  };
  // A place is replaced only if its braces close and its index names an argument; otherwise the
  // text stays as written, including an index too long for an integer. Doubled braces give single
  // ones, and a format or width after the index is accepted but has no effect: {0:D2} with 7 gives
  // 7, not 07.
  const Case cases[] = {
      {"{0}{0}", {"ab"}, "abab"},
      {"{{0}} is {0}", {"x"}, "{0} is x"},
      {"{1}", {"x"}, "{1}"},  // no such argument: left as written
      {"{0:D2} and {0,5}", {"7"}, "7 and 7"},
      {"{ 0} {0", {"x"}, "{ 0} {0"},
      {"}{", {"x"}, "}{"},
      {"{-1}", {"x"}, "{-1}"},
      {"{99999999999999999999}", {"x"}, "{99999999999999999999}"},
      {"<size=110%><#000080>{0}</color></size>", {"5"}, "<size=110%><#000080>5</color></size>"},
      {"价格 {0} 钻石", {"50"}, "价格 50 钻石"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.text, c.args), c.result) << c.text;
}

TEST_F(LanguageTest, ChoosingALanguage) {
  LanguageData* en = UseTable({"hello"});
  LanguageData* zh = AddAsset<LanguageData>("zh");
  zh->showName = "简体中文";
  zh->language = {"你好"};
  control->language.push_back(zh);
  GameData::language = nullptr;

  // Static because the listener is a plain function pointer and its lambda can't capture a local;
  // the assignment below restarts the count if the test is repeated in one process.
  static int events = 0;
  events = 0;
  EventManager::Add(GameEvent::Language, +[] { ++events; });
  control->ChooseLanguage(1);
  EXPECT_EQ(GameData::language, zh);
  EXPECT_EQ(SettingData::Setting_Langage, 1);
  EXPECT_EQ(GameTool::GetLanguage(0), "你好");
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(SaveManager::Contain("SET_L"));  // stored by the next settings save

  // The table list holds two entries, so 2 is the first index past its end. A refused index must
  // also raise no event.
  control->ChooseLanguage(2);  // no such table: nothing changes
  control->ChooseLanguage(-1);
  EXPECT_EQ(GameData::language, zh);
  EXPECT_EQ(SettingData::Setting_Langage, 1);
  EXPECT_EQ(events, 1);
  control->ChooseLanguage(0);
  EXPECT_EQ(GameData::language, en);
}

}  // namespace
