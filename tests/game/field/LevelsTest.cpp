/*
 * Checks how enemy groups turn into spawns and how levels follow one another. The formation tests
 * call StartGroup on a spare level object and read the recorded Spawns() list, which they clear
 * between launches. The timer tests activate that object and count frames at 60 to the second. The
 * tests of the level tree and the map start a real run and read shared state such as
 * LevelData::Now, LevelData::NextTime and the Instance pointers, so GameData::Mode and
 * StoreData::Map have to be set before the run begins.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "FieldFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/audio/SoundManager.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"
#include "src/field/PlayerEntity.h"
#include "src/progress/StoreData.h"

using namespace fieldtest;

namespace {

int gLvUps = 0;
void CountLvUp() { ++gLvUps; }

// Names and weights run in parallel: weight i belongs to name i. The caller owns the group and
// must keep it alive while its spawns or timers are pending, because StartGroup is given only a
// plain pointer.
std::unique_ptr<EnemyGroup> Group(std::vector<std::string> names, std::vector<int> weights) {
  auto g = std::make_unique<EnemyGroup>();
  g->Name = "Test";
  g->enemyName = std::move(names);
  g->enemyWeight = std::move(weights);
  return g;
}

// The sites in the order the spawns were recorded, so that whole formations can be compared as one
// list.
std::vector<int> Sites(size_t from = 0) {
  std::vector<int> out;
  for (size_t i = from; i < Spawns().size(); ++i) out.push_back(Spawns()[i].site);
  return out;
}

class LevelsTest : public FieldTest {
 protected:
  // StartGroup can be called on the spawner while its node is inactive. Only the tests that need
  // its timers switch the node on.
  void SetUp() override {
    FieldTest::SetUp();
    gLvUps = 0;
    EventManager::Add(GameEvent::LvUp, &CountLvUp);
    engine::Node* n = engine::Node::Create("Spawner");
    n->SetActive(false);  // a level object that never starts by itself
    spawner = n->AddComponent<LevelGroupEntity>();
  }

  // Starts the run and waits for its level to begin; the player cannot be hurt meanwhile.
  void BeginRun() {
    StartRun();
    // With the collider off no enemy can touch the player, so a long stretch of frames cannot end
    // the run by itself.
    PlayerEntity::Instance->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    Step(32);
    ASSERT_TRUE(pc->isBegin);
  }
  engine::Node* Level(const std::string& path) { return Find("Field/LevelRoot/" + path); }

  LevelGroupEntity* spawner = nullptr;
};

// --- formations ------------------------------------------------------------------------------

TEST_F(LevelsTest, ALineIsAStaircaseAcrossTheSitesLeftByItsGaps) {
  auto group = Group({"E01"}, {1});
  EnemyGroup& g = *group;
  g.line = true;
  g.lineInterval = 0.5f;
  spawner->StartGroup(&g);
  ASSERT_EQ(Spawns().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Spawns()[i].site, int(i) + 1);
    EXPECT_FLOAT_EQ(Spawns()[i].depth, 0.5f * float(i));
    EXPECT_FLOAT_EQ(Spawns()[i].speed, 1);
  }

  Spawns().clear();
  g.lineSpace = 6;
  spawner->StartGroup(&g);
  EXPECT_TRUE(Spawns().empty());

  g.lineSpace = 2;
  g.lineRandomTurn = true;
  std::set<bool> orders;
  // The order is drawn anew at each launch. At even odds, forty lines all running the same way are
  // practically impossible, so both orders must turn up.
  for (int run = 0; run < 40; ++run) {
    Spawns().clear();
    spawner->StartGroup(&g);
    std::vector<int> s = Sites();
    ASSERT_EQ(s.size(), 4u);
    bool ascending = std::is_sorted(s.begin(), s.end());
    bool descending = std::is_sorted(s.rbegin(), s.rend());
    ASSERT_TRUE(ascending || descending);
    orders.insert(ascending);
    EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), 4u);
    // Depth goes by the order of placing, not by the site number: in a turned line the highest
    // site comes first, at depth 0.
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Spawns()[i].depth, 0.5f * float(i));
  }
  EXPECT_EQ(orders.size(), 2u) << "a draw of 50 turns some lines round";
}

TEST_F(LevelsTest, ALineOfTeamsPutsATeamOnEverySite) {
  auto group = Group({"E01", "E02"}, {1, 1});
  EnemyGroup& g = *group;
  g.line = true;
  g.team = true;
  g.sequence = true;  // a line wins over everything
  g.teamInterval = 0.8f;
  g.lineInterval = 0.5f;
  spawner->StartGroup(&g);
  ASSERT_EQ(Spawns().size(), 12u);
  // The list is grouped by site, two members to each, so site k + 1 owns entries 2k and 2k + 1.
  // The staircase moves only the second member: the first is at depth 0 everywhere, while the
  // second on site 6 lies at 5 x 0.5 + 0.8 = 3.3.
  for (int k = 0; k < 6; ++k) {
    const Spawn& first = Spawns()[size_t(2 * k)];
    const Spawn& second = Spawns()[size_t(2 * k + 1)];
    EXPECT_EQ(first.site, k + 1);
    EXPECT_EQ(second.site, k + 1);
    EXPECT_EQ(first.name, "E01");
    EXPECT_EQ(second.name, "E02");
    EXPECT_FLOAT_EQ(first.depth, 0);
    EXPECT_FLOAT_EQ(second.depth, 0.5f * float(k) + 0.8f);
  }
}

TEST_F(LevelsTest, ATeamClimbsInOneColumnInListOrder) {
  auto group = Group({"E02", "E01", "E03"}, {1, 1, 1});
  EnemyGroup& g = *group;
  g.team = true;
  g.sequence = true;  // a team wins over a sequence
  g.teamInterval = 0.7f;
  g.speedAdd = 1.3f;
  g.follow = true;
  // With follow set, the column rises where the player is at launch, hence one fixed site for the
  // whole team.
  PlayerData::site = 5;
  spawner->StartGroup(&g);
  ASSERT_EQ(Spawns().size(), 3u);
  const char* names[] = {"E02", "E01", "E03"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Spawns()[i].name, names[i]);
    EXPECT_EQ(Spawns()[i].site, 5);
    EXPECT_FLOAT_EQ(Spawns()[i].depth, 0.7f * float(i));
    // Without speedRange the speed is exactly speedAdd, with no spread around it.
    EXPECT_FLOAT_EQ(Spawns()[i].speed, 1.3f);
  }
}

TEST_F(LevelsTest, ASequenceZigzagsAcrossTheSites) {
  // In a sequence the weights are head counts: 5 + 3 gives eight members. The names are checked
  // only by their totals, not by their order.
  auto group = Group({"E01", "E02"}, {5, 3});
  EnemyGroup& g = *group;
  g.sequence = true;
  g.sequenceInterval = 0.6f;
  spawner->StartGroup(&g);
  // The walk turns at the last site without using it twice: after 6 comes 5.
  EXPECT_EQ(Sites(), (std::vector<int>{1, 2, 3, 4, 5, 6, 5, 4}));
  std::map<std::string, int> names;
  for (size_t i = 0; i < Spawns().size(); ++i) {
    ++names[Spawns()[i].name];
    EXPECT_FLOAT_EQ(Spawns()[i].depth, 0.6f * float(i));
  }
  EXPECT_EQ(names["E01"], 5);
  EXPECT_EQ(names["E02"], 3);

  // Twelve members bounce back at the first site; a turned sequence starts from the last.
  g.enemyWeight = {8, 4};
  g.sequenceRandomTurn = true;
  std::set<std::vector<int>> seen;
  for (int run = 0; run < 30; ++run) {
    Spawns().clear();
    spawner->StartGroup(&g);
    seen.insert(Sites());
  }
  // Comparing the whole set shows that both directions occur in thirty launches and that no third
  // pattern does. In the first, the eleventh member is back on site 1 and the twelfth goes on to
  // 2; the turned one is its mirror image.
  EXPECT_EQ(seen, (std::set<std::vector<int>>{{1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 2},
                                              {6, 5, 4, 3, 2, 1, 2, 3, 4, 5, 6, 5}}));
}

TEST_F(LevelsTest, ARandomFormationScattersAroundTheRingOnRealTime) {
  auto group = Group({"E01", "E03"}, {3, 1});
  EnemyGroup& g = *group;
  g.random = true;
  g.randomRange = 1;
  g.speedAdd = 2;
  for (int run = 0; run < 10; ++run) {
    Spawns().clear();
    pc->GameSpeed(0);  // paused: they still come
    spawner->StartGroup(&g);
    EXPECT_TRUE(Spawns().empty()) << "each waits up to randomRange seconds";
    // 62 frames are just over the longest possible wait of one second. They are stepped while the
    // game speed is 0, so the arrivals show that the delays run on real time.
    Step(62);
    // Normal speed returns before the assertion, which leaves the test if it fails.
    pc->GameSpeed(1);
    ASSERT_EQ(Spawns().size(), 4u);
  }
  // Order of arrival follows the delays; the sites, names and speeds follow the draws.
  std::multiset<std::string> names;
  // Only the tenth launch is left in the list here. Speeds vary by a tenth around speedAdd, so 2
  // gives 1.8 to 2.2, with a small margin for rounding.
  for (const Spawn& s : Spawns()) {
    names.insert(s.name);
    EXPECT_GE(s.speed, 1.8f - 1e-5f);
    EXPECT_LE(s.speed, 2.2f + 1e-5f);
    EXPECT_FLOAT_EQ(s.depth, 0);
  }
  EXPECT_EQ(names.count("E01"), 3u);
  EXPECT_EQ(names.count("E03"), 1u);
}

TEST_F(LevelsTest, RandomSpawnsAreEachOneToThreeStepsOnRoundTheRing) {
  // No delay: they arrive in draw order at the next frame.
  auto group = Group({"E01", "E03"}, {3, 1});
  EnemyGroup& g = *group;
  g.random = true;
  g.randomRange = 0;
  for (int run = 0; run < 30; ++run) {
    Spawns().clear();
    spawner->StartGroup(&g);
    Step(2);
    ASSERT_EQ(Spawns().size(), 4u);
    EXPECT_EQ(Spawns()[0].name, "E01");
    EXPECT_EQ(Spawns()[2].name, "E01");
    EXPECT_EQ(Spawns()[3].name, "E03");
    for (size_t i = 1; i < 4; ++i) {
      // Adding 6 keeps the difference positive before the remainder, which in C++ would otherwise
      // take a minus sign. From site 5 to site 2 this gives (2 - 5 + 6) % 6 = 3.
      int step = (Spawns()[i].site - Spawns()[i - 1].site + 6) % 6;
      EXPECT_TRUE(step >= 1 && step <= 3) << step;
    }
  }
}

TEST_F(LevelsTest, NormalSpawnsFollowAndVaryAsTold) {
  auto group = Group({"E01", "E02", "E03"}, {3, 0, 1});
  EnemyGroup& g = *group;
  std::set<int> sites;
  std::map<std::string, int> names;
  for (int run = 0; run < 300; ++run) spawner->StartGroup(&g);
  for (const Spawn& s : Spawns()) {
    sites.insert(s.site);
    ++names[s.name];
    EXPECT_FLOAT_EQ(s.speed, 1);
    EXPECT_FLOAT_EQ(s.depth, 0);
  }
  EXPECT_EQ(sites, (std::set<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(names.count("E02"), 0u) << "a weight of 0 leaves the name out";
  // Weights of 3 and 1 should give about three to one; asking only for more than two to one leaves
  // room for chance.
  EXPECT_GT(names["E01"], 2 * names["E03"]);

  // Following the player at the last site, one site either way at most, never off the field.
  Spawns().clear();
  g.follow = true;
  g.followOffset = true;
  g.speedRange = true;
  g.bornRange = true;
  g.speedAdd = 1.5f;
  PlayerData::site = 6;
  sites.clear();
  for (int run = 0; run < 100; ++run) spawner->StartGroup(&g);
  for (const Spawn& s : Spawns()) {
    sites.insert(s.site);
    EXPECT_GE(s.speed, 1.35f - 1e-5f);
    EXPECT_LE(s.speed, 1.65f + 1e-5f);
    EXPECT_GE(s.depth, 0);
    EXPECT_LE(s.depth, 2);
  }
  // From site 6 the offset may lead to 5 or nowhere; a step up to 7 must be brought back onto the
  // field. A hundred launches are enough to see both sites.
  EXPECT_EQ(sites, (std::set<int>{5, 6}));

  Spawns().clear();
  g.followOffset = false;
  PlayerData::site = 2;
  for (int run = 0; run < 20; ++run) spawner->StartGroup(&g);
  std::vector<int> followed = Sites();
  // Without the offset every spawn lands exactly on the player's site.
  EXPECT_EQ(std::set<int>(followed.begin(), followed.end()), (std::set<int>{2}));
}

// --- group timers ----------------------------------------------------------------------------

TEST_F(LevelsTest, ALongStartWaitsTenTimesItsDelayInGameTime) {
  auto group = Group({"E01"}, {1});
  EnemyGroup& g = *group;
  // Equal minimum and maximum take the chance out of the timers. The long start makes 10 x 2 s =
  // 20 s, or 1200 frames, while the loop stays at its plain 3 s.
  g.startTimeMin = g.startTimeMax = 2;
  g.longStart = true;
  g.loop = true;
  g.loopTimeMin = g.loopTimeMax = 3;
  LevelData lv;
  lv.Name = "Test_Level";
  lv.time = 600;
  lv.enemyGroups = {&g};
  // The definition has to be in place before the node is activated, since activation makes it the
  // current level and sets its timers going.
  spawner->chooseLvs = {&lv};
  spawner->GetNode()->SetActive(true);
  EXPECT_EQ(LevelData::Now, &lv);
  EXPECT_EQ(LevelGroupEntity::Instance, spawner);

  Step(600);
  pc->GameSpeed(0);  // frozen time does not count
  Step(300);
  pc->GameSpeed(1);
  // 600 + 598 = 1198 counted frames, two short of the launch; the 300 frozen ones in between add
  // nothing. Four more frames carry it past 1200.
  Step(598);
  EXPECT_TRUE(Spawns().empty()) << "not before 20 s";
  Step(4);
  ASSERT_EQ(Spawns().size(), 1u);
  // The loop counts from the launch.
  Step(176);
  // 1378 counted frames, still short of the 1380 at which the second launch is due; six more pass
  // it.
  EXPECT_EQ(Spawns().size(), 1u);
  Step(6);
  EXPECT_EQ(Spawns().size(), 2u);

  // Leaving the level cancels what it had pending.
  spawner->GetNode()->SetActive(false);
  // Ten seconds would hold three more loops if the timer were still running.
  Step(600);
  EXPECT_EQ(Spawns().size(), 2u);
}

TEST_F(LevelsTest, RandomSpawnsOutliveTheirLevel) {
  auto group = Group({"E01"}, {4});
  EnemyGroup& g = *group;
  g.random = true;
  g.randomRange = 0.5f;
  // Unlike the group timers, random delays that have already been drawn do not depend on the level
  // object: it is switched on and off again, and all four still arrive within the half second,
  // which 40 frames cover.
  spawner->StartGroup(&g);
  spawner->GetNode()->SetActive(true);
  spawner->GetNode()->SetActive(false);
  Step(40);
  EXPECT_EQ(Spawns().size(), 4u);
}

// --- the level tree ---------------------------------------------------------------------------

TEST_F(LevelsTest, ALevelLastsItsTimeInFixedStepsThenHandsOver) {
  BeginRun();
  EXPECT_LT(GameData::Time, 0.1f) << "the run clock starts with the level";
  engine::Node* l1 = Level("Classic/L1");
  engine::Node* l2 = Level("Classic/L2");
  ASSERT_TRUE(l1->ActiveInHierarchy());
  EXPECT_TRUE(Level("Classic/Forever")->ActiveInHierarchy());
  EXPECT_FALSE(Level("Timed")->ActiveSelf());
  LevelData* first = LevelData::Now;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, l1->GetComponent<LevelGroupEntity>()->chooseLvs[0]);
  const float length = float(first->time);

  // Paused: the level clock stands.
  GameData::IsPause = true;
  // NextTime is the time the current level has left. It must not change at all over two seconds of
  // pause.
  float left = LevelData::NextTime;
  Step(120);
  EXPECT_FLOAT_EQ(LevelData::NextTime, left);
  GameData::IsPause = false;

  float spent = length - LevelData::NextTime;
  // Stops 6 frames before the level is due to end; with 10 s left that is 594 frames. The 12
  // frames stepped later then end 6 past the change, so both sides of it are seen.
  int frames = int((length - spent) * 60) - 6;
  Step(frames);
  EXPECT_TRUE(l1->ActiveSelf());
  EXPECT_EQ(gLvUps, 0);
  Step(12);
  EXPECT_FALSE(l1->ActiveSelf());
  EXPECT_TRUE(l2->ActiveSelf());
  EXPECT_EQ(gLvUps, 1);
  EXPECT_EQ(LevelGroupEntity::Instance, l2->GetComponent<LevelGroupEntity>());
  EXPECT_EQ(LevelData::Now, l2->GetComponent<LevelGroupEntity>()->chooseLvs[0]);
  // Up to 12 frames, or 0.2 s, of the new level may have run by now, which the tolerance allows
  // for.
  EXPECT_NEAR(LevelData::NextTime, float(LevelData::Now->time), 0.25f);
}

TEST_F(LevelsTest, EveryLevelOfBothTreesHandsOnToTheNextAndTheLastRepeats) {
  for (GameMode mode : {GameMode::Classic, GameMode::Timed}) {
    // The mode decides which tree the run starts, so it has to be set before BeginRun.
    GameData::Mode = mode;
    gLvUps = 0;
    BeginRun();
    engine::Node* map = Find("Field/MapRoot/map_forest");
    engine::Node* effect = map->FindChild("LevelUp");
    std::vector<std::string> chain;
    for (int i = 0; i < 11; ++i) {
      chain.push_back(LevelGroupEntity::Instance->GetNode()->Name());
      bool levelUp = false;
      // The flourish is put out before each change, so finding it lit means that this very change
      // lit it.
      effect->SetActive(false);
      // Leaves next to nothing of the level, so the change comes within two frames instead of
      // after its full length.
      LevelData::NextTime = 0.001f;
      Step(2);
      levelUp = effect->ActiveSelf();
      // Instance has already moved on by now, so the flag that decides about the flourish is that
      // of the level just entered.
      EXPECT_EQ(levelUp, LevelGroupEntity::Instance->isLevelUp) << LevelGroupEntity::Instance->GetNode()->Name();
      // The current definition is one of the new level object's own.
      const auto& choose = LevelGroupEntity::Instance->chooseLvs;
      EXPECT_NE(std::find(choose.begin(), choose.end(), LevelData::Now), choose.end());
    }
    // Names are taken before each change: eleven changes pass through L1 to L9, and from there L9
    // hands over to itself. Those repeats raise the LvUp event too, hence a count of 11.
    EXPECT_EQ(chain, (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L9", "L9"}));
    EXPECT_EQ(gLvUps, 11);
    // Stops this tree before the other mode starts its own.
    Level(ToString(mode))->GetComponent<LevelEntity>()->End();
    Step(2);
  }
}

TEST_F(LevelsTest, ANewRunStartsTheTreeAfreshAndEndStopsIt) {
  BeginRun();
  LevelData::NextTime = 0.001f;
  Step(2);
  ASSERT_TRUE(Level("Classic/L2")->ActiveSelf());
  // Any value but 0 will do: it lets the check after Begin show that the clock was reset.
  GameData::Time = 50;
  LevelEntity* root = Level("Classic")->GetComponent<LevelEntity>();
  root->End();
  EXPECT_FALSE(Level("Classic")->ActiveSelf());
  size_t spawned = Spawns().size();
  Step(300);
  EXPECT_EQ(Spawns().size(), spawned) << "nothing spawns once the run has ended";

  root->Begin();
  EXPECT_EQ(GameData::Time, 0);
  EXPECT_EQ(LevelEntity::Instance, root);
  EXPECT_TRUE(Level("Classic/L1")->ActiveSelf());
  EXPECT_FALSE(Level("Classic/L2")->ActiveSelf());
  EXPECT_TRUE(Level("Classic/Forever")->ActiveInHierarchy());
  EXPECT_EQ(LevelData::Now, Level("Classic/L1")->GetComponent<LevelGroupEntity>()->chooseLvs[0]);
  Step(300);
  EXPECT_GT(Spawns().size(), spawned);

  // When the tree goes with its scene, nothing keeps pointing at it.
  engine::Node::DestroyImmediate(Level("Classic"));
  // The pointers must be null at once, since no frame is stepped between the destruction and the
  // check.
  EXPECT_EQ(LevelEntity::Instance, nullptr);
  EXPECT_EQ(LevelGroupEntity::Instance, nullptr);
}

TEST_F(LevelsTest, ALevelUpAddsTenSecondsOnlyInTimedMode) {
  for (GameMode mode : {GameMode::Classic, GameMode::Timed}) {
    GameData::Mode = mode;
    // A bare HUD: it starts the run and shows the time changes.
    engine::Node* hud = engine::Node::Create("Hud");
    // The component is added while the node is off, so activation starts the HUD in one go and the
    // run with it.
    hud->SetActive(false);
    hud->AddComponent<GameCanvas>();
    hud->SetActive(true);
    Step();
    ASSERT_EQ(GameData::State, GameState::Game);
    GameData::PosYMin = Y_MIN;
    GameData::PosYMax = Y_MAX;
    float before = GameData::LastTime;
    ASSERT_NE(MapEntity::Instance, nullptr);
    MapEntity::Instance->LevelUp();
    EXPECT_FLOAT_EQ(GameData::LastTime, mode == GameMode::Timed ? before + 10 : before);
    EXPECT_TRUE(Find("Field/MapRoot/map_forest/LevelUp")->ActiveSelf());
    ASSERT_FALSE(GameControl::Instance->audioList.empty());
    EXPECT_EQ(GameControl::Instance->audioList.back()->Sound(), "LevelUp");
    // The HUD is removed and a frame stepped before the next mode creates its own, so there are
    // never two at work.
    engine::Node::Destroy(hud);
    Step();
  }
}

TEST_F(LevelsTest, TheMapShowsTheEquippedLookAndStartsEachRunClean) {
  // The forest look comes last on purpose: its flourish is still lit when the loop ends, and the
  // replay below depends on that.
  for (const char* look : {"map_night", "map_sunset", "map_forest"}) {
    StoreData::Map = look;
    StartRun();
    // One look is on and the other two are off, so changing the look must also hide the previous
    // map.
    for (const char* m : {"map_forest", "map_sunset", "map_night"})
      EXPECT_EQ(Find(std::string("Field/MapRoot/") + m)->ActiveSelf(), std::string(m) == look);
    ASSERT_EQ(MapEntity::Instance->GetNode()->Name(), look);
    MapEntity::Instance->LevelUp();
    EXPECT_TRUE(MapEntity::Instance->effect->ActiveSelf());
  }
  // A replay with the same look hides the flourish left from the last run.
  StartRun();
  EXPECT_FALSE(MapEntity::Instance->effect->ActiveSelf());
}

}  // namespace
