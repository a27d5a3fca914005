/*
 * Runs App frame by frame and checks the order in which phase hooks, component callbacks,
 * routines, deferred destruction and scene loads take their turn. Everything under test appends
 * its name to the fixture's `ran` list, which a test compares whole, clearing it first when
 * earlier frames are of no interest. The last test has no fixture and checks the main-thread
 * queue, so it resets App by itself.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/MainQueue.h"

#include <stdexcept>
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;
using Calls = std::vector<std::string>;

namespace {

// Hooks outlive App::Reset, so every test removes the ones it adds.
struct FrameTest : ::testing::Test {
  // Ids that TearDown removes. Hook() files its own; a test that calls App::AddHook directly must
  // push the id here, unless the hook removes itself.
  std::vector<int> hooks;
  Calls ran;
  void SetUp() override { App::Reset(); }
  void TearDown() override {
    for (int id : hooks) App::RemoveHook(id);
    App::Reset();
  }
  int Hook(FramePhase phase, int order, const std::string& name) {
    // The lambda keeps `this`, so a hook left registered after its test would write into a
    // destroyed fixture.
    int id = App::AddHook(phase, order, [this, name] { ran.push_back(name); });
    hooks.push_back(id);
    return id;
  }
};

class Recorder : public Component {
 public:
  // Borrowed from the fixture and set right after AddComponent. That is early enough, as none of
  // the callbacks overridden here runs during AddComponent.
  Calls* ran = nullptr;
  void FixedUpdate() override { ran->push_back("FixedUpdate"); }
  void Update() override { ran->push_back("Update"); }
  void LateUpdate() override { ran->push_back("LateUpdate"); }
  void OnDestroy() override { ran->push_back("OnDestroy"); }
};

// Waits before it writes, so starting it records nothing. The coroutine holds only a reference, so
// the list must outlive the routine.
Routine EveryFrame(Calls& ran) {
  for (;;) {
    co_await WaitForFrame{};
    ran.push_back("routine");
  }
}
Routine AtEndOfFrame(Calls& ran) {
  for (;;) {
    co_await WaitForEndOfFrame{};
    ran.push_back("endOfFrameRoutine");
  }
}

TEST_F(FrameTest, PhasesRunInFrameOrder) {
  // Added out of order on purpose.
  Hook(FramePhase::EndOfFrame, 0, "EndOfFrame");
  Hook(FramePhase::Render, 0, "Render");
  Hook(FramePhase::LateUpdate, 0, "LateUpdateHook");
  Hook(FramePhase::Tweens, 0, "Tweens");
  Hook(FramePhase::FixedStep, 0, "FixedStep");
  Hook(FramePhase::Input, 0, "Input");
  Node* n = Node::Create("n");
  n->AddComponent<Recorder>()->ran = &ran;
  Routines::Start(EveryFrame(ran));
  Routines::Start(AtEndOfFrame(ran));
  SceneManager::SetBuildList({{"Next", [this](Scene&) { ran.push_back("load"); }}});
  App::Step(1);  // Start frame: no fixed step in 1/60 s
  ran.clear();

  // Both requests are made before the frame, yet their effects come last in the list, after the
  // EndOfFrame hook: destruction first, then the load.
  Node::Destroy(n);
  SceneManager::LoadScene(0);
  App::Frame(0.02);
  EXPECT_EQ(ran, (Calls{"Input", "FixedUpdate", "FixedStep", "Update", "routine", "Tweens", "LateUpdate",
                        "LateUpdateHook", "Render", "endOfFrameRoutine", "EndOfFrame", "OnDestroy", "load"}));
}

TEST_F(FrameTest, HooksRunByOrderWithinAPhase) {
  // Lower orders run first, negative ones included; the two hooks with order 5 keep the order they
  // were added in.
  Hook(FramePhase::Render, 5, "b");
  Hook(FramePhase::Render, -1, "a");
  Hook(FramePhase::Render, 5, "c");
  App::Step(1);
  EXPECT_EQ(ran, (Calls{"a", "b", "c"}));
}

TEST_F(FrameTest, HooksAddedOrRemovedWhileHooksRunTakeEffectAfterTheWalk) {
  bool added = false;
  int once = 0;
  hooks.push_back(App::AddHook(FramePhase::Render, 0, [&] {
    ran.push_back("first");
    if (!added) {
      added = true;
      // Order -5 sorts ahead of "first", so "new" leads the second frame while the first frame
      // lacks it.
      hooks.push_back(App::AddHook(FramePhase::Render, -5, [&] { ran.push_back("new"); }));
    }
  }));
  // Captured by reference because the id is known only once AddHook has returned; the hook itself
  // runs later, in Step.
  once = App::AddHook(FramePhase::Render, 10, [&] {
    ran.push_back("once");
    App::RemoveHook(once);
  });
  Hook(FramePhase::Render, 20, "after");

  App::Step(1);
  EXPECT_EQ(ran, (Calls{"first", "once", "after"}));
  ran.clear();
  App::Step(1);
  EXPECT_EQ(ran, (Calls{"new", "first", "after"}));
}

TEST_F(FrameTest, HookRemovedBeforeItsTurnDoesNotRun) {
  int later = 0;
  hooks.push_back(App::AddHook(FramePhase::Render, 0, [&] { App::RemoveHook(later); }));
  later = Hook(FramePhase::Render, 1, "later");
  // The second frame removes an id that is already gone, which must do no harm.
  App::Step(2);
  EXPECT_TRUE(ran.empty());
}

}  // namespace

// A failing item of the main-thread queue reaches the frame loop once, never again on the next
// drain, and the queue keeps working.
TEST(MainQueueTest, AFailingItemRunsOnce) {
  engine::App::Reset();
  int runs = 0;
  engine::MainQueue::Post([&] {
    // Counted before the throw, so a second attempt at the same item would show up in `runs`.
    ++runs;
    throw std::runtime_error("boom");
  });
  EXPECT_THROW(engine::MainQueue::Drain(), std::runtime_error);
  // Drain returns how many items it ran; 0 means the item that threw has already left the queue.
  EXPECT_EQ(engine::MainQueue::Drain(), 0);
  EXPECT_EQ(runs, 1);
  engine::MainQueue::Post([&] { ++runs; });
  EXPECT_EQ(engine::MainQueue::Drain(), 1);
  EXPECT_EQ(runs, 2);
}
