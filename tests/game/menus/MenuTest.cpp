/*
 * Runs the main menu in the real program and checks what a player can see and press at given
 * moments. Each test starts from a save text passed to StartAtMenu, lets a stated time pass, then
 * acts by a click or a named UI event and looks at the menu, the overlay or the popup. The waits
 * matter, because the intro holds the overlay back for about a second and a new player's focus
 * comes in later still. Values kept in statics, such as the version flag and the service settings,
 * are put back by the test that changes them.
 */
#include "AppVersion.h"
#include "MenusFixture.h"
#include "engine/render/Animator.h"
#include "engine/render/ScreenTransition.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/View.h"
#include "src/core/EventManager.h"
#include "src/progress/DailyData.h"
#include "src/screens/LoginCanvas.h"
#include "src/screens/TipPop.h"
#include "src/services/ServiceConfig.h"
#include "src/services/VersionManager.h"
#include "src/core/ConstValue.h"
#include "src/core/GameControl.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "src/util/GameTool.h"

namespace {

using engine::SceneManager;

constexpr const char* CLASSIC = "Canvas/Menu/Classic";
constexpr const char* TIMED = "Canvas/Menu/Timed";

class MenuTest : public MenusTest {
 protected:
  // Looked up afresh on each call, so it stays right after a test loads the menu scene again. It
  // gives null when the scene has no such node.
  LoginCanvas* Menu() const {
    engine::Node* n = Find("Canvas/Menu");
    return n ? n->GetComponent<LoginCanvas>() : nullptr;
  }
  // Needs the menu to be loaded, since the result of Menu() is used without a null check.
  float FocusAlpha() const { return Menu()->guildFocus->alpha; }
  // The popup's instance may not exist yet, and that counts as not shown.
  static bool PopupUp() { return TipPop::Instance && TipPop::Instance->tipPop->IsShown(); }
};

// Who counts as a new player: the runs played in either mode, as the save store keeps them.
struct FirstPlayerCase {
  const char* what;
  // Appended to the common save, which has no play counts of its own. An empty string therefore
  // stands for a player without any saved run.
  std::string counts;  // save lines
  bool isNew;
};

class FirstPlayerTest : public MenuTest, public ::testing::WithParamInterface<FirstPlayerCase> {};

TEST_P(FirstPlayerTest, ANewPlayerMayOnlyStartTheFirstRunAndSeesTheFocusFadeInAfterThreeSeconds) {
  const FirstPlayerCase& c = GetParam();
  StartAtMenu(Save(c.counts));
  EXPECT_EQ(LoginCanvas::IsNewPlayer(LoginCanvas::PlayedRuns()), c.isNew) << c.what;
  EXPECT_TRUE(ButtonAt(CLASSIC)->IsInteractable()) << c.what;
  EXPECT_EQ(ButtonAt(TIMED)->IsInteractable(), !c.isNew) << c.what;
  // From the screen's start: nothing before 3 s, fully there by 3.5 s; never for others.
  Seconds(2.9f);
  EXPECT_FLOAT_EQ(FocusAlpha(), 0) << c.what;
  // The waits add up: 2.9 s is before the fade, 3.2 s falls inside it and 3.6 s lies after its
  // end. The middle check is made for new players only, as the alpha of others stays 0.
  Seconds(0.3f);
  if (c.isNew) {
    EXPECT_GT(FocusAlpha(), 0) << c.what;
    EXPECT_LT(FocusAlpha(), 1) << c.what;
  }
  Seconds(0.4f);
  EXPECT_FLOAT_EQ(FocusAlpha(), c.isNew ? 1 : 0) << c.what;
}

// A count of 0 is treated like a missing line, and a run in either mode is enough to end the new
// player's state. The last case has Timed runs only and would fail if Classic alone were counted.
INSTANTIATE_TEST_SUITE_P(Counts, FirstPlayerTest,
                         ::testing::Values(FirstPlayerCase{"no run saved", "", true},
                                           FirstPlayerCase{"both counts 0", "PLAYCOUNT0,0\nPLAYCOUNT1,0\n", true},
                                           FirstPlayerCase{"one Classic run", "PLAYCOUNT0,1\n", false},
                                           FirstPlayerCase{"Timed runs only", "PLAYCOUNT1,2\n", false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MenuTest, TheIntroShowsTheVersionThenBringsTheOverlayAndLetsGoOfTheScreen) {
  StartAtMenu(Save("PLAYCOUNT0,3\n"));
  EXPECT_EQ(TextAt("Canvas/Menu/Version"), std::string("v") + APP_VERSION);
  auto* animator = Menu()->GetComponent<engine::Animator>();
  // Checks fall at 0.5 s, 1.1 s and 2.3 s. The overlay comes between the first two, while the
  // animator is still on at 1.1 s and must be off by 2.3 s.
  Seconds(0.5f);
  EXPECT_FALSE(overlay->buttonRoot->ActiveInHierarchy()) << "the overlay waits for the intro's end";
  EXPECT_TRUE(animator->Enabled());
  Seconds(0.6f);
  EXPECT_TRUE(overlay->buttonRoot->ActiveInHierarchy());
  EXPECT_TRUE(overlay->resRoot->GetNode()->ActiveInHierarchy());
  EXPECT_TRUE(overlay->taskRoot->GetNode()->ActiveInHierarchy());
  // The overlay's settings button answers here: the menu's settings screen listens.
  EXPECT_GT(engine::UiEvents::ListenerCount("OpenSetting"), 0);
  EXPECT_TRUE(animator->Enabled());
  Seconds(1.2f);
  EXPECT_FALSE(animator->Enabled()) << "1.1 s after the intro's end";
  EXPECT_FALSE(overlay->tipRoot->GetNode()->ActiveSelf()) << "no newer version, no tip";

  // With a newer version reported, the intro's end says so.
  VersionManager::HasNew = true;
  SceneManager::LoadSceneNow(1);
  Seconds(1.1f);
  VersionManager::HasNew = false;
  EXPECT_TRUE(overlay->tipRoot->GetNode()->ActiveSelf());
  EXPECT_EQ(Text(overlay->tipLabel), GameTool::GetLanguage(85));
  EXPECT_EQ(overlay->tipImage->GetSprite(), GameControl::Instance->GetSprite(ConstValue::SPRITE_SETTING));
}

TEST_F(MenuTest, QuitAsksFirstDecliningChangesNothingAndLeavingLeavesTheSaveWhole) {
  StartAtMenu(Save());
  Seconds(1.5f);
  // Both are events of other screens. They are sent while the popup is closed, so a menu that
  // reacted to any event name would show up here.
  engine::UiEvents::Send("Pause");
  engine::UiEvents::Send("OpenResult");
  Step(1);
  EXPECT_FALSE(PopupUp()) << "only \"Quit\" is the menu's";

  // Escape on the menu, with nothing open, is "Quit".
  engine::UiNavigation::Back();
  Seconds(0.5f);
  ASSERT_TRUE(PopupUp());
  EXPECT_EQ(Text(TipPop::Instance->titleLabel), GameTool::GetLanguage(9));
  EXPECT_EQ(Text(TipPop::Instance->aboutLabel), GameTool::GetLanguage(77));
  std::vector<std::string> buttons;
  // The buttons are gathered in this fixed order, not in their order on screen, so the expected
  // list must name Back before Yes.
  for (engine::Button* b : {TipPop::Instance->doubleButton, TipPop::Instance->getButton, TipPop::Instance->freeButton,
                            TipPop::Instance->costButton, TipPop::Instance->backButton, TipPop::Instance->yesButton})
    if (b->GetNode()->ActiveSelf()) buttons.push_back(b->GetNode()->Name());
  EXPECT_EQ(buttons, (std::vector<std::string>{"Back", "Yes"}));
  // Taken while the popup is open, so the comparison at the end covers both the declined and the
  // accepted question.
  const std::string before = FileText();
  ASSERT_EQ(UiDriver::Click(TipPop::Instance->backButton, "Back"), "");
  Seconds(0.5f);
  EXPECT_FALSE(PopupUp());
  EXPECT_FALSE(engine::App::QuitRequested());
  EXPECT_EQ(ActiveScene(), "Menu");

  // Sent directly this time; it must lead to the same popup that Escape opened above.
  engine::UiEvents::Send("Quit");
  Seconds(0.5f);
  ASSERT_EQ(UiDriver::Click(TipPop::Instance->yesButton, "Yes"), "");
  Step(2);
  EXPECT_TRUE(engine::App::QuitRequested());
  EXPECT_EQ(FileText(), before) << "leaving writes nothing";
}

TEST_F(MenuTest, AChosenModeClosesTheScreenBlocksEveryOtherButtonAndStartsThatRun) {
  StartAtMenu(Save("PLAYCOUNT0,1\n"));
  Seconds(1.2f);
  ASSERT_EQ(UiDriver::Click(TIMED), "");
  EXPECT_EQ(GameData::Mode, GameMode::Timed);
  EXPECT_TRUE(engine::ScreenTransition::IsPlaying());
  Step(1);
  // A failed click returns its reason as text. Looking for "covered" proves that the button is
  // blocked by something lying over it and is not merely missing or switched off.
  EXPECT_NE(UiDriver::Click(CLASSIC).find("covered"), std::string::npos);
  EXPECT_NE(UiDriver::Click("Canvas/Menu/Rate").find("covered"), std::string::npos);
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Game"; }, 60));
  EXPECT_EQ(GameData::Mode, GameMode::Timed);
}

TEST_F(MenuTest, AnAdvertThatBecomesReadyBringsTheLootBoxIn) {
  StartAtMenu(Save("PLAYCOUNT0,1\n"));
  TestAdverts* ads = InstallAdverts(false);
  // Loot is left and its time passed five seconds ago, so the advert is the one condition still
  // unmet.
  DailyData::LootCount = 3;
  DailyData::NextLootTime = DailyData::GetSecond() - 5;
  Seconds(1.2f);
  EXPECT_FALSE(overlay->lootRoot->GetNode()->ActiveSelf()) << "no advert, no box";
  // The flag goes up before the event, because whoever answers ReadyAD has to find the advert
  // ready at that moment.
  ads->ready = true;
  EventManager::Do(GameEvent::ReadyAD);
  Step(1);
  EXPECT_TRUE(overlay->lootRoot->GetNode()->ActiveSelf());
}

TEST_F(MenuTest, TheStorePageButtonsOpenTheirLinksAndAnEmptyLinkHidesItsButton) {
  // A full copy, not a reference: it still holds the original links after Set has replaced the
  // settings, and is used to restore them at the end.
  const ServiceSettings shipped = ServiceConfig::Get();
  StartAtMenu(Save("PLAYCOUNT0,1\n"));
  Seconds(1.2f);
  ASSERT_EQ(UiDriver::Click("Canvas/Menu/Rate"), "");
  ASSERT_EQ(UiDriver::Click("Canvas/Menu/More"), "");
  // The fixture's opener collects the links in click order, Rate before More.
  EXPECT_EQ(opened, (std::vector<std::string>{shipped.STORE_URL_GAME, shipped.STORE_URL_OTHER}));

  ServiceSettings noOther = shipped;
  noOther.STORE_URL_OTHER.clear();
  // The scene is loaded again after the change, so the buttons are set up with the empty link in
  // place.
  ServiceConfig::Set(noOther);
  SceneManager::LoadSceneNow(1);
  Step(2);
  EXPECT_TRUE(Shown("Canvas/Menu/Rate"));
  EXPECT_FALSE(Shown("Canvas/Menu/More"));
  ServiceConfig::Set(shipped);
}

}  // namespace

namespace {

TEST_F(MenuTest, TheMenuLivesWhileItWaitsItsCharactersBreatheAndHopAndLeavesDriftPastTakingNoTouch) {
  StartAtMenu(Save("PLAYCOUNT0,1\n"));
  Seconds(1.2f);  // past the intro
  engine::Node* leaves = Find("Canvas/Leaves");
  ASSERT_NE(leaves, nullptr);
  ASSERT_GT(leaves->ChildCount(), 0);
  // Start positions by child index. The later loop compares the same indices, which relies on the
  // leaves keeping their order under the parent.
  std::vector<engine::Vec2> before;
  for (int i = 0; i < leaves->ChildCount(); ++i) {
    auto* image = leaves->Child(i)->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->raycastTarget) << "a leaf never stands between a finger and a button";
    before.push_back(engine::RectTransform::Of(leaves->Child(i))->GetAnchoredPosition());
  }
  engine::RectTransform* hero = engine::RectTransform::Of(Find("Canvas/Menu/Heroes/P1"));
  const float restY = hero->GetAnchoredPosition().y;
  // Both scale extremes start from the rest scale of 1 and follow the y scale, so a figure that
  // stood still would leave them at 1 and fail the checks on 1.02 and 0.98.
  float highest = restY, widest = 1, narrowest = 1;
  // 360 frames are sampled one by one, because a hop or a breath is brief and a single look at the
  // end could miss its peak.
  for (int i = 0; i < 6 * 60; ++i) {
    Step(1);
    highest = std::max(highest, hero->GetAnchoredPosition().y);
    widest = std::max(widest, hero->GetNode()->LocalScale().y);
    narrowest = std::min(narrowest, hero->GetNode()->LocalScale().y);
  }
  for (int i = 0; i < leaves->ChildCount(); ++i) {
    engine::Vec2 now = engine::RectTransform::Of(leaves->Child(i))->GetAnchoredPosition();
    EXPECT_NE(now.y, before[size_t(i)].y) << "leaf " << i << " drifts";
  }
  EXPECT_GT(highest, restY + 20) << "a hop";
  EXPECT_GT(widest, 1.02f) << "a breath";
  EXPECT_LT(narrowest, 0.98f);
  EXPECT_LT(widest, 1.15f) << "only a little";
  EXPECT_EQ(UiDriver::Click(CLASSIC), "") << "the buttons under the leaves still answer";
}

}  // namespace
