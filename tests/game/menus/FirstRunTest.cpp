/*
 * Drives the first start of the real program through its widgets: pick a language, type a name,
 * confirm it, arrive at the menu. StartFirstRun has to come first in each test, because it loads
 * the scene and fills the field and button pointers that the checks read. Input goes in as clicks,
 * typed text or injected keys, a frame or more is stepped where the result needs one, and then
 * widgets, static game data and the save text are compared. The confirmed name is followed to the
 * end: setting, file and next scene.
 */
#include <cstdint>

#include "MenusFixture.h"
#include "engine/input/Input.h"
#include "engine/platform/Clock.h"
#include "engine/ui/InputField.h"
#include "src/core/GameControl.h"
#include "src/progress/LanguageData.h"
#include "engine/ui/View.h"

namespace {

using engine::SceneManager;

constexpr const char* LANGUAGE_PAGE = "Canvas/FirstRun/Language";
constexpr const char* NAME_PAGE = "Canvas/FirstRun/Name";
constexpr const char* LANGUAGES = "Canvas/FirstRun/Language/Panel/List/";
constexpr const char* FIELD = "Canvas/FirstRun/Name/Panel/Input";
constexpr const char* OK = "Canvas/FirstRun/Name/Panel/OK";

class FirstRunTest : public MenusTest {
 protected:
  // A first start: no save file, the language page up.
  void StartFirstRun() {
    // Build scene 0 is the one named FirstStart. The widget pointers are looked up after the load,
    // since they belong to the nodes of this scene and would not outlive it.
    SceneManager::LoadSceneNow(0);
    Step(2);
    ASSERT_EQ(ActiveScene(), "FirstStart");
    field = Find(FIELD)->GetComponent<engine::InputField>();
    ok = ButtonAt(OK);
  }
  void Type(const std::string& text) {
    // An empty string from the driver means success; otherwise it carries the reason, which the
    // failed assertion prints.
    ASSERT_EQ(UiDriver::Type(text), "");
    Step(1);
  }
  engine::InputField* field = nullptr;
  engine::Button* ok = nullptr;
};

TEST_F(FirstRunTest, TheLanguageComesFirstThenTheNameAndTheConfirmedNameIsKeptWithItsNumber) {
  engine::Clock::SetForTests({2026, 3, 1, 12, 0, 0});
  // The same instant as the fixed clock, so it can be subtracted from the stored number later to
  // leave only the random part.
  const std::int64_t now = engine::DateTime{2026, 3, 1, 12, 0, 0}.SecondsSince1970();
  StartFirstRun();
  EXPECT_TRUE(Shown(LANGUAGE_PAGE));
  EXPECT_FALSE(Shown(NAME_PAGE));
  // One button per language table, each with the language's own name.
  EXPECT_EQ(TextAt(std::string(LANGUAGES) + "Language0/Label"), "English");
  EXPECT_EQ(TextAt(std::string(LANGUAGES) + "Language1/Label"), GameControl::Instance->language[1]->showName);

  ASSERT_EQ(UiDriver::Click(std::string(LANGUAGES) + "Language1"), "");
  Step(1);
  ASSERT_NE(GameData::language, nullptr);
  EXPECT_EQ(GameData::language->Name, "Chinese");
  EXPECT_FALSE(Shown(LANGUAGE_PAGE));
  EXPECT_TRUE(Shown(NAME_PAGE));
  EXPECT_EQ(TextAt("Canvas/FirstRun/Name/Panel/Title"), GameData::language->language[421]);
  // One frame after the click the fade has barely begun, hence a bound instead of an exact value.
  EXPECT_LT(Find(NAME_PAGE)->GetComponent<engine::CanvasGroup>()->alpha, 0.2f) << "the name page fades in";
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(Find(NAME_PAGE)->GetComponent<engine::CanvasGroup>()->alpha, 1);
  EXPECT_FALSE(ok->IsInteractable());

  // The field has the focus at once; what the name may not hold never reaches it.
  ASSERT_TRUE(field->IsFocused());
  Type("@,|&");
  EXPECT_EQ(field->GetText(), "");
  EXPECT_FALSE(ok->IsInteractable()) << "a name of removed characters only is empty";
  // Dropping '@' and ',' leaves 小明Bob123456789, which is 2 + 3 + 9 = 14 units; the cut to ten
  // keeps 小明Bob12345.
  Type("小明@Bob,123456789");
  EXPECT_EQ(field->GetText(), "小明Bob12345") << "ten characters, the removed ones not counted";
  EXPECT_TRUE(ok->IsInteractable());

  ASSERT_EQ(UiDriver::Click(OK), "");
  Step(1);
  ASSERT_FALSE(engine::UiEvents::History().empty());
  EXPECT_EQ(engine::UiEvents::History().back(), "InitOver");
  const std::string& stored = SettingData::Setting_Name;
  const size_t at = stored.find('@');
  ASSERT_NE(at, std::string::npos) << stored;
  EXPECT_EQ(stored.substr(0, at), "小明Bob12345");
  // The number is today's seconds plus a draw of 0..7999 hundred-thousands, wrapping at 32 bits.
  const auto n = std::uint32_t(std::stoll(stored.substr(at + 1)));
  // Unsigned subtraction undoes the wrap, even when the number was stored as negative. With a draw
  // of 4 the difference is 400000, and dividing by 100000 gives 4 back with no remainder.
  const std::uint32_t draw = (n - std::uint32_t(now)) / 100000u;
  EXPECT_EQ((n - std::uint32_t(now)) % 100000u, 0u) << stored;
  EXPECT_LE(draw, 7999u) << stored;
  EXPECT_TRUE(FileHas("SET_N," + stored)) << FileText();
  EXPECT_TRUE(FileHas("SET_L,1")) << FileText();

  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  // The next start goes straight to the menu.
  EXPECT_EQ(GameData::State, GameState::Login);
}

TEST_F(FirstRunTest, APasteOfThousandsOfCharactersIsCutAndTheConfirmButtonFollowsEveryChange) {
  StartFirstRun();
  ASSERT_EQ(UiDriver::Click(std::string(LANGUAGES) + "Language0"), "");
  Step(1);
  std::string paste;
  for (int i = 0; i < 3000; ++i) paste += "\xF0\x9F\x90\xBC";  // pandas, two UTF-16 units each
  Type(paste);
  // A panda takes four bytes in the string but two of the ten units allowed, so five fit: 5 * 4 =
  // 20 bytes.
  EXPECT_EQ(field->GetText(), paste.substr(0, 5 * 4)) << "five whole pandas";
  EXPECT_TRUE(ok->IsInteractable());
  // No frame is stepped after SetText here, so the button has to follow the change within the call
  // itself.
  field->SetText("");
  EXPECT_FALSE(ok->IsInteractable());
  field->SetText("   ");
  EXPECT_FALSE(ok->IsInteractable()) << "spaces alone are no name";
  // Showing the screen again starts over on the language page, the button off.
  auto* screen = Find("Canvas/FirstRun")->GetComponent<engine::View>();
  // Both calls are checked without a step in between or after, so the reset to the language page
  // may not wait for a fade.
  screen->Hide(true);
  screen->Show(true);
  EXPECT_TRUE(Shown(LANGUAGE_PAGE));
  EXPECT_FALSE(Shown(NAME_PAGE));
  EXPECT_FALSE(ok->IsInteractable());
  EXPECT_TRUE(SettingData::Setting_Name.empty()) << "nothing is stored before the name is confirmed";
}

TEST_F(FirstRunTest, ReturnInTheNameFieldConfirmsTheNameOnceItHoldsOne) {
  StartFirstRun();
  ASSERT_EQ(UiDriver::Click(std::string(LANGUAGES) + "Language0"), "");
  Step(1);
  auto pressReturn = [&] {
    engine::Input::InjectKey(SDLK_RETURN, true);
    Step(1);
    engine::Input::InjectKey(SDLK_RETURN, false);
    Step(1);
  };
  ASSERT_TRUE(field->IsFocused());
  pressReturn();
  // The history may hold events from before the key press, so only the last entry is compared.
  EXPECT_TRUE(engine::UiEvents::History().empty() || engine::UiEvents::History().back() != "InitOver")
      << "an empty name is not confirmed";
  EXPECT_TRUE(SettingData::Setting_Name.empty());
  ASSERT_EQ(UiDriver::Click(FIELD), "");  // back into the field, as a player would
  Step(1);
  Type("Mei");
  pressReturn();
  ASSERT_FALSE(engine::UiEvents::History().empty());
  EXPECT_EQ(engine::UiEvents::History().back(), "InitOver");
  // Only the name and its '@' are compared, because the clock is not fixed in this test and the
  // number differs from run to run.
  EXPECT_EQ(SettingData::Setting_Name.substr(0, 4), "Mei@");
}

}  // namespace
