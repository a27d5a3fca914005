/*
 * Renders a leaderboard as text, one line per run in the order given, passing each run's time
 * through the date formatter.
 */
#include "server/BoardText.h"

#include <cstdio>
#include <ctime>

namespace server {

std::string FormatBoardDate(std::int64_t unixSeconds) {
  std::time_t t = std::time_t(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Hours 0 and 12 both show as 12: 00:05:00 becomes 12:05:00 AM, and 13:05:00 becomes 1:05:00 PM.
  int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, hour12,
                tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::string FormatBoard(const std::vector<RunRecord>& runs) {
  std::string out;
  out.reserve(runs.size() * 56);
  for (const RunRecord& r : runs) {
    out += r.name;
    out += '|';
    out += std::to_string(r.score);
    out += '|';
    out += std::to_string(r.tenths);
    out += '|';
    out += r.role;
    out += '|';
    out += FormatBoardDate(r.at);
    out += '\n';
  }
  return out;
}

}  // namespace server
