/*
 * Exercises the event bus with listeners that append their names to one shared list, so that the
 * order of the names shows which callbacks ran and when. Raise empties the list, raises one event
 * and returns what was recorded. The bus is static like the list, so the fixture clears it before
 * and after each test. The tests go from equality of callbacks through duplicates, changes and
 * nesting during a raise to failures, destroyed receivers and subscription tokens.
 */
#include "src/core/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Raise empties this list, so a listener that raises from inside a callback calls EventManager::Do
// directly. Going through Raise there would wipe the names the outer raise has already recorded.
std::vector<std::string> calls;

// The name is recorded before onCall runs, so a listener that raises another event stands in the
// list ahead of the names that the inner raise adds.
struct Listener {
  explicit Listener(std::string n, std::function<void(Listener&)> f = nullptr)
      : name(std::move(n)), onCall(std::move(f)) {}
  std::string name;
  std::function<void(Listener&)> onCall;
  void OnEvent() {
    calls.push_back(name);
    if (onCall) onCall(*this);
  }
  void Other() { calls.push_back(name + ".Other"); }
};

// A receiver whose lifetime the bus can see.
struct Living : engine::Object {
  void OnEvent() { calls.push_back("living"); }
};

struct Base {
  virtual ~Base() = default;
  void Hit() { calls.push_back("base"); }
};
// Adds nothing of its own: it serves to register a method of the base through a pointer to the
// derived type.
struct Derived : Base {};

void Plain() { calls.push_back("plain"); }
void OtherPlain() { calls.push_back("otherPlain"); }

class EventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Clear();
    calls.clear();
  }
  // The listeners are locals of the tests, so their registrations must not stay on the bus for the
  // next test.
  void TearDown() override { EventManager::Clear(); }
  // When a callback throws, the return is not reached. The tests about failures therefore call Do
  // themselves and read `calls` afterwards.
  static std::vector<std::string> Raise(GameEvent e) {
    calls.clear();
    EventManager::Do(e);
    return calls;
  }
  using V = std::vector<std::string>;
};

TEST_F(EventManagerTest, CallbacksAreEqualByReceiverAndMethod) {
  Listener a{"a"}, b{"b"};
  EXPECT_EQ(EventCallback(&a, &Listener::OnEvent), EventCallback(&a, &Listener::OnEvent));
  EXPECT_FALSE(EventCallback(&a, &Listener::OnEvent) == EventCallback(&b, &Listener::OnEvent));
  EXPECT_FALSE(EventCallback(&a, &Listener::OnEvent) == EventCallback(&a, &Listener::Other));
  EXPECT_EQ(EventCallback(&Plain), EventCallback(&Plain));
  EXPECT_FALSE(EventCallback(&Plain) == EventCallback(&OtherPlain));
  Derived d;
  // Both pointers name the same object, so a callback made through one type must match a callback
  // made through the other.
  EXPECT_EQ(EventCallback(&d, &Base::Hit), EventCallback(static_cast<Base*>(&d), &Base::Hit));
}

TEST_F(EventManagerTest, RegistrationEntriesAndRemoval) {
  Listener a{"a"}, b{"b"};

  // Never registered: nothing happens and no entry appears.
  EXPECT_EQ(Raise(GameEvent::LvUp), V{});
  EXPECT_FALSE(EventManager::HasEntry(GameEvent::LvUp));

  // Add then Remove with a freshly made value: the entry stays, empty.
  EventManager::Add(GameEvent::Hurt, &a, &Listener::OnEvent);
  EventManager::Remove(GameEvent::Hurt, EventCallback(&a, &Listener::OnEvent));
  EXPECT_EQ(Raise(GameEvent::Hurt), V{});
  EXPECT_TRUE(EventManager::HasEntry(GameEvent::Hurt));
  EXPECT_EQ(EventManager::Count(GameEvent::Hurt), 0);

  // Removing what was never added changes nothing.
  EventManager::Add(GameEvent::Attack, &a, &Listener::OnEvent);
  EventManager::Add(GameEvent::Attack, &b, &Listener::OnEvent);
  // The receiver matches but the method does not, so both registrations stay. The next line tries
  // an event that has no entry, and trying must not create one.
  EventManager::Remove(GameEvent::Attack, &a, &Listener::Other);
  EventManager::Remove(GameEvent::GuildEnd, &a, &Listener::OnEvent);
  EXPECT_EQ(Raise(GameEvent::Attack), (V{"a", "b"}));
  EXPECT_FALSE(EventManager::HasEntry(GameEvent::GuildEnd));
}

TEST_F(EventManagerTest, DuplicatesRunTwiceAndRemoveTakesTheLastOne) {
  Listener a{"a"}, b{"b"};
  EventManager::Add(GameEvent::Diamond, &a, &Listener::OnEvent);
  EventManager::Add(GameEvent::Diamond, &b, &Listener::OnEvent);
  EventManager::Add(GameEvent::Diamond, &a, &Listener::OnEvent);
  EventManager::Add(GameEvent::Diamond, &Plain);
  EXPECT_EQ(Raise(GameEvent::Diamond), (V{"a", "b", "a", "plain"}));

  // The list is a, b, a, plain. Taking the last match leaves a, b, plain, while taking the first
  // would leave b, a, plain.
  EventManager::Remove(GameEvent::Diamond, &a, &Listener::OnEvent);
  EXPECT_EQ(Raise(GameEvent::Diamond), (V{"a", "b", "plain"}));
  EventManager::Remove(GameEvent::Diamond, &Plain);
  EventManager::Remove(GameEvent::Diamond, &a, &Listener::OnEvent);
  EXPECT_EQ(Raise(GameEvent::Diamond), (V{"b"}));
}

TEST_F(EventManagerTest, ChangesDuringARaiseCountFromTheNextRaise) {
  Listener late{"late"};
  // Removes itself while the raise is running. Were the raise to walk the live list, the entries
  // behind would move up and "adder" could be passed over.
  Listener self{"self", [](Listener& me) { EventManager::Remove(GameEvent::GameStart, &me, &Listener::OnEvent); }};
  Listener adder{"adder", [&](Listener&) { EventManager::Add(GameEvent::GameStart, &late, &Listener::OnEvent); }};
  Listener after{"after"};
  EventManager::Add(GameEvent::GameStart, &self, &Listener::OnEvent);
  EventManager::Add(GameEvent::GameStart, &adder, &Listener::OnEvent);
  EventManager::Add(GameEvent::GameStart, &after, &Listener::OnEvent);

  EXPECT_EQ(Raise(GameEvent::GameStart), (V{"self", "adder", "after"}));
  // Without its hook "adder" does not register "late" a second time. The list is now adder, after,
  // late, which is the order the next raise shows.
  adder.onCall = nullptr;
  EXPECT_EQ(Raise(GameEvent::GameStart), (V{"adder", "after", "late"}));
}

TEST_F(EventManagerTest, NestedRaisesCompleteBeforeTheOuterOneContinues) {
  Listener hp{"hp"};
  Listener judge{"judge", [](Listener&) { EventManager::Do(GameEvent::HP); }};
  Listener combo{"combo"};
  EventManager::Add(GameEvent::HP, &hp, &Listener::OnEvent);
  EventManager::Add(GameEvent::Hurt, &judge, &Listener::OnEvent);
  EventManager::Add(GameEvent::Hurt, &combo, &Listener::OnEvent);
  EXPECT_EQ(Raise(GameEvent::Hurt), (V{"judge", "hp", "combo"}));

  // An inner raise of the same event sees the changed list; the outer one keeps its own.
  Listener first{"first"};
  // "again" raises the very event it is handling, so without this flag it would call itself
  // without end.
  bool nested = false;
  Listener again{"again", [&](Listener&) {
    if (nested) return;
    nested = true;
    EventManager::Remove(GameEvent::Up, &first, &Listener::OnEvent);
    EventManager::Do(GameEvent::Up);
  }};
  Listener last{"last"};
  EventManager::Add(GameEvent::Up, &first, &Listener::OnEvent);
  EventManager::Add(GameEvent::Up, &again, &Listener::OnEvent);
  EventManager::Add(GameEvent::Up, &last, &Listener::OnEvent);
  // The outer raise runs first and again. The inner one, with "first" removed, runs again and
  // last, and then the outer one finishes with its own last. That makes first, again, again, last,
  // last.
  EXPECT_EQ(Raise(GameEvent::Up), (V{"first", "again", "again", "last", "last"}));
}

TEST_F(EventManagerTest, AFailingCallbackEndsTheRaiseAndReachesTheRaiser) {
  Listener thrower{"thrower", [](Listener&) { throw std::runtime_error("boom"); }};
  Listener after{"after"};
  EventManager::Add(GameEvent::Left, &thrower, &Listener::OnEvent);
  EventManager::Add(GameEvent::Left, &after, &Listener::OnEvent);
  calls.clear();
  EXPECT_THROW(EventManager::Do(GameEvent::Left), std::runtime_error);
  EXPECT_EQ(calls, V{"thrower"});
}

TEST_F(EventManagerTest, ADestroyedReceiverIsSkipped) {
  auto living = std::make_unique<Living>();
  // Destroys the second receiver while the raise that still has it ahead is under way. The bus
  // must notice that the object is gone instead of calling into it.
  Listener killer{"killer", [&](Listener&) { living.reset(); }};
  EventManager::Add(GameEvent::Right, &killer, &Listener::OnEvent);
  EventManager::Add(GameEvent::Right, living.get(), &Living::OnEvent);
  EXPECT_EQ(Raise(GameEvent::Right), V{"killer"});
}

TEST_F(EventManagerTest, InheritedMethodsRegisterAndRemove) {
  Derived d;
  EventManager::Add(GameEvent::Down, &d, &Base::Hit);
  EXPECT_EQ(Raise(GameEvent::Down), V{"base"});
  EventManager::Remove(GameEvent::Down, &d, &Base::Hit);
  EXPECT_EQ(Raise(GameEvent::Down), V{});
}

}  // namespace

namespace {

TEST_F(EventManagerTest, ASubscriptionEndsItsOwnRegistrationOnly) {
  Listener a{"a"}, b{"b"};
  // The token stands for this one registration. Remove could not tell it from the equal one added
  // later, and would take the later one.
  engine::Subscription first = EventManager::Subscribe(GameEvent::Attack, &a, &Listener::OnEvent);
  EventManager::Add(GameEvent::Attack, &b, &Listener::OnEvent);
  engine::Subscription second = EventManager::Subscribe(GameEvent::Attack, &a, &Listener::OnEvent);
  EXPECT_EQ(Raise(GameEvent::Attack), (V{"a", "b", "a"}));

  // The first token ends the first registration, not the last equal one.
  first.Cancel();
  // From a, b, a the first entry is gone, leaving b, a. Remove would have left a, b.
  EXPECT_EQ(Raise(GameEvent::Attack), (V{"b", "a"}));
  { engine::Subscription gone = std::move(second); }
  // A token that is destroyed ends its registration just as Cancel does. Here the second token was
  // moved into a scope that closed at once.
  EXPECT_EQ(Raise(GameEvent::Attack), (V{"b"}));

  // A token kept past Clear ends quietly.
  engine::Subscription late = EventManager::Subscribe(GameEvent::Hurt, &a, &Listener::OnEvent);
  // Drops the registration while its token is still held, so the Cancel that follows has nothing
  // left to end.
  EventManager::Clear();
  late.Cancel();
  EXPECT_EQ(Raise(GameEvent::Hurt), V{});
}

TEST_F(EventManagerTest, ARaiseLeftByAFailureLeavesTheBusAsItWas) {
  Listener thrower{"thrower", [](Listener&) { throw std::runtime_error("boom"); }};
  Listener after{"after"};
  EventManager::Add(GameEvent::Left, &thrower, &Listener::OnEvent);
  EventManager::Add(GameEvent::Left, &after, &Listener::OnEvent);
  EXPECT_THROW(EventManager::Do(GameEvent::Left), std::runtime_error);
  // Not stuck mid-raise: a removal now takes effect, and the next raise runs the rest.
  EventManager::Remove(GameEvent::Left, &thrower, &Listener::OnEvent);
  // The count falls at once, not after some later raise.
  EXPECT_EQ(EventManager::Count(GameEvent::Left), 1);
  EXPECT_EQ(Raise(GameEvent::Left), V{"after"});
}

}  // namespace
