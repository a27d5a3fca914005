#pragma once
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

// A wall-clock date and time (no time zone attached).
struct DateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int DayOfYear() const;                // 1..366
  std::int64_t SecondsSince1970() const;  // the fields read as a plain date-time, no zone
  static DateTime FromSecondsSince1970(std::int64_t s);
};

// Local and UTC date and time. Tests fix the clock; fixed time can then be moved.
class Clock {
 public:
  static DateTime LocalNow();
  static DateTime UtcNow();
  // Fixes local time; UTC follows with the given offset (local = utc + offsetSeconds).
  static void SetForTests(const DateTime& local, int utcOffsetSeconds = 0);
  static void AdvanceForTests(std::int64_t seconds);
  static void UseSystemClock();
  // A recorded session's clock: local time is `startLocal` plus the whole seconds `elapsed` gives
  // (the session's own running time), so its recording and its replay read the same dates.
  static void FollowSession(std::int64_t startLocal, int utcOffsetSeconds, std::function<double()> elapsed);
};

}  // namespace engine
