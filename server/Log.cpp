/*
 * Formats one event and writes it to stderr as one line. The three public calls differ only in the
 * level they hand to Write, which returns at once while quiet is set.
 */
#include "server/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {
namespace {

std::atomic<bool> quiet{false};
std::mutex writeMutex;

void Write(const char* level, const char* fmt, va_list args) {
  if (quiet) return;
  char text[1024];
  // A longer message is cut at 1023 characters.
  std::vsnprintf(text, sizeof text, fmt, args);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  // Taken only after formatting, so threads wait just for the output itself.
  std::lock_guard lock(writeMutex);
  std::fprintf(stderr, "%s [%s] %s\n", stamp, level, text);
}

}  // namespace

void Log::Info(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Write("info", fmt, args);
  va_end(args);
}

void Log::Warning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Write("warning", fmt, args);
  va_end(args);
}

void Log::Error(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Write("error", fmt, args);
  va_end(args);
}

void Log::SetQuiet(bool q) { quiet = q; }

}  // namespace server
