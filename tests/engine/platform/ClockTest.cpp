/*
 * Checks the clock and its calendar arithmetic against fixed dates. Tests pin the clock to a
 * chosen moment, step it by seconds and read it back as local or UTC time, while the round-trip
 * test exercises DateTime alone. The pinned time is static state, so the fixture restores the
 * system clock after each test.
 */
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using engine::Clock;
using engine::DateTime;

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { Clock::UseSystemClock(); }
};

bool Same(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}
std::string Text(const DateTime& d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return buf;
}

TEST_F(ClockTest, AdvancingCrossesDaysMonthsLeapDaysAndYears) {
  struct Case {
    DateTime start;
    std::int64_t seconds;
    DateTime end;
  } cases[] = {
      {{2024, 3, 10, 23, 59, 59}, 1, {2024, 3, 11, 0, 0, 0}},
      {{2024, 2, 28, 12, 0, 0}, 86400, {2024, 2, 29, 12, 0, 0}},
      {{2023, 2, 28, 12, 0, 0}, 86400, {2023, 3, 1, 12, 0, 0}},
      {{2100, 2, 28, 0, 0, 0}, 86400, {2100, 3, 1, 0, 0, 0}},  // not a leap year
      {{2000, 2, 28, 0, 0, 0}, 86400, {2000, 2, 29, 0, 0, 0}},  // a leap year
      {{2024, 12, 31, 23, 0, 0}, 3600, {2025, 1, 1, 0, 0, 0}},
      {{2024, 1, 1, 0, 0, 0}, -1, {2023, 12, 31, 23, 59, 59}},
      {{2024, 4, 30, 0, 4, 0}, 240 * 5, {2024, 4, 30, 0, 24, 0}},
  };
  for (const auto& c : cases) {
    // Each case pins its own start, so the seconds added by one never carry into the next.
    Clock::SetForTests(c.start);
    Clock::AdvanceForTests(c.seconds);
    const DateTime now = Clock::LocalNow();
    EXPECT_TRUE(Same(now, c.end)) << Text(c.start) << " + " << c.seconds << " gave " << Text(now);
  }
}

TEST_F(ClockTest, UtcFollowsLocalByTheOffset) {
  Clock::SetForTests({2024, 6, 1, 1, 30, 0}, 8 * 3600);  // local is 8 hours ahead of UTC
  EXPECT_TRUE(Same(Clock::UtcNow(), {2024, 5, 31, 17, 30, 0})) << Text(Clock::UtcNow());
  // Local time crosses midnight into 2 June while UTC, at 16:30, is still on 1 June.
  Clock::AdvanceForTests(23 * 3600);
  EXPECT_TRUE(Same(Clock::LocalNow(), {2024, 6, 2, 0, 30, 0}));
  EXPECT_TRUE(Same(Clock::UtcNow(), {2024, 6, 1, 16, 30, 0}));
}

TEST_F(ClockTest, DayOfYearAndSecondsRoundTrip) {
  struct Case {
    DateTime d;
    // Counts from 1, so 1 March 2023 is 31 + 28 + 1 = 60.
    int dayOfYear;
    // Negative before 1970; 2147483648 is 2^31, one more than a signed 32-bit integer holds.
    std::int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 1, 0},
      {{1969, 12, 31, 23, 59, 59}, 365, -1},
      {{2024, 12, 31, 0, 0, 0}, 366, 1735603200},
      {{2023, 3, 1, 0, 0, 0}, 60, 1677628800},
      {{2038, 1, 19, 3, 14, 8}, 19, 2147483648},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.d.DayOfYear(), c.dayOfYear) << Text(c.d);
    EXPECT_EQ(c.d.SecondsSince1970(), c.seconds) << Text(c.d);
    // For -1 the day must round down, not towards zero, to land on 31 December 1969.
    EXPECT_TRUE(Same(DateTime::FromSecondsSince1970(c.seconds), c.d)) << Text(c.d);
  }
}

TEST_F(ClockTest, SystemClockIsBackAfterTests) {
  Clock::SetForTests({2001, 1, 1, 0, 0, 0});
  Clock::UseSystemClock();
  // If applied, this would shift the time by over 11 days, far outside the tolerance below.
  Clock::AdvanceForTests(1000000);  // ignored on the system clock
  const std::int64_t utc = Clock::UtcNow().SecondsSince1970();
  // The slack allows for a second ticking over between the two reads.
  EXPECT_NEAR(double(utc), double(std::time(nullptr)), 2.0);
}

}  // namespace
