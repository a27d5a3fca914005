/*
 * Checks how SceneManager replaces the active scene, which notifications a load raises, and which
 * nodes outlive it. SetUp installs three scenes, each built as a root with one child and a Probe
 * on both, and subscribes two listeners that write every notification into `events` as text.
 * LoadSceneNow does its work within the call, whereas LoadScene leaves a request that the next
 * App::Step carries out.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"

using namespace engine;
using Calls = std::vector<std::string>;

namespace {

struct SceneTest : ::testing::Test {
  std::vector<std::string> events;
  // These tokens keep the listeners registered. TearDown cancels them before App::Reset, so scene
  // changes made by the reset are not reported.
  Subscription unloaded, loaded;
  void SetUp() override {
    App::Reset();
    Probe::Clear();
    auto build = [](const char* rootName) {
      // Keeps the bare pointer, which is fine for the string literals passed below. The Scene
      // argument is not needed: Node::Create puts the root into the scene being loaded, as the
      // root count in the events shows.
      return [rootName](Scene&) {
        Node* root = Node::Create(rootName);
        root->AddComponent<Probe>();
        Node::Create("child", root)->AddComponent<Probe>();
      };
    };
    SceneManager::SetBuildList({{"First", build("first")}, {"Menu", build("menu")}, {"Game", build("game")}});
    unloaded = SceneManager::OnSceneUnloaded([this](Scene& s) { events.push_back("unloaded " + s.Name()); });
    loaded = SceneManager::OnSceneLoaded([this](Scene& s) {
      // The root count is taken at the moment of the notification, so it shows that the scene is
      // already built by then.
      events.push_back("loaded " + s.Name() + " #" + std::to_string(s.BuildIndex()) + " roots " +
                       std::to_string(s.RootCount()));
    });
  }
  void TearDown() override {
    unloaded.Cancel();
    loaded.Cancel();
    App::Reset();
  }
};

TEST_F(SceneTest, LoadByBuildIndexNotifiesAndWakesTheNewSceneAfterItIsBuilt) {
  SceneManager::LoadSceneNow(0);
  EXPECT_EQ(SceneManager::Active().Name(), "First");
  // The scene that was active after the reset is reported as unloaded too.
  EXPECT_EQ(events, (Calls{"unloaded ", "loaded First #0 roots 1"}));
  // The whole tree is built before anything wakes.
  EXPECT_EQ(Probe::Calls, (Calls{"first.Awake", "first.OnEnable", "child.Awake", "child.OnEnable"}));
  EXPECT_NE(SceneManager::Active().Find("first/child"), nullptr);
}

TEST_F(SceneTest, LoadSceneWaitsForTheEndOfTheFrameAndKeepsPersistentNodes) {
  SceneManager::LoadSceneNow(0);
  Node* keeper = SceneManager::Active().FindRoot("first");
  // Moves the node, together with its child, out of the scene that the next load discards.
  keeper->DontDestroyOnLoad();
  Node* goner = Node::Create("goner");
  goner->AddComponent<Probe>();
  Weak<Node> weakGoner(goner);
  events.clear();
  Probe::Clear();

  SceneManager::LoadScene(1);
  EXPECT_TRUE(SceneManager::LoadPending());
  EXPECT_EQ(SceneManager::Active().Name(), "First");
  App::Step(1);
  EXPECT_FALSE(SceneManager::LoadPending());
  EXPECT_EQ(SceneManager::Active().Name(), "Menu");
  // One root: the kept node lives in the persistent scene and is not counted in the new one.
  EXPECT_EQ(events, (Calls{"unloaded First", "loaded Menu #1 roots 1"}));
  EXPECT_FALSE(weakGoner);
  EXPECT_EQ(Probe::Of("OnDestroy"), (Calls{"goner"}));
  EXPECT_EQ(SceneManager::Persistent().FindRoot("first"), keeper);
  EXPECT_TRUE(keeper->ActiveInHierarchy());

  // The kept node goes on living through further loads.
  Probe::Clear();
  SceneManager::LoadSceneNow(2);
  App::Step(1);
  // The two "child" entries are different nodes, one under the kept root and one under the new
  // scene's root. Those of "Menu" are gone.
  EXPECT_EQ(Probe::Of("Update"), (Calls{"first", "child", "game", "child"}));
}

TEST_F(SceneTest, LastLoadAskedForInAFrameWinsAndBadIndexesThrow) {
  // A later request replaces the pending one, so index 2 is never loaded.
  SceneManager::LoadScene(2);
  SceneManager::LoadScene(1);
  App::Step(1);
  EXPECT_EQ(SceneManager::Active().BuildIndex(), 1);
  // Three scenes are installed, so the valid indexes are 0 to 2.
  EXPECT_THROW(SceneManager::LoadSceneNow(3), std::out_of_range);
  EXPECT_THROW(SceneManager::LoadSceneNow(-1), std::out_of_range);
}

TEST_F(SceneTest, ListenerEndedInsideANotificationStillSeesThisOneOnly) {
  int calls = 0;
  Subscription once;
  once = SceneManager::OnSceneLoaded([&](Scene&) {
    ++calls;
    // Cancels from inside its own call, which must finish normally; the second load then no longer
    // reaches it.
    once.Cancel();
  });
  SceneManager::LoadSceneNow(0);
  SceneManager::LoadSceneNow(1);
  EXPECT_EQ(calls, 1);
}

}  // namespace
