/*
 * Checks the values tweens produce over time: the ease curves, the transform moves, getter and
 * setter tweens, delays, time scaling, punches and shakes. A test starts a tween, steps a known
 * number of 1/60 s frames and compares the value with one worked out by hand or through Evaluate.
 * Most comparisons use a small tolerance halfway, while several end values must match exactly.
 * App::Reset around each test clears tweens left in the shared state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

struct TweenTest : ::testing::Test {
  void SetUp() override { App::Reset(); }
  void TearDown() override { App::Reset(); }
};

constexpr float TOL = 1e-4f;

// Compares axis by axis, so a failure names the axis that is off.
void ExpectNear(Vec3 a, Vec3 b, float tol = TOL) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(TweenTest, EasesStartAtZeroEndAtOneAndBendAsNamed) {
  struct Case {
    Ease ease;
    float atQuarter;
  };
  // The values at t = 0.25 follow from the formulas: in-quad 0.25 * 0.25 = 0.0625, out-quad 1 -
  // 0.75 * 0.75 = 0.4375, in-out-quad 2 * 0.0625 = 0.125. Out-back is already at 0.8174 because it
  // rises fast in order to overshoot.
  for (Case c : {Case{Ease::Linear, 0.25f}, Case{Ease::InQuad, 0.0625f}, Case{Ease::OutQuad, 0.4375f},
                 Case{Ease::InOutQuad, 0.125f}, Case{Ease::OutBack, 0.8174f}}) {
    EXPECT_NEAR(Evaluate(c.ease, 0), 0, 1e-6f) << int(c.ease);
    EXPECT_NEAR(Evaluate(c.ease, 1), 1, 1e-6f) << int(c.ease);
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.atQuarter, 1e-3f) << int(c.ease);
  }
  float peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, float(i) / 100));
  EXPECT_NEAR(peak, 1.1f, 0.01f) << "out-back overshoots by about a tenth";
}

// Each transform tween, halfway (linear) and at its end.
TEST_F(TweenTest, TransformTweensReachTheirEndExactly) {
  // One row of the table: prepare sets the starting pose, make starts the tween, read picks the
  // value it drives, and half and end are what that value must be after 30 and 60 frames.
  struct Case {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Tween(Node*)> make;
    std::function<Vec3(Node*)> read;
    Vec3 half, end;
  };
  auto pos = [](Node* n) { return n->Position(); };
  auto local = [](Node* n) { return n->LocalPosition(); };
  auto scale = [](Node* n) { return n->LocalScale(); };
  auto euler = [](Node* n) { return n->LocalEuler(); };
  auto worldZ = [](Node* n) { return Vec3{0, 0, n->Rotation()}; };
  auto none = [](Node*) {};
  // The parent stands at x = 10, so world and local moves have different starts: Move to 4 passes
  // 7, while LocalMoveX to -2 passes -1. Rotations are not wrapped: from 350 to 10 the short way
  // is +20, so the angle passes 360 and ends at 370. From 10 to -80 is -90, with -35 in the
  // middle. RotateBy takes no short way: 30 + 1080 ends at 1110.
  Case cases[] = {
      {"Move", none, [](Node* n) { return Tweens::Move(n, {4, 2, 0}, 1); }, pos, {7, 1, 0}, {4, 2, 0}},
      {"MoveX keeps y", none, [](Node* n) { return Tweens::MoveX(n, 4, 1); }, pos, {7, 0, 0}, {4, 0, 0}},
      {"MoveY", none, [](Node* n) { return Tweens::MoveY(n, 2, 1); }, pos, {10, 1, 0}, {10, 2, 0}},
      {"LocalMove", none, [](Node* n) { return Tweens::LocalMove(n, {2, 2, 0}, 1); }, local, {1, 1, 0}, {2, 2, 0}},
      {"LocalMoveX", none, [](Node* n) { return Tweens::LocalMoveX(n, -2, 1); }, local, {-1, 0, 0}, {-2, 0, 0}},
      {"LocalMoveY", none, [](Node* n) { return Tweens::LocalMoveY(n, 3, 1); }, local, {0, 1.5f, 0}, {0, 3, 0}},
      {"Scale", none, [](Node* n) { return Tweens::Scale(n, 3, 1); }, scale, {2, 2, 2}, {3, 3, 3}},
      {"ScaleX", none, [](Node* n) { return Tweens::ScaleX(n, 0, 1); }, scale, {0.5f, 1, 1}, {0, 1, 1}},
      {"ScaleY", none, [](Node* n) { return Tweens::ScaleY(n, 0.2f, 1); }, scale, {1, 0.6f, 1}, {1, 0.2f, 1}},
      {"LocalRotate the short way over 360", [](Node* n) { n->SetLocalRotation(350); },
       [](Node* n) { return Tweens::LocalRotate(n, 10, 1); }, euler, {0, 0, 360}, {0, 0, 370}},
      {"LocalRotate the short way backwards", [](Node* n) { n->SetLocalRotation(10); },
       [](Node* n) { return Tweens::LocalRotate(n, -80, 1); }, euler, {0, 0, -35}, {0, 0, -80}},
      {"Rotate in world space", none, [](Node* n) { return Tweens::Rotate(n, 90, 1); }, worldZ, {0, 0, 45},
       {0, 0, 90}},
      {"RotateBy adds whole turns", [](Node* n) { n->SetLocalRotation(30); },
       [](Node* n) { return Tweens::RotateBy(n, 1080, 1); }, euler, {0, 0, 570}, {0, 0, 1110}},
      {"LocalEuler flips about y", [](Node* n) { n->SetLocalEuler({0, 90, 0}); },
       [](Node* n) { return Tweens::LocalEuler(n, {0, 0, 0}, 1); }, euler, {0, 45, 0}, {0, 0, 0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting over for each row keeps the ActiveCount check at the end about that row's tween
    // alone.
    App::Reset();
    Node* parent = Node::Create("parent");
    parent->SetLocalPosition({10, 0, 0});
    Node* n = Node::Create("n", parent);
    c.prepare(n);
    bool completed = false;
    c.make(n).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    App::Step(30);
    ExpectNear(c.read(n), c.half);
    EXPECT_FALSE(completed);
    App::Step(30);
    EXPECT_TRUE(completed) << "1 s is 60 frames";
    ExpectNear(c.read(n), c.end);
    // Frames after the end must not move the node further.
    App::Step(5);
    ExpectNear(c.read(n), c.end);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST_F(TweenTest, TweensWithoutAnEaseUseTheDefaultOne) {
  Node* n = Node::Create("n");
  Tweens::LocalMoveX(n, 1, 1);
  App::Step(15);
  EXPECT_NEAR(n->LocalPosition().x, Evaluate(DEFAULT_EASE, 0.25f), TOL);
  EXPECT_NE(Evaluate(DEFAULT_EASE, 0.25f), 0.25f) << "the default is not linear";
}

TEST_F(TweenTest, AuthoredCurveDrivesTheEase) {
  // Up in the first half, then hold.
  AnimationCurve curve{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}}};
  Node* n = Node::Create("n");
  Tweens::LocalMoveX(n, 10, 1).SetEase(curve);
  App::Step(15);
  // The curve's output is used directly as the fraction of the way. It reaches 1 at half time, so
  // the node is at 10 from frame 30 on although the tween still has time to run.
  EXPECT_NEAR(n->LocalPosition().x, 10 * curve.Evaluate(0.25f), 1e-3f);
  App::Step(15);
  EXPECT_NEAR(n->LocalPosition().x, 10, 1e-3f);
  App::Step(15);
  EXPECT_NEAR(n->LocalPosition().x, 10, 1e-3f);
}

TEST_F(TweenTest, SingleAxisMovesOnOneNodeCombine) {
  // The score pop-up flies out: x and y with eases of their own.
  Node* n = Node::Create("popup");
  n->SetPosition({-1, -1, 0});
  // Each tween must write its own axis alone. If one wrote back a whole position stored at its
  // start, it would undo the other's progress. The distances are 2 - -1 = 3 and 3 - -1 = 4.
  Tweens::MoveX(n, 2, 1).SetEase(Ease::OutQuad);
  Tweens::MoveY(n, 3, 1).SetEase(Ease::OutBack);
  App::Step(30);
  EXPECT_NEAR(n->Position().x, -1 + 3 * Evaluate(Ease::OutQuad, 0.5f), 1e-3f);
  EXPECT_NEAR(n->Position().y, -1 + 4 * Evaluate(Ease::OutBack, 0.5f), 1e-3f);
  App::Step(30);
  ExpectNear(n->Position(), {2, 3, 0});
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayIsOver) {
  Node* n = Node::Create("n");
  Tweens::LocalMoveX(n, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  App::Step(15);
  EXPECT_EQ(n->LocalPosition().x, 0) << "nothing moves during the delay";
  // Moves the node in the middle of the delay. The start is read at frame 30, and 30 frames later
  // the node is at 4 + 6 * 0.5 = 7; a start read at creation would give 5.
  n->SetLocalPosition({4, 0, 0});
  App::Step(15 + 30);
  EXPECT_NEAR(n->LocalPosition().x, 7, TOL) << "halfway from where it was when the delay ended";
  App::Step(30);
  EXPECT_NEAR(n->LocalPosition().x, 10, TOL);
}

TEST_F(TweenTest, ValueTweensThroughGettersAndSetters) {
  float alpha = 0.2f;
  Color color = Color::White();
  Vec2 anchored{160, 25};
  Vec3 v{0, 0, 0};
  int count = 0;
  // Runs the same linear timing over a float, a colour and vectors of two and three parts.
  // Halfway, alpha is 0.2 + 0.8 * 0.5 = 0.6, anchored.x is (160 + 80) / 2 = 120 and the count is
  // 100 + 600 * 0.5 = 400.
  Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::To([&] { return color; }, [&](Color c) { color = c; }, Color{1, 1, 1, 0}, 0.5f).SetEase(Ease::Linear);
  Tweens::To([&] { return anchored; }, [&](Vec2 a) { anchored = a; }, Vec2{80, 25}, 0.5f).SetEase(Ease::Linear);
  Tweens::To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3{1, 2, 3}, 0.5f).SetEase(Ease::Linear);
  // The total score counts up linearly from the old to the new value.
  Tweens::Value(100.0f, 700.0f, 0.5f, [&](float x) { count = int(x); }).SetEase(Ease::Linear);
  App::Step(15);
  EXPECT_NEAR(alpha, 0.6f, TOL);
  EXPECT_NEAR(color.a, 0.5f, TOL);
  EXPECT_EQ(color.r, 1);
  EXPECT_NEAR(anchored.x, 120, 1e-3f);
  ExpectNear(v, {0.5f, 1, 1.5f});
  EXPECT_EQ(count, 400);
  App::Step(15);
  // End values are compared without tolerance: the last step has to write the exact target and not
  // a sum that comes close.
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_EQ(color, (Color{1, 1, 1, 0}));
  EXPECT_EQ(anchored, (Vec2{80, 25}));
  EXPECT_EQ(v, (Vec3{1, 2, 3}));
  EXPECT_EQ(count, 700);
}

TEST_F(TweenTest, ScaledTimeFreezesAtZeroAndStretchesUnscaledTimeDoesNot) {
  struct Case {
    float timeScale;
    bool unscaled;
    int framesToFire;  // -1: never within 5 s
  };
  // At scale 0.5 a frame adds 1/120 s, so 0.5 s takes 60 frames; at scale 0 the scaled call
  // doesn't come within the 300 frames tried. Unscaled calls take 30 frames at either scale.
  for (Case c : {Case{1, false, 30}, Case{0.5f, false, 60}, Case{0, false, -1}, Case{0, true, 30},
                 Case{0.5f, true, 30}}) {
    App::Reset();
    Time::TimeScale = c.timeScale;
    int firedAt = -1;
    int frame = 0;
    Tweens::DelayedCall(0.5f, [&] { firedAt = frame; }).SetUpdate(c.unscaled);
    // The callback reads frame by reference, so the counter has to hold the number of the frame
    // being stepped before Step runs.
    for (frame = 1; frame <= 300 && firedAt < 0; ++frame) App::Step(1);
    EXPECT_EQ(firedAt, c.framesToFire) << "scale " << c.timeScale << " unscaled " << c.unscaled;
  }
}

TEST_F(TweenTest, TweenMadeDuringAFrameFirstMovesOnTheNext) {
  Node* n = Node::Create("n");
  int fired = 0;
  // Made from inside the frame (a delayed call of 0 s), like a component's Update would.
  Tweens::DelayedCall(0, [&] {
    Tweens::LocalMoveX(n, 1, 2.0f / 60).SetEase(Ease::Linear);
    Tweens::DelayedCall(1.0f / 60, [&] { ++fired; });
  });
  // The outer call fires in this first frame. Had the new tweens advanced in it too, x would
  // already be 0.5 and fired 1; both belong to the second frame.
  App::Step(1);
  EXPECT_EQ(n->LocalPosition().x, 0);
  EXPECT_EQ(fired, 0);
  App::Step(1);
  EXPECT_NEAR(n->LocalPosition().x, 0.5f, TOL);
  EXPECT_EQ(fired, 1);
  App::Step(1);
  EXPECT_EQ(n->LocalPosition().x, 1);
}

TEST_F(TweenTest, SlowMotionEndingDrivesTheGameSpeedOnRealTime) {
  // The Classic ending: 0.5 to 0.2 over 1 s of real time, then 0.2 s later back to 1.
  auto gameSpeed = [](float v) {
    Time::TimeScale = v;
    Time::FixedDeltaTime = 0.02f * v;
  };
  bool opened = false;
  // The tween changes the time scale that would otherwise drive it, so it must run on real time.
  // The same goes for the 0.2 s call: at scale 0.2 it would take 60 frames and not 12.
  Tweens::Value(0.5f, 0.2f, 1, gameSpeed).SetUpdate(true).OnComplete([&] {
    opened = true;
    Tweens::DelayedCall(0.2f, [&] { gameSpeed(1); }).SetUpdate(true);
  });
  App::Step(30);
  EXPECT_GT(Time::TimeScale, 0.2f);
  EXPECT_LT(Time::TimeScale, 0.5f);
  App::Step(30);
  EXPECT_TRUE(opened);
  EXPECT_FLOAT_EQ(Time::TimeScale, 0.2f);
  // 11 of the call's 12 frames pass without a change; the next step brings the speed back.
  App::Step(11);
  EXPECT_FLOAT_EQ(Time::TimeScale, 0.2f);
  App::Step(1);
  EXPECT_FLOAT_EQ(Time::TimeScale, 1);
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime, 0.02f);
}

// Samples a node value every frame of a tween.
std::vector<Vec3> Samples(int frames, const std::function<Vec3()>& read) {
  // Reads after each step, so the first sample is the state after one frame and the starting value
  // is not included.
  std::vector<Vec3> out;
  for (int i = 0; i < frames; ++i) {
    App::Step(1);
    out.push_back(read());
  }
  return out;
}

TEST_F(TweenTest, PunchSwingsAndSettlesExactlyWhereItStarted) {
  struct Case {
    float elasticity;
    bool goesPastStart;
  };
  // Elasticity decides the swing back: at 1 the label must dip below 0.7, at 0 it must not go
  // below its start of 1.
  for (Case c : {Case{1, true}, Case{0, false}}) {
    App::Reset();
    Node* label = Node::Create("label");
    label->SetLocalScale({1, 1, 1});
    bool done = false;
    Tweens::PunchScale(label, {1, 1, 1}, 0.5f, 5, c.elasticity).OnComplete([&] { done = true; });
    auto s = Samples(30, [&] { return label->LocalScale(); });
    // hi and lo begin outside the range the scale can take, so the first sample replaces both. The
    // upper bound is the start plus the punch, 1 + 1 = 2.
    float hi = 0, lo = 10;
    for (Vec3 v : s) {
      hi = std::max(hi, v.x);
      lo = std::min(lo, v.x);
      EXPECT_EQ(v.x, v.y);
    }
    EXPECT_GT(hi, 1.5f) << "swings towards the punch";
    EXPECT_LE(hi, 2.0f + TOL);
    if (c.goesPastStart) {
      EXPECT_LT(lo, 0.7f);
    } else {
      EXPECT_GE(lo, 1.0f - TOL);
    }
    EXPECT_TRUE(done);
    // An exact match matters because a later punch takes the current scale as its rest; a small
    // leftover would add up.
    EXPECT_EQ(label->LocalScale(), (Vec3{1, 1, 1}));
  }
}

TEST_F(TweenTest, PunchPositionAndRotationWorkOnLocalValues) {
  Node* parent = Node::Create("parent");
  // With the parent at x = 100, mixing up world and local positions would push the local x away
  // from 5.
  parent->SetLocalPosition({100, 0, 0});
  Node* rank = Node::Create("rank", parent);
  rank->SetLocalPosition({5, 5, 0});
  rank->SetLocalRotation(15);
  Tweens::PunchPosition(rank, {0, 10, 0}, 0.5f, 5, 1);
  Tweens::PunchRotation(rank, {0, 0, 30}, 0.5f, 5, 1);
  // Takes 29 of the 30 frames so that the samples hold the swing itself; the last frame, stepped
  // below, must put position and rotation back exactly.
  auto s = Samples(29, [&] { return rank->LocalPosition(); });
  float highest = 0;
  for (Vec3 v : s) {
    EXPECT_EQ(v.x, 5);
    highest = std::max(highest, v.y);
  }
  // The start is y = 5 and the full punch would reach 15, so passing 10 means more than half of it
  // was seen.
  EXPECT_GT(highest, 10);
  App::Step(1);
  EXPECT_EQ(rank->LocalPosition(), (Vec3{5, 5, 0}));
  EXPECT_EQ(rank->LocalRotation(), 15);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthFadesAndReturns) {
  // Shakes draw on the shared random generator, so it is seeded to make the bounds below and the
  // repeat at the end reproducible.
  Random::Seed(7);
  Node* camera = Node::Create("camera");
  camera->SetLocalPosition({0, 0, -10});
  Tweens::ShakePosition(camera, 1, 0.5f, 20, 90, false, true);
  auto s = Samples(59, [&] { return camera->LocalPosition(); });
  float early = 0, late = 0, moved = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    Vec2 off = s[i].XY();
    EXPECT_LE(off.Length(), 0.5f + TOL);
    EXPECT_EQ(s[i].z, -10) << "the shake stays in its plane";
    // early covers the first 15 frames and late those from the 46th on. The strongest offset near
    // the end must be less than half of the one at the beginning.
    if (i < 15) early = std::max(early, off.Length());
    if (i >= 45) late = std::max(late, off.Length());
    moved = std::max(moved, off.Length());
  }
  EXPECT_GT(early, 0.3f);
  EXPECT_LT(late, early * 0.5f) << "it fades out";
  App::Step(1);
  EXPECT_EQ(camera->LocalPosition(), (Vec3{0, 0, -10}));

  // The same seed shakes the same way.
  Random::Seed(7);
  Tweens::ShakePosition(camera, 1, 0.5f, 20, 90, false, true);
  auto again = Samples(59, [&] { return camera->LocalPosition(); });
  // The samples are compared exactly. That works because the first shake left the camera exactly
  // at its start, so the same random numbers are added to the same position.
  EXPECT_EQ(again, s);
}

TEST_F(TweenTest, SnappedShakeLandsOnWholeUnits) {
  Random::Seed(3);
  Node* n = Node::Create("n");
  // Snapping is on and fading off. The node starts at 0, so whole offsets are also whole
  // positions.
  Tweens::ShakePosition(n, 0.5f, Vec3{3, 3, 0}, 10, 45, true, false);
  bool movedAway = false;
  for (Vec3 v : Samples(29, [&] { return n->LocalPosition(); })) {
    EXPECT_EQ(v.x, std::round(v.x));
    EXPECT_EQ(v.y, std::round(v.y));
    // Without this check a shake that stayed at 0 would pass, as 0 is a whole number too.
    movedAway |= v.x != 0 || v.y != 0;
  }
  EXPECT_TRUE(movedAway);
}

}  // namespace
