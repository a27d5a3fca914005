/*
 * Formats printf-style messages into a fixed buffer, shows each to the recorder, then writes it to
 * the installed sink or, without one, to stderr. The minimum level holds back the recorder and
 * stderr but not the sink, which gets every level. All three settings are process-wide.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace engine {
namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
LogLevel gMinimum = LogLevel::Info;
Log::Recorder gRecorder = nullptr;
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}
void WriteV(LogLevel level, const char* fmt, va_list args) {
  // Skips the formatting when no output would take the line; with a sink installed, even a line
  // below the minimum goes on.
  if (level < gMinimum && !CurrentSink()) return;
  char buf[1024];
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  if (n < 0) return;
  // vsnprintf returns the untruncated length, so a message of 1500 characters is cut here to the
  // 1023 that fit.
  Log::Write(level, std::string_view(buf, std::min<size_t>(size_t(n), sizeof buf - 1)));
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  if (gRecorder && level >= gMinimum) gRecorder(level, text);
  if (auto& sink = CurrentSink()) {
    sink(level, text);
    return;
  }
  if (level < gMinimum) return;
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
}

#define POLE_LOG_IMPL(level)      \
  va_list args;                   \
  va_start(args, fmt);            \
  WriteV(level, fmt, args);       \
  va_end(args)

void Log::Debug(const char* fmt, ...) { POLE_LOG_IMPL(LogLevel::Debug); }
void Log::Info(const char* fmt, ...) { POLE_LOG_IMPL(LogLevel::Info); }
void Log::Warning(const char* fmt, ...) { POLE_LOG_IMPL(LogLevel::Warning); }
void Log::Error(const char* fmt, ...) { POLE_LOG_IMPL(LogLevel::Error); }

Log::Sink Log::SetSink(Sink sink) {
  Sink old = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return old;
}
void Log::SetMinimumLevel(LogLevel level) { gMinimum = level; }
void Log::SetRecorder(Recorder recorder) { gRecorder = recorder; }

}  // namespace engine
