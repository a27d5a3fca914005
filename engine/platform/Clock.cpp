/*
 * Supplies the current local and UTC date-time, from the system clock or from a fixed local time
 * that may advance with a session, and converts between calendar dates and seconds since 1970. The
 * mode is process-wide state: once a fixed time is set, both readings derive from it until the
 * system clock is chosen again.
 */
#include "Clock.h"

#include <cmath>
#include <ctime>

namespace engine {
namespace {
std::optional<std::int64_t> gFixedLocal;  // seconds since 1970, as a plain local date-time
int gOffset = 0;
std::function<double()> gElapsed;  // a session's running time; the fixed time is its start

std::int64_t FixedNow() { return *gFixedLocal + (gElapsed ? std::int64_t(std::floor(gElapsed())) : 0); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}
// Days from 1970-01-01 to y-m-d (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}
DateTime FromTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}
}  // namespace

int DateTime::DayOfYear() const {
  int n = day;
  for (int m = 1; m < month; ++m) n += DaysInMonth(year, m);
  return n;
}

std::int64_t DateTime::SecondsSince1970() const {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSecondsSince1970(std::int64_t s) {
  // Rounds down before 1970 too: -1 gives day -1 with 86399 seconds left, which is 23:59:59 on 31
  // December 1969.
  std::int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  std::int64_t rem = s - days * 86400;
  // Civil from days.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = unsigned(days - era * 146097);
  // Takes out the leap days before dividing, so the last day of a 400-year era, 146096, still
  // yields year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int y = int(yoe) + int(era) * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  DateTime t{y + (m <= 2), m, d, int(rem / 3600), int(rem % 3600 / 60), int(rem % 60)};
  return t;
}

DateTime Clock::LocalNow() {
  if (gFixedLocal) return DateTime::FromSecondsSince1970(FixedNow());
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return FromTm(t);
}

DateTime Clock::UtcNow() {
  // The fixed time is local, so the offset is subtracted: 12:00 at 7200 seconds is 10:00 UTC.
  if (gFixedLocal) return DateTime::FromSecondsSince1970(FixedNow() - gOffset);
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  return FromTm(t);
}

void Clock::SetForTests(const DateTime& local, int utcOffsetSeconds) {
  gFixedLocal = local.SecondsSince1970();
  gOffset = utcOffsetSeconds;
  gElapsed = nullptr;
}

void Clock::AdvanceForTests(std::int64_t seconds) {
  if (gFixedLocal) *gFixedLocal += seconds;
}

void Clock::UseSystemClock() {
  gFixedLocal.reset();
  gOffset = 0;
  gElapsed = nullptr;
}

void Clock::FollowSession(std::int64_t startLocal, int utcOffsetSeconds, std::function<double()> elapsed) {
  gFixedLocal = startLocal;
  gOffset = utcOffsetSeconds;
  // Called anew at each reading, so whatever it captures must outlive its use here.
  gElapsed = std::move(elapsed);
}

}  // namespace engine
