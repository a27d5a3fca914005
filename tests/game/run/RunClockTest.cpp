#include <cmath>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "engine/assets/AssetLoader.h"
#include "engine/core/Asset.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"

namespace runtest {
namespace {

using engine::Node;
using engine::Time;
using engine::Vec3;

constexpr int BEGIN_FRAMES = 31;  // first frame + half a second + the frame the level begins on

class ClockTest : public RunTest {
 protected:
  void Begin(GameMode mode, int diamonds = 0) {
    Load(mode, true, diamonds);
    Step(BEGIN_FRAMES);
    ASSERT_TRUE(pc->isBegin);
  }
  // The run goes on without enemies: no hurt can cut a measurement short.
  void StopSpawning() { ModeLevel()->End(); }
  // The enemies under a birth point, in the order they were placed.
  std::vector<Node*> Placed(int bornIndex) const {
    std::vector<Node*> out;
    Node* born = pc->enemyBornPos[size_t(bornIndex)];
    for (int i = 0; i < born->ChildCount(); ++i)
      if (born->Child(i)->GetComponent<EnemyEntity>()) out.push_back(born->Child(i));
    return out;
  }
};

int hpEvents = 0;
void CountHp() { ++hpEvents; }

// Counts the fixed steps it sees.
class StepCounter : public engine::Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

struct HurtCase {
  GameMode mode;
  std::vector<float> lost;  // lives or seconds after each hurt, from the start value
  size_t endingHurt;        // 1-based
};
const HurtCase HURT_CASES[] = {
    {GameMode::Classic, {1, 2, 3}, 3},
    {GameMode::Timed, {5, 15, 35, 75}, 4},
};
class ClockHurtTest : public ClockTest, public ::testing::WithParamInterface<HurtCase> {};

TEST_P(ClockHurtTest, HurtsCostALifeOrDoublingTimeAndTheLastOneEndsTheRun) {
  const HurtCase& c = GetParam();
  Begin(c.mode);
  hpEvents = 0;
  EventManager::Add(GameEvent::HP, &CountHp);
  const float start = c.mode == GameMode::Classic ? float(GameData::Hp) : GameData::LastTime;
  // All in one frame: the run ends at the hurt itself, not at the next fixed step.
  for (size_t i = 0; i < c.lost.size(); ++i) {
    EXPECT_FALSE(GameData::IsPause) << "hurt " << i + 1;
    EventManager::Do(GameEvent::Hurt);
    const float now = c.mode == GameMode::Classic ? float(GameData::Hp) : GameData::LastTime;
    EXPECT_FLOAT_EQ(start - now, c.lost[i]) << "hurt " << i + 1;
  }
  EXPECT_TRUE(GameData::IsPause);
  EXPECT_EQ(hpEvents, c.mode == GameMode::Classic ? 3 : 0);
  if (c.mode == GameMode::Timed) {
    EXPECT_EQ(GameData::hurtAddTime, -80);
    EXPECT_EQ(hud->delTimeLable->GetText(), "-40s");
  } else {
    EXPECT_FALSE(hud->hpRoot->Find("0/L")->ActiveSelf());
  }
  // The run is over: further hurts change nothing.
  const float lastTime = GameData::LastTime;
  const int hp = GameData::Hp;
  EventManager::Do(GameEvent::Hurt);
  EXPECT_EQ(GameData::LastTime, lastTime);
  EXPECT_EQ(GameData::Hp, hp);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockHurtTest, ::testing::ValuesIn(HURT_CASES),
                         [](const auto& info) { return std::string(ToString(info.param.mode)); });

class ClockOfferTest : public ClockTest, public ::testing::WithParamInterface<GameMode> {};

TEST_P(ClockOfferTest, AHurtWhileTheOfferIsOpenChangesNothing) {
  Load(GetParam(), true, 50);
  Step(BEGIN_FRAMES);
  ASSERT_TRUE(PopShown());
  const int hp = GameData::Hp, hurtAddTime = GameData::hurtAddTime;
  const float lastTime = GameData::LastTime;
  EventManager::Do(GameEvent::Hurt);
  EXPECT_EQ(GameData::Hp, hp);
  EXPECT_EQ(GameData::LastTime, lastTime);
  EXPECT_EQ(GameData::hurtAddTime, hurtAddTime);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClockOfferTest, ::testing::Values(GameMode::Classic, GameMode::Timed),
                         [](const auto& info) { return std::string(ToString(info.param)); });

TEST_F(ClockTest, AFullComboHoldsTheCountdownButNotTheEndOfTheRun) {
  Begin(GameMode::Timed);
  StopSpawning();
  Node* e = engine::Node::Clone(engine::AssetDatabase::Find<engine::Prefab>("E01")->root.get());
  e->SetPosition({1.5f, 2, 0});
  for (int i = 0; i < 20; ++i) {  // twenty strikes within the combo window: the full combo
    if (i > 0) Step(10);
    PlayerData::target = e->GetComponent<EnemyEntity>();
    EventManager::Do(GameEvent::Attack);
  }
  ASSERT_TRUE(GameData::IsComboFull);
  const float held = GameData::LastTime, time = GameData::Time;
  Seconds(1);
  EXPECT_EQ(GameData::LastTime, held);
  EXPECT_NEAR(GameData::Time, time + 1.0f, 1e-4);  // fifty steps of 0.02 s
  EXPECT_FALSE(GameData::IsPause);

  // Time taken away while the countdown is held still ends the run at the next step.
  hud->ChangeTime(-int(std::ceil(held)) - 1);
  ASSERT_TRUE(GameData::IsComboFull);
  Step(2);  // fifty steps in sixty frames: two frames hold at least one
  EXPECT_TRUE(GameData::IsPause);
}

TEST_F(ClockTest, FixedStepsKeepTheirRealRateAtEveryGameSpeed) {
  Begin(GameMode::Classic);
  StopSpawning();
  auto* counter = Find("Camera")->AddComponent<StepCounter>();
  Step(1);  // the counter starts
  struct Case {
    float speed;
    float step;
    int stepsPerSecond;
  };
  const Case cases[] = {{1, 0.02f, 50}, {0.5f, 0.01f, 50}, {0, 0, 0}, {0.25f, 0.005f, 50}, {1, 0.02f, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    pc->GameSpeed(c.speed);
    EXPECT_EQ(Time::TimeScale, c.speed);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime, c.step);
    Seconds(1);  // what the step before the change left over is used up
    counter->steps = 0;
    const float time = GameData::Time;
    Seconds(1);
    EXPECT_EQ(counter->steps, c.stepsPerSecond);
    // The run clock counts game time.
    EXPECT_NEAR(GameData::Time - time, c.speed, 1e-4);
  }
  EXPECT_EQ(Time::FixedDeltaTime, pc->fixedDeltaTime);

  pc->Pause(true, true);
  EXPECT_TRUE(GameData::IsPause);
  EXPECT_EQ(Time::TimeScale, 0);
  pc->Pause(false, false);
  EXPECT_FALSE(GameData::IsPause);
  EXPECT_EQ(Time::TimeScale, 0) << "without scale the speed stays";
  pc->Pause(false, true);
  EXPECT_EQ(Time::TimeScale, 1);
  EXPECT_EQ(Time::FixedDeltaTime, pc->fixedDeltaTime);
}

TEST_F(ClockTest, EnemiesGoToTheBirthPointOfTheirSiteMirroredOnOddSites) {
  Load(GameMode::Classic);  // still in the opening: nothing else spawns
  // The birth points as they stood when the controller was made.
  ASSERT_EQ(GameData::SitePos.size(), 3u);
  EXPECT_EQ(GameData::SitePos[0], engine::Vec2(-1.5f, 0));
  EXPECT_EQ(GameData::SitePos[2], engine::Vec2(1.5f, 0));
  EXPECT_FLOAT_EQ(Find("Field/EnemyRoot")->Position().y, GameData::PosYMin - 1);

  for (int site = 1; site <= 6; ++site) {
    SCOPED_TRACE(site);
    const int born = (site - 1) / 2;
    const float depth = 0.25f * float(site);
    pc->CreateEnemy(site % 2 ? "E02" : "E03", 1.1f, site, depth);
    std::vector<Node*> placed = Placed(born);
    ASSERT_FALSE(placed.empty());
    Node* e = placed.back();
    EXPECT_TRUE(e->ActiveSelf());
    EXPECT_EQ(e->LocalPosition(), Vec3(0, -depth, 0));
    EXPECT_NEAR(e->Position().x, pc->enemyBornPos[size_t(born)]->Position().x, 1e-5);
    EXPECT_EQ(e->LocalScale().x, site % 2 ? -1.0f : 1.0f);
    auto* entity = e->GetComponent<EnemyEntity>();
    EXPECT_EQ(entity->nowSite, born);
    EXPECT_EQ(entity->isLeft, site % 2 == 1);
    EXPECT_FLOAT_EQ(entity->speedAdd, 1.1f);
  }
  EXPECT_EQ(Placed(0).size(), 2u);

  // A column: one behind the other, all at one site.
  pc->CreateEnemy(std::vector<std::string>{"E01", "E02", "E01"}, 1, 4, 0.5f);
  std::vector<Node*> column = Placed(1);
  ASSERT_EQ(column.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(column[size_t(2 + i)]->LocalPosition(), Vec3(0, -0.5f * float(i), 0));
    EXPECT_EQ(column[size_t(2 + i)]->LocalScale().x, 1.0f);
  }
  EXPECT_EQ(column[3]->Name(), "E02");

  // A site without a birth point is a data fault: named, nothing placed.
  log.Clear();
  pc->CreateEnemy("E01", 1, 7, 0);
  pc->CreateEnemy("E01", 1, 0, 0);
  EXPECT_EQ(LogCount("site 7"), 1);
  EXPECT_EQ(LogCount("site 0"), 1);
  EXPECT_EQ(Placed(0).size() + Placed(1).size() + Placed(2).size(), 9u);
}

TEST_F(ClockTest, ANewRunReusesTheEnemiesOfTheLastOne) {
  Load(GameMode::Classic);
  pc->CreateEnemy(std::vector<std::string>{"E01", "E01"}, 1, 1, 0.5f);  // mirrored
  pc->CreateEnemy("E04", 1, 5, 0);
  const size_t e01 = InstanceManager::pool["E01"].size(), e04 = InstanceManager::pool["E04"].size();
  ASSERT_EQ(e01, 2u);

  pc->GameStart(true);  // leftovers go back to the pool
  for (Node* n : InstanceManager::pool["E01"]) EXPECT_FALSE(n->ActiveSelf());
  pc->CreateEnemy(std::vector<std::string>{"E01", "E01"}, 1, 6, 0.5f);
  pc->CreateEnemy("E04", 1, 2, 0);
  EXPECT_EQ(InstanceManager::pool["E01"].size(), e01);
  EXPECT_EQ(InstanceManager::pool["E04"].size(), e04);
  std::vector<Node*> right = Placed(2);
  ASSERT_EQ(right.size(), 2u);
  for (Node* n : right) EXPECT_EQ(n->LocalScale().x, 1.0f) << "site 6 is not mirrored";
  EXPECT_EQ(Placed(0).size(), 1u);  // the E04, now at site 2
}

TEST_F(ClockTest, SkillEffectsCircleOrFollowThePlayer) {
  Load(GameMode::Classic);
  Node* ball = pc->CreateAroundEffect("FireBall", 1.2f);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->Parent(), pc->aroundRoot);
  EXPECT_EQ(ball->LocalPosition(), Vec3(1.2f, 0, 0));
  EXPECT_TRUE(ball->ActiveSelf());
  Node* shield = pc->CreateFollowEffect("Shield");
  ASSERT_NE(shield, nullptr);
  EXPECT_EQ(shield->Parent(), pc->playerRoot);
  EXPECT_EQ(shield->LocalPosition(), Vec3(-0.45f, 0, 0));
  EXPECT_TRUE(shield->ActiveSelf());
  // A name the pool does not know places nothing.
  EXPECT_EQ(pc->CreateFollowEffect("NoSuchEffect"), nullptr);
}

}  // namespace
}  // namespace runtest
