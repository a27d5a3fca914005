// The rewards, the warning and the jumps of the special kinds, on their shipped templates.
#include <cmath>

#include "EnemiesFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/core/Scenes.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/field/HandleControl.h"
#include "src/field/PlayerEntity.h"
#include "src/field/behaviours/BE_2X.h"
#include "src/field/behaviours/BE_4X.h"

namespace enemytest {
namespace {

using BehavioursTest = EnemiesTest;

// GetState and nowState compare names whole, so these must equal the names in the state
// definitions exactly.
const std::string SPEED_UP = "加速", SPEED_DOWN = "减速", SHINE = "闪耀";

// An inactive state counts as 0 layers, so the table below can describe "no such state" and "no
// layers" with the same number.
int Layer(const std::string& state) {
  StateEntity* s = PlayerData::GetState(state);
  return s ? s->layer : 0;
}

TEST_F(BehavioursTest, SpeedKindsStepThePlayersSpeedWithinItsLimitsAsStackingStates) {
  Load(GameMode::Classic);
  struct Hit {
    const char* kind;
    float speed;
    int up, down;    // layers of the two speed states afterwards
    bool shown;      // an effect showed the step
  };
  // The rows form one sequence, each starting from the speed the row above left. The speed is 1
  // plus 0.1 for each layer up, or minus 0.1 for each layer down, so 4 layers down give 0.6. Up
  // and down are not active together, and five layers is the limit on either side. Moving a row
  // changes what the later ones must expect.
  const Hit strikes[] = {
      {"E11", 1.1f, 1, 0, true},  {"E11", 1.2f, 2, 0, true}, {"E11", 1.3f, 3, 0, true},
      {"E11", 1.4f, 4, 0, true},  {"E11", 1.5f, 5, 0, true}, {"E11", 1.5f, 5, 0, false},  // at the limit
      {"E12", 1.4f, 4, 0, true},  // the opposite kind takes a layer off
      {"E12", 1.3f, 3, 0, true},  {"E12", 1.2f, 2, 0, true}, {"E12", 1.1f, 1, 0, true},
      {"E12", 1.0f, 0, 0, true},  // the last layer gone, the state with it
      {"E12", 0.9f, 0, 1, true},  {"E12", 0.8f, 0, 2, true}, {"E12", 0.7f, 0, 3, true},
      {"E12", 0.6f, 0, 4, true},  {"E12", 0.5f, 0, 5, true}, {"E12", 0.5f, 0, 5, false},
      {"E11", 0.6f, 0, 4, true},
  };
  int i = 0;
  for (const Hit& s : strikes) {
    SCOPED_TRACE(std::to_string(i++) + ": " + s.kind);
    // Counted before the strike because the check looks at the difference. The two effects are
    // summed, so a row says whether a step was shown, not which of the two showed it.
    const int upShown = Shown("SpeedUp"), downShown = Shown("SpeedDown");
    Strike(Spawn(s.kind, 4, 3));
    EXPECT_FLOAT_EQ(PlayerData::globalSpeed, s.speed);
    EXPECT_EQ(Layer(SPEED_UP), s.up);
    EXPECT_EQ(Layer(SPEED_DOWN), s.down);
    EXPECT_EQ(Shown("SpeedUp") + Shown("SpeedDown") - upShown - downShown, s.shown ? 1 : 0);
    int names = 0;
    // Each comparison adds 0 or 1, so this counts how often either name is listed.
    for (const std::string& n : PlayerData::nowState) names += n == SPEED_UP || n == SPEED_DOWN;
    EXPECT_EQ(names, (s.up > 0) + (s.down > 0)) << "one state of each at most, whatever its layers";
    Seconds(0.7f);  // the step's effect hides itself
  }
  // The HUD shows the stack count on the state's slot.
  StateEntity* down = PlayerData::GetState(SPEED_DOWN);
  ASSERT_NE(down, nullptr);
  Step(2);
  ASSERT_NE(down->timeLabel, nullptr);
  // The last row ended with four layers down.
  EXPECT_EQ(down->timeLabel->GetText(), "x4");
}

TEST_F(BehavioursTest, ThePlayersSpeedScalesItsDiveItsJumpAndItsAnimations) {
  Load(GameMode::Classic);
  HandleControl* hc = HandleControl::Instance;
  ASSERT_NE(hc, nullptr);
  auto* ani = PlayerEntity::Instance->ani;
  ASSERT_NE(ani, nullptr);
  struct Run {
    float dive, jumpFrames;
  };
  // Sets the speed, then measures a dive as the distance covered in 20 frames and a jump as the
  // frames needed for a fixed height. A faster player therefore gives a larger dive but a smaller
  // jump count.
  auto measure = [&](float speed) {
    PlayerData::globalSpeed = speed;
    Step(1);
    EXPECT_FLOAT_EQ(ani->speed, speed);
    // A dive of 20 frames from the middle of the field.
    hc->playerRoot->SetPosition({hc->playerRoot->Position().x, 0, 0});
    hc->ChangeDown();
    const float y0 = hc->playerRoot->Position().y;
    Step(20);
    const float dive = y0 - hc->playerRoot->Position().y;
    // Ends the dive and lets half a second pass, so that it does not pull on the jump measured
    // next.
    hc->ChangeIdle();
    Seconds(0.5f);
    // A jump: frames until it has risen its full height.
    hc->playerRoot->SetPosition({hc->playerRoot->Position().x, -2, 0});
    hc->DoUp();
    int frames = 0;
    // The full height is 1.5, from -2 to -0.5, less a small allowance for rounding. The limit of
    // 60 frames ends the loop if the player does not get there.
    while (hc->playerRoot->Position().y < -2 + 1.5f - 1e-3f && frames < 60) {
      Step(1);
      ++frames;
    }
    Seconds(0.5f);
    return Run{dive, float(frames)};
  };
  const Run normal = measure(1.0f), fast = measure(1.5f), slow = measure(0.5f);
  EXPECT_NEAR(fast.dive / normal.dive, 1.5f, 0.05f);
  EXPECT_NEAR(slow.dive / normal.dive, 0.5f, 0.05f);
  // Frames are whole numbers, so one frame either way is allowed. If the normal jump took 12
  // frames, the fast one should take about 8 and the slow one about 24.
  EXPECT_NEAR(fast.jumpFrames, normal.jumpFrames / 1.5f, 1.0f);
  EXPECT_NEAR(slow.jumpFrames, normal.jumpFrames * 2, 1.0f);
}

TEST_F(BehavioursTest, TheStateGiverShinesFlashesAndSweepsTheAberrationForTheStatesLength) {
  Load(GameMode::Classic);
  ASSERT_NE(Game::Instance, nullptr);
  auto* volume = Game::Instance->volume->GetComponent<PostVolume>();
  ASSERT_NE(volume, nullptr);
  ASSERT_TRUE(volume->GetNode()->ActiveInHierarchy()) << "effects on, as the player set them";
  Strike(Spawn("E05", 2, 3));
  StateEntity* shine = PlayerData::GetState(SHINE);
  ASSERT_NE(shine, nullptr);
  // Taken from the definition because the waits below are reckoned from it. With the first strike
  // at 0 and the second at 2 s, the checks fall at length - 0.1, length + 0.1, length + 1.7 and
  // length + 2.1.
  const float length = shine->data->lastTime;
  engine::Node* flash = FirstShown("Flash");
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->Parent(), PlayerEntity::Instance->GetNode());
  EXPECT_FLOAT_EQ(flash->LocalPosition().x, -0.4f);
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, Game::CA_INTENSITY);

  // Struck again two seconds later: the same state, full time again; one more sweep back.
  Seconds(1.4f);
  Strike(Spawn("E05", 2, 3));
  // The same entity is kept and its remaining time refilled, rather than a second state being
  // added beside it.
  EXPECT_EQ(PlayerData::GetState(SHINE), shine);
  EXPECT_NEAR(shine->lastTime, length, 0.05f);
  int shines = 0;
  for (const std::string& n : PlayerData::nowState) shines += n == SHINE;
  EXPECT_EQ(shines, 1);
  // The first strike's sweep back is not cancelled by the renewal: it ends at its own state's end.
  Seconds(length - 2.0f - 0.1f);
  EXPECT_GT(volume->chromaticAberration, 0.0f);
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, 0.0f);
  // The second one ends with the renewed state, 8 s in.
  Seconds(1.6f);
  // The value had reached 0 at the end of the first sweep, so what shows now comes from the second
  // strike's own sweep.
  EXPECT_GT(volume->chromaticAberration, 0.0f);
  EXPECT_NE(PlayerData::GetState(SHINE), nullptr);
  Seconds(0.4f);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, 0.0f);
  EXPECT_EQ(PlayerData::GetState(SHINE), nullptr);
}

using TimeGiverTest = EnemiesModeTest;

TEST_P(TimeGiverTest, TimeGiversAddTheirSecondsInEitherMode) {
  Load(GetParam());
  for (const char* kind : {"E21", "E22"}) {
    SCOPED_TRACE(kind);
    EnemyEntity* e = Spawn(kind, 5, 3);
    // Read from the spawned enemy, so the test follows the template when its seconds change.
    const int add = e->GetComponent<BE_2X>()->addTime;
    const float before = GameData::LastTime;
    Strike(e);
    EXPECT_FLOAT_EQ(GameData::LastTime, before + float(add));
    engine::Node* clock = FirstShown("Time");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->Parent(), PlayerEntity::Instance->GetNode());
    // Gives this clock time to go before the next kind's is looked up by the same name.
    Seconds(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TimeGiverTest, ::testing::Values(GameMode::Classic, GameMode::Timed),
                         [](const auto& info) { return std::string(ToString(info.param)); });

TEST_F(BehavioursTest, TimeGiversClimbOnlyBetweenTheirAnimationsMoveEvents) {
  Load(GameMode::Timed);
  EnemyEntity* e = Spawn("E21", 3, 2);
  auto* ani = e->GetComponent<BE_2X>()->ani;
  ASSERT_NE(ani, nullptr);
  // Follow one loop of its animation: it climbs while moving, stands while not.
  int moving = 0, still = 0, climbedWhileStill = 0;
  for (int f = 0; f < 120; ++f) {
    // The flag and the height are both read before the step, so a climb is counted under the flag
    // that held when the frame began.
    const bool move = e->isMove;
    const float y = e->GetNode()->Position().y;
    Step(1);
    const bool climbed = e->GetNode()->Position().y > y + 1e-5f;
    if (move) ++moving;
    else ++still;
    climbedWhileStill += !move && climbed;
  }
  // Both phases must fill more than 30 of the 120 frames. An enemy that did not stand still at all
  // would otherwise pass the last check without showing anything.
  EXPECT_GT(moving, 30);
  EXPECT_GT(still, 30);
  EXPECT_EQ(climbedWhileStill, 0);
}

TEST_F(BehavioursTest, WarnedKindsShowTheMarkerAtMidFieldInTheirColumnAndSide) {
  Load(GameMode::Classic);
  struct Case {
    int site;
    float x, scaleX;
  };
  // Site 1 lies in the left column, 4 in the middle, 5 and 6 in the right. The two right-hand
  // sites share x = 1.5 and differ in the sign of the scale, which turns the marker to its side.
  for (const Case& c : {Case{1, -1.5f, -1}, Case{4, 0, 1}, Case{5, 1.5f, -1}, Case{6, 1.5f, 1}}) {
    SCOPED_TRACE(c.site);
    Spawn("E31", c.site, 1);
    engine::Node* warn = FirstShown("Warn");
    ASSERT_NE(warn, nullptr);
    EXPECT_FLOAT_EQ(warn->Position().x, c.x);
    EXPECT_FLOAT_EQ(warn->Position().y, 0);
    EXPECT_FLOAT_EQ(warn->LocalScale().x, c.scaleX);
    Seconds(1.2f);
    // It also means that the marker found in the next round is the one from that round's spawn.
    EXPECT_EQ(Shown("Warn"), 0) << "the marker hides itself";
  }
}

// A random seed whose next percentage draw of 50 comes out as `up`.
void SeedForStep(bool up) {
  // Tries seeds in turn until the first draw falls on the wanted side: 1 to 49 counts as up, 50 to
  // 100 as down.
  for (std::uint64_t s = 1;; ++s) {
    engine::Random::Seed(s);
    const bool drawn = engine::Random::Int(1, 100) < 50;
    if (drawn == up) {
      // The trial has used up the draw, so the generator is put back to the start of the same
      // sequence.
      engine::Random::Seed(s);
      return;
    }
  }
}

TEST_F(BehavioursTest, JumpersSlideToANeighbouringColumnAndBounceOffTheOuterOnes) {
  Load(GameMode::Classic);
  struct Case {
    int site;
    bool up;
    int to;
  };
  // A site from 1 to 6 belongs to column (site - 1) / 2, and `to` is the column after the jump,
  // from 0 to 2. Site 3 is column 1, and +1 takes it to 2. Site 1 is column 0, where -1 would
  // leave the field, so it goes to 1 instead. Site 5 is column 2 and turns back to 1 in the same
  // way.
  const Case cases[] = {{1, false, 1}, {2, true, 1}, {5, true, 1}, {6, false, 1}, {3, true, 2}, {4, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("site " + std::to_string(c.site) + (c.up ? " drawing +1" : " drawing -1"));
    EnemyEntity* e = Spawn("E41", c.site, 3);
    const float scale = e->GetNode()->LocalScale().x;
    // Stands directly before ChangeLine, after the spawn, so that nothing in between can take the
    // prepared draw.
    SeedForStep(c.up);
    e->GetComponent<BE_4X>()->ChangeLine();
    EXPECT_EQ(e->nowSite, c.to);
    // The slide lasts one interval, and the extra 0.05 s makes sure that it has ended.
    Seconds(e->interval + 0.05f);
    EXPECT_NEAR(e->GetNode()->Position().x, GameData::SitePos[size_t(c.to)].x, 1e-4f);
    EXPECT_EQ(e->GetNode()->LocalScale().x, scale) << "it keeps its side";
    e->Recycle();
  }
}

TEST_F(BehavioursTest, JumpersStandForAboutTheirDelayThenClimbWhileTheySlide) {
  Load(GameMode::Classic);
  EnemyEntity* e = Spawn("E41", 3, 3);
  const float delay = e->delay, interval = e->interval;
  // Frames of each phase, from the spawn on.
  std::vector<std::pair<bool, int>> phases;
  for (int f = 0; f < 60 * 6; ++f) {
    // A new entry opens when isMove flips, so the phases alternate between standing and sliding,
    // each with its length in frames.
    if (phases.empty() || phases.back().first != e->isMove) phases.push_back({e->isMove, 0});
    ++phases.back().second;
    Step(1);
  }
  // Five phases leave at least four that are complete, two of each kind.
  ASSERT_GE(phases.size(), 5u);
  EXPECT_FALSE(phases[0].first) << "it starts with a pause";
  // The last phase is left out because the six seconds cut it off at some point.
  for (size_t i = 0; i + 1 < phases.size(); ++i) {
    const float seconds = float(phases[i].second) / 60.0f;
    // A slide takes the interval as it is, while a pause may vary by a fifth either way. With a
    // delay of 1 s, pauses from 0.75 to 1.25 s pass, the margin of 0.05 s included.
    if (phases[i].first) EXPECT_NEAR(seconds, interval, 0.05f) << i;
    else EXPECT_TRUE(seconds >= 0.8f * delay - 0.05f && seconds <= 1.2f * delay + 0.05f) << i << ": " << seconds;
  }
}

}  // namespace
}  // namespace enemytest
