#include <SDL2/SDL.h>

#include <cmath>

#include "FieldFixture.h"
#include "engine/assets/AssetLoader.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTree.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/HandleControl.h"
#include "src/field/Handles.h"
#include "src/field/PlayerEntity.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"

using namespace fieldtest;
using engine::Vec2;

namespace {

// Globals, because the callbacks registered below are free functions with no fixture object to
// write to.
int gUps = 0, gDowns = 0, gLefts = 0, gRights = 0;
void CountUp() { ++gUps; }
void CountDown() { ++gDowns; }
void CountLeft() { ++gLefts; }
void CountRight() { ++gRights; }

const Vec2 CENTRE{270, 480};

class HandleControlTest : public FieldTest {
 protected:
  // The counters are cleared here because they outlive the fixture object; without that, a test
  // would also see the moves of the one before it.
  void SetUp() override {
    FieldTest::SetUp();
    gUps = gDowns = gLefts = gRights = 0;
    EventManager::Add(GameEvent::Up, &CountUp);
    EventManager::Add(GameEvent::Down, &CountDown);
    EventManager::Add(GameEvent::Left, &CountLeft);
    EventManager::Add(GameEvent::Right, &CountRight);
    // The character without a run: no level begins, so no enemy gets in the way.
    pc->CreatePlayer();
    handle->Init();
    Step();
  }

  // Puts the player on a site as the moves would leave it.
  void PlaceAt(int line, bool isLeft) {
    // Writing the fields directly skips DoLeft and DoRight, so placing the player raises no event
    // counter. RefreshLine then carries the two fields over into PlayerData::site and the player's
    // position.
    handle->line = line;
    handle->isLeft = isLeft;
    handle->RefreshLine();
  }

  // An overlay canvas built from data under the active scene; returns its root.
  engine::Node* AddUi(const std::string& json) {
    // The scene takes ownership of the tree, so callers use the returned root but must not delete
    // it. One frame is stepped before it is handed back, so the canvas has been through an update
    // before a test touches it.
    auto tree = engine::AssetLoader::BuildTreeFromString(json, "test ui");
    engine::Node* root = engine::SceneManager::Active().AddRoot(std::move(tree));
    Step();
    return root;
  }

  float PlayerY() const { return playerRoot->Position().y; }
};

// --- positions and side moves ------------------------------------------------------------------

TEST_F(HandleControlTest, RunStartPutsThePlayerOnTheMiddlePoleUnmirrored) {
  // Line, side, position and animation are first set to values that differ from the start state,
  // so the checks below pass only if StartRun really resets them.
  PlaceAt(2, false);
  playerRoot->SetPosition({1.5f, 2.0f, 0});
  PlayerData::ani = PlayerAni::Down;
  StartRun();
  EXPECT_EQ(handle->line, 1);
  EXPECT_TRUE(handle->isLeft);
  EXPECT_EQ(PlayerData::site, 4);
  EXPECT_EQ(PlayerData::ani, PlayerAni::Idle);
  EXPECT_EQ(playerRoot->LocalPosition(), engine::Vec3::Zero());
  EXPECT_EQ(playerRoot->LocalScale(), engine::Vec3::One());
  ASSERT_NE(PlayerEntity::Instance, nullptr);
  EXPECT_TRUE(PlayerEntity::Instance->GetNode()->IsChildOf(playerRoot));
}

TEST_F(HandleControlTest, RightMovesWalkTheSitesAndStopAtTheOuterPole) {
  PlaceAt(0, true);
  ASSERT_EQ(PlayerData::site, 2);
  struct Expect {
    int site;
    float x, scaleX;
  };
  // Each move either turns round the current pole or crosses to the next: from site 2 the player
  // turns to 1, crosses to 4, turns to 3, crosses to 6 and turns to 5. The x position is 1.5 x
  // (line - 1), and scaleX is 1 on the left side and -1 on the right. The sixth entry repeats the
  // fifth because there is no pole further right.
  const Expect walk[] = {{1, -1.5f, -1}, {4, 0, 1}, {3, 0, -1}, {6, 1.5f, 1}, {5, 1.5f, -1}, {5, 1.5f, -1}};
  for (size_t i = 0; i < std::size(walk); ++i) {
    size_t sounds = GameControl::Instance->audioList.size();
    handle->DoRight();
    EXPECT_EQ(PlayerData::site, walk[i].site) << "move " << i + 1;
    EXPECT_FLOAT_EQ(playerRoot->Position().x, walk[i].x) << "move " << i + 1;
    EXPECT_FLOAT_EQ(playerRoot->LocalScale().x, walk[i].scaleX) << "move " << i + 1;
    // The refused sixth move must stay silent as well as still, so the sound list grows for the
    // first five moves only.
    EXPECT_EQ(GameControl::Instance->audioList.size(), sounds + (i < 5 ? 1 : 0)) << "step sound, move " << i + 1;
  }
  EXPECT_EQ(gRights, 5);
}

TEST_F(HandleControlTest, LeftMovesMirrorTheRightOnesAndIgnoreTheOuterPole) {
  PlaceAt(2, false);
  ASSERT_EQ(PlayerData::site, 5);
  // Six moves but five changes: the last one is asked for on site 2, the outermost left, and must
  // neither move the player nor raise the Left event.
  const int sites[] = {6, 3, 4, 1, 2, 2};
  for (int expected : sites) {
    handle->DoLeft();
    EXPECT_EQ(PlayerData::site, expected);
  }
  EXPECT_EQ(gLefts, 5);
  EXPECT_FLOAT_EQ(playerRoot->Position().x, -1.5f);
}

// A jump lasts 15 frames, so after 5 of them it is still rising. The 20 frames after the side move
// would be enough to finish it, and an unchanged height shows that the move stopped the jump where
// it was.
TEST_F(HandleControlTest, ASideMoveCancelsTheJump) {
  float y0 = PlayerY();
  handle->DoUp();
  Step(5);
  float mid = PlayerY();
  ASSERT_GT(mid, y0);
  handle->DoRight();
  Step(20);
  EXPECT_FLOAT_EQ(PlayerY(), mid);
}

// --- gestures --------------------------------------------------------------------------------

enum class Outcome { Right, Left, Dive, Jump };

// One touch with a single movement, and the result expected from it. Positive y is up the screen,
// so a dive has a negative y.
struct SwipeCase {
  float sensitivity;
  Vec2 delta;  // one frame's movement of the finger, pixels
  Outcome outcome;
};

class SwipeTest : public HandleControlTest, public ::testing::WithParamInterface<SwipeCase> {};

// The cases sit on both sides of each limit, and the limit itself does not count as a swipe. At
// sensitivity 0.5, 13 pixels sideways pass 12 but exactly 12 do not; downwards the limit is 0.8 x
// 12 = 9.6, so 10 dives and 9 does not. At 1.0 the limits are 8 and 6.4, at 0.0 they are 16 and
// 12.8. An upward movement is no swipe at any length: 40 pixels up still jumps only as a tap on
// release.
TEST_P(SwipeTest, OneFramesMovementAgainstTheThreshold) {
  const SwipeCase& c = GetParam();
  SettingData::Setting_Sensitivity = c.sensitivity;
  ASSERT_EQ(PlayerData::site, 4);
  Press(CENTRE);
  MoveBy(c.delta);
  // Site and dive state are read before the release, because lifting the finger ends the dive and
  // would hide it from the check.
  int site = PlayerData::site;
  bool diving = handle->isDown;
  Release();
  switch (c.outcome) {
    case Outcome::Right:
      EXPECT_EQ(site, 3);
      break;
    case Outcome::Left:
      EXPECT_EQ(site, 1);
      break;
    case Outcome::Dive:
      EXPECT_EQ(site, 4);
      EXPECT_TRUE(diving);
      EXPECT_EQ(gDowns, 1);
      break;
    case Outcome::Jump:
      EXPECT_EQ(site, 4);
      EXPECT_FALSE(diving);
      break;
  }
  // A touch that did not swipe is a tap, and a tap jumps when released.
  EXPECT_EQ(gUps, c.outcome == Outcome::Jump ? 1 : 0);
  EXPECT_FALSE(handle->isDown);
}

// The threshold is 16 - 8 x sensitivity pixels a frame (12 at the default 0.5); a downward swipe
// needs only 0.8 of it; down is tested before the sides.
INSTANTIATE_TEST_SUITE_P(Thresholds, SwipeTest,
                         ::testing::Values(SwipeCase{0.5f, {13, 0}, Outcome::Right},
                                           SwipeCase{0.5f, {12, 0}, Outcome::Jump},
                                           SwipeCase{0.5f, {-13, 0}, Outcome::Left},
                                           SwipeCase{1.0f, {9, 0}, Outcome::Right},
                                           SwipeCase{1.0f, {8, 0}, Outcome::Jump},
                                           SwipeCase{0.0f, {17, 0}, Outcome::Right},
                                           SwipeCase{0.0f, {16, 0}, Outcome::Jump},
                                           SwipeCase{0.5f, {0, -10}, Outcome::Dive},
                                           SwipeCase{0.5f, {0, -9}, Outcome::Jump},
                                           SwipeCase{1.0f, {0, -7}, Outcome::Dive},
                                           SwipeCase{1.0f, {0, -6}, Outcome::Jump},
                                           SwipeCase{0.0f, {0, -13}, Outcome::Dive},
                                           SwipeCase{0.0f, {0, -12}, Outcome::Jump},
                                           SwipeCase{0.5f, {0, 40}, Outcome::Jump},
                                           SwipeCase{0.5f, {20, -20}, Outcome::Dive}));

// The first movement goes from site 4 to 3 and uses up the touch. If the later ones counted, the
// second would reach site 6 and the third would dive. Having swiped, the touch is no tap either,
// so the release must not jump.
TEST_F(HandleControlTest, OneTouchGivesAtMostOneSwipe) {
  Press(CENTRE);
  MoveBy({20, 0});
  MoveBy({20, 0});
  MoveBy({0, -30});
  Release();
  EXPECT_EQ(PlayerData::site, 3);
  EXPECT_EQ(gRights, 1);
  EXPECT_EQ(gDowns, 0);
  EXPECT_EQ(gUps, 0);
}

TEST_F(HandleControlTest, ATouchThatBeganOnAButtonMovesNothing) {
  engine::Node* ui = AddUi(R"({"name": "Hud", "layer": 5,
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "Pause", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [400, 400]},
      {"type": "Image"}, {"type": "Button"}]}]})");
  Vec2 onButton = engine::UiLocalToScreen(ui, {0, 0});
  // The last entry is a plain tap, which would jump anywhere else on the screen; the others are a
  // dive and both side moves.
  for (Vec2 swipe : {Vec2{0, -30}, Vec2{30, 0}, Vec2{-30, 0}, Vec2{0, 0}}) {
    Press(onButton);
    MoveBy(swipe);
    Release();
  }
  EXPECT_EQ(PlayerData::site, 4);
  // The counters only ever go up, so a sum of zero proves that each of them is zero.
  EXPECT_EQ(gDowns + gRights + gLefts + gUps, 0);
  EXPECT_EQ(PlayerData::ani, PlayerAni::Idle);
  // The same swipe beside the button acts.
  Press(onButton + Vec2{0, 300});
  MoveBy({30, 0});
  Release();
  EXPECT_EQ(PlayerData::site, 3);
}

// The handle's own node is what travels with the finger, and touchEffect is only switched on and
// off. The node sits 0.2 world units above the touched point.
TEST_F(HandleControlTest, TheMarkerFollowsTheFingerAndHidesOnRelease) {
  engine::Node* marker = handle->touchEffect;
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->ActiveSelf());
  Press(CENTRE + Vec2{100, 0});
  EXPECT_TRUE(marker->ActiveInHierarchy());
  engine::Vec3 at = handle->GetNode()->Position();
  engine::Vec3 world = GameData::mainCamera->ScreenToWorldPoint({CENTRE.x + 100, CENTRE.y, 0});
  EXPECT_NEAR(at.x, world.x, 1e-4);
  EXPECT_NEAR(at.y, world.y + 0.2f, 1e-4);
  // Five pixels upwards are no swipe, so the marker has to follow the finger without any move
  // being triggered.
  MoveBy({0, 5});
  EXPECT_GT(handle->GetNode()->Position().y, at.y);
  Release();
  EXPECT_FALSE(marker->ActiveSelf());
}

// --- the dive ------------------------------------------------------------------------------

TEST_F(HandleControlTest, TheDiveReachesTopSpeedAfter160FramesAndStrikesOnForAFifthOfASecond) {
  playerRoot->SetPosition({0, 4, 0});
  Press(CENTRE);
  MoveBy({0, -30});
  ASSERT_TRUE(handle->isDown);
  EXPECT_FLOAT_EQ(PlayerData::downSpeed, 2);
  EXPECT_EQ(PlayerData::ani, PlayerAni::Down);
  EXPECT_TRUE(PlayerEntity::Instance->ani->GetBool("Down"));
  Step(159);
  EXPECT_NEAR(PlayerData::downSpeed, 9.95f, 1e-3);
  Step(1);
  EXPECT_NEAR(PlayerData::downSpeed, 10, 1e-3);
  Step(30);
  EXPECT_FLOAT_EQ(PlayerData::downSpeed, 10);

  Release();
  EXPECT_FALSE(handle->isDown);
  EXPECT_FLOAT_EQ(PlayerData::downSpeed, 2);
  EXPECT_FALSE(PlayerEntity::Instance->ani->GetBool("Down"));
  Step(11);
  EXPECT_EQ(PlayerData::ani, PlayerAni::Down) << "still striking within the grace time";
  Step(2);
  EXPECT_EQ(PlayerData::ani, PlayerAni::Idle);
}

// The second dive begins 6 frames into the 12-frame grace time of the first. The 30 frames that
// follow run well past its end, so a timer left over from the first release would show up as a
// switch to Idle in mid-dive.
TEST_F(HandleControlTest, ANewDiveWithinTheGraceTimeKeepsStriking) {
  Press(CENTRE);
  MoveBy({0, -30});
  Release();
  Step(6);
  Press(CENTRE);
  MoveBy({0, -30});
  Step(30);
  EXPECT_EQ(PlayerData::ani, PlayerAni::Down);
  EXPECT_TRUE(handle->isDown);
}

TEST_F(HandleControlTest, ThePlayerNeverLeavesTheField) {
  Press(CENTRE);
  MoveBy({0, -30});
  float lowest = PlayerY();
  for (int i = 0; i < 400; ++i) {
    Step();
    lowest = std::min(lowest, PlayerY());
  }
  // Exact equality checks two things at once: the dive does reach the lower limit, half a unit
  // inside the field, and never passes it on any frame.
  EXPECT_FLOAT_EQ(lowest, Y_MIN + 0.5f);
  Release();

  // One unit below the top, a full jump of 1.5 would end half a unit outside the field. Each of
  // the three jumps gets 20 frames, more than the 15 it needs, so the limit is tested both by the
  // first rise and by jumps made from the limit itself.
  playerRoot->SetPosition({0, Y_MAX - 1, 0});
  float highest = PlayerY();
  for (int jump = 0; jump < 3; ++jump) {
    handle->DoUp();
    for (int i = 0; i < 20; ++i) {
      Step();
      highest = std::max(highest, PlayerY());
    }
  }
  EXPECT_FLOAT_EQ(highest, Y_MAX - 0.5f);
}

TEST_F(HandleControlTest, AJumpRisesOneAndAHalfUnitsInAQuarterSecond) {
  float y0 = PlayerY();
  handle->DoUp();
  // The animator may already have used up the trigger and entered the state, so either sign
  // counts.
  EXPECT_TRUE(PlayerEntity::Instance->ani->GetTrigger("Up") || PlayerEntity::Instance->ani->IsInState("up"));
  Step(15);
  EXPECT_NEAR(PlayerY(), y0 + 1.5f, 1e-4);
  // A jump in the middle of another starts again from where the first one is.
  handle->DoUp();
  // The second jump is cut off after 3 frames. The third then rises a full 1.5 from that height;
  // it neither completes the second one's rise nor adds to it.
  Step(3);
  float from = PlayerY();
  ASSERT_GT(from, y0 + 1.5f);
  handle->DoUp();
  Step(15);
  EXPECT_NEAR(PlayerY(), from + 1.5f, 1e-4);
}

// Follows one trail through its whole life: taken when a dive starts, carried along under
// trailRoot, let go on release, returned to the pool after fading, then taken again.
TEST_F(HandleControlTest, TheTrailComesFromThePoolAndFadesWhereItWasLeft) {
  // No trail equipped: nothing is taken from the pool.
  StoreData::Trail = "";
  Press(CENTRE);
  MoveBy({0, -30});
  Step(5);
  EXPECT_EQ(handle->nowTrail, nullptr);
  Release();
  EXPECT_EQ(InstanceManager::pool.count("Trail_Leaf"), 0u);

  StoreData::Trail = "Trail_Leaf";
  playerRoot->SetPosition({0, 3, 0});
  Press(CENTRE);
  MoveBy({0, -30});
  // The pointer is kept because release clears nowTrail, while the checks on fading and reuse
  // still need the same node.
  engine::Node* trail = handle->nowTrail;
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->Parent(), handle->trailRoot);
  EXPECT_FALSE(trail->ActiveSelf()) << "shown a moment after the dive starts";
  Step(2);
  EXPECT_TRUE(trail->ActiveInHierarchy());
  auto* ps = trail->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_TRUE(ps->IsEmitting());
  Step(20);
  engine::Vec3 anchor = handle->trailRoot->Position(), p = playerRoot->Position();
  EXPECT_NEAR(anchor.x, p.x - 0.2f, 1e-4);
  EXPECT_NEAR(anchor.y, p.y + 0.4f, 0.2f);
  EXPECT_GT(ps->ParticleCount(), 0);

  Release();
  EXPECT_EQ(handle->nowTrail, nullptr);
  // The trail has to leave trailRoot at release, or its fading particles would be dragged along
  // with the player. The unchanged position 20 frames later confirms that it stays put.
  EXPECT_NE(trail->Parent(), handle->trailRoot);
  EXPECT_TRUE(trail->ActiveSelf()) << "its particles fade in place";
  engine::Vec3 left = trail->Position();
  Step(20);
  EXPECT_EQ(trail->Position(), left);
  Step(15);
  EXPECT_FALSE(trail->ActiveSelf());
  // Back in the pool means switched off and parented under the InstanceManager node, which happens
  // between 20 and 35 frames after release.
  EXPECT_EQ(trail->Parent(), InstanceManager::Instance->GetNode());

  // The next dive reuses it.
  Press(CENTRE);
  MoveBy({0, -30});
  EXPECT_EQ(handle->nowTrail, trail);
  Release();
}

// --- schemes, buttons and keys ----------------------------------------------------------------

TEST_F(HandleControlTest, ButtonSchemesIgnoreSwipesButLiftingEveryFingerEndsTheDive) {
  // Under this scheme both swipes pass unnoticed. The finger from Press stays down while
  // ChangeDown starts the dive, and that is what keeps the dive alive over the 10 frames; once no
  // finger is left, the next frame ends it even though no button reported its release.
  SettingData::Setting_Handle = 3;
  Press(CENTRE);
  MoveBy({0, -30});
  MoveBy({30, 0});
  EXPECT_FALSE(handle->isDown);
  EXPECT_EQ(PlayerData::site, 4);
  handle->ChangeDown();  // the down button was pressed
  Step(10);
  EXPECT_TRUE(handle->isDown);
  Release();  // and its release never reported
  Step();
  EXPECT_FALSE(handle->isDown);
  EXPECT_EQ(gUps, 0) << "no tap in a button scheme";
}

TEST_F(HandleControlTest, AButtonLayoutDrivesTheMoves) {
  SettingData::Setting_Handle = 2;
  // Four 200 x 200 buttons are wired up by their paths under the canvas root, set far enough apart
  // not to overlap. The key for the right one is written RightButton, with a capital, unlike the
  // other three.
  engine::Node* ui = AddUi(R"({"name": "Hud", "layer": 5,
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "Layout",
      "components": [{"type": "RectTransform"}, {"type": "HandleBase", "upButton": "Layout/Up",
        "downButton": "Layout/Down", "leftButton": "Layout/Left", "RightButton": "Layout/Right"}],
      "children": [
        {"name": "Up", "components": [{"type": "RectTransform", "anchoredPosition": [0, -400], "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Down", "components": [{"type": "RectTransform", "anchoredPosition": [0, -700], "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Left", "components": [{"type": "RectTransform", "anchoredPosition": [-300, -550], "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Right", "components": [{"type": "RectTransform", "anchoredPosition": [300, -550], "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]}
      ]}]})");
  auto at = [&](Vec2 canvas) { return engine::UiLocalToScreen(ui, canvas); };
  // Press and release at one point is a whole click. Down is pressed without this helper because
  // it has to be held.
  auto tap = [&](Vec2 canvas) {
    Press(at(canvas));
    Release();
  };
  tap({300, -550});
  EXPECT_EQ(PlayerData::site, 3);
  tap({-300, -550});
  EXPECT_EQ(PlayerData::site, 4);
  tap({0, -400});
  // A count of exactly 1 also shows that releasing the button is not taken for a tap, which would
  // add a second jump.
  EXPECT_EQ(gUps, 1);
  Press(at({0, -700}));
  EXPECT_TRUE(handle->isDown) << "holding the down button dives";
  Step(30);
  EXPECT_TRUE(handle->isDown);
  Release();
  EXPECT_FALSE(handle->isDown);
  // Thirty frames of holding raise the Down event once, at the start of the dive.
  EXPECT_EQ(gDowns, 1);
}

TEST_F(HandleControlTest, TheSideLayoutRemembersItsSide) {
  // The layout starts inactive, so its first activation, and with it the choice of a side, happens
  // under the test's control. Each toggle leads to the other side, which is why LeftSet is shown
  // together with ToRight.
  engine::Node* ui = AddUi(R"({"name": "Hud", "layer": 5,
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "Handle1", "active": false,
      "components": [{"type": "RectTransform"}, {"type": "Handle1", "leftButton": "Handle1/LeftSet",
        "rightButton": "Handle1/RightSet", "leftToggle": "Handle1/ToLeft", "rightToggle": "Handle1/ToRight"}],
      "children": [
        {"name": "LeftSet", "components": [{"type": "RectTransform"}]},
        {"name": "RightSet", "components": [{"type": "RectTransform"}]},
        {"name": "ToLeft", "components": [{"type": "RectTransform", "anchoredPosition": [-400, 800], "sizeDelta": [150, 150]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "ToRight", "components": [{"type": "RectTransform", "anchoredPosition": [400, 800], "sizeDelta": [150, 150]}, {"type": "Image"}, {"type": "Button"}]}
      ]}]})");
  engine::Node* layout = ui->FindChild("Handle1");
  auto shown = [&](const char* n) { return layout->FindChild(n)->ActiveSelf(); };

  // Nothing saved yet: the buttons sit on the left, with the way to the right beside them.
  layout->SetActive(true);
  Step();
  EXPECT_TRUE(shown("LeftSet"));
  EXPECT_TRUE(shown("ToRight"));
  EXPECT_FALSE(shown("RightSet"));
  EXPECT_FALSE(shown("ToLeft"));

  Press(engine::UiLocalToScreen(ui, {400, 800}));
  Release();
  EXPECT_TRUE(layout->GetComponent<Handle1>()->direction);
  EXPECT_TRUE(shown("RightSet"));
  EXPECT_TRUE(shown("ToLeft"));
  EXPECT_FALSE(shown("LeftSet"));
  // Starts false, so a true afterwards can only have been written by Load.
  bool saved = false;
  SaveManager::Load(Handle1::HANDLE1_DIRECTION, saved);
  EXPECT_TRUE(saved);

  // A new layout reads the side back.
  engine::Node* again = AddUi(R"({"name": "Hud2", "layer": 5,
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "Handle1",
      "components": [{"type": "RectTransform"}, {"type": "Handle1", "leftButton": "Handle1/LeftSet",
        "rightButton": "Handle1/RightSet"}],
      "children": [{"name": "LeftSet"}, {"name": "RightSet"}]}]})");
  // This second layout names no toggles and nobody has pressed anything in it, yet it comes up on
  // the right.
  EXPECT_FALSE(again->Find("Handle1/LeftSet")->ActiveSelf());
  EXPECT_TRUE(again->Find("Handle1/RightSet")->ActiveSelf());
}

TEST_F(HandleControlTest, ArrowKeysAndSpaceMoveJumpAndDive) {
  using engine::Input;
  // The key is down for one frame and up for one, so two calls in a row count as two separate
  // presses, not one long one.
  auto key = [&](SDL_Keycode k) {
    Input::InjectKey(k, true);
    Step();
    Input::InjectKey(k, false);
    Step();
  };
  key(SDLK_RIGHT);
  EXPECT_EQ(PlayerData::site, 3);
  key(SDLK_LEFT);
  key(SDLK_LEFT);
  // One step right from site 4 gives 3; the two left presses then go back to 4 and on to 1.
  EXPECT_EQ(PlayerData::site, 1);
  key(SDLK_UP);
  key(SDLK_SPACE);
  EXPECT_EQ(gUps, 2);

  Input::InjectKey(SDLK_DOWN, true);
  Step(40);
  EXPECT_TRUE(handle->isDown) << "the held key dives with no finger on the screen";
  // The first of the 40 frames starts the dive at 2 and the other 39 add 0.05 each, giving 3.95.
  EXPECT_NEAR(PlayerData::downSpeed, 2 + 0.05f * 39, 1e-3);
  Input::InjectKey(SDLK_DOWN, false);
  Step();
  EXPECT_FALSE(handle->isDown);
  EXPECT_EQ(gDowns, 1);
}

TEST_F(HandleControlTest, NothingMovesWhilePausedOrOutOfLives) {
  // Pause and lost lives are tried one at a time: the first pass is paused with 3 lives, the
  // second runs with none. Both values are written on each pass so that the two causes never mix.
  for (int pausedCase = 0; pausedCase < 2; ++pausedCase) {
    GameData::IsPause = pausedCase == 0;
    GameData::Hp = pausedCase == 0 ? 3 : 0;
    Press(CENTRE);
    EXPECT_FALSE(handle->touchEffect->ActiveSelf());
    MoveBy({30, 0});
    MoveBy({0, -30});
    Release();
    engine::Input::InjectKey(SDLK_LEFT, true);
    Step();
    engine::Input::InjectKey(SDLK_LEFT, false);
    Step();
    EXPECT_EQ(PlayerData::site, 4);
    EXPECT_EQ(gUps + gDowns + gLefts + gRights, 0);
  }
}

}  // namespace
