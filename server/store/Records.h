#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace server {

// One run on a board: the best run of one name.
struct RunRecord {
  std::string board;  // the board's name in the configuration (never its codes)
  std::string name;
  std::int32_t score = 0;
  std::int32_t tenths = 0;
  std::string role;
  std::int64_t at = 0;  // Unix seconds, UTC, when the server took the run
};

struct AnalyticsEvent {
  std::int64_t seq = 0;
  std::int64_t time = 0;
  std::string name;  // count, level_begin, level_complete
  std::string mode;  // level events: Classic or Timed
  std::int32_t count = 0, level = 0;  // count events
};

struct AnalyticsBatch {
  std::string install, version, channel;
  std::vector<AnalyticsEvent> events;
  std::int64_t received = 0;
};

struct CrashRecord {
  std::string version, signal;  // from the report's own lines (empty when it had none)
  std::string report;           // the whole report as it came
  std::int64_t received = 0;
};

// One write waiting for its commit, and what came of it.
struct WriteOp {
  std::variant<RunRecord, AnalyticsBatch, CrashRecord> what;
  bool stored = false;      // runs: the board now holds this run for the name
  int accepted = 0;         // analytics: events new to the server
  int duplicates = 0;       // analytics: events it already had
  std::int64_t crashId = 0; // crashes: the report's number
};

}  // namespace server
