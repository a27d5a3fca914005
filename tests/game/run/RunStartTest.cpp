#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "RunFixture.h"
#include "engine/core/Asset.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiNavigation.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"
#include "src/progress/DailyData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/progress/StoreData.h"
#include "src/progress/TaskData.h"
#include "src/screens/TipPop.h"
#include "src/util/GameTool.h"
#include "engine/ui/Text.h"

#include "tests/support/CaseName.h"

namespace runtest {
namespace {

using engine::Time;
using StartTest = RunTest;

// The run started on the first frame; its opening waits half a second of game time (30 frames),
// and a level that begins does so on the frame after the decision (a zero-second real-time wait).
constexpr int DECISION_FRAMES = 30;

enum class Opening { Tutorial, Offer, Level };
struct OpeningCase {
  const char* name;
  GameMode mode;
  bool guildSeen;
  int diamonds;
  bool tutorialInScene;
  Opening expected;
};
const OpeningCase OPENING_CASES[] = {
    {"first Classic run opens the tutorial instead of the offer", GameMode::Classic, false, 50, true,
     Opening::Tutorial},
    {"first Classic run without a tutorial screen: the offer, as any later run", GameMode::Classic, false, 50,
     false, Opening::Offer},
    {"first Classic run without a tutorial screen or the offer's price: the level", GameMode::Classic, false,
     49, false, Opening::Level},
    {"49 diamonds and no video: no offer", GameMode::Classic, true, 49, true, Opening::Level},
    {"50 diamonds: the offer", GameMode::Classic, true, 50, true, Opening::Offer},
    {"Timed never shows the tutorial", GameMode::Timed, false, 49, true, Opening::Level},
    {"Timed with 50 diamonds: the offer", GameMode::Timed, false, 50, true, Opening::Offer},
};
class StartOpeningTest : public StartTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(StartOpeningTest, TheOpeningOfARunDependsOnTheModeTheTutorialAndTheBalance) {
  const OpeningCase& c = GetParam();
  int tutorialOpened = 0;
  if (c.tutorialInScene) engine::UiEvents::AddListener(PlayControl::GUILD_EVENT, [&] { ++tutorialOpened; });
  Load(c.mode, c.guildSeen, c.diamonds);
  EXPECT_EQ(GameData::State, GameState::Game);

  Step(DECISION_FRAMES - 1);
  EXPECT_FALSE(PopShown());
  EXPECT_EQ(tutorialOpened, 0);
  EXPECT_FALSE(pc->isBegin);
  EXPECT_FALSE(GameData::IsPause);  // the player can already move

  Step(2);
  EXPECT_EQ(tutorialOpened, c.expected == Opening::Tutorial ? 1 : 0);
  EXPECT_EQ(PopShown(), c.expected == Opening::Offer);
  EXPECT_EQ(pc->isBegin, c.expected == Opening::Level);
  // The tutorial stores its flag when it closes; with none in the scene the run stores it, so
  // only the first Classic run comes this way.
  bool flag = false;
  SaveManager::Load(SaveKey::Guild(), flag);
  EXPECT_EQ(flag, c.guildSeen || (c.mode == GameMode::Classic && !c.tutorialInScene));
  if (c.expected == Opening::Level) {
    EXPECT_EQ(LevelEntity::Instance, ModeLevel());
    EXPECT_TRUE(LevelEntity::Instance->GetNode()->ActiveSelf());
    EXPECT_EQ(Time::TimeScale, 1);
  }
  if (c.expected == Opening::Offer) {
    EXPECT_TRUE(GameData::IsPause);
    EXPECT_EQ(Time::TimeScale, 0);
    EXPECT_EQ(Time::FixedDeltaTime, 0);
    // No advert gateway: the video button shows but cannot be pressed; 50 pays.
    ASSERT_NE(PopButton("Free"), nullptr);
    EXPECT_TRUE(PopButton("Free")->GetNode()->ActiveSelf());
    EXPECT_FALSE(PopButton("Free")->IsInteractable());
    EXPECT_TRUE(PopButton("Cost")->IsInteractable());
    EXPECT_TRUE(PopButton("Back")->GetNode()->ActiveSelf());
    EXPECT_FALSE(PopButton("Yes")->GetNode()->ActiveSelf());
    EXPECT_EQ(pop->titleLabel->GetText(), GameTool::GetLanguage(40));
  }
  if (c.expected == Opening::Tutorial) {
    // The tutorial begins the level when it closes; until then the run waits.
    Seconds(2);
    EXPECT_FALSE(pc->isBegin);
    pc->LevelBeginSure();
    Step(1);
    EXPECT_TRUE(pc->isBegin);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartOpeningTest, ::testing::ValuesIn(OPENING_CASES),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

TEST_F(StartTest, DecliningInTimedBeginsTheLevelUnderTheResumeCountdown) {
  const TaskData* task = engine::AssetDatabase::Find<TaskData>("Task_Timed");
  ASSERT_NE(task, nullptr);
  DailyData::taskList.push_back(std::make_unique<TaskEntity>(task, 0));
  Load(GameMode::Timed, true, 50);
  Step(DECISION_FRAMES);
  ASSERT_TRUE(PopShown());
  ASSERT_TRUE(PopButton("Back")->Click());
  EXPECT_TRUE(hud->taskRoot->ActiveSelf());
  // The task display and the countdown both run on real time while the game stands still; the
  // level begins two seconds after the decline, the run a little after three.
  int frames = 0, maskFrame = -1, beginFrame = -1;
  while (GameData::IsPause && frames < 600) {
    Step(1);
    ++frames;
    if (maskFrame < 0 && hud->mask->ActiveSelf()) maskFrame = frames;
    if (beginFrame < 0 && pc->isBegin) beginFrame = frames;
    ASSERT_EQ(GameData::Time, 0);
    ASSERT_EQ(GameData::LastTime, 60);
  }
  ASSERT_GE(maskFrame, 0) << "the countdown opens once the pop-up has closed";
  EXPECT_EQ(beginFrame, 120);  // two seconds of real time
  EXPECT_TRUE(ModeLevel()->GetNode()->ActiveSelf());
  EXPECT_NEAR((frames - maskFrame) / 60.0, 3.0, 2.5 / 60) << "three seconds of real time";
  EXPECT_FALSE(hud->mask->ActiveSelf());
  EXPECT_EQ(Time::TimeScale, 1);

  Seconds(1);
  EXPECT_NEAR(GameData::Time, 1.0f, 1e-4);
  EXPECT_NEAR(GameData::LastTime, 59.0f, 1e-4);
  EXPECT_EQ(StoreData::Diamond, 50);
}

TEST_F(StartTest, PayingGrantsOneSupportSkillAndOpenTasksDelayTheLevel) {
  const TaskData* task = engine::AssetDatabase::Find<TaskData>("Task_Score1");
  ASSERT_NE(task, nullptr);
  DailyData::taskList.push_back(std::make_unique<TaskEntity>(task, 0));
  Load(GameMode::Classic, true, 50);
  Step(DECISION_FRAMES);
  ASSERT_TRUE(PopShown());
  ASSERT_TRUE(PopButton("Cost")->Click());
  EXPECT_EQ(StoreData::Diamond, 0);
  ASSERT_EQ(PlayerData::stateList.size(), 1u);
  EXPECT_TRUE(hud->taskRoot->ActiveSelf());

  // Classic resumes as soon as the pop-up has closed; the level waits for the task display.
  int frames = 0;
  while (GameData::IsPause && frames < 60) {
    Step(1);
    ++frames;
  }
  EXPECT_FALSE(GameData::IsPause);
  EXPECT_EQ(Time::TimeScale, 1);
  EXPECT_FALSE(pc->isBegin);
  Step(120 - frames - 1);
  EXPECT_FALSE(pc->isBegin);
  Step(2);
  EXPECT_TRUE(pc->isBegin);
}

TEST_F(StartTest, ASkillIsChosenAtRandomAmongTheSupportSkills) {
  std::set<std::string> granted;
  for (int seed = 0; seed < 24 && granted.size() < 3; ++seed) {
    TearDown();
    SetUp();
    engine::Random::Seed(std::uint64_t(seed));
    Load(GameMode::Classic, true, 50);
    Step(DECISION_FRAMES);
    ASSERT_TRUE(PopButton("Cost")->Click());
    ASSERT_EQ(PlayerData::nowState.size(), 1u);
    granted.insert(PlayerData::nowState[0]);
  }
  EXPECT_EQ(granted, (std::set<std::string>{"钻石加成", "火球", "护盾"}));
  EXPECT_EQ(pc->skillAD.size(), 3u);
}

TEST_F(StartTest, AReplayPlacesTheEquippedLooksAndWaitsASecond) {
  Load(GameMode::Classic, true, 0);
  Step(DECISION_FRAMES + 1);
  ASSERT_TRUE(pc->isBegin);
  engine::Node* playerRoot = Find("Field/PlayerRoot");
  engine::Node* first = playerRoot->Child(0);
  EXPECT_EQ(first->Name(), "P1");
  EXPECT_TRUE(Find("Field/MapRoot/map_forest")->ActiveSelf());

  GameData::Score = 1234;
  StoreData::Role = "P3";
  StoreData::Map = "map_night";
  pc->GameStart(true);
  EXPECT_EQ(GameData::Score, 0);
  EXPECT_FALSE(pc->isBegin);
  // The last character went back to the pool; the new one stands at the root's origin.
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_EQ(first->Parent(), InstanceManager::Instance->GetNode());
  ASSERT_EQ(playerRoot->ChildCount(), 1);
  engine::Node* player = playerRoot->Child(0);
  EXPECT_EQ(player->Name(), "P3");
  EXPECT_TRUE(player->ActiveSelf());
  EXPECT_EQ(player->LocalPosition(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(player->LocalScale(), engine::Vec3(1, 1, 1));
  EXPECT_FALSE(Find("Field/MapRoot/map_forest")->ActiveSelf());
  EXPECT_TRUE(Find("Field/MapRoot/map_night")->ActiveSelf());
  EXPECT_FALSE(Find("Field/MapRoot/map_sunset")->ActiveSelf());
  EXPECT_FLOAT_EQ(Find("Field/EnemyRoot")->Position().y, GameData::PosYMin - 1);

  Step(59);
  EXPECT_FALSE(pc->isBegin);
  Step(2);
  EXPECT_TRUE(pc->isBegin);
}

}  // namespace
}  // namespace runtest
