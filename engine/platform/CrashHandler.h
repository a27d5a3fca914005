#pragma once
#include <string>

namespace engine {

// A last word when the program dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
// which an uncaught exception ends in): a report file in the given folder, then the signal goes
// on to whoever handled it before (by default the program dies of it, with a core dump where
// those are on). The handler uses async-signal-safe calls only; everything it writes but the
// signal, the time and the stack is prepared when it is installed. It touches nothing else: the
// save file and every other file stay as they were.
//
// A report, "crash-<unix time>-<pid>.txt":
//   polestrike-crash 1
//   signal: 11 SIGSEGV
//   time: 1766652000
//   <the prepared "key: value" lines>
//   stack:
//   #0 ./polestrike(_ZN6engine4Node6UpdateEv+0x2a) [0x55d0c1a2b3c4]
//   ...
//   log:
//   [info] the last log lines, oldest first
class CrashHandler {
 public:
  // `folder` must exist; `keyLines` are whole lines ("version: 1.0\n"). Installing again replaces
  // the folder and the lines. Returns false when the folder's path is too long to prepare.
  static bool Install(const std::string& folder, const std::string& keyLines);
  // Gives the signals back to their earlier handlers.
  static void Uninstall();
  static bool IsInstalled();

  static constexpr int LOG_LINES = 64;
  static constexpr int LOG_LINE_BYTES = 240;  // longer lines are cut
  static constexpr int STACK_FRAMES = 64;
};

}  // namespace engine
