/*
 * Follows the life that EnemyEntity gives an enemy: placement by site, a climb after a delay,
 * death by the standard fall or by hooks alone, and the return to the pool. The tests spawn
 * through the field fixture, step the app at 60 frames a second and read the enemy's public
 * fields. Copies are pooled and reused, so a flag set on one outlasts its life; tests that set
 * specialDead or specialMove clear it again at the end.
 */
#include <cmath>

#include "FieldFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/field/EnemyEntity.h"

using namespace fieldtest;

namespace {

class EnemyEntityTest : public FieldTest {
 protected:
  // Far below the field, so nothing meets it while we watch.
  EnemyEntity* Place(const std::string& name, int site, float speed = 1) {
    // The birth points hang under this root, so moving it carries them, and the enemies already
    // placed there, along with it.
    Find("Field/EnemyRoot")->SetPosition({0, -40, 0});
    engine::Node* n = SpawnEnemy(name, site, 0, speed);
    return n ? n->GetComponent<EnemyEntity>() : nullptr;
  }
  // World height, so it includes the shift of the root; only differences between two readings mean
  // anything here.
  static float Y(const EnemyEntity* e) { return e->GetNode()->Position().y; }
};

// Odd sites are the left, mirrored side of a pole and even sites the right, two to a column: site
// 5 is column 2 with an x scale of -1. The depth counts downwards, so 1.25 becomes a local y of
// -1.25.
TEST_F(EnemyEntityTest, PlacementFollowsTheSite) {
  struct Case {
    int site;
    int column;
    bool mirrored;
  };
  for (Case c : {Case{1, 0, true}, Case{2, 0, false}, Case{3, 1, true}, Case{4, 1, false}, Case{5, 2, true},
                 Case{6, 2, false}}) {
    engine::Node* n = SpawnEnemy("E02", c.site, 1.25f, 1.1f);
    ASSERT_NE(n, nullptr);
    auto* e = n->GetComponent<EnemyEntity>();
    EXPECT_EQ(n->Parent(), Find("Field/EnemyRoot/Born" + std::to_string(c.column))) << "site " << c.site;
    EXPECT_EQ(e->nowSite, c.column);
    EXPECT_EQ(e->isLeft, c.mirrored);
    EXPECT_FLOAT_EQ(n->LocalScale().x, c.mirrored ? -1.0f : 1.0f);
    EXPECT_FLOAT_EQ(n->LocalPosition().y, -1.25f);
    EXPECT_FLOAT_EQ(e->nowSpeed, e->speed * 1.1f);
    EXPECT_EQ(n->Layer(), 9);
  }
}

TEST_F(EnemyEntityTest, ClimbsAfterItsDelayAtItsSpeedTimesTheRatio) {
  // E03 waits 0.4 s and climbs 0.7 units a second.
  EnemyEntity* e = Place("E03", 4, 2.0f);
  ASSERT_NE(e, nullptr);
  ASSERT_FLOAT_EQ(e->delay, 0.4f);
  float y0 = Y(e);
  // The delay of 0.4 s is 24 frames, so 23 frames fall just short of it and two more pass it.
  Step(23);
  EXPECT_FALSE(e->isMove);
  EXPECT_FLOAT_EQ(Y(e), y0);
  Step(2);
  EXPECT_TRUE(e->isMove);
  float y1 = Y(e);
  Step(60);
  EXPECT_NEAR(Y(e) - y1, 0.7f * 2.0f, 1e-3);

  GameData::EnemySpeedRatio = 0.5f;
  y1 = Y(e);
  Step(60);
  // The global ratio multiplies the enemy's own and acts on one already climbing: 0.7 * 2 * 0.5
  // gives 0.7 units in a second.
  EXPECT_NEAR(Y(e) - y1, 0.7f, 1e-3);

  // A negative speed climbs down.
  e->SetSpeed(-1);
  GameData::EnemySpeedRatio = 1;
  y1 = Y(e);
  Step(30);
  // SetSpeed() replaces the speed, with the spawn ratio of 2 no longer applied: -1 for half a
  // second is -0.5 units.
  EXPECT_NEAR(Y(e) - y1, -0.5f, 1e-3);
}

// The first round sets only the pause flag, the second stops game time. Just the second checks
// isMove, since the start timer runs on game time and the flag alone is not claimed to hold it.
TEST_F(EnemyEntityTest, NothingClimbsOrCountsDownWhilePausedOrStopped) {
  for (int pausedBy = 0; pausedBy < 2; ++pausedBy) {
    EnemyEntity* e = Place("E03", 4);
    float y0 = Y(e);
    if (pausedBy == 0) {
      GameData::IsPause = true;
    } else {
      pc->GameSpeed(0);
    }
    Step(120);
    EXPECT_FLOAT_EQ(Y(e), y0);
    if (pausedBy == 1) {
      EXPECT_FALSE(e->isMove) << "the start timer is game time";
    }
    GameData::IsPause = false;
    pc->GameSpeed(1);
    // Half a second covers the whole 0.4 s delay and leaves some frames to climb, even when the
    // timer had not advanced at all.
    Step(30);
    EXPECT_GT(Y(e), y0);
    e->Recycle();
  }
}

TEST_F(EnemyEntityTest, KilledBeforeItsStartItNeverClimbs) {
  EnemyEntity* e = Place("E03", 2);
  e->specialDead = true;  // stays where it is, so we can watch it
  e->Dead(false);
  // A full second, well past the 0.4 s after which the climb would have begun.
  Step(60);
  EXPECT_FALSE(e->isMove);
  e->specialDead = false;
}

// The ranges are sizes of force without direction; xSign gives the side, +1 for a fall to the
// right. A hurt fall doubles the sideways push and adds an upward toss, which is 0 otherwise.
struct DropCase {
  int site;
  bool hurt;
  int xSign;
  int minX, maxX;  // the push
  int minY, maxY;  // the toss
};

class DropTest : public EnemyEntityTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, TheFallPushesAndTurnsAwayFromThePole) {
  const DropCase& c = GetParam();
  // The force is checked against a range, so one fall would show only one value of it.
  for (int run = 0; run < 8; ++run) {
    EnemyEntity* e = Place("E01", c.site);
    ASSERT_NE(e, nullptr);
    Step(2);
    e->Dead(c.hurt);
    EXPECT_TRUE(e->isDead);
    EXPECT_FALSE(e->mCollider->Enabled());
    EXPECT_FLOAT_EQ(e->mRigidbody->GravityScale(), 1);
    // One physics step applies the force: v = F / m * dt, gravity on top on y.
    float dt = engine::Time::FixedDeltaTime, m = e->mRigidbody->Mass();
    // Calling the simulation directly gives exactly one physics step, which the sums below rely
    // on; Step() would run whole frames.
    engine::Physics2D::Simulate(dt);
    engine::Vec2 v = e->mRigidbody->Velocity();
    // Turns the velocity back into a force. With a mass of 1 and a dt of 0.02, a push of 40 gives
    // v = 0.8, and 0.8 * 1 / 0.02 is 40 again. For y, the speed that gravity took off in the step
    // is added back first.
    float fx = v.x * m / dt;
    EXPECT_GE(fx * c.xSign, c.minX - 0.5f);
    EXPECT_LE(fx * c.xSign, c.maxX + 0.5f);
    float fy = (v.y + 9.81f * dt) * m / dt;
    EXPECT_GE(fy, c.minY - 0.5f);
    EXPECT_LE(fy, c.maxY + 0.5f);
    // It turns to +-(30..50) degrees, away from its pole, within a second.
    Step(60);
    // DeltaAngle() gives a signed angle, so a rotation stored as 320 reads as -40.
    float angle = engine::DeltaAngle(0, e->GetNode()->LocalRotation());
    float push = std::fabs(fx) / (c.hurt ? 2.0f : 1.0f);
    // The turn in degrees equals the push before doubling: a hurt push of 80 to the right ends at
    // -40, clockwise.
    EXPECT_NEAR(angle, -c.xSign * push, 0.6f);
    // And goes back to the pool after a second and a half.
    Step(29);
    // 89 frames after the simulated step, just short of the 90 that make 1.5 s; the next two pass
    // it.
    EXPECT_TRUE(e->GetNode()->ActiveSelf());
    Step(2);
    EXPECT_FALSE(e->GetNode()->ActiveSelf());
    EXPECT_EQ(e->GetNode()->Parent(), InstanceManager::Instance->GetNode());
  }
}

INSTANTIATE_TEST_SUITE_P(Falls, DropTest,
                         ::testing::Values(DropCase{4, false, +1, 30, 50, 0, 0}, DropCase{3, false, -1, 30, 50, 0, 0},
                                           DropCase{6, true, +1, 60, 100, 20, 40},
                                           DropCase{1, true, -1, 60, 100, 20, 40}));

TEST_F(EnemyEntityTest, ASpecialDeathOnlyRunsTheHooks) {
  EnemyEntity* e = Place("E01", 4);
  int dead = 0;
  e->OnDead.AddListener([&] { ++dead; });
  e->specialDead = true;
  e->Dead(false);
  EXPECT_EQ(dead, 1);
  EXPECT_TRUE(e->mCollider->Enabled());
  EXPECT_FLOAT_EQ(e->mRigidbody->GravityScale(), 0);
  EXPECT_FALSE(e->isDead);
  // Two seconds, longer than the 1.5 s after which a standard fall goes back to the pool.
  Step(120);
  EXPECT_TRUE(e->GetNode()->ActiveSelf()) << "no standard return to the pool";
  e->specialDead = false;
  // The listener holds a reference to the local counter, so it must not stay on a pooled copy
  // after the test ends.
  e->OnDead.Clear();
}

TEST_F(EnemyEntityTest, ASpecialMoveNeverStartsByItself) {
  EnemyEntity* e = Place("E01", 4);
  e->Recycle();
  // Set between two lives, because the flag has to be there when the enemy is placed; the next
  // Place() gets the same copy back.
  e->specialMove = true;
  e = Place("E01", 4);
  Step(120);
  EXPECT_FALSE(e->isMove);
  e->isMove = true;
  float y = Y(e);
  Step(10);
  EXPECT_GT(Y(e), y);
  e->specialMove = false;
}

TEST_F(EnemyEntityTest, ARunStartClearsTheFieldAndAReusedEnemyStartsClean) {
  EnemyEntity* climbing = Place("E01", 4);
  EnemyEntity* falling = Place("E02", 3);
  Step(5);
  falling->Dead(true);
  Step(20);
  // Makes sure the fall was caught in the middle of its turn; otherwise the checks for an upright
  // body below would prove nothing.
  ASSERT_NE(falling->GetNode()->LocalRotation(), 0);
  StartRun();
  EXPECT_FALSE(climbing->GetNode()->ActiveSelf());
  EXPECT_FALSE(falling->GetNode()->ActiveSelf());
  EXPECT_EQ(falling->GetNode()->LocalScale(), engine::Vec3::One());

  // The same copy comes back for the next E02, mirrored afresh and upright, its body at rest.
  engine::Node* again = SpawnEnemy("E02", 5, 3);
  EXPECT_EQ(again, falling->GetNode());
  EXPECT_FLOAT_EQ(again->LocalScale().x, -1);
  EXPECT_FLOAT_EQ(again->LocalRotation(), 0);
  EXPECT_FLOAT_EQ(falling->mRigidbody->GravityScale(), 0);
  EXPECT_TRUE(falling->mCollider->Enabled());
  EXPECT_FALSE(falling->isDead);
  Step(2);
  EXPECT_FLOAT_EQ(again->LocalRotation(), 0) << "no turn left over from the last fall";
  EXPECT_TRUE(again->ActiveSelf()) << "no return to the pool left over either";
  // Together with the two frames above this passes the 90 frames after which a timer left from the
  // fall would have recycled it.
  Step(120);
  EXPECT_TRUE(again->ActiveSelf());
}

TEST_F(EnemyEntityTest, EnemiesThatClimbOutOfTheTopGoBackToThePool) {
  Find("Field/EnemyRoot")->SetPosition({0, 5, 0});
  engine::Node* n = SpawnEnemy("E01", 2);
  int frames = 0;
  // The limit turns an enemy that never leaves into a failed check instead of an endless loop.
  while (n->ActiveSelf() && frames < 600) {
    Step();
    ++frames;
  }
  EXPECT_FALSE(n->ActiveSelf());
  EXPECT_GT(n->Position().y, 6.5f);
  // One coming down from above passes through.
  Find("Field/EnemyRoot")->SetPosition({0, 12, 0});
  auto* down = SpawnEnemy("E01", 2)->GetComponent<EnemyEntity>();
  down->SetSpeed(-2);
  // Three seconds at -2 is up to six units, enough to bring it down through the height where
  // climbing enemies are taken.
  Step(180);
  EXPECT_TRUE(down->GetNode()->ActiveSelf());
  EXPECT_LT(Y(down), 7);
}

}  // namespace
