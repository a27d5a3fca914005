/*
 * Checks the process-wide key table in two ways: how binding treats a key that is already taken,
 * and how the table survives being saved as text. Each binding case starts from the defaults,
 * calls Bind, then looks at the table and at the key list InputMap holds for that action, since
 * both must change together. The text test sends an altered table through Encode and Decode, then
 * feeds Decode malformed strings.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "engine/input/InputMap.h"
#include "src/progress/KeyBindings.h"

namespace {

class KeyBindingsTest : public ::testing::Test {
 protected:
  // The bindings are static and outlive a test, so they are reset on both sides of each one.
  void SetUp() override { KeyBindings::Reset(); }
  void TearDown() override { KeyBindings::Reset(); }
  static int Count(SDL_Keycode k) {
    int n = 0;
    for (auto& action : KeyBindings::Keys)
      for (SDL_Keycode x : action) n += x == k;
    return n;
  }
};

// Binding a key that another action holds swaps the two slots: every key serves one action, and no
// action loses its key to another silently.
TEST_F(KeyBindingsTest, AKeyTakenByAnotherActionSwapsSoNoKeyServesTwo) {
  // The last field is what the other slot must hold afterwards. In the first row Left's slot 0
  // held SDLK_LEFT, so that key moves to Right's slot 0. With a free key nothing is swapped, and
  // the row names a neighbouring slot that must keep its key.
  struct Case {
    const char* what;
    KeyBindings::Action action;
    int slot;
    SDL_Keycode key;
    KeyBindings::Action other;  // where the key was
    int otherSlot;
    SDL_Keycode otherGets;
  } cases[] = {
      {"right's key on left", KeyBindings::Left, 0, SDLK_RIGHT, KeyBindings::Right, 0, SDLK_LEFT},
      {"dive's key on jump", KeyBindings::Jump, 1, SDLK_DOWN, KeyBindings::Dive, 0, SDLK_UP},
      {"its own other slot", KeyBindings::Back, 0, SDLK_p, KeyBindings::Back, 1, SDLK_ESCAPE},
      {"a free key", KeyBindings::Dive, 1, SDLK_x, KeyBindings::Dive, 0, SDLK_DOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyBindings::Reset();
    KeyBindings::Bind(c.action, c.slot, c.key);
    EXPECT_EQ(KeyBindings::Keys[c.action][size_t(c.slot)], c.key);
    EXPECT_EQ(KeyBindings::Keys[c.other][size_t(c.otherSlot)], c.otherGets);
    EXPECT_EQ(Count(c.key), 1);
    // The actions the game reads follow at once.
    const auto& keys = engine::InputMap::Keys(KeyBindings::ActionName(c.action));
    EXPECT_NE(std::find(keys.begin(), keys.end(), c.key), keys.end());
  }
}

TEST_F(KeyBindingsTest, TheSavedTextReadsBackAndDamageIsRefused) {
  KeyBindings::Bind(KeyBindings::Jump, 1, SDLK_w);
  // SDLK_UNKNOWN is 0 and leaves the slot without a key, so the round trip covers an empty slot
  // too.
  KeyBindings::Bind(KeyBindings::Left, 1, SDLK_UNKNOWN);
  KeyBindings::Table back = KeyBindings::Defaults();
  ASSERT_TRUE(KeyBindings::Decode(KeyBindings::Encode(KeyBindings::Keys), back));
  EXPECT_EQ(back, KeyBindings::Keys);
  // One table serves all the bad texts, so a refused text that had written even its first numbers
  // would show: in the row ending in 105&x nine of the ten numbers are readable.
  KeyBindings::Table untouched = KeyBindings::Defaults();
  for (const char* bad : {"", "97", "97&98|99&100|101&102|103&104", "97&98|99&100|101&102|103&104|105&106|107&108",
                          "97&97|99&100|101&102|103&104|105&106", "97&98|99&100|101&102|103&104|105&x",
                          "97&98|99&100|101&102|103&104|105&-3", "97&98|99&100|101&102|103&104|105&2"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(KeyBindings::Decode(bad, untouched));
    EXPECT_EQ(untouched, KeyBindings::Defaults());
  }
}

}  // namespace
