#include "CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int SIGNAL_COUNT = int(sizeof SIGNALS / sizeof SIGNALS[0]);
constexpr std::size_t PATH_BYTES = 4096;
constexpr std::size_t KEYS_BYTES = 4096;

// Everything the handler reads, prepared beforehand in fixed storage.
char gFolder[PATH_BYTES];
std::size_t gFolderLength = 0;
char gKeys[KEYS_BYTES];
std::size_t gKeysLength = 0;
struct sigaction gPrevious[SIGNAL_COUNT];
bool gInstalled = false;
std::atomic<bool> gHandling{false};
std::terminate_handler gPreviousTerminate = nullptr;
alignas(16) char gAltStack[64 * 1024];

// The last log lines: slots written round by the log (any thread), read only by the handler.
struct LogSlot {
  std::atomic<int> length{0};
  char text[CrashHandler::LOG_LINE_BYTES];
};
LogSlot gLog[CrashHandler::LOG_LINES];
std::atomic<unsigned> gLogNext{0};

void RecordLine(LogLevel level, std::string_view text) {
  const char* tag = level == LogLevel::Debug     ? "[debug] "
                    : level == LogLevel::Info    ? "[info] "
                    : level == LogLevel::Warning ? "[warning] "
                                                 : "[error] ";
  LogSlot& slot = gLog[gLogNext.fetch_add(1) % CrashHandler::LOG_LINES];
  slot.length.store(0);
  std::size_t n = 0;
  for (const char* t = tag; *t && n < sizeof slot.text; ++t) slot.text[n++] = *t;
  for (char c : text) {
    if (n == sizeof slot.text) break;
    slot.text[n++] = (c == '\n' || c == '\r') ? ' ' : c;  // one report line per log line
  }
  slot.length.store(int(n));
}

// --- what the handler may call: write(2) and plain loops ---

void Put(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= std::size_t(n);
  }
}
void Put(int fd, const char* text) { Put(fd, text, std::strlen(text)); }

// Decimal digits of v into out (no terminator); returns how many.
std::size_t Digits(unsigned long long v, char* out) {
  char tmp[24];
  std::size_t n = 0;
  do {
    tmp[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  for (std::size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}
void PutNumber(int fd, unsigned long long v) {
  char buf[24];
  Put(fd, buf, Digits(v, buf));
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
  }
}

void WriteReport(int sig) {
  const unsigned long long now = (unsigned long long)::time(nullptr);
  char path[PATH_BYTES + 64];
  std::size_t n = 0;
  std::memcpy(path, gFolder, gFolderLength);
  n = gFolderLength;
  const char* stem = "/crash-";
  std::memcpy(path + n, stem, 7);
  n += 7;
  n += Digits(now, path + n);
  path[n++] = '-';
  n += Digits((unsigned long long)::getpid(), path + n);
  std::memcpy(path + n, ".txt", 5);  // with its terminator

  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  Put(fd, "polestrike-crash 1\nsignal: ");
  PutNumber(fd, (unsigned long long)sig);
  Put(fd, " ");
  Put(fd, SignalName(sig));
  Put(fd, "\ntime: ");
  PutNumber(fd, now);
  Put(fd, "\n");
  Put(fd, gKeys, gKeysLength);

  Put(fd, "stack:\n");
  void* frames[CrashHandler::STACK_FRAMES];
  const int count = ::backtrace(frames, CrashHandler::STACK_FRAMES);
  for (int i = 0; i < count; ++i) {
    Put(fd, "#");
    PutNumber(fd, (unsigned long long)i);
    Put(fd, " ");
    // Past the first, frames are return addresses: one byte back is still inside the call, so a
    // call that never returns (abort, a throw) at the very end of a function keeps that function's
    // name.
    void* at = i == 0 ? frames[i] : static_cast<char*>(frames[i]) - 1;
    ::backtrace_symbols_fd(&at, 1, fd);  // one line, with the symbol where one is known
  }

  Put(fd, "log:\n");
  const unsigned next = gLogNext.load();
  const unsigned first = next > unsigned(CrashHandler::LOG_LINES) ? next - CrashHandler::LOG_LINES : 0;
  for (unsigned i = first; i < next; ++i) {
    const LogSlot& slot = gLog[i % CrashHandler::LOG_LINES];
    const int length = slot.length.load();
    if (length <= 0) continue;
    Put(fd, slot.text, std::size_t(length));
    Put(fd, "\n");
  }
  ::fsync(fd);
  ::close(fd);
}

int IndexOf(int sig) {
  for (int i = 0; i < SIGNAL_COUNT; ++i)
    if (SIGNALS[i] == sig) return i;
  return -1;
}

void OnFatalSignal(int sig) {
  // A second fault (in here, or in another thread at the same time) is not reported again.
  if (!gHandling.exchange(true)) WriteReport(sig);
  // Hands the signal on: to the earlier handler, by default the end of the program.
  const int i = IndexOf(sig);
  if (i >= 0) ::sigaction(sig, &gPrevious[i], nullptr);
  else ::signal(sig, SIG_DFL);
  // A fault comes back by itself when the instruction runs again; a sent signal is sent again.
  ::raise(sig);
}

[[noreturn]] void OnTerminate() {
  // Not a signal context: the reason goes to the log, and so into the report abort() writes.
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      Log::Error("uncaught exception: %s", x.what());
    } catch (...) {
      Log::Error("uncaught exception of an unknown type");
    }
  } else {
    Log::Error("terminate called without an exception");
  }
  std::abort();
}

}  // namespace

bool CrashHandler::Install(const std::string& folder, const std::string& keyLines) {
  if (folder.size() >= PATH_BYTES || keyLines.size() > KEYS_BYTES) return false;
  std::memcpy(gFolder, folder.data(), folder.size());
  gFolderLength = folder.size();
  std::memcpy(gKeys, keyLines.data(), keyLines.size());
  gKeysLength = keyLines.size();
  if (gInstalled) return true;

  // backtrace() loads its unwinder on first use, which may allocate: done here, not in the handler.
  void* warm[2];
  ::backtrace(warm, 2);
  // A stack of its own, so that a stack overflow can still be reported.
  stack_t alt{};
  alt.ss_sp = gAltStack;
  alt.ss_size = sizeof gAltStack;
  ::sigaltstack(&alt, nullptr);

  struct sigaction action{};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(SIGNALS[i], &action, &gPrevious[i]);
  gPreviousTerminate = std::set_terminate(OnTerminate);
  Log::SetRecorder(RecordLine);
  gHandling.store(false);
  gInstalled = true;
  return true;
}

void CrashHandler::Uninstall() {
  if (!gInstalled) return;
  for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(SIGNALS[i], &gPrevious[i], nullptr);
  std::set_terminate(gPreviousTerminate);
  Log::SetRecorder(nullptr);
  gInstalled = false;
}

bool CrashHandler::IsInstalled() { return gInstalled; }

}  // namespace engine
