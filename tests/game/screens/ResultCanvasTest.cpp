#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/audio/SoundManager.h"
#include "engine/ui/Image.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/app/UiDriver.h"
#include "src/core/PlayControl.h"
#include "src/progress/DailyData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/TaskData.h"
#include "src/screens/ResultCanvas.h"
#include "src/screens/TipPop.h"
#include "src/services/SDKManager.h"
#include "src/services/SharePanel.h"
#include "src/util/GameTool.h"

namespace {

using engine::Node;

class ResultCanvasTest : public ScreensTest {
 protected:
  engine::View* View() const { return ResultCanvas::Instance ? ResultCanvas::Instance->GetComponent<engine::View>() : nullptr; }
  bool Up() const { return View() && View()->IsShown() && !View()->IsAnimating(); }
  // The run ends as the run controller ends it, a revive offer declined as a player would, and
  // steps on until the result screen is up.
  void EndRun(int score) {
    GameData::Score = score;
    GameData::CacheScore = 0;
    PlayControl::Instance->GameOver();
    for (int frames = 0; !Up() && frames < 600; ++frames) {
      TipPop* pop = TipPop::Instance;
      if (pop && pop->tipPop->IsShown() && !pop->tipPop->IsAnimating()) UiDriver::Click(pop->backButton, "back");
      Step(1);
    }
    EXPECT_TRUE(Up()) << "the result screen did not open";
  }
  static float Pitch() { return engine::SoundManager::GetParameter("MusicPitch"); }
};

TEST_F(ResultCanvasTest, TheRewardIsTheScoresDiamondsOrTheMultiplierTimesThemUpToTheCap) {
  struct Case {
    int score, diamondAdd, diamondMax, reward;
  } cases[] = {
      {1234, 0, 10, 12},  // no multiplier: no cap either
      {1234, 2, 10, 20},  // capped, then multiplied
      {1234, 2, 20, 24},
      {1234, 3, 0, 0},    // a multiplier with no cap equipped pays nothing
      {99, 2, 10, 0},
      {0, 0, 20, 0},
      {1000000, 0, 20, 10000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResultCanvas::Reward(c.score, c.diamondAdd, c.diamondMax), c.reward)
        << c.score << " x" << c.diamondAdd << " cap " << c.diamondMax;
}

// A run played, ended by the run controller, paid; again from the screen, a second end; the menu.
TEST_F(ResultCanvasTest, ARunsEndOpensTheScreenWhichPaysThenAgainAndMenuBothLeadOn) {
  StartInRun();
  overlay->ShowTaskProgress(DailyData::taskList.front().get());  // a count at the run's end
  EndRun(1234);
  ResultCanvas* r = ResultCanvas::Instance;
  EXPECT_FALSE(Shown("Message/Pieces/TaskProgress")) << "the screen takes the place of the run's toasts";
  EXPECT_EQ(GameData::State, GameState::GameOver);
  EXPECT_FLOAT_EQ(Pitch(), ResultCanvas::PITCH_RESULT);
  EXPECT_EQ(StoreData::Diamond, 10 + 12);
  EXPECT_TRUE(FileHas("DIAMOND,22")) << FileText();
  EXPECT_EQ(Text(r->rankLabel), std::to_string(GameData::NowRank));
  EXPECT_EQ(Text(r->timeLabel), GameTool::GetFormatTime1(GameData::Time) + "s");
  EXPECT_EQ(Text(r->popScoreLabel), "1234");
  // The score and its diamonds count up, then rest on their values.
  const int counting = std::stoi(Text(r->scoreLabel));
  EXPECT_GT(counting, 0);
  EXPECT_LT(counting, 1234);
  Seconds(1.6f);
  EXPECT_EQ(Text(r->scoreLabel), "1234");
  EXPECT_EQ(Text(r->diamondLabel), "+12");
  // The overlay: the balance on the new balance, then today's tasks and the screen buttons.
  EXPECT_TRUE(Shown("Message/Balance/Res"));
  EXPECT_EQ(Text(overlay->diamondLabel), "22");
  EXPECT_TRUE(Shown("Message/Pieces/Task"));
  EXPECT_TRUE(overlay->buttonRoot->ActiveSelf());
  // The back key leaves the screen up: the run is over, there is nothing to go back to.
  engine::UiNavigation::Back();
  Seconds(0.5f);
  EXPECT_TRUE(Up());

  ASSERT_EQ(UiDriver::Click("HUD/Result/Buttons/Again"), "");
  EXPECT_EQ(GameData::State, GameState::Game);
  EXPECT_EQ(GameData::Score, 0);
  EXPECT_FLOAT_EQ(Pitch(), 1);
  EXPECT_EQ(PlayControl::saveTexture, nullptr);
  EXPECT_FALSE(Shown("Message/Balance/Res"));
  EXPECT_FALSE(Shown("Message/Pieces/Task"));
  Seconds(1.5f);
  EXPECT_FALSE(View()->IsVisible());

  // The second end: the same screen again, on the new run's values.
  Seconds(2);
  EndRun(0);
  EXPECT_EQ(ResultCanvas::Instance, r);
  Seconds(1.2f);
  EXPECT_EQ(Text(r->scoreLabel), "0");
  EXPECT_EQ(Text(r->rankLabel), "X");
  EXPECT_EQ(Text(r->diamondLabel), "+0");
  EXPECT_EQ(StoreData::Diamond, 22);
  EXPECT_TRUE(Shown("Message/Balance/Res"));

  ASSERT_EQ(UiDriver::Click("HUD/Result/Buttons/Menu"), "");
  EXPECT_FLOAT_EQ(Pitch(), 1);
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  EXPECT_EQ(ResultCanvas::Instance, nullptr);
  EXPECT_EQ(engine::Time::TimeScale, 1);
}

// The record marks, one after the other, half a second apart, in the order score, rank, time.
TEST_F(ResultCanvasTest, RecordMarksComeOneAfterAnotherInTheirOrder) {
  struct Case {
    const char* name;
    int score, storedBest, rank;
    bool timeRecord;
    // Seconds after the screen is up at which each mark comes; -1: it does not.
    float scoreAt, rankAt, timeAt;
  };
  const std::vector<Case> cases = {
      {"a top-ten place without a best: the rank at once, the time after it", 500, 900, 7, true, -1, 0, 0.5f},
      {"all three records", 900, 900, 1, true, 0, 0.5f, 1.0f},
      {"a best and a top-ten place, no time record", 900, 900, 3, false, 0, 0.5f, -1},
      {"a top-ten place without a best: the rank at once, the time after it", 500, 900, 7, true, -1, 0, 0.5f},
      {"only the time", 500, 900, 0, true, -1, -1, 0},
      {"a tie with the best still marks it", 900, 900, 11, false, 0, -1, -1},
      {"place 11: no rank mark", 500, 900, 11, false, -1, -1, -1},
      {"place 10 is in the top ten", 500, 900, 10, false, -1, 0, -1},
      {"a first run's 0 points are no record", 0, 0, 0, false, -1, -1, -1},
  };
  StartInRun();
  ResultCanvas* r = ResultCanvas::Instance;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameData::Score = c.score;
    GameData::NowRank = c.rank;
    GameData::IsPause = true;  // as the run's end leaves it: the clock stands
    GameData::Time = 61.37f;   // a time the save file keeps to 7 digits
    SaveManager::Save(SaveKey::BestScore(), c.storedBest);
    SaveManager::Save(SaveKey::LongTime(), c.timeRecord ? GameData::Time : 99.5f);
    engine::UiEvents::Send(PlayControl::RESULT_EVENT);
    while (!Up()) Step(1);
    std::map<std::string, float> seen;
    const std::pair<const char*, Node*> marks[] = {{"score", r->scoreRed}, {"rank", r->rankRed}, {"time", r->timeRed}};
    for (int f = 0; f <= 90; ++f) {
      for (auto& [what, n] : marks)
        if (n->ActiveSelf() && !seen.count(what)) seen[what] = float(f) / 60.0f;
      Step(1);
    }
    const std::pair<const char*, float> expected[] = {{"score", c.scoreAt}, {"rank", c.rankAt}, {"time", c.timeAt}};
    for (auto& [what, at] : expected) {
      if (at < 0) {
        EXPECT_FALSE(seen.count(what)) << what << " mark at " << seen[what];
      } else {
        ASSERT_TRUE(seen.count(what)) << what << " mark never came";
        EXPECT_NEAR(seen[what], at, 0.04f) << what;
      }
    }
    const bool topTen = c.rank >= 1 && c.rank <= 10;
    EXPECT_EQ(r->Effect_NewRecord->ActiveSelf(), topTen);
    EXPECT_EQ(r->Effect_Record->ActiveSelf(), !topTen);
    View()->Hide(true);
    Step(1);
  }
}

TEST_F(ResultCanvasTest, AMultipliedRewardIsCappedPaidHalfASecondLaterAndNeverLostByLeavingEarly) {
  StartInRun();
  ResultCanvas* r = ResultCanvas::Instance;
  StoreData::DiamondMax = 10;
  GameData::DiamondAdd = 2;
  EndRun(1234);
  EXPECT_EQ(Text(r->addDiamondLabel), "x2");
  EXPECT_EQ(StoreData::Diamond, 10) << "not yet";
  Seconds(0.55f);
  EXPECT_EQ(Text(r->diamondLabel), "+20");
  EXPECT_EQ(StoreData::Diamond, 30);
  EXPECT_TRUE(FileHas("DIAMOND,30"));

  // Again before the reward came: it is paid on the way out, once.
  UiDriver::Click("HUD/Result/Buttons/Again");
  Seconds(3);
  GameData::DiamondAdd = 2;
  EndRun(1234);
  ASSERT_EQ(UiDriver::Click("HUD/Result/Buttons/Again"), "");
  EXPECT_EQ(StoreData::Diamond, 50);
  Seconds(1);
  EXPECT_EQ(StoreData::Diamond, 50);
  // The menu before the reward came: paid as well.
  Seconds(2);
  GameData::DiamondAdd = 3;
  EndRun(1000);
  ASSERT_EQ(UiDriver::Click("HUD/Result/Buttons/Menu"), "");
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  EXPECT_EQ(StoreData::Diamond, 80);
  EXPECT_TRUE(FileHas("DIAMOND,80"));
}

TEST_F(ResultCanvasTest, TheLootBoxComesWithTheScreenAndItsOfferOpensAboveIt) {
  StartInRun();
  InstallAdverts();
  DailyData::NextLootTime = DailyData::GetSecond() - 1;
  EndRun(0);
  Seconds(0.6f);
  ASSERT_TRUE(Shown("Message/Pieces/Loot"));
  ASSERT_EQ(UiDriver::Click("Message/Pieces/Loot"), "");
  Seconds(0.5f);
  ASSERT_EQ(UiDriver::Click(TipPop::Instance->getButton, "get"), "") << "the offer is in front of the screen";
  EXPECT_EQ(StoreData::Diamond, 60);
  EXPECT_EQ(DailyData::LootCount, 4);
}

// Keys on the result screen start on Again, whatever else the screen shows (the loot box in the
// overlay's corner comes first in reading order) and whether the arrow keys moved the player.
class ResultFocusTest : public ResultCanvasTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResultFocusTest, TheKeyboardsFocusStartsOnAgain) {
  StartInRun();
  InstallAdverts();
  DailyData::NextLootTime = DailyData::GetSecond() - 1;
  if (GetParam())
    for (SDL_Keycode k : {SDLK_LEFT, SDLK_RIGHT}) {
      engine::Input::InjectKey(k, true);
      Step(2);
      engine::Input::InjectKey(k, false);
      Step(10);
    }
  EndRun(0);
  Seconds(0.6f);
  ASSERT_TRUE(Shown("Message/Pieces/Loot"));
  if (!GetParam()) {
    // The first Enter shows where the focus is; it presses nothing yet. (After a run on the
    // keyboard the focus shows by itself.)
    engine::Input::InjectKey(SDLK_RETURN, true);
    Step(2);
    engine::Input::InjectKey(SDLK_RETURN, false);
    Step(2);
  }
  ASSERT_NE(engine::UiFocus::Focused(), nullptr);
  EXPECT_EQ(engine::UiFocus::Focused()->Name(), "Again");
  EXPECT_EQ(ActiveScene(), "Game");
}

INSTANTIATE_TEST_SUITE_P(KeysInTheRun, ResultFocusTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ArrowKeysMovedThePlayer" : "NoKeyInTheRun"; });

TEST_F(ResultCanvasTest, ATaskCompletedInTheRunIsPaidOnTheResultScreen) {
  StartInRun();
  TaskEntity* task = DailyData::taskList.front().get();
  task->AddCount(task->data->goal);
  ASSERT_EQ(task->state, TaskState::Complete);
  EndRun(0);
  EXPECT_EQ(StoreData::Diamond, 10);
  Seconds(1.1f);
  EXPECT_EQ(task->state, TaskState::Finish);
  EXPECT_EQ(StoreData::Diamond, 40);
  EXPECT_TRUE(Shown("Message/Pieces/Tip"));
  EXPECT_EQ(Text(overlay->tipLabel), GameTool::GetLanguage(72) + "\n" + GameTool::GetLanguage(task->data->about));
}

TEST_F(ResultCanvasTest, ShareShowsTheRunsPictureOnThePanelAndHandsThePanelToTheShareSheet) {
  const std::string cache = (dir / "cache").string();
  const char* old = std::getenv("XDG_CACHE_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  StartInRun();
  ResultCanvas* r = ResultCanvas::Instance;
  EndRun(1234);
  ASSERT_NE(PlayControl::saveTexture, nullptr) << "the run end took a picture of the field";
  Seconds(1.5f);
  ASSERT_EQ(UiDriver::Click("HUD/Result/Buttons/Share"), "");
  EXPECT_TRUE(r->shareRoot->ActiveSelf());
  ASSERT_NE(r->shareTexture->GetSprite(), nullptr);
  EXPECT_EQ(r->shareTexture->GetSprite()->rect.w, PlayControl::saveTexture->w);
  EXPECT_FALSE(Shown("Message/Balance/Res")) << "nothing of the overlay in front of the panel";
  EXPECT_FALSE(Shown("HUD/Result/Share/Card/Close")) << "the card's close button is no part of the picture";
  Step(2);
  EXPECT_FALSE(Shown("HUD/Result/Share/Card/Close")) << "nor beside the sheet's own close button";
  // The panel as drawn, in the cache folder, shown by the platform's share sheet.
  const std::string path = SDKManager::SharedImagePath();
  EXPECT_EQ(path, cache + "/polestrike/shared img.png");
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_NE(SharePanel::Current(), nullptr);
  EXPECT_EQ(SharePanel::Current()->Picture(), path);

  SharePanel::Current()->popup->Hide(true);
  Step(2);
  EXPECT_TRUE(Shown("HUD/Result/Share/Card/Close")) << "back once the sheet has gone";
  ASSERT_EQ(UiDriver::Click("HUD/Result/Share/Card/Close"), "");
  EXPECT_FALSE(r->shareRoot->ActiveSelf());
  EXPECT_TRUE(Shown("Message/Balance/Res"));
  if (old)
    ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
}

// Leaving while the screen is still coming in (before its reward was even started): the run's
// diamonds and its finished tasks are paid on the way out all the same.
TEST_F(ResultCanvasTest, LeavingBeforeTheScreenIsFullyInStillPaysTheRunAndItsTasks) {
  StartInRun();
  TaskEntity* task = DailyData::taskList.front().get();
  task->AddCount(task->data->goal);
  GameData::Score = 1234;
  GameData::CacheScore = 0;
  PlayControl::Instance->GameOver();
  for (int frames = 0; !(View() && View()->IsShown()) && frames < 600; ++frames) {
    TipPop* pop = TipPop::Instance;
    if (pop && pop->tipPop->IsShown() && !pop->tipPop->IsAnimating()) UiDriver::Click(pop->backButton, "back");
    Step(1);
  }
  ASSERT_TRUE(View()->IsAnimating()) << "caught while coming in";
  ASSERT_EQ(UiDriver::Click("HUD/Result/Buttons/Again"), "");
  EXPECT_EQ(StoreData::Diamond, 10 + 12);
  Seconds(2);
  EXPECT_EQ(StoreData::Diamond, 10 + 12 + 30) << "and the task finished in the run";
  EXPECT_EQ(task->state, TaskState::Finish);
}

}  // namespace
