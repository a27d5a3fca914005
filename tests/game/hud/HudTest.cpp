// The HUD around the combo: run start, lives, clock and countdown, control layouts, level label,
// task panel, resume overlay, pause and teardown, on the shipped HUD prefab.
#include <memory>
#include <string>

#include "HudFixture.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "engine/core/Scene.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"
#include "src/progress/DailyData.h"
#include "src/progress/SettingData.h"
#include "src/progress/TaskData.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

namespace hudtest {
namespace {

using engine::Node;

// A null node counts as hidden, so a missing node fails a check that it is shown but passes a
// check that it is hidden.
bool Shows(const Node* n) { return n && n->ActiveSelf(); }
std::string TextOf(const engine::Text* t) { return t ? t->GetText() : "<none>"; }

// One mode and what the HUD should show for it. lastTime is compared only when countdown is true,
// so the Classic row leaves it empty.
struct StartCase {
  GameMode mode;
  bool lives, countdown;
  const char* lastTime;
};
class HudStartTest : public HudTest, public ::testing::WithParamInterface<StartCase> {};

// The checks follow Load directly, with no further frames, so they describe the HUD as the first
// frame leaves it.
TEST_P(HudStartTest, TheRunStartsFromTheHudInEitherMode) {
  const StartCase& c = GetParam();
  Load(c.mode);
  EXPECT_EQ(GameData::State, GameState::Game);
  EXPECT_FALSE(GameData::IsPause);
  // The field's extent comes from the two markers, inside the camera's view and in order.
  EXPECT_FLOAT_EQ(GameData::PosYMin, hud->down->Position().y);
  EXPECT_FLOAT_EQ(GameData::PosYMax, hud->up->Position().y);
  EXPECT_GT(GameData::PosYMin, -5.0f);
  EXPECT_LT(GameData::PosYMax, 5.0f);
  // A signed difference, so swapped markers give a negative height and fail here as well as a
  // field that is too small.
  EXPECT_GT(GameData::PosYMax - GameData::PosYMin, 6.0f);
  EXPECT_EQ(Shows(hud->hpRoot), c.lives);
  EXPECT_EQ(Shows(hud->lastTimeLabel->GetNode()), c.countdown);
  if (c.countdown) {
    EXPECT_EQ(TextOf(hud->lastTimeLabel), c.lastTime);
  }
  EXPECT_FALSE(Shows(hud->mask));
  EXPECT_FALSE(Shows(hud->taskRoot));
  EXPECT_FALSE(Shows(hud->timeEnd));
  EXPECT_EQ(TextOf(hud->totalScoreLabel), "0");
  EXPECT_EQ(TextOf(hud->rankLabel), "1");
  EXPECT_EQ(hud->comboCG->alpha, 0);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// Each case is named after its mode through ToString. The test framework needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, HudStartTest,
                         ::testing::Values(StartCase{GameMode::Classic, true, false, ""},
                                           StartCase{GameMode::Timed, false, true, "60.0"}),
                         [](const auto& info) { return std::string(ToString(info.param.mode)); });

TEST_F(HudTest, LostLivesAnimateOnceAndRevivedLivesJustReappear) {
  Load(GameMode::Classic);
  // Slots are named by index, and slot i holds a life while i is below Hp. With Hp 2, slots 0 and
  // 1 keep their "L" and slot 2 has lost it.
  auto slot = [&](int i) { return hud->hpRoot->FindChild(std::to_string(i)); };
  auto life = [&](int i) { return Shows(slot(i)->FindChild("L")); };
  auto loss = [&](int i) { return Shows(slot(i)->FindChild("HPHurt")); };
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(life(i) && !loss(i)) << i;

  EventManager::Do(GameEvent::Hurt);  // the run controller takes a life and raises HP
  EXPECT_EQ(GameData::Hp, 2);
  EXPECT_TRUE(life(0) && life(1));
  EXPECT_FALSE(loss(0) || loss(1));
  EXPECT_FALSE(life(2));
  EXPECT_TRUE(loss(2));

  // Down to none; the losses played, their effects finished.
  GameData::Hp = 0;
  // Writing Hp alone is not enough: the event makes the HUD compare its slots with the new value.
  // One event covers the drop from 2 to 0, so slots 0 and 1 must both show their loss, while slot
  // 2 still shows the earlier one.
  EventManager::Do(GameEvent::HP);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(life(i)) << i;
    EXPECT_TRUE(loss(i)) << i;
    // No frames run in this test, so the effects are hidden by hand. A loss effect seen after the
    // revival could then only have been started by it.
    slot(i)->FindChild("HPHurt")->SetActive(false);
  }
  // The revival goes from 0 to 2 lives, so slots 0 and 1 fill again and slot 2 stays empty.
  pc->Revive();
  EXPECT_EQ(GameData::Hp, 2);
  EXPECT_TRUE(life(0) && life(1));
  EXPECT_FALSE(life(2));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(loss(i)) << "a regained life animates nothing: " << i;
}

TEST_F(HudTest, TimeChangesShowTheirFigureAndAnimation) {
  Load(GameMode::Timed);
  // The Timed run starts at 60, so the first hurt leaves 55. Figure, animation and countdown label
  // are all checked before another frame runs, so the HUD must update them within the event
  // itself.
  EventManager::Do(GameEvent::Hurt);  // the first hurt of a Timed run costs 5 s
  EXPECT_FLOAT_EQ(GameData::LastTime, 55);
  EXPECT_EQ(TextOf(hud->delTimeLable), "-5s");
  EXPECT_EQ(hud->timeAni->CurrentState(), "DelTime");
  EXPECT_EQ(TextOf(hud->lastTimeLabel), "55.0");
  // This effect belongs to gained time only; a loss must leave it hidden.
  EXPECT_FALSE(Shows(hud->Effect_AddTime));

  // 55 + 10 gives 65, which is above the 60 the run started with, so the starting time is no upper
  // limit.
  hud->ChangeTime(10);
  EXPECT_FLOAT_EQ(GameData::LastTime, 65);
  EXPECT_EQ(TextOf(hud->addTimeLable), "+10s");
  EXPECT_EQ(hud->timeAni->CurrentState(), "AddTime");
  EXPECT_TRUE(Shows(hud->Effect_AddTime));
  EXPECT_EQ(TextOf(hud->lastTimeLabel), "65.0");
  // The figure rises into view and then the animator settles back.
  Seconds(0.4f);
  EXPECT_GT(hud->addTimeLable->GetComponent<engine::CanvasGroup>()->alpha, 0.9f);
  Seconds(1.2f);
  EXPECT_EQ(hud->timeAni->CurrentState(), "idle");

  // No clamp: the countdown may go below zero, the run controller ends the run at zero.
  GameData::LastTime = 3;
  hud->ChangeTime(-20);
  EXPECT_FLOAT_EQ(GameData::LastTime, -17);

  // LastTime is still -17 here, yet the label must read 0.0: the end display writes its own figure
  // and does not format the remaining time.
  hud->ShowTimeEnd();
  EXPECT_EQ(TextOf(hud->lastTimeLabel), "0.0");
  EXPECT_TRUE(Shows(hud->timeEnd));
}

TEST_F(HudTest, TheControlSchemePicksItsButtonLayout) {
  Load(GameMode::Classic);
  // An assertion that stops the test, because the loop below indexes children 0 to 2.
  ASSERT_EQ(hud->handleRoot->ChildCount(), 3);
  // Scheme 1 has no buttons, and schemes 2, 3 and 4 show child 0, 1 and 2. Returning to 1 at the
  // end checks that the last layout is hidden again.
  for (int scheme : {1, 2, 3, 4, 1}) {
    SCOPED_TRACE(scheme);
    SettingData::Setting_Handle = scheme;
    hud->RefreshHandle();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Shows(hud->handleRoot->Child(i)), i == scheme - 2) << i;
  }
  // Each layout carries the four buttons of the input controller.
  for (const char* layout : {"HUD/Handles/Handle2", "HUD/Handles/Handle4", "HUD/Handles/Handle3/LeftPad",
                             "HUD/Handles/Handle3/RightPad"})
    for (const char* b : {"Up", "Down", "Left", "Right"})
      EXPECT_NE(Find(std::string(layout) + "/" + b)->GetComponent<engine::Button>(), nullptr) << layout << b;
}

TEST_F(HudTest, TheClockCanBeHiddenButKeepsCounting) {
  // Set before Load, so the HUD already finds the clock switched off when it starts the run.
  SettingData::Setting_Time = false;
  Load(GameMode::Classic);
  EXPECT_FALSE(Shows(hud->timeLabel->GetNode()));
  Seconds(2);  // the (empty) level began after half a second
  EXPECT_TRUE(pc->isBegin);
  // Two seconds less the half second before the level begins leaves about 1.5 s on the clock, so 1
  // is a bound with room to spare.
  EXPECT_GT(GameData::Time, 1.0f);
  // The hidden label's text is kept up to date too, so switching the clock on shows the right time
  // at once.
  EXPECT_EQ(TextOf(hud->timeLabel), GameTool::GetFormatTime1(GameData::Time));

  SettingData::Setting_Time = true;
  // RefreshHandle applies the clock setting as well as the button layout, so a change made during
  // a run needs this call to show.
  hud->RefreshHandle();
  EXPECT_TRUE(Shows(hud->timeLabel->GetNode()));
}

TEST_F(HudTest, TheLevelLabelChangesOnlyAtALevelUp) {
  LevelData level;
  level.Name = "Lv.2";
  // A shared pointer to a local object. It must be cleared before the test returns, or it would
  // point at a level that no longer exists.
  LevelData::Now = &level;
  Load(GameMode::Classic);
  // The current level already has a name, but the label stays blank and hidden until the level-up
  // event.
  EXPECT_EQ(TextOf(hud->lvLabel), "");
  EXPECT_FALSE(Shows(hud->lvLabel->GetNode()));
  EventManager::Do(GameEvent::LvUp);
  EXPECT_EQ(TextOf(hud->lvLabel), "Lv.2");
  EXPECT_TRUE(Shows(hud->lvLabel->GetNode()));
  LevelData::Now = nullptr;
}

TEST_F(HudTest, TheTaskPanelListsTheTasksInProgressForThreeRealSeconds) {
  Load(GameMode::Classic);
  // With no tasks in progress ShowTask returns false and leaves the panel closed.
  EXPECT_FALSE(hud->ShowTask());
  EXPECT_FALSE(Shows(hud->taskRoot));

  auto task = [](const char* name, int count, TaskState state) {
    DailyData::taskList.push_back(
        std::make_unique<TaskEntity>(engine::AssetDatabase::Find<TaskData>(name), count, state));
  };
  task("Task_Climber", 3, TaskState::Doing);
  // The finished task sits between two open ones, so the panel must skip it without leaving a gap:
  // the open tasks fill rows 0 and 1.
  task("Task_Classic", 2, TaskState::Complete);
  task("Task_Score1", 150, TaskState::Doing);
  pc->Pause(true, true);  // real time: the panel goes while the run stands still
  EXPECT_TRUE(hud->ShowTask());
  ASSERT_TRUE(Shows(hud->taskRoot));
  ASSERT_EQ(ScriptHelper::GetChildActiveCount(hud->taskRoot), 2);
  struct Row {
    const char* about;
    const char* num;
  };
  // The first number is the progress given above and the second is the goal from the task's data,
  // as in 3 of 30. The tags are part of the label's text, so they must match too.
  const Row rows[] = {{"Strike 30 climbers", "3/<#008080><size=120%>30"},
                      {"Score 2000 points", "150/<#008080><size=120%>2000"}};
  for (int i = 0; i < 2; ++i) {
    Node* row = hud->taskRoot->Child(i);
    EXPECT_EQ(TextOf(row->FindChild("About")->GetComponent<engine::Text>()), rows[i].about);
    EXPECT_EQ(TextOf(row->FindChild("Num")->GetComponent<engine::Text>()), rows[i].num);
  }
  // Checks at 2.8 s and 3.2 s bracket the three seconds without depending on the exact frame.
  Seconds(2.8f);
  EXPECT_TRUE(Shows(hud->taskRoot));
  Seconds(0.4f);
  EXPECT_FALSE(Shows(hud->taskRoot));

  // Fewer tasks later: the surplus row hides.
  DailyData::taskList.erase(DailyData::taskList.begin());
  // Erasing the first entry leaves one finished and one open task, so a single row remains. The
  // call also reopens the panel after it has timed out.
  EXPECT_TRUE(hud->ShowTask());
  EXPECT_EQ(ScriptHelper::GetChildActiveCount(hud->taskRoot), 1);
}

TEST_F(HudTest, TheResumeOverlayCountsThreeRealSecondsThenUnpauses) {
  Load(GameMode::Classic);
  pc->Pause(true, true);
  int ran = 0;
  hud->ShowMask([&] { ++ran; });
  EXPECT_TRUE(Shows(hud->mask));
  // The back key is off for the whole countdown and comes back only when the run resumes.
  EXPECT_FALSE(engine::UiNavigation::BackEnabled());

  // The digits follow each other, one per second.
  auto alpha = [&](const char* d) { return hud->mask->Find(std::string("Count/") + d)->GetComponent<engine::CanvasGroup>()->alpha; };
  Seconds(0.5f);
  EXPECT_GT(alpha("3"), 0.9f);
  EXPECT_LT(alpha("2"), 0.01f);
  // 1.5 s in all, the middle of the second digit's turn, so no fade between digits disturbs the
  // check.
  Seconds(1.0f);
  EXPECT_GT(alpha("2"), 0.9f);
  EXPECT_LT(alpha("3"), 0.01f);

  Seconds(1.35f);  // 2.85 s
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(GameData::IsPause);
  // The time scale is still 0 after 2.85 s of frames, so the overlay must count unscaled time or
  // it would never finish.
  EXPECT_EQ(engine::Time::TimeScale, 0);
  Seconds(0.3f);  // 3.15 s
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(Shows(hud->mask));
  EXPECT_FALSE(GameData::IsPause);
  EXPECT_EQ(engine::Time::TimeScale, 1);
  EXPECT_TRUE(engine::UiNavigation::BackEnabled());
}

TEST_F(HudTest, PauseAndTheBackKeyOpenTheSettingsScreenOnlyWhileARunIsInPlay) {
  Load(GameMode::Classic);
  int asked = 0;
  // The id is kept because the listener refers to a local counter and has to be removed before the
  // test returns.
  const int listener = engine::UiEvents::AddListener(GameCanvas::SETTING_EVENT, [&] { ++asked; });
  ASSERT_TRUE(hud->pauseButton->Click());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(GameData::IsPause) << "the settings screen pauses the run";
  EXPECT_EQ(engine::Time::TimeScale, 0);
  Seconds(0.5f);
  engine::UiNavigation::Back();  // closes the screen: the resume countdown
  EXPECT_TRUE(Shows(hud->mask));
  // A run already paused (the countdown, an offer) is not paused again.
  ASSERT_TRUE(hud->pauseButton->Click());
  // The click itself succeeds, since the button stays usable under the countdown, but it must not
  // ask for the settings screen again.
  EXPECT_EQ(asked, 1);
  // Longer than the three-second countdown, so the run is in play again before the next press of
  // the back key.
  Seconds(3.2f);
  EXPECT_FALSE(GameData::IsPause);
  engine::UiNavigation::Back();  // nothing open: the back key pauses
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(GameData::IsPause);
  engine::UiEvents::RemoveListener(listener);
}

TEST_F(HudTest, LeavingTheSceneUnpausesAndEndsWhatTheHudStartedOnly) {
  Load(GameMode::Classic);
  pc->Pause(true, true);
  bool resumed = false;
  hud->ShowMask([&] { resumed = true; });
  hud->ChangeTime(5);
  // Something kept across loads is animating meanwhile (the overlay, the pool's returns).
  Node* kept = Node::Create("Kept");
  kept->DontDestroyOnLoad();
  engine::Tweens::LocalMoveX(kept, 5, 10).SetUpdate(true);
  // Makes sure the HUD really has an animation running; otherwise the teardown below would have
  // nothing to end.
  ASSERT_TRUE(engine::Tweens::IsTweening(hud));

  Node::Destroy(hud->GetNode());
  // The checks wait one frame after Destroy, so that the teardown has taken place.
  Step(1);
  EXPECT_EQ(GameCanvas::Instance, nullptr);
  EXPECT_FALSE(GameData::IsPause);
  EXPECT_EQ(engine::Time::TimeScale, 1);
  EXPECT_TRUE(engine::UiNavigation::BackEnabled()) << "the resume countdown went with the HUD";
  EXPECT_TRUE(engine::Tweens::IsTweening(kept)) << "only the HUD's own animations end";
  // Longer than the three-second countdown, so a timer that outlived the HUD would have run its
  // callback by now.
  Seconds(4);
  EXPECT_FALSE(resumed) << "the countdown's timer ended with the HUD";
  // Nothing listens any more.
  EventManager::Do(GameEvent::Attack);
  // There is nothing to compare here: the events pass if no handler of the destroyed HUD is
  // reached.
  EventManager::Do(GameEvent::Hurt);
}

}  // namespace
}  // namespace hudtest
