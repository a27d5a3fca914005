// Fire rolls, on the shipped templates: the death that is not the standard fall.
#include <cmath>

#include "EnemiesFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/field/EnemyEntity.h"
#include "src/field/behaviours/BE_7X.h"

namespace enemytest {
namespace {

using FireRollTest = EnemiesTest;

int attacks = 0;
void CountAttack() { ++attacks; }

bool AllOnLayer(const engine::Node* n, int layer) {
  if (n->Layer() != layer) return false;
  for (int i = 0; i < n->ChildCount(); ++i)
    if (!AllOnLayer(n->Child(i), layer)) return false;
  return true;
}

TEST_F(FireRollTest, AStruckSalamanderSlidesOutThenFallsSpinningInFireUntilWellBelowTheField) {
  Load(GameMode::Classic);
  EnemyEntity* e = Spawn("E71", 4, 0);
  engine::Node* n = e->GetNode();
  auto* roll = n->GetComponent<BE_7X>();
  engine::Node* body = roll->ani->GetNode();
  Seconds(1);
  EXPECT_TRUE(AllOnLayer(n, 9));
  EXPECT_FLOAT_EQ(body->LocalPosition().x, BE_7X::REST_X);
  const float y0 = n->Position().y;

  Strike(e);
  EXPECT_TRUE(AllOnLayer(n, 7)) << "on the skill layer, striking what it meets";
  EXPECT_FALSE(e->isDead) << "no standard fall";
  EXPECT_TRUE(e->mCollider->Enabled());
  EXPECT_FLOAT_EQ(e->mRigidbody->GravityScale(), 0);
  EXPECT_TRUE(roll->isDead);
  Step(1);
  EXPECT_EQ(roll->ani->CurrentState(), "curl") << "it curls up";
  Seconds(0.3f - 1.0f / 60);
  EXPECT_NEAR(body->LocalPosition().x, BE_7X::OFFSET, 1e-4f) << "slid out in 0.3 s";
  EXPECT_NEAR(n->Position().y, y0, 0.05f) << "and no fall yet";
  Step(1);
  EXPECT_FLOAT_EQ(e->mRigidbody->GravityScale(), BE_7X::FALL_GRAVITY);
  ASSERT_EQ(Shown("FireRoll"), 1);
  engine::Node* fire = FirstShown("FireRoll");
  EXPECT_EQ(fire->Parent(), n);
  EXPECT_FLOAT_EQ(fire->LocalPosition().x, BE_7X::OFFSET);
  const float spin0 = body->LocalRotation();
  Seconds(0.5f);
  EXPECT_GT(std::fabs(body->LocalRotation() - spin0), 90) << "spinning";
  EXPECT_LT(n->Position().y, y0 - 0.5f) << "falling";
  // Where the spin is going: three turns (it would take 2 s; the roll is off the field sooner).
  EXPECT_EQ(engine::Tweens::Complete(e), 1);
  EXPECT_NEAR(body->LocalRotation(), BE_7X::SPIN, 1e-3f) << "from the upright body it had";
  // Recycled only once it is 2 units below the field, the fire with it.
  ASSERT_TRUE(StepUntil([&] { return !n->ActiveInHierarchy() || n->Position().y < GameData::PosYMin - 1.9f; }, 600));
  EXPECT_TRUE(n->ActiveInHierarchy());
  ASSERT_TRUE(StepUntil([&] { return !n->ActiveInHierarchy(); }, 60));
  EXPECT_LT(n->Position().y, GameData::PosYMin - 2);
  EXPECT_EQ(Shown("FireRoll"), 0);
}

TEST_F(FireRollTest, TheRollStrikesTheEnemiesItFallsThroughAsTheSkillsDo) {
  Load(GameMode::Classic);
  attacks = 0;
  engine::Subscription counting = EventManager::Subscribe(GameEvent::Attack, &CountAttack);
  EnemyEntity* roll = Spawn("E71", 2, 0);
  Seconds(2);
  // A beetle climbing the other side of the same pole, below the roll: where the roll falls.
  EnemyEntity* below = Spawn("E01", 1, 0);
  Seconds(0.5f);
  const int before = attacks;
  Strike(roll);
  ASSERT_TRUE(StepUntil([&] { return below->isDead; }, 240)) << "struck by the falling fire";
  EXPECT_EQ(attacks, before + 2) << "the player's strike and the roll's";
}

TEST_F(FireRollTest, AReusedSalamanderCarriesNothingOfItsLastLife) {
  Load(GameMode::Classic);
  EnemyEntity* e = Spawn("E72", 6, 0);
  engine::Node* n = e->GetNode();
  Seconds(1);
  Strike(e);
  Seconds(1.2f);  // burning, falling, half a spin
  // A new run recycles it mid-fall; the next spawn gets the same copy.
  EventManager::Do(GameEvent::GameStart);
  EXPECT_FALSE(n->ActiveInHierarchy());
  EXPECT_EQ(Shown("FireRoll"), 0) << "the fire went back with it";
  Step(1);
  EnemyEntity* again = Spawn("E72", 3, 0);
  ASSERT_EQ(again, e);
  auto* roll = n->GetComponent<BE_7X>();
  engine::Node* body = roll->ani->GetNode();
  EXPECT_TRUE(AllOnLayer(n, 9));
  EXPECT_FALSE(roll->isDead);
  EXPECT_FLOAT_EQ(body->LocalRotation(), 0);
  EXPECT_FLOAT_EQ(body->LocalPosition().x, BE_7X::REST_X);
  EXPECT_FLOAT_EQ(e->mRigidbody->GravityScale(), 0);
  EXPECT_EQ(roll->ani->CurrentState(), "climb");
  const float y = n->Position().y;
  Seconds(1);
  EXPECT_GT(n->Position().y, y) << "it climbs again";
  EXPECT_EQ(Shown("FireRoll"), 0);
}

}  // namespace
}  // namespace enemytest
