/*
 * Checks SafeList, whose entries may change the list while it is being walked, and the
 * Subscription tokens that end an entry's registration. ForEach passes over entries removed before
 * their turn, while ForEachAsFound still visits what was there when it began. The fixture's Walk
 * and WalkAsFound note each visited name in `calls` and then run that entry's action, which is how
 * a test changes the list in mid-walk.
 */
#include "engine/core/SafeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::SafeList;
using engine::Subscription;
using Calls = std::vector<std::string>;

// Each entry is a name and what it does when called.
struct Entry {
  std::string name;
  // May be empty; the walks then just note the name.
  std::function<void()> act;
};

struct SafeListTest : ::testing::Test {
  SafeList<Entry> list;
  Calls calls;
  // Returns the id that Remove and Contains take.
  std::uint64_t Add(const std::string& name, std::function<void()> act = nullptr) {
    return list.Add({name, std::move(act)});
  }
  Calls Walk() {
    calls.clear();
    list.ForEach([&](Entry& e) {
      calls.push_back(e.name);
      if (e.act) e.act();
    });
    return calls;
  }
  Calls WalkAsFound() {
    calls.clear();
    list.ForEachAsFound([&](Entry& e) {
      calls.push_back(e.name);
      if (e.act) e.act();
    });
    return calls;
  }
};

TEST_F(SafeListTest, ChangesDuringAWalkCountFromTheNextWalk) {
  // Captured by reference, because a's action needs an id that exists only after b has been added.
  std::uint64_t b = 0;
  Add("a", [&] {
    list.Remove(b);
    Add("late");
  });
  b = Add("b");
  Add("c");
  EXPECT_EQ(Walk(), (Calls{"a", "c"})) << "a removed entry is not reached, an added one waits";
  // Also drops "late", which joined during the walk above.
  list.Clear();
  EXPECT_EQ(Walk(), Calls{});
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(SafeListTest, AWalkAsFoundStillReachesWhatWasRemovedAfterItBegan) {
  std::uint64_t b = 0, c = 0;
  // Keeps the second outer walk from starting an inner one again.
  bool nested = false;
  Add("a", [&] {
    list.Remove(b);
    if (nested) return;
    nested = true;
    // A walk begun now runs the list as it is now: without b.
    list.ForEachAsFound([&](Entry& e) { calls.push_back("inner " + e.name); });
    list.Remove(c);
  });
  b = Add("b");
  c = Add("c");
  // The inner walk begins after b is removed but before c is, so it sees a and c. The outer one
  // began with all three and still reaches both.
  EXPECT_EQ(WalkAsFound(), (Calls{"a", "inner a", "inner c", "b", "c"}));
  EXPECT_EQ(WalkAsFound(), (Calls{"a"}));
}

TEST_F(SafeListTest, AThrowingEntryDoesNotLeaveTheListWalking) {
  std::uint64_t thrower = Add("thrower", [] { throw std::runtime_error("boom"); });
  Add("after");
  EXPECT_THROW(Walk(), std::runtime_error);
  // The walking state must be undone while the exception unwinds; otherwise the list would go on
  // treating later removals as made in mid-walk.
  EXPECT_FALSE(list.Walking());
  // Removals take effect at once again, and later walks run normally.
  list.Remove(thrower);
  EXPECT_EQ(Walk(), (Calls{"after"}));
}

TEST_F(SafeListTest, EntriesKeepTheirOrderThroughManyRemovals) {
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 200; ++i) ids.push_back(Add(std::to_string(i)));
  int removed = 0;
  for (int i = 0; i < 200; ++i)
    if (i % 3) removed += list.Remove(ids[size_t(i)]);
  // Of the indexes 0 to 199, the 67 multiples of 3 (0 to 198) stay, and 200 - 67 = 133 go.
  EXPECT_EQ(removed, 133);
  EXPECT_FALSE(list.Remove(ids[1])) << "removed once only";
  // Entries added after the removals must go to the end and not into the gaps left behind.
  for (int i = 200; i < 203; ++i) Add(std::to_string(i));
  Calls want;
  for (int i = 0; i < 200; i += 3) want.push_back(std::to_string(i));
  for (int i = 200; i < 203; ++i) want.push_back(std::to_string(i));
  EXPECT_EQ(Walk(), want);
  EXPECT_TRUE(list.Contains(ids[0]));
  EXPECT_FALSE(list.Contains(ids[1]));
}

TEST_F(SafeListTest, ASubscriptionEndsWithItsToken) {
  Subscription kept = list.Subscribe({"kept", nullptr});
  {
    Subscription scoped = list.Subscribe({"scoped", nullptr});
    EXPECT_EQ(Walk(), (Calls{"kept", "scoped"}));
  }
  EXPECT_EQ(Walk(), (Calls{"kept"}));

  // Moving hands the registration over; assigning over a token ends the one it held.
  Subscription moved = std::move(kept);
  // Reading a moved-from token is intended: it must report that it no longer holds a registration.
  EXPECT_FALSE(kept);
  EXPECT_TRUE(moved);
  moved = list.Subscribe({"next", nullptr});
  EXPECT_EQ(Walk(), (Calls{"next"}));

  // Released, it stays for good.
  moved.Release();
  EXPECT_EQ(Walk(), (Calls{"next"}));
}

TEST(SafeListLifetimeTest, ATokenThatOutlivesItsListEndsQuietly) {
  Subscription token;
  {
    // The inner scope destroys the list before the token, which then reads as false without having
    // been cancelled.
    SafeList<int> list;
    token = list.Subscribe(1);
    EXPECT_TRUE(token);
  }
  EXPECT_FALSE(token);
  token.Cancel();  // the list is gone: nothing to touch
}

}  // namespace
