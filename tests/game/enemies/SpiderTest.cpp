// Spiders on their threads, on the shipped templates.
#include "EnemiesFixture.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/field/EnemyEntity.h"
#include "src/field/behaviours/BE_5X.h"
#include "src/field/behaviours/SpiderNet.h"

namespace enemytest {
namespace {

using SpiderTest = EnemiesTest;

engine::SpriteRenderer* Thread() {
  engine::Node* net = EnemiesTest::FirstShown("Net");
  engine::Node* site = net ? net->FindChild("Site") : nullptr;
  auto* sn = site ? site->GetComponent<SpiderNet>() : nullptr;
  return sn ? sn->net : nullptr;
}

// The drop: never recycled, wherever it is, the thread following it down. Returns the frames it
// took.
int FollowTheDrop(EnemiesTest& t, EnemyEntity* e, engine::SpriteRenderer* thread) {
  engine::Node* n = e->GetNode();
  auto* spider = n->GetComponent<BE_5X>();
  float y = n->Position().y;
  int frames = 0;
  while (spider->isDown && frames < 600) {
    engine::App::Step(1);
    ++frames;
    if (!n->ActiveInHierarchy()) {
      ADD_FAILURE() << "recycled while dropping, at y " << n->Position().y;
      break;
    }
    EXPECT_LE(n->Position().y, y + 1e-5f);
    y = n->Position().y;
    EXPECT_NEAR(thread->size.y, thread->GetNode()->Position().y - y, 1e-3f);
  }
  (void)t;
  return frames;
}

TEST_F(SpiderTest, ASpiderDropsFromAboveOnItsThreadPausesAndLeavesThroughTheTop) {
  Load(GameMode::Classic);
  EnemyEntity* e = Spawn("E51", 3, 0);
  engine::Node* n = e->GetNode();
  const float start = n->Position().y;
  EXPECT_FLOAT_EQ(start, -(GameData::PosYMin - 1)) << "as far above the field as it was placed below";
  EXPECT_GT(start, GameData::PosYMax);
  EXPECT_TRUE(n->GetComponent<BE_5X>()->isDown);
  ASSERT_EQ(Shown("Net"), 1);
  engine::SpriteRenderer* thread = Thread();
  ASSERT_NE(thread, nullptr);
  EXPECT_FLOAT_EQ(thread->GetNode()->Position().x, n->Position().x - 0.2f * n->LocalScale().x)
      << "the thread hangs at the body, on the spider's side";

  Seconds(2.9f);
  EXPECT_FLOAT_EQ(n->Position().y, start) << "it waits 3 s before it drops";
  const float drop = float(FollowTheDrop(*this, e, thread)) / 60.0f - 0.1f;
  EXPECT_GT(drop, 0.9f * e->interval - 0.1f) << "about `interval` seconds of drop";
  EXPECT_LT(drop, 1.1f * e->interval + 0.1f);
  EXPECT_LT(n->Position().y, GameData::PosYMax) << "it drops into the field";

  // The pause, then back up and out through the top, thread and all.
  const float low = n->Position().y;
  Seconds(e->delay - 0.1f);
  EXPECT_FLOAT_EQ(n->Position().y, low);
  ASSERT_TRUE(StepUntil([&] { return !n->ActiveInHierarchy(); }, 60 * 10));
  EXPECT_GE(n->Position().y, GameData::PosYMax) << "it left through the top";
  EXPECT_LT(n->Position().y, GameData::PosYMax + 0.2f) << "as soon as it was out";
  EXPECT_EQ(Shown("Net"), 0);
}

TEST_F(SpiderTest, ASpiderPlacedDeepStartsHighAndIsStillNotTakenWhileItDrops) {
  Load(GameMode::Classic);
  // 7 units below its birth point: it starts high over the exit trigger above the top of the field,
  // and drops through it.
  EnemyEntity* e = Spawn("E52", 6, 7);
  engine::Node* n = e->GetNode();
  EXPECT_GT(n->Position().y, 10);
  Seconds(3);
  FollowTheDrop(*this, e, Thread());
  EXPECT_GT(n->Position().y, GameData::PosYMax) << "a drop that ends above the field...";
  Step(1);
  EXPECT_FALSE(n->ActiveInHierarchy()) << "...ends the spider once it stops dropping";
  EXPECT_EQ(Shown("Net"), 0);
}

TEST_F(SpiderTest, AStruckSpiderFallsAndItsThreadGoesAtOnce) {
  Load(GameMode::Classic);
  EnemyEntity* e = Spawn("E52", 2, 0);
  Seconds(3.5f);
  ASSERT_EQ(Shown("Net"), 1);
  Strike(e);
  EXPECT_EQ(Shown("Net"), 0);
  EXPECT_TRUE(e->isDead) << "the standard death fall";
  ASSERT_TRUE(StepUntil([&] { return !e->GetNode()->ActiveInHierarchy(); }, 120));
}

TEST_F(SpiderTest, ARunEndStopsASpiderWhereItIsAndAPauseFreezesIt) {
  Load(GameMode::Classic);
  EnemyEntity* e = Spawn("E51", 5, 0);
  engine::Node* n = e->GetNode();
  Seconds(3.5f);
  const float y = n->Position().y;
  // The pause button: game time stands still, and the spider with it.
  GameData::IsPause = true;
  engine::Time::TimeScale = 0;
  Seconds(5);
  EXPECT_FLOAT_EQ(n->Position().y, y);
  GameData::IsPause = false;
  engine::Time::TimeScale = 1;
  Seconds(0.5f);
  EXPECT_LT(n->Position().y, y);
  // The run ends: its drop and its climb back are called off.
  EventManager::Do(GameEvent::GameOver);
  EXPECT_FALSE(engine::Tweens::IsTweening(e));
  EXPECT_TRUE(n->ActiveInHierarchy());
}

}  // namespace
}  // namespace enemytest
