// The look of the player's moves, strikes and hurts: only the drawing eases, never the rules.
#include <algorithm>
#include <cmath>
#include <string>

#include "FieldFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "src/core/ConstValue.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/FieldFeel.h"
#include "src/field/HandleControl.h"
#include "src/field/PlayerEntity.h"
#include "src/field/PlayerFeel.h"
#include "src/progress/SettingData.h"

using namespace fieldtest;
using engine::Vec2;

namespace {

// Returns the first active copy listed under this pool name, or null when the name has no list or
// each of its copies is inactive. A null result is how the tests see that an effect has been put
// away.
engine::Node* ShownEffect(const std::string& name) {
  auto it = InstanceManager::pool.find(name);
  if (it == InstanceManager::pool.end()) return nullptr;
  for (engine::Node* n : it->second)
    if (n->ActiveSelf()) return n;
  return nullptr;
}

class FeelTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    // The fixture's scene has no player until this call, and the body is looked up through
    // PlayerEntity::Instance further down, so the order matters.
    pc->CreatePlayer();
    handle->Init();
    feel = PlayerFeel::Instance;
    field = FieldFeel::Instance;
    ASSERT_NE(feel, nullptr);
    ASSERT_NE(field, nullptr);
    body = PlayerEntity::Instance->GetNode()->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(body, nullptr);
    Step();
  }

  // Where the body is drawn: the node plus the pose's offset.
  Vec2 Drawn() const {
    engine::Vec3 p = PlayerEntity::Instance->GetNode()->Position();
    return Vec2{p.x, p.y} + body->poseOffset;
  }
  // Calls the trigger handler directly, so the contact happens at this point of the test and does
  // not wait for physics to find an overlap.
  void Touch(EnemyEntity* e) { PlayerEntity::Instance->OnTriggerEnter2D(e->GetComponent<engine::BoxCollider2D>()); }
  // A finger swiped down and held: the dive lasts until Release().
  void HoldDive() {
    // Press and MoveBy each run a frame, so the finger has been down for two frames when this
    // returns.
    Press({270, 480});
    MoveBy({0, -60});
    ASSERT_TRUE(handle->isDown);
  }
  EnemyEntity* Enemy(const std::string& name) {
    // Thirty units is more than three times the 9 unit height the fixture gives the field, which
    // keeps the enemy away from the player until Touch reports the contact.
    engine::Node* n = SpawnEnemy(name, PlayerData::site, 30);
    return n ? n->GetComponent<EnemyEntity>() : nullptr;
  }

  PlayerFeel* feel = nullptr;
  FieldFeel* field = nullptr;
  engine::SpriteRenderer* body = nullptr;
};

// --- moves --------------------------------------------------------------------------------------

TEST_F(FeelTest, AMoveBetweenSitesPlacesTheNodeAtOnceAndHopsTheDrawnBodyAfterIt) {
  struct Case {
    const char* name;
    bool right;
  };
  // From the middle pole's left side: right is a turn round the pole, left a jump to the next one.
  for (Case c : {Case{"around the pole", true}, Case{"to the next pole", false}}) {
    // Puts the player back to the starting side, so the second case does not begin where the first
    // one ended. The frames after it let any remaining easing run out before positions are read.
    handle->Init();
    Step(30);
    const float fromX = playerRoot->Position().x;
    const float fromSide = playerRoot->LocalScale().x;
    c.right ? handle->DoRight() : handle->DoLeft();
    const float toX = playerRoot->Position().x;
    // The rules moved the node (and its collider) already.
    EXPECT_NE(playerRoot->LocalScale().x, fromSide) << c.name;
    Step();
    float drawnX = Drawn().x;
    // When a move leaves x as it was, the limit would be zero and no distance could be below it,
    // so only a real shift is measured. For a shift of 1.5 the drawn body must still be within
    // 0.75 of the old place.
    if (toX != fromX) {
      EXPECT_LT(std::fabs(drawnX - fromX), 0.5f * std::fabs(toX - fromX)) << c.name << ": the body starts from the old place";
    }
    // The pose multiplies the node's own scale, and the node has already been mirrored, so a
    // negative pose scale cancels that and shows the old facing.
    EXPECT_LT(body->poseScale.x, 0.0f) << c.name << ": it still faces the old way at first, then turns";
    EXPECT_GT(body->poseOffset.y, 0.0f) << c.name << ": a little hop";
    // Turns seconds into frames at 60 per second, rounds up and adds one to be past the end: a hop
    // of 0.25 s would give 16.
    Step(int(std::ceil(PlayerFeel::HOP_TIME * 60)) + 1);
    EXPECT_NEAR(Drawn().x, toX, 1e-4) << c.name;
    EXPECT_NEAR(body->poseScale.x, 1.0f, 1e-4) << c.name;
    EXPECT_NEAR(body->poseOffset.y, 0.0f, 1e-4) << c.name;
  }
}

TEST_F(FeelTest, AJumpSquashesBeforeItStretchesAndSettlesWhileTheNodeRisesOnTime) {
  const float y0 = playerRoot->Position().y;
  handle->DoUp();
  float lowest = 1, highest = 1;
  int lowestAt = -1, highestAt = -1;
  for (int i = 0; i < 24; ++i) {
    Step();
    float sy = body->poseScale.y;
    // The strict comparison keeps the first frame that reached each extreme, which is what the
    // order check below relies on.
    if (sy < lowest) lowest = sy, lowestAt = i;
    if (sy > highest) highest = sy, highestAt = i;
  }
  EXPECT_LT(lowest, 0.9f) << "anticipation: a squash";
  EXPECT_GT(highest, 1.1f) << "then a stretch";
  EXPECT_LT(lowestAt, highestAt);
  EXPECT_NEAR(body->poseScale.y, 1.0f, 1e-4) << "settled";
  EXPECT_NEAR(playerRoot->Position().y, y0 + ConstValue::UPMOVE, 1e-4) << "the jump itself is as long as ever";
}

TEST_F(FeelTest, ADiveStretchesWhileItLastsAndSquashesWhenItEndsWithItsGraceUnchanged) {
  HoldDive();
  Step(30);
  EXPECT_GT(body->poseScale.y, 1.1f);
  Step(30);
  EXPECT_GT(body->poseScale.y, 1.1f) << "held for as long as the dive";
  Release();
  float lowest = body->poseScale.y;
  // Release has already run one frame, so the dive must still count nine frames after the finger
  // lifts. Ten frames later, at nineteen, it must be over, so the grace has to end between those
  // two.
  for (int i = 0; i < 8; ++i) {
    Step();
    lowest = std::min(lowest, body->poseScale.y);
  }
  EXPECT_LT(lowest, 0.9f) << "follow-through: a squash";
  EXPECT_EQ(PlayerData::ani, PlayerAni::Down) << "the dive still strikes for its grace";
  Step(10);
  EXPECT_EQ(PlayerData::ani, PlayerAni::Idle) << "and only for it";
  EXPECT_NEAR(body->poseScale.y, 1.0f, 1e-4);
  EXPECT_NEAR(body->poseScale.x, 1.0f, 1e-4);
}

// --- strikes and hurts --------------------------------------------------------------------------

TEST_F(FeelTest, AStrikeHoldsTheBodyWhereItStruckBurstsAndShakesOnlyTheDrawingWhenShakeIsOn) {
  engine::Camera* cam = GameData::mainCamera;
  const engine::Vec3 camAt = cam->GetNode()->Position();
  for (bool shake : {true, false}) {
    SettingData::Setting_Shake = shake;
    handle->Init();
    Step(30);
    HoldDive();
    Step(10);
    EnemyEntity* e = Enemy("E01");
    ASSERT_NE(e, nullptr);
    // Taken before the contact, as the reference that the held drawing is compared with.
    const Vec2 struck = Drawn();
    const float enemyX = e->GetNode()->Position().x;
    Touch(e);
    float moved = 0, shook = 0;
    for (int i = 0; i < 3; ++i) {  // inside the hit-stop
      Step();
      moved = std::max(moved, std::hypot(Drawn().x - struck.x, Drawn().y - struck.y));
      // The largest value over the frames is kept because a shake can pass through zero on a
      // single frame.
      shook = std::max(shook, std::hypot(cam->shakeOffset.x, cam->shakeOffset.y));
      EXPECT_EQ(cam->GetNode()->Position(), camAt) << "the camera's node stays for everything that reads it";
    }
    EXPECT_LT(moved, 1e-3f) << "held where it struck";
    // The node must be at least 0.1 below the held drawing, which shows that the hold lives in the
    // pose offset and does not stop the dive.
    EXPECT_LT(playerRoot->Position().y, struck.y - 0.1f) << "while the dive goes on";
    if (shake) {
      EXPECT_GT(shook, 0.01f);
    } else {
      EXPECT_EQ(shook, 0.0f) << "no shake for a player who keeps it off";
    }

    engine::Node* burst = ShownEffect("Burst");
    ASSERT_NE(burst, nullptr);
    EXPECT_NEAR(burst->Position().x, enemyX, 1e-4) << "where the enemy was struck";
    EXPECT_EQ(burst->GetComponent<engine::ParticleSystem>()->burst, FieldFeel::BurstCount(field->GradeIndex()));

    Step(20);
    EXPECT_NEAR(body->poseOffset.x, 0.0f, 1e-4) << "caught up with the dive";
    EXPECT_NEAR(body->poseOffset.y, 0.0f, 1e-4);
    EXPECT_EQ(cam->shakeOffset.x, 0.0f);
    EXPECT_EQ(cam->shakeOffset.y, 0.0f);
    Release();
    // Long enough for the burst to go back, so the next round cannot find this round's burst by
    // name.
    Step(60);
    EXPECT_EQ(ShownEffect("Burst"), nullptr) << "back in the pool";
  }
}

TEST_F(FeelTest, AHurtFlashesTheBodyAndTheFieldRedThenBothClear) {
  EnemyEntity* e = Enemy("E01");
  ASSERT_NE(e, nullptr);
  // No dive is held here, so the same contact that strikes in the test above hurts the player.
  Touch(e);
  Step();
  EXPECT_LT(body->color.g, 0.5f);
  EXPECT_EQ(body->color.r, 1.0f);
  EXPECT_GT(field->FlashAlpha(), 0.2f);
  ASSERT_NE(field->hurtFlash, nullptr);
  EXPECT_TRUE(field->hurtFlash->GetNode()->ActiveSelf());
  Step(30);
  EXPECT_EQ(body->color.g, 1.0f);
  EXPECT_EQ(body->color.b, 1.0f);
  EXPECT_FALSE(field->hurtFlash->GetNode()->ActiveSelf());
}

TEST_F(FeelTest, ANewRunStartsWithThePlainLook) {
  HoldDive();
  Step(20);
  EnemyEntity* e = Enemy("E01");
  Release();
  Step(15);  // past the grace: this contact hurts
  Touch(e);
  Step();
  // The run starts one frame after the hurt, while its effects are still showing. The checks are
  // exact and come a single frame later, so the look has to be reset outright and not eased back.
  StartRun();
  Step();
  EXPECT_EQ(body->poseScale.x, 1.0f);
  EXPECT_EQ(body->poseScale.y, 1.0f);
  EXPECT_EQ(body->poseOffset.x, 0.0f);
  EXPECT_EQ(body->poseOffset.y, 0.0f);
  EXPECT_EQ(body->color.g, 1.0f);
  EXPECT_EQ(GameData::mainCamera->shakeOffset.y, 0.0f);
}

}  // namespace
