// What components own and what they only point at: subscriptions that end with their owner, weak
// references that go null, and the check that no component is freed while it is still live.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/App.h"
#include "engine/core/Registry.h"
#include "engine/core/SafeList.h"
#include "engine/core/Scene.h"

using namespace engine;
using Calls = std::vector<std::string>;

namespace {

// A process-wide channel, as the event bus and the UI events are.
SafeList<std::function<void()>> channel;
Calls heard;

Calls Raise() {
  heard.clear();
  channel.ForEachAsFound([](const std::function<void()>& fn) { fn(); });
  return heard;
}

// Listens for its whole life, and to a second channel entry only while enabled; writes what it
// hears as "<node>" and "<node> enabled".
class Listener : public Component {
 public:
  void Awake() override {
    Own(channel.Subscribe([this] { heard.push_back(GetNode()->Name()); }));
  }
  void OnEnable() override {
    OwnWhileEnabled(channel.Subscribe([this] { heard.push_back(GetNode()->Name() + " enabled"); }));
  }
  void OnDestroy() override {
    // Still subscribed here: the owned registrations end right after OnDestroy.
    if (raiseOnDestroy) Raise();
  }
  bool raiseOnDestroy = false;
};

// Holds references to nodes and components of its prefab, weak and plain.
class Holder : public Component {
 public:
  Weak<Node> other;
  Weak<Listener> listener;
  std::vector<Weak<Node>> others;
  Node* plain = nullptr;
  void Fields(FieldVisitor& f) override {
    f("other", other);
    f("listener", listener);
    f("others", others);
    f("plain", plain);
  }
};

struct OwnershipTest : ::testing::Test {
  void SetUp() override {
    App::Reset();
    channel.Clear();
    ComponentRegistry::Register<Listener>("Listener");
    ComponentRegistry::Register<Holder>("Holder");
  }
  void TearDown() override {
    App::Reset();
    channel.Clear();
  }
};

TEST_F(OwnershipTest, SubscriptionsEndWithTheirOwner) {
  Node* a = Node::Create("a");
  a->AddComponent<Listener>();
  Node* b = Node::Create("b");
  b->AddComponent<Listener>()->raiseOnDestroy = true;
  EXPECT_EQ(Raise(), (Calls{"a", "a enabled", "b", "b enabled"}));

  // Disabled: the while-enabled registration ends; enabled again, it comes back after the others.
  a->SetActive(false);
  EXPECT_EQ(Raise(), (Calls{"a", "b", "b enabled"}));
  a->SetActive(true);
  EXPECT_EQ(Raise(), (Calls{"a", "b", "b enabled", "a enabled"}));

  // Destroyed: its OnDestroy still hears, nothing after it does.
  Node::DestroyImmediate(b);
  EXPECT_EQ(Raise(), (Calls{"a", "a enabled"}));
  Node::Destroy(a);
  App::Step(1);
  EXPECT_EQ(Raise(), Calls{});
  EXPECT_EQ(channel.Count(), 0);
}

TEST_F(OwnershipTest, WeakFieldsGoNullAndCopiesPointAtTheCopies) {
  std::unique_ptr<Node> tmpl = Node::CreateDetached("root");
  auto* holder = tmpl->AddComponent<Holder>();
  std::unique_ptr<Node> childOwned = Node::CreateDetached("child");
  Node* child = childOwned.get();
  auto* listener = child->AddComponent<Listener>();
  tmpl->AdoptDetached(std::move(childOwned));
  holder->other = child;
  holder->listener = listener;
  holder->others = {child, tmpl.get()};
  holder->plain = child;

  // A copy points at its own parts, weak fields as plain ones.
  Node* copy = Node::Clone(tmpl.get());
  auto* copied = copy->GetComponent<Holder>();
  Node* copiedChild = copy->FindChild("child");
  ASSERT_NE(copiedChild, nullptr);
  EXPECT_EQ(copied->other.Get(), copiedChild);
  EXPECT_EQ(copied->listener.Get(), copiedChild->GetComponent<Listener>());
  ASSERT_EQ(copied->others.size(), 2u);
  EXPECT_EQ(copied->others[0].Get(), copiedChild);
  EXPECT_EQ(copied->others[1].Get(), copy);
  EXPECT_EQ(copied->plain, copiedChild);

  // Their target destroyed on its own, the weak ones read as null at once.
  Node::DestroyImmediate(copiedChild);
  EXPECT_EQ(copied->other.Get(), nullptr);
  EXPECT_FALSE(copied->listener);
  EXPECT_EQ(copied->others[0].Get(), nullptr);
  EXPECT_EQ(copied->others[1].Get(), copy);
}

#ifndef NDEBUG
TEST_F(OwnershipTest, AComponentFreedWhileLiveStopsADebugBuild) {
  // A scene dropped by hand frees its nodes without taking them out of the frame's lists.
  EXPECT_DEATH(
      {
        auto scene = std::make_unique<Scene>("stray", 7);
        std::unique_ptr<Node> n = Node::CreateDetached("live");
        n->AddComponent<Probe>();
        scene->AddRoot(std::move(n));
        scene.reset();
      },
      "freed while live");
}
#endif

}  // namespace
