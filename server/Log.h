#pragma once
#include <string_view>

namespace server {

// One line per event on stderr, with a UTC timestamp and a level. Nothing that can hold a write
// code, an app id or a database password is ever passed here: callers name routes and reasons,
// never request targets or connection strings.
class Log {
 public:
  static void Info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  // Tests silence the expected noise of rejected requests.
  static void SetQuiet(bool quiet);
};

}  // namespace server
