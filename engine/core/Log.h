#pragma once
#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// printf-style logging to stderr. Tests may install a sink to capture lines.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static void Debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Write(LogLevel level, std::string_view text);
  // Replaces the output (nullptr restores stderr). Returns the previous sink.
  static Sink SetSink(Sink sink);
  static void SetMinimumLevel(LogLevel level);
  // Also sees every line that is written (whatever the sink): the crash handler keeps the last ones.
  using Recorder = void (*)(LogLevel, std::string_view);
  static void SetRecorder(Recorder recorder);
};

}  // namespace engine
