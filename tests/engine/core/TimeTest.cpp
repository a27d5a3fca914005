#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

struct TimeTest : ::testing::Test {
  void SetUp() override { App::Reset(); }
  void TearDown() override { App::Reset(); }
};

class StepCounter : public Component {
 public:
  int steps = 0;
  float seenDelta = 0;
  void FixedUpdate() override {
    ++steps;
    seenDelta = Time::DeltaTime;
  }
};

// The run controller changes speed this way: the time scale and the fixed step together.
void GameSpeed(float scale) {
  Time::TimeScale = scale;
  Time::FixedDeltaTime = 0.02f * Time::TimeScale;
}

TEST_F(TimeTest, FixedStepsKeepTheirRealRateAtEveryGameSpeedButZero) {
  struct Case {
    float scale;
    int stepsPerRealSecond;
  };
  for (Case c : {Case{1, 50}, Case{0.5f, 50}, Case{0.4f, 50}, Case{0.25f, 50}, Case{0, 0}}) {
    App::Reset();
    auto* counter = Node::Create("c")->AddComponent<StepCounter>();
    GameSpeed(c.scale);
    App::Step(60);  // one real second
    EXPECT_EQ(counter->steps, c.stepsPerRealSecond) << "scale " << c.scale;
    if (c.scale > 0) {
      EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f * c.scale) << "FixedUpdate sees the step";
    }
    EXPECT_NEAR(Time::TimeSinceStart, c.scale, 1e-5);
    EXPECT_NEAR(Time::UnscaledTime, 1.0, 1e-9);
  }
}

TEST_F(TimeTest, StepThatLandsOnAFrameIsNotLate) {
  // 1/30 s as a float is a little over 2/60 s.
  Time::FixedDeltaTime = 1.0f / 30;
  auto* counter = Node::Create("c")->AddComponent<StepCounter>();
  for (int frame = 1; frame <= 6; ++frame) {
    App::Step(1);
    EXPECT_EQ(counter->steps, frame / 2) << "frame " << frame;
  }
}

TEST_F(TimeTest, ScaledDeltaIsCappedButRealDeltaIsNot) {
  Time::TimeScale = 0.5f;
  App::Frame(2.0);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime, 2.0f);
  EXPECT_FLOAT_EQ(Time::DeltaTime, Time::MaximumDeltaTime * 0.5f);
  EXPECT_EQ(Time::FrameCount, 1);
}

struct Flags {
  bool scaled = false, real = false, frame = false, until = false;
  int frames = 0;
};

Routine WaitScaled(Flags& f, double s) {
  co_await WaitForSeconds{s};
  f.scaled = true;
}
Routine WaitReal(Flags& f, double s) {
  co_await WaitForSecondsRealtime{s};
  f.real = true;
}
Routine CountFrames(Flags& f) {
  for (;;) {
    co_await WaitForFrame{};
    ++f.frames;
  }
}

TEST_F(TimeTest, ScaledWaitsFreezeAtTimeScaleZeroRealWaitsDoNot) {
  Flags f;
  Routines::Start(WaitScaled(f, 0.5));
  Routines::Start(WaitReal(f, 0.5));
  Time::TimeScale = 0;
  App::Step(60);
  EXPECT_FALSE(f.scaled);
  EXPECT_TRUE(f.real);
  Time::TimeScale = 1;
  App::Step(29);
  EXPECT_FALSE(f.scaled);
  App::Step(1);
  EXPECT_TRUE(f.scaled) << "0.5 s of game time is 30 frames at 60 fps";
}

TEST_F(TimeTest, ScaledWaitStretchesWithTheTimeScale) {
  Flags f;
  Routines::Start(WaitScaled(f, 0.5));
  Time::TimeScale = 0.5f;
  App::Step(59);
  EXPECT_FALSE(f.scaled);
  App::Step(1);
  EXPECT_TRUE(f.scaled);
}

TEST_F(TimeTest, RoutineRunsToItsFirstWaitAtOnceAndOnceAFrameAfter) {
  Flags f;
  Routines::Start(CountFrames(f));
  EXPECT_EQ(f.frames, 0);
  EXPECT_EQ(Routines::RunningCount(), 1);
  App::Step(3);
  EXPECT_EQ(f.frames, 3);
}

TEST_F(TimeTest, OwnedRoutineStopsWhenItsNodeGoesInactiveOrAway) {
  Node* n = Node::Create("owner");
  auto* owner = n->AddComponent<StepCounter>();
  Flags f;
  owner->StartRoutine(CountFrames(f));
  App::Step(2);
  EXPECT_EQ(f.frames, 2);
  n->SetActive(false);
  App::Step(2);
  EXPECT_EQ(f.frames, 2);
  EXPECT_EQ(Routines::RunningCount(), 0);

  n->SetActive(true);
  owner->StartRoutine(CountFrames(f));
  Node::Destroy(n);
  App::Step(3);
  EXPECT_EQ(f.frames, 3) << "the frame of the destroy still runs it, later ones do not";
}

// A pool takes an object back and hands it out again within one frame: what the old use started
// must not run on in the new one.
TEST_F(TimeTest, OwnedRoutineStopsWhenItsNodeGoesInactiveAndComesBackInTheSameFrame) {
  for (bool viaParent : {false, true}) {
    SCOPED_TRACE(viaParent ? "parent toggled" : "own node toggled");
    App::Reset();
    Node* parent = Node::Create("pool");
    Node* n = Node::Create("enemy", parent);
    auto* owner = n->AddComponent<StepCounter>();
    Flags oldUse, newUse;
    owner->StartRoutine(CountFrames(oldUse));
    App::Step(1);
    Node* toggled = viaParent ? parent : n;
    toggled->SetActive(false);
    toggled->SetActive(true);
    owner->StartRoutine(CountFrames(newUse));
    App::Step(3);
    EXPECT_EQ(oldUse.frames, 1);
    EXPECT_EQ(newUse.frames, 3);
    EXPECT_EQ(Routines::RunningCount(), 1);
  }
}

Routine StopsItsOwner(Component* owner, Flags& f, int waitsFirst) {
  for (int i = 0; i < waitsFirst; ++i) co_await WaitForFrame{};
  ++f.frames;
  owner->StopAllRoutines();
  co_await WaitForFrame{};
  f.until = true;  // must never get here
}

TEST_F(TimeTest, RoutineThatStopsItsOwnersRoutinesStopsItselfToo) {
  for (int waitsFirst : {0, 2}) {
    App::Reset();
    auto* owner = Node::Create("owner")->AddComponent<StepCounter>();
    Flags f, other;
    owner->StartRoutine(CountFrames(other));
    owner->StartRoutine(StopsItsOwner(owner, f, waitsFirst));
    App::Step(5);
    EXPECT_EQ(f.frames, 1) << "stopping when resumed after " << waitsFirst << " waits";
    EXPECT_FALSE(f.until);
    EXPECT_EQ(other.frames, waitsFirst) << "its sibling stops as well";
    EXPECT_EQ(Routines::RunningCount(), 0);
  }
}

TEST_F(TimeTest, WaitUntilAndMainQueueFromAnotherThreadsPoint) {
  Flags f;
  bool ready = false;
  auto waiter = [](Flags& fl, bool& r) -> Routine {
    co_await WaitUntil{[&r] { return r; }};
    fl.until = true;
  };
  Routines::Start(waiter(f, ready));
  App::Step(2);
  EXPECT_FALSE(f.until);
  MainQueue::Post([&] { ready = true; });
  App::Step(1);
  EXPECT_TRUE(f.until) << "posted work runs before routines resume, in the same frame";
}

}  // namespace
