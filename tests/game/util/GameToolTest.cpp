/*
 * Checks the time texts, the random draws and the shuffling and picking helpers. The time cases
 * are a table of inputs and exact texts, while the random tests seed the engine's generator first,
 * so a run repeats the same draws. Their expectations hold for whole ranges, sets or shares rather
 * than for single drawn values, so another seed should serve as well.
 */
#include "src/util/GameTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"

namespace {

TEST(GameToolTest, DurationFormats) {
  enum Format { T1, T2, T3 };
  struct Case {
    Format format;
    float v;
    const char* text;
  };
  const Case cases[] = {
      {T1, 0, "00.00"},          {T1, 5.25f, "05.25"},          {T1, 75.5f, "01:15.50"},
      {T1, 599.5f, "09:59.50"},  {T1, 3725.5f, "01:02:05.50"},  {T1, 40000.5f, "11:06:40.50"},
      {T1, 3600, "01:00:00.00"}, {T1, 3605, "01:00:05.00"},     {T1, 36000, "10:00:00.00"},
      {T1, 9.99f, "09.98"},      {T1, -3, "00.00"},
      {T2, 0, "0.0"},            {T2, 3.14f, "3.1"},            {T2, 75.5f, "75.5"},
      {T2, 9.96f, "9.9"},        {T2, -3, "0.0"},
      {T3, 5, "00:05"},          {T3, 75, "01:15"},             {T3, 240, "04:00"},
      {T3, 600, "10:00"},        {T3, 3600, "60:00"},           {T3, 6000, "100:00"},
      {T3, -3, "00:00"},
  };
  for (const Case& c : cases) {
    std::string text = c.format == T1   ? GameTool::GetFormatTime1(c.v)
                        : c.format == T2 ? GameTool::GetFormatTime2(c.v)
                                         : GameTool::GetFormatTime3(static_cast<int>(c.v));
    EXPECT_EQ(text, c.text) << "GetFormatTime" << (c.format + 1) << "(" << c.v << ")";
  }
}

TEST(GameToolTest, RandomDrawsStayInTheirRanges) {
  engine::Random::Seed(7);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    int v = GameTool::LBRandom(3, 5);
    ASSERT_TRUE(v >= 3 && v <= 5) << v;
    seen.insert(v);
    float f = GameTool::LBRandom(-0.4f, -0.2f);
    ASSERT_TRUE(f >= -0.4f && f <= -0.2f) << f;
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5})) << "both ends are included";
}

TEST(GameToolTest, PercentDrawIsBelowNotAtOrBelow) {
  // The draw is from 1 to 100 and must be below the argument: nothing is below 1, everything is
  // below 101, and 49 of the 100 values are below 50. With 20000 draws the standard deviation of
  // the share is about 0.0035, so 0.015 leaves some four of them.
  engine::Random::Seed(11);
  int never = 0, always = 0, half = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    never += GameTool::LBRandom(1);
    always += GameTool::LBRandom(101);
    half += GameTool::LBRandom(50);
  }
  EXPECT_EQ(never, 0);
  EXPECT_EQ(always, draws);
  // (50 - 1) % expected; a few standard deviations either side.
  EXPECT_NEAR(half / double(draws), 0.49, 0.015);
}

TEST(GameToolTest, RandomSortAndRandomGet) {
  engine::Random::Seed(3);
  std::vector<int> items{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<int> sorted = ScriptHelper::RandomSort(items);
  // The shuffle takes the items out of the list it is given; the sorted copy then shows that none
  // was lost or doubled.
  EXPECT_TRUE(items.empty());
  std::vector<int> check = sorted;
  std::sort(check.begin(), check.end());
  EXPECT_EQ(check, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

  std::set<std::string> got;
  const std::vector<std::string> names{"a", "b", "c"};
  for (int i = 0; i < 100; ++i) got.insert(ScriptHelper::RandomGet(names));
  EXPECT_EQ(got, (std::set<std::string>{"a", "b", "c"}));
}

}  // namespace
