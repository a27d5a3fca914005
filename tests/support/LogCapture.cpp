/*
 * Keeps logged lines in one list, filled by a sink the constructor installs and read by methods
 * that take the same mutex, so a test can query it while other threads still log.
 */
#include "tests/support/LogCapture.h"

namespace testsupport {

LogCapture::LogCapture() {
  previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
}

// Nested captures must end in the reverse order of their making: an inner one that outlives the
// outer would put back a sink whose `this` is gone.
LogCapture::~LogCapture() { engine::Log::SetSink(previous_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

int LogCapture::Count(std::string_view part) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Line& l : lines_)
    if (l.text.find(part) != std::string::npos) ++n;
  return n;
}

int LogCapture::Count(engine::LogLevel level, std::string_view part) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Line& l : lines_)
    if (l.level == level && l.text.find(part) != std::string::npos) ++n;
  return n;
}

std::string LogCapture::All() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const Line& l : lines_) out += l.text + "\n";
  return out;
}

}  // namespace testsupport
