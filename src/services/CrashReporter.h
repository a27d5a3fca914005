#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The crash reporter: at start it arms the crash handler (engine/platform), which writes a report
// into the data folder ("crash/") when the program dies of a fatal signal, and it posts the
// reports an earlier run left to the crash address, one after the other in the background. A
// report the service takes (or can never take) is removed; one it could not reach stays for the
// next start. An empty address keeps the reports on disk and sends nothing.
class CrashReporter {
 public:
  static void Init(const std::string& appId, const std::string& url);
  static std::string Folder();
  // Reports waiting in the folder, oldest first.
  static std::vector<std::string> Pending();
  // Whether a send is under way (tests).
  static bool IsSending();
  static void Reset();

  static constexpr std::size_t MAX_REPORT_BYTES = 256u << 10;
  static constexpr std::size_t MAX_KEPT = 10;  // older reports go when more pile up
};
