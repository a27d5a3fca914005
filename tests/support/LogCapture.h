#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

// Catches every log line while it lives (nothing reaches stderr), and puts the previous sink back
// when it goes. Lines may come from any thread (web replies, the services' threads).
class LogCapture {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  // Lines holding `part`, of any level or of one.
  int Count(std::string_view part) const;
  int Count(engine::LogLevel level, std::string_view part = "") const;
  bool Has(std::string_view part) const { return Count(part) > 0; }
  // Every line, one a row: for failure messages.
  std::string All() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  engine::Log::Sink previous_;
};

}  // namespace testsupport
