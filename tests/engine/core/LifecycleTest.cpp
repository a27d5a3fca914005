/*
 * Checks which lifecycle callbacks a component receives, and in what order, while nodes are
 * created, switched on and off, reparented and destroyed around explicit App steps. Probe logs
 * into one static list shared by all tests, so SetUp empties it and tests empty it again just
 * before the part they check. Hooked lets a test run its own code in the middle of a frame and
 * logs nothing itself. Time::FixedDeltaTime is changed where a test has to decide if FixedUpdate
 * shows up in the log.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Probe.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;
using Calls = std::vector<std::string>;

namespace {

struct LifecycleTest : ::testing::Test {
  void SetUp() override {
    App::Reset();
    // Cleared after the reset, so callbacks that the reset may set off do not leak into the test's
    // log.
    Probe::Clear();
  }
  void TearDown() override { App::Reset(); }
};

// Runs a hook from inside a callback, so tests can act in the middle of a frame.
class Hooked : public Component {
 public:
  // Either may stay empty: the checks below matter because calling an empty std::function throws.
  // Setting them after AddComponent is early enough, since Start and Update wait for a frame.
  std::function<void()> onUpdate, onStart;
  void Start() override {
    if (onStart) onStart();
  }
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

TEST_F(LifecycleTest, OneComponentFromCreationToDestruction) {
  Time::FixedDeltaTime = 1.0f / 30;  // a fixed step every other frame
  Node* n = Node::Create("a");
  n->AddComponent<Probe>();
  // Awake and OnEnable run inside AddComponent when the node is active; Start waits for the next
  // frame.
  EXPECT_EQ(Probe::Calls, (Calls{"a.Awake", "a.OnEnable"}));

  Probe::Clear();
  App::Step(1);  // 1/60 s holds no fixed step yet
  EXPECT_EQ(Probe::Calls, (Calls{"a.Start", "a.Update", "a.LateUpdate"}));

  Probe::Clear();
  App::Step(1);  // 2/60 s: the first fixed step, before Update
  EXPECT_EQ(Probe::Calls, (Calls{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));

  Probe::Clear();
  Node::Destroy(n);
  EXPECT_TRUE(Probe::Calls.empty()) << "destruction waits for the end of the frame";
  App::Step(1);
  // A node marked for destruction still gets the rest of its frame. No FixedUpdate here: the step
  // at 2/60 s used up the stored time, and 1/60 s is again less than 1/30 s.
  EXPECT_EQ(Probe::Calls, (Calls{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(SceneManager::Active().RootCount(), 0);
}

TEST_F(LifecycleTest, StartComesBeforeTheFirstFixedUpdate) {
  Node::Create("a")->AddComponent<Probe>();
  Probe::Clear();
  App::Frame(0.05);  // two fixed steps in one frame
  // Start runs ahead of the fixed steps, not just ahead of Update, so FixedUpdate can rely on what
  // Start prepared even in a component's first frame.
  EXPECT_EQ(Probe::Calls, (Calls{"a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  auto* h = Node::Create("a")->AddComponent<Hooked>();
  Time::FixedDeltaTime = 10;  // no fixed steps in this test
  bool added = false;
  h->onUpdate = [&] {
    // The flag limits this to one new node; without it each later Update would add another.
    if (!added) Node::Create("late")->AddComponent<Probe>();
    added = true;
  };
  App::Step(1);
  EXPECT_EQ(Probe::Calls, (Calls{"late.Awake", "late.OnEnable"}))
      << "a component made during Update is not updated in that walk, and LateUpdate waits for Start";
  Probe::Clear();
  App::Step(1);
  EXPECT_EQ(Probe::Calls, (Calls{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, UpdatesRunInTheOrderComponentsWentLive) {
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  // b's component is added first although a is the older node, so the expected order follows the
  // components and not the creation of their nodes.
  b->AddComponent<Probe>();
  a->AddComponent<Probe>();
  App::Step(1);
  EXPECT_EQ(Probe::Of("Update"), (Calls{"b", "a"}));
  EXPECT_EQ(Probe::Of("LateUpdate"), (Calls{"b", "a"}));
}

TEST_F(LifecycleTest, DisabledComponentWakesButNeitherEnablesNorUpdates) {
  Node* n = Node::Create("a");
  Time::FixedDeltaTime = 10;  // no fixed steps in this test
  auto* p = n->AddComponent<Probe>();
  // Switched off after Awake and the first OnEnable but before any frame. Start is therefore still
  // owed, and it comes after the second OnEnable below, with no second Awake.
  p->SetEnabled(false);
  Probe::Clear();
  App::Step(2);
  EXPECT_TRUE(Probe::Calls.empty());
  p->SetEnabled(true);
  App::Step(1);
  EXPECT_EQ(Probe::Calls, (Calls{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
  EXPECT_TRUE(p->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ActiveFlagCascadesThroughChildren) {
  Node* root = Node::Create("root");
  Node* mid = Node::Create("mid", root);
  Node* leaf = Node::Create("leaf", mid);
  Node* off = Node::Create("off", mid);
  // Done before the Probe is added, so that the component on this node has not woken when the
  // parents are toggled.
  off->SetActive(false);
  for (Node* n : {root, mid, leaf, off}) n->AddComponent<Probe>();
  EXPECT_EQ(Probe::Of("Awake"), (Calls{"root", "mid", "leaf"})) << "an inactive node's components sleep";

  Probe::Clear();
  root->SetActive(false);
  // One call on the root reaches the active descendants at once, parent before child. `off` is
  // missing because it was never enabled.
  EXPECT_EQ(Probe::Of("OnDisable"), (Calls{"root", "mid", "leaf"}));
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  // ActiveSelf is the node's own flag and survives the parent's change; ActiveInHierarchy also
  // needs each ancestor to be active.
  EXPECT_TRUE(leaf->ActiveSelf());
  App::Step(1);
  EXPECT_TRUE(Probe::Of("Update").empty());

  Probe::Clear();
  root->SetActive(true);
  EXPECT_EQ(Probe::Of("OnEnable"), (Calls{"root", "mid", "leaf"}));
  EXPECT_TRUE(Probe::Of("Awake").empty()) << "Awake runs once";
  // Its own flag is still false, so activating the root does not carry it along.
  EXPECT_FALSE(off->ActiveInHierarchy());

  Probe::Clear();
  off->SetActive(true);
  EXPECT_EQ(Probe::Calls, (Calls{"off.Awake", "off.OnEnable"})) << "Awake waits for the first activation";
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveNodeDisables) {
  Node* hidden = Node::Create("hidden");
  hidden->SetActive(false);
  Node* n = Node::Create("n");
  n->AddComponent<Probe>();
  Probe::Clear();
  // Takes effect within the call, with no frame in between. The log is not cleared before the
  // second move, so the last expectation holds both events.
  n->SetParent(hidden);
  EXPECT_EQ(Probe::Calls, (Calls{"n.OnDisable"}));
  // A null parent makes the node a root again, out of reach of the inactive one.
  n->SetParent(nullptr);
  EXPECT_EQ(Probe::Calls, (Calls{"n.OnDisable", "n.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyRunsDisableThenDestroyForTheWholeSubtreeOnce) {
  Node* root = Node::Create("root");
  Node* child = Node::Create("child", root);
  Node* sleeping = Node::Create("sleeping", root);
  sleeping->SetActive(false);
  for (Node* n : {root, child, sleeping}) n->AddComponent<Probe>();
  // Watches the child without owning it; after the step the plain `child` pointer must not be
  // used.
  Weak<Node> weakChild(child);
  Probe::Clear();

  Node::Destroy(root);
  Node::Destroy(root);  // twice is once
  EXPECT_TRUE(root->IsDestroying());
  EXPECT_TRUE(weakChild) << "still there until the end of the frame";
  App::Step(1);
  // Of() filters by one event, so each list fixes the order of nodes within that event: parent
  // before child.
  EXPECT_EQ(Probe::Of("OnDisable"), (Calls{"root", "child"}));
  EXPECT_EQ(Probe::Of("OnDestroy"), (Calls{"root", "child"})) << "a component that never woke gets no OnDestroy";
  EXPECT_FALSE(weakChild);
}

TEST_F(LifecycleTest, ComponentDestroyLeavesTheNode) {
  Node* n = Node::Create("a");
  auto* p = n->AddComponent<Probe>();
  // `p` dangles once the step has freed the component, so its end is checked through the weak
  // reference.
  Weak<Component> weak(p);
  Component::Destroy(p);
  EXPECT_EQ(n->GetComponent<Probe>(), nullptr) << "a component on its way out is not found";
  App::Step(1);
  EXPECT_FALSE(weak);
  EXPECT_EQ(Probe::Of("OnDestroy"), (Calls{"a"}));
  EXPECT_TRUE(n->Components().empty());
  EXPECT_FALSE(n->IsDestroying());
}

TEST_F(LifecycleTest, DestroyedDuringUpdateIsSkippedByLaterWalks) {
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  auto* killer = a->AddComponent<Hooked>();
  b->AddComponent<Probe>();
  Time::FixedDeltaTime = 10;  // no fixed steps in this test
  // Gets the Start calls and a first Update out of the way, so that the next log holds just what
  // the killer causes.
  App::Step(1);
  // The killer went live first, so b dies in the middle of the Update walk, before its turn. Good
  // for a single step: another would pass on a pointer to a node that no longer exists.
  killer->onUpdate = [&] { Node::DestroyImmediate(b); };
  Probe::Clear();
  App::Step(1);
  EXPECT_EQ(Probe::Calls, (Calls{"b.OnDisable", "b.OnDestroy"})) << "b is not updated after it went away";
}

}  // namespace
