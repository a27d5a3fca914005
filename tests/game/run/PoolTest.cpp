/*
 * Checks how the pool hands out copies of named prototypes, takes them back and forgets them.
 * SetUp registers the prototypes, loads the scene that creates the pool, then loads an empty scene
 * over it, so the tests use a pool that has already outlived its own scene. GetRes and Recycle
 * share the static map InstanceManager::pool, which lists the copies by name, and a copy counts as
 * free while it is hidden. Timed returns and end-of-frame destruction need App::Step to move the
 * engine on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetLoader.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "src/core/InstanceManager.h"

namespace {

using engine::Node;
using engine::Vec3;

// A first scene holding the pool (as the game's first-start scene does) and an empty second
// scene to load over it.
class PoolTest : public ::testing::Test {
 protected:
  std::vector<std::string> errors;
  engine::Log::Sink oldSink;

  void SetUp() override {
    engine::App::Reset();
    engine::AssetDatabase::Clear();
    // The sink keeps only error lines. It captures the fixture, so the old sink has to be put back
    // before the fixture is gone.
    oldSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    // The prototypes have to exist before scene 0 is loaded: the scene callback reads these
    // members when it runs, not when the build list is set. Layers 1, 2 and 3 show which prototype
    // a copy came from.
    enemyA = Proto("E01", 1);
    enemyA2 = Proto("E01", 2);  // a later prototype of the same name
    hit = Proto("Hit1", 3, /*active=*/false);
    engine::SceneManager::SetBuildList({
        {"First",
         [this](engine::Scene&) {
           auto* im = Node::Create("InstanceManager")->AddComponent<InstanceManager>();
           im->resourceEnemy = {enemyA, enemyA2};
           im->resourceEffect = {hit};
         }},
        {"Game", [](engine::Scene&) { Node::Create("Field"); }},
    });
    // Loading scene 0 runs the callback that adds the pool. The pointer is taken before scene 1
    // replaces that scene, and it stays usable only because the pool survives the load.
    engine::SceneManager::LoadSceneNow(0);
    pool = InstanceManager::Instance;
    ASSERT_NE(pool, nullptr);
    engine::SceneManager::LoadSceneNow(1);
  }

  void TearDown() override {
    engine::App::Reset();
    engine::AssetDatabase::Clear();
    // The sink goes back last, so errors logged while the engine is being reset still land in this
    // fixture's list.
    engine::Log::SetSink(oldSink);
  }

  // A prototype whose layer tells the copies apart.
  static engine::Prefab* Proto(const std::string& name, int layer, bool active = true) {
    auto p = std::make_unique<engine::Prefab>();
    p->Name = name;
    p->root = Node::CreateDetached(name);
    p->root->SetLayer(layer);
    p->root->SetActive(active);
    // A position away from the origin lets a test tell a copy that kept the authored place from
    // one that was reset to zero.
    p->root->SetLocalPosition({0.5f, 7, 0});
    // The database takes ownership of the prefab. The raw pointer returned here serves until
    // AssetDatabase::Clear in TearDown.
    return static_cast<engine::Prefab*>(engine::AssetDatabase::Add(std::move(p)));
  }

  engine::Prefab* enemyA = nullptr;
  engine::Prefab* enemyA2 = nullptr;
  engine::Prefab* hit = nullptr;
  InstanceManager* pool = nullptr;
};

TEST_F(PoolTest, NewCopiesComeFromTheLastPrototypeAtTheSceneRoot) {
  Node* e = pool->GetRes(ResourceType::Enemy, "E01");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Layer(), 2);  // the later of the two "E01" prototypes
  EXPECT_EQ(e->Name(), "E01");
  EXPECT_EQ(e->Parent(), nullptr);
  EXPECT_EQ(e->GetScene(), &engine::SceneManager::Active());
  EXPECT_EQ(e->LocalPosition(), Vec3(0.5f, 7, 0));
  EXPECT_TRUE(e->ActiveSelf());
  // The qualified name is the static map of copies, not the fixture's pointer of the same name.
  // One request for a new name must leave exactly one entry.
  ASSERT_EQ(InstanceManager::pool["E01"].size(), 1u);
  EXPECT_EQ(InstanceManager::pool["E01"][0], e);
}

TEST_F(PoolTest, AFreeCopyIsHandedOutUntilSomeoneShowsIt) {
  // The effect prototype is authored hidden, so its copy is free until the caller shows it.
  Node* first = pool->GetRes(ResourceType::Effect, "Hit1");
  // Asking again without showing the first copy gives the same node: GetRes does not reserve what
  // it hands out. A caller that needs two copies has to show the first before asking for the
  // second.
  EXPECT_EQ(pool->GetRes(ResourceType::Effect, "Hit1"), first);
  first->SetActive(true);
  Node* second = pool->GetRes(ResourceType::Effect, "Hit1");
  EXPECT_NE(second, first);
  // Find looks for a free copy and makes none: with the first shown it finds the second, and with
  // both shown it returns null, as it does for an unknown name.
  EXPECT_EQ(pool->Find("Hit1"), second);
  second->SetActive(true);
  EXPECT_EQ(pool->Find("Hit1"), nullptr);
  EXPECT_EQ(pool->Find("Nothing"), nullptr);
}

TEST_F(PoolTest, RecycleKeepsTheWorldTransformUnderThePool) {
  Node* holder = Node::Create("BornPos");
  holder->SetLocalPosition({-1.5f, -4, 0});
  holder->SetLocalScale({2, 2, 1});
  Node* e = pool->GetRes(ResourceType::Enemy, "E01");
  e->SetParent(holder, false);
  e->SetLocalPosition({0, -1, 0});
  e->SetLocalScale({-1, 1, 1});
  // The holder's scale of 2 doubles the local offset, so the copy stands at (-1.5, -4 - 2, 0) =
  // (-1.5, -6, 0) with a world scale of (-2, 2, 1). Both must survive the move to another parent,
  // the mirrored x included.
  const Vec3 world = e->Position();
  const Vec3 scale = e->LossyScale();

  pool->Recycle(e, 0);
  EXPECT_EQ(e->Parent(), pool->GetNode());
  EXPECT_FALSE(e->ActiveSelf());
  EXPECT_EQ(e->Position(), world);
  EXPECT_EQ(e->LossyScale(), scale);
  EXPECT_EQ(pool->GetRes(ResourceType::Enemy, "E01"), e);
}

TEST_F(PoolTest, ACopyThatHidItselfIsReusedWhereItWas) {
  Node* holder = Node::Create("TrailRoot");
  Node* e = pool->GetRes(ResourceType::Enemy, "E01");
  e->SetParent(holder);
  // Hiding the copy is enough to free it. Recycle is not called, so nothing moves it back under
  // the pool, and its next user has to set the parent itself.
  e->SetActive(false);
  Node* again = pool->GetRes(ResourceType::Enemy, "E01");
  EXPECT_EQ(again, e);
  EXPECT_EQ(again->Parent(), holder);
  EXPECT_FALSE(again->ActiveSelf());  // the caller shows it
}

TEST_F(PoolTest, DelayedRecycleRunsOnRealTimeAndLeavesTheCopyInPlaceUntilThen) {
  Node* holder = Node::Create("EnemyRoot");
  Node* e = pool->GetRes(ResourceType::Enemy, "E01");
  e->SetParent(holder);
  engine::Time::TimeScale = 0;  // the game stands still, the return does not
  pool->Recycle(e, 0.5f);
  // Frames run at 60 a second, so half a second is 30 frames: after 29 the copy is untouched, and
  // the next one returns it.
  engine::App::Step(29);
  EXPECT_TRUE(e->ActiveSelf());
  EXPECT_EQ(e->Parent(), holder);
  engine::App::Step(1);
  EXPECT_FALSE(e->ActiveSelf());
  EXPECT_EQ(e->Parent(), pool->GetNode());
}

TEST_F(PoolTest, APendingReturnIsNotCancelledByTakingTheCopyAgain) {
  Node* e = pool->GetRes(ResourceType::Enemy, "E01");
  // Two returns are now under way for one copy: one due in 0.2 s, about 12 frames, and one that
  // acts at once and frees the copy for the next GetRes.
  pool->Recycle(e, 0.2f);
  pool->Recycle(e, 0);
  Node* again = pool->GetRes(ResourceType::Enemy, "E01");
  ASSERT_EQ(again, e);
  again->SetActive(true);
  // Fifteen frames pass the 12 that the first return waits for. It hides the copy although a new
  // user has shown it since, so a delayed return must not be left running on a copy that may be
  // handed out again.
  engine::App::Step(15);
  EXPECT_FALSE(e->ActiveSelf());
}

TEST_F(PoolTest, ASceneUnloadEmptiesThePoolAndThePoolStays) {
  Node* inUse = pool->GetRes(ResourceType::Enemy, "E01");
  // The "E01" prototype is authored visible, so the first copy is already in use and this call
  // makes a second one. The unload is thus tried with one copy in the field and one under the
  // pool.
  Node* back = pool->GetRes(ResourceType::Enemy, "E01");
  pool->Recycle(back, 0);
  // Weak references can be asked whether their nodes still exist. The raw pointers must not be
  // followed once the scene has gone.
  engine::Weak<Node> inUseRef(inUse), backRef(back);

  engine::SceneManager::LoadSceneNow(1);
  engine::App::Step(1);  // the pool's copies are destroyed at the end of a frame
  EXPECT_FALSE(inUseRef);
  EXPECT_FALSE(backRef);
  EXPECT_EQ(InstanceManager::Instance, pool);
  EXPECT_TRUE(InstanceManager::pool.empty());
  EXPECT_EQ(pool->Find("E01"), nullptr);
  Node* fresh = pool->GetRes(ResourceType::Enemy, "E01");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(InstanceManager::pool["E01"].size(), 1u);
  EXPECT_EQ(fresh->GetScene(), &engine::SceneManager::Active());
}

TEST_F(PoolTest, ACopyDestroyedByOtherMeansIsNeverHandedOut) {
  Node* e = pool->GetRes(ResourceType::Enemy, "E01");
  e->SetActive(false);
  // The node goes without the pool being told. The next request must drop the dead entry before
  // adding the new copy, which is why the list still has size 1.
  Node::DestroyImmediate(e);
  Node* next = pool->GetRes(ResourceType::Enemy, "E01");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(InstanceManager::pool["E01"].size(), 1u);
  EXPECT_EQ(InstanceManager::pool["E01"][0], next);
}

TEST_F(PoolTest, AnUnknownNameLogsOneErrorAndGivesNothing) {
  struct Case {
    ResourceType type;
    const char* name;
    const char* family;
  };
  // "Hit1" exists, but among the effects, not the enemies: families do not mix.
  const Case cases[] = {{ResourceType::Enemy, "Hit1", "Enemy"}, {ResourceType::Player, "P9", "Player"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    EXPECT_EQ(pool->GetRes(c.type, c.name), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.family), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::string("\"") + c.name + "\""), std::string::npos) << errors[0];
  }
  // Looked up with count, since operator[] would itself create the entry this line says is
  // missing.
  EXPECT_EQ(InstanceManager::pool.count("P9"), 0u);
}

TEST_F(PoolTest, ASecondPoolStaysInertAndTheFirstKeepsServing) {
  Node* back = pool->GetRes(ResourceType::Enemy, "E01");
  pool->Recycle(back, 0);
  // The first scene loaded again brings another pool.
  engine::SceneManager::LoadSceneNow(0);
  engine::App::Step(1);
  EXPECT_EQ(InstanceManager::Instance, pool);
  InstanceManager* second = nullptr;
  // The new pool is searched for among the active scene's roots, because Instance still points to
  // the first one.
  for (int i = 0; i < engine::SceneManager::Active().RootCount(); ++i)
    if (auto* im = engine::SceneManager::Active().Root(i)->GetComponent<InstanceManager>()) second = im;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetNode()->GetScene(), &engine::SceneManager::Active());  // not kept across loads

  // The inert copy goes with its scene; the pool in use still empties on unload and hands out.
  engine::SceneManager::LoadSceneNow(1);
  // The frame lets the copies that the unload gave up be destroyed, so the request below starts
  // from an emptied pool.
  engine::App::Step(1);
  EXPECT_EQ(InstanceManager::Instance, pool);
  Node* e = pool->GetRes(ResourceType::Enemy, "E01");
  ASSERT_NE(e, nullptr);
  pool->Recycle(e, 0);
  EXPECT_EQ(e->Parent(), pool->GetNode());
}

}  // namespace
