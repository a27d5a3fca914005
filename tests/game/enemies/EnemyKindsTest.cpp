// The special kinds as the shipped data makes them, and the pool that hands them out.
#include <algorithm>
#include <set>
#include <typeinfo>

#include "EnemiesFixture.h"
#include "engine/assets/AssetLoader.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tweens.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/field/Levels.h"
#include "src/field/behaviours/BE_05.h"
#include "src/field/behaviours/BE_1X.h"
#include "src/field/behaviours/BE_2X.h"
#include "src/field/behaviours/BE_3X.h"
#include "src/field/behaviours/BE_4X.h"
#include "src/field/behaviours/BE_5X.h"
#include "src/field/behaviours/BE_7X.h"
#include "src/field/behaviours/SpiderNet.h"
#include "src/util/AutoHide.h"

namespace enemytest {
namespace {

// One value for each behaviour component, so prefabs that share a component share a kind: E11 and
// E12 are both Speed and both carry BE_1X.
enum class Kind { StateGiver, Speed, Time, Warned, Jumper, Spider, FireRoll };

// canAttack is kept for each prefab because the kind does not settle it: E31 and E32 are both
// Warned, yet only E32 attacks.
struct KindCase {
  const char* name;
  Kind kind;
  bool canAttack;
};
// The order and the content matter to the recycling test below: it strikes the last entry as a
// fire roll, expects two spiders when it counts threads, and pairs entries with spawned enemies by
// index.
const KindCase KINDS[] = {
    {"E05", Kind::StateGiver, false}, {"E11", Kind::Speed, false},   {"E12", Kind::Speed, false},
    {"E21", Kind::Time, false},       {"E22", Kind::Time, false},    {"E31", Kind::Warned, false},
    {"E32", Kind::Warned, true},      {"E41", Kind::Jumper, false},  {"E42", Kind::Jumper, false},
    {"E51", Kind::Spider, false},     {"E52", Kind::Spider, false},  {"E71", Kind::FireRoll, false},
    {"E72", Kind::FireRoll, false},
};

bool HasBehaviour(const engine::Node* n, Kind k) {
  switch (k) {
    case Kind::StateGiver: return n->GetComponent<BE_05>();
    case Kind::Speed: return n->GetComponent<BE_1X>();
    case Kind::Time: return n->GetComponent<BE_2X>();
    case Kind::Warned: return n->GetComponent<BE_3X>();
    case Kind::Jumper: return n->GetComponent<BE_4X>();
    case Kind::Spider: return n->GetComponent<BE_5X>();
    case Kind::FireRoll: return n->GetComponent<BE_7X>();
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind is not handled.
  return false;
}

using KindsTest = EnemiesTest;

// Reads the prefabs themselves and spawns nothing, so the flags are checked as the assets hold
// them, before a behaviour could change them at run time. The run is loaded only for the pool's
// list of enemies.
TEST_F(KindsTest, EachKindCarriesItsBehaviourAndTheFlagsItNeeds) {
  Load(GameMode::Classic);
  ASSERT_NE(InstanceManager::Instance, nullptr);
  std::set<std::string> pooled;
  for (auto* p : InstanceManager::Instance->resourceEnemy) pooled.insert(p->Name);
  for (const KindCase& k : KINDS) {
    SCOPED_TRACE(k.name);
    auto* prefab = engine::AssetDatabase::Find<engine::Prefab>(k.name);
    ASSERT_NE(prefab, nullptr);
    const engine::Node* root = prefab->root.get();
    EXPECT_TRUE(pooled.count(k.name)) << "the pool can hand it out";
    EXPECT_EQ(root->Layer(), 9);
    auto* e = root->GetComponent<EnemyEntity>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(HasBehaviour(root, k.kind));
    EXPECT_EQ(e->canAttack, k.canAttack);
    // With specialMove set, EnemyEntity does not start climbing after its delay, so these kinds
    // need something else to set them going. The flag is compared both ways: a kind outside the
    // three must not have it.
    const bool moves = k.kind == Kind::Time || k.kind == Kind::Jumper || k.kind == Kind::Spider;
    EXPECT_EQ(e->specialMove, moves);
    EXPECT_EQ(e->specialDead, k.kind == Kind::FireRoll);
    EXPECT_EQ(e->speed < 0, k.kind == Kind::Spider) << "spiders drop first";
    auto* box = root->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_LT(box->Offset().x, 0) << "bodies hang left of the pole, as the player's do";
  }
  // Every name a level spawns is a kind the pool has.
  for (auto* g : engine::AssetDatabase::All<EnemyGroup>())
    for (const std::string& n : g->enemyName) EXPECT_TRUE(pooled.count(n)) << g->Name << ": " << n;
}

// Compares the pool's effect list with the prefabs, then follows the links that the behaviours
// need: the thread's renderer held by SpiderNet, and the two states held by BE_1X.
TEST_F(KindsTest, TheEffectsAreInThePoolAndTheSpeedStatesStack) {
  Load(GameMode::Classic);
  std::set<std::string> pooled;
  for (auto* p : InstanceManager::Instance->resourceEffect) pooled.insert(p->Name);
  for (const char* fx : {"Flash", "SpeedUp", "SpeedDown", "Time", "Warn", "Net", "FireRoll"}) {
    SCOPED_TRACE(fx);
    EXPECT_TRUE(pooled.count(fx));
    auto* prefab = engine::AssetDatabase::Find<engine::Prefab>(fx);
    ASSERT_NE(prefab, nullptr);
    const bool bound = std::string(fx) == "Net" || std::string(fx) == "FireRoll";
    EXPECT_EQ(prefab->root->GetComponent<AutoHide>() != nullptr, !bound)
        << "shown effects hide themselves; the thread and the fire go back with their enemy";
  }
  // SpiderNet sits on the child named Site, not on the root of the prefab, and the spider tests
  // find the thread by the same path.
  const engine::Node* site = engine::AssetDatabase::Find<engine::Prefab>("Net")->root->FindChild("Site");
  ASSERT_NE(site, nullptr);
  ASSERT_NE(site->GetComponent<SpiderNet>(), nullptr);
  EXPECT_NE(site->GetComponent<SpiderNet>()->net, nullptr);
  for (const char* n : {"E11", "E12"}) {
    auto* b = engine::AssetDatabase::Find<engine::Prefab>(n)->root->GetComponent<BE_1X>();
    ASSERT_NE(b->additionState, nullptr);
    ASSERT_NE(b->oppositionState, nullptr);
    EXPECT_LE(b->additionState->lastTime, 0) << n << ": speed states stack, untimed";
    // The two states are exact opposites: an effect of +v in one is -v in the other, so one of
    // each adds up to no change.
    EXPECT_EQ(b->oppositionState->effectValue1, -b->additionState->effectValue1) << n;
  }
}

// Puts one enemy of each listed prefab through two lives. The first is cut short by GameStart,
// which sends them back to the pool; the second is stopped by GameOver, with the same copies in
// use.
TEST_F(KindsTest, NothingOfALifeRunsOnAfterItsEnemyIsRecycledOrTheRunEnds) {
  Load(GameMode::Timed);
  PlayerOutOfReach();
  std::vector<EnemyEntity*> all;
  int site = 1;
  // The expression walks the sites 2, 3, 4, 5, 6, 1 and round again, so the thirteen enemies
  // spread over the six sites and site 2 gets three of them.
  for (const KindCase& k : KINDS) all.push_back(Spawn(k.name, site++ % 6 + 1, 0.5f));
  Seconds(3.5f);  // jumps, drops and bursts under way, threads out
  ASSERT_GT(Shown("Net"), 0);
  Strike(all.back());  // a fire roll burning
  // The fire appears only after the roll has slid out for 0.3 s, so 0.4 s is enough for it to
  // show.
  Seconds(0.4f);
  ASSERT_EQ(Shown("FireRoll"), 1);

  // A new run recycles every enemy: their timers and effects go with them.
  EventManager::Do(GameEvent::GameStart);
  // Tweens can be keyed on the component or on its node, so both are asked; a tween left on either
  // could go on moving a pooled copy.
  for (EnemyEntity* e : all) {
    SCOPED_TRACE(e->GetNode()->Name());
    EXPECT_FALSE(e->GetNode()->ActiveInHierarchy());
    EXPECT_FALSE(engine::Tweens::IsTweening(e));
    EXPECT_FALSE(engine::Tweens::IsTweening(e->GetNode()));
  }
  for (const char* fx : {"Net", "FireRoll"}) EXPECT_EQ(Shown(fx), 0) << fx;
  std::vector<engine::Vec3> where;
  for (EnemyEntity* e : all) where.push_back(e->GetNode()->Position());
  // Long enough for a timer left from the first life to fire, such as the 3 s a spider waits
  // before it drops.
  Seconds(6);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_FALSE(all[i]->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(all[i]->GetNode()->Position().x, where[i].x) << all[i]->GetNode()->Name() << " moved in the pool";
  }

  // Reused, each starts its life afresh.
  for (size_t i = 0; i < all.size(); ++i) {
    // Site 4 and a ratio of 1.25 differ from the first life, where the ratio was 1, so a speed
    // kept from that life would show up.
    EnemyEntity* e = Spawn(KINDS[i].name, 4, 0, 1.25f);
    SCOPED_TRACE(KINDS[i].name);
    EXPECT_EQ(e, all[i]) << "the same copy";
    EXPECT_FLOAT_EQ(e->GetSpeed(), e->speed * 1.25f);
    EXPECT_FLOAT_EQ(e->GetNode()->LocalRotation(), 0);
    EXPECT_EQ(e->GetNode()->Layer(), 9);
    if (KINDS[i].kind == Kind::Spider) {
      EXPECT_GT(e->GetNode()->Position().y, GameData::PosYMax);
    }
  }
  EXPECT_EQ(Shown("Net"), 2) << "one new thread for each spider";
  EXPECT_EQ(Shown("FireRoll"), 0);

  // The run ends with their timers pending: nothing moves any more.
  Seconds(3.5f);
  EventManager::Do(GameEvent::GameOver);
  GameData::IsPause = true;  // as the run's end leaves the field
  where.clear();
  // Taken after GameOver, so only movement in the seconds that follow counts.
  for (EnemyEntity* e : all) where.push_back(e->GetNode()->Position());
  Seconds(4);
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(KINDS[i].name);
    EXPECT_FLOAT_EQ(all[i]->GetNode()->Position().x, where[i].x) << "no slide after the end";
    EXPECT_FLOAT_EQ(all[i]->GetNode()->Position().y, where[i].y);
  }
}

}  // namespace
}  // namespace enemytest
