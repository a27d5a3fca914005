/*
 * Checks the data of a run that is kept in static members: what InitData resets, how a result is
 * measured against the saved bests, and how active states are listed, found and removed. Since
 * these values outlive a test, the fixture clears the save, the mode and the state lists before
 * and after each one. Adding a state enters it in stateList and its name in nowState, and the
 * tests read both to see that they stay in step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "src/core/ConstValue.h"
#include "src/core/GameData.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/progress/SaveManager.h"

namespace {

class RunStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveManager::Reset();
    GameData::Mode = GameMode::Classic;
    PlayerData::stateList.clear();
    PlayerData::nowState.clear();
    // Comes after the lists are emptied, so that no state counts as listed any more when it runs.
    StateEntity::ReleaseUnlisted();
  }
  // Runs while `defs` still exists, so the lists are emptied before the definitions their states
  // point to are destroyed.
  void TearDown() override { SetUp(); }

  // The definitions are held by pointer, so the address returned here stays valid when the vector
  // grows.
  StateData* Def(const std::string& name, float lastTime = 5) {
    defs.push_back(std::make_unique<StateData>());
    defs.back()->Name = name;
    defs.back()->lastTime = lastTime;
    return defs.back().get();
  }
  // The returned pointer does not own the state. It can be used until the next InitData or
  // ReleaseUnlisted frees the state.
  StateEntity* AddState(const StateData* def) {
    StateEntity* s = StateEntity::Create(def);
    s->Add();
    return s;
  }
  std::vector<std::unique_ptr<StateData>> defs;
};

TEST_F(RunStateTest, InitDataResetsTheRunForEachMode) {
  // The number at the end of a key picks the mode: 0 is read for Classic and 1 for Timed. With no
  // LONGTIME1 saved, the Timed row expects a longest time of 0.
  SaveManager::Save("BESTSCORE0", 120);
  SaveManager::Save("LONGTIME0", 33.5f);
  SaveManager::Save("BESTSCORE1", 900);  // Timed has a best score but no longest time yet

  struct Case {
    GameMode mode;
    int hp;
    float lastTime;
    int hurtAddTime;
    int best;
    float longest;
  };
  // Classic after Timed keeps Timed's clock values, which Classic never reads.
  const Case cases[] = {
      {GameMode::Timed, -1, 60, -5, 900, 0},
      {GameMode::Classic, 3, 12.5f, -20, 120, 33.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.mode));
    // Leftovers of a previous run.
    GameData::Score = 77;
    GameData::Combo = 2.5f;
    GameData::CacheScore = 9;
    GameData::Time = 41;
    GameData::GapTime = 3;
    GameData::GapScore = 4;
    GameData::DiamondAdd = 2;
    GameData::NowRank = 5;
    GameData::EnemySpeedRatio = 1.7f;
    // These two are seeded alike in both passes. Timed has to replace them with 60 and -5, while
    // Classic has to leave them, which is why 12.5 and -20 stand in its row.
    GameData::LastTime = 12.5f;
    GameData::hurtAddTime = -20;
    GameData::IsPause = true;
    PlayerData::globalSpeed = 0.5f;
    PlayerData::revive = true;
    PlayerData::site = 6;
    PlayerData::ani = PlayerAni::Down;
    // The node dies at the end of this pass, so a target that InitData did not clear would be left
    // pointing at a destroyed enemy.
    auto enemyNode = engine::Node::CreateDetached("Enemy");
    PlayerData::target = enemyNode->AddComponent<EnemyEntity>();
    bool hookRan = false;
    StateEntity* leftover = AddState(Def("slow"));
    // Tells a state that was merely dropped from one that went through Remove.
    leftover->OnRemove = [&] { hookRan = true; };

    GameData::Mode = c.mode;
    GameData::InitData();

    EXPECT_EQ(GameData::Hp, c.hp);
    EXPECT_EQ(GameData::LastTime, c.lastTime);
    EXPECT_EQ(GameData::hurtAddTime, c.hurtAddTime);
    EXPECT_EQ(GameData::BestScore, c.best);
    EXPECT_EQ(GameData::LongTime, c.longest);
    EXPECT_EQ(GameData::Score, 0);
    EXPECT_EQ(GameData::Combo, 0);
    EXPECT_EQ(GameData::CacheScore, 0);
    EXPECT_EQ(GameData::Time, 0);
    EXPECT_EQ(GameData::GapTime, 0);
    EXPECT_EQ(GameData::GapScore, 0);
    EXPECT_EQ(GameData::DiamondAdd, 0);
    EXPECT_EQ(GameData::NowRank, 0);
    EXPECT_EQ(GameData::EnemySpeedRatio, 1);
    EXPECT_TRUE(GameData::IsPause) << "the run controller clears it, not InitData";
    EXPECT_EQ(PlayerData::globalSpeed, 1);
    EXPECT_FALSE(PlayerData::revive);
    EXPECT_EQ(PlayerData::site, 3);
    EXPECT_EQ(PlayerData::ani, PlayerAni::Idle);
    EXPECT_EQ(PlayerData::target, nullptr);
    EXPECT_TRUE(PlayerData::stateList.empty());
    EXPECT_TRUE(PlayerData::nowState.empty());
    EXPECT_FALSE(hookRan) << "a new run drops states without their removal steps";
  }
}

TEST_F(RunStateTest, StatesOfThePreviousRunAreFreedAtRunStart) {
  // The weak handles turn empty when their state is freed. One state has already left the lists
  // and the other is still active, so both ways into the next run are covered.
  engine::Weak<StateEntity> removed(AddState(Def("a")));
  removed->Remove();
  engine::Weak<StateEntity> listed(AddState(Def("b")));
  EXPECT_TRUE(removed) << "a removed state stays reachable until the next run starts";
  GameData::InitData();
  EXPECT_FALSE(removed);
  EXPECT_FALSE(listed);
  EXPECT_EQ(StateEntity::StoredCount(), 0u);
}

TEST_F(RunStateTest, OverScoreAndOverTimeCompareWithTheBests) {
  struct Case {
    int score, best;
    bool newBest;
    int gap;
  };
  // A best has to be beaten, not equalled. The gap is score minus best and is written in each
  // case, so 3 against 5 gives -2 with no new best.
  const Case scores[] = {{10, 5, true, 5}, {5, 5, false, 0}, {3, 5, false, -2}, {0, 0, false, 0}};
  for (const Case& c : scores) {
    GameData::Score = c.score;
    GameData::BestScore = c.best;
    // A value that none of the rows expects, so a gap of 0 proves that it was written.
    GameData::GapScore = 99;
    EXPECT_EQ(GameData::OverScore(), c.newBest) << c.score << " vs " << c.best;
    EXPECT_EQ(GameData::GapScore, c.gap);
  }
  struct TimeCase {
    float time, longest;
    bool newBest;
    float gap;
  };
  // The same rule for times: 30.5 against 20 is a new best by 10.5, and 12 against 20 falls short
  // by 8.
  const TimeCase times[] = {{30.5f, 20, true, 10.5f}, {20, 20, false, 0}, {12, 20, false, -8}};
  for (const TimeCase& c : times) {
    GameData::Time = c.time;
    GameData::LongTime = c.longest;
    EXPECT_EQ(GameData::OverTime(), c.newBest) << c.time << " vs " << c.longest;
    EXPECT_FLOAT_EQ(GameData::GapTime, c.gap);
  }
}

TEST_F(RunStateTest, GetStateFindsTheFirstMatch) {
  EXPECT_EQ(PlayerData::GetState(ConstValue::STATE_SHINE), nullptr);
  StateData* shine = Def(ConstValue::STATE_SHINE);
  StateData* shield = Def(ConstValue::STATE_SHIELD);
  StateData* otherShine = Def(ConstValue::STATE_SHINE);  // a second definition of the same name
  EXPECT_EQ(PlayerData::GetState(shine), nullptr);

  StateEntity* first = AddState(shine);
  StateEntity* shielded = AddState(shield);
  StateEntity* second = AddState(shine);
  StateEntity* other = AddState(otherShine);
  (void)second;

  // The list is shine, shield, shine, otherShine. By name the first entry wins, although three
  // carry that name.
  EXPECT_EQ(PlayerData::GetState(ConstValue::STATE_SHINE), first);
  EXPECT_EQ(PlayerData::GetState(ConstValue::STATE_SHIELD), shielded);
  // The text is the first character of the full name, so a search by prefix would find the state.
  EXPECT_EQ(PlayerData::GetState("闪"), nullptr) << "names compare whole";
  EXPECT_EQ(PlayerData::GetState(shine), first);
  // The name alone would lead to `first`. The pointer to the definition passes over the three
  // entries before its own.
  EXPECT_EQ(PlayerData::GetState(otherShine), other) << "definitions compare by identity";
  // One name for each active state, in the order they were added and with repeats kept.
  EXPECT_EQ(PlayerData::nowState,
            (std::vector<std::string>{"闪耀", "护盾", "闪耀", "闪耀"}));
}

TEST_F(RunStateTest, RemoveTakesOneOccurrenceOfTheName) {
  StateData* shine = Def(ConstValue::STATE_SHINE);
  StateEntity* a = AddState(shine);
  StateEntity* b = AddState(Def("speed"));
  AddState(shine);
  a->Remove();
  // The names were shine, speed, shine. Dropping every match would leave "speed" alone, and
  // GetState would then disagree with the state still active.
  EXPECT_EQ(PlayerData::nowState, (std::vector<std::string>{"speed", "闪耀"}));
  EXPECT_EQ(PlayerData::stateList.front(), b);
  EXPECT_NE(PlayerData::GetState(ConstValue::STATE_SHINE), nullptr);
}

TEST_F(RunStateTest, ClearStateRemovesAsManyAsWereActiveThroughTheirOwnRemoval) {
  PlayerData::ClearState();  // empty: nothing happens
  EXPECT_TRUE(PlayerData::stateList.empty());

  std::vector<std::string> removed;
  StateData* late = Def("late");
  for (const char* name : {"a", "b", "c"}) {
    StateEntity* s = AddState(Def(name));
    s->OnRemove = [&removed, name] { removed.push_back(name); };
  }
  // A removal step that starts another state: that one is not part of the clearing.
  PlayerData::stateList[0]->OnRemove = [&] {
    // This hook replaces the one set in the loop, so it has to record its own name.
    removed.push_back("a");
    AddState(late);
  };

  PlayerData::ClearState();
  // Three states are active when the clearing starts, so three are removed, and "late", added
  // along the way, is the one left. Clearing until the list is empty would take that one too.
  EXPECT_EQ(removed, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(PlayerData::stateList.size(), 1u);
  EXPECT_EQ(PlayerData::stateList[0]->data, late);
  EXPECT_EQ(PlayerData::nowState, std::vector<std::string>{"late"});
}

}  // namespace
