// The crash handler in a child process that really dies: the report it leaves, for each way of
// dying, and nothing else touched.
#include "engine/platform/CrashHandler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

// Outside any namespace and never inlined, so that the report's stack names them. Each goes on
// after its fatal call as far as the compiler knows, so the return address stays inside it.
int* volatile gNowhere = nullptr;
volatile bool gDie = true;
volatile int gAfter = 0;
// A write through null on purpose: not one for the undefined-behaviour checker to stop first.
__attribute__((noinline, no_sanitize("undefined"))) void PolestrikeTestWriteThroughNull() {
  *gNowhere = 1;
  gAfter = 1;
}
__attribute__((noinline)) void PolestrikeTestAbort() {
  if (gDie) std::abort();
  gAfter = 2;
}
__attribute__((noinline)) void PolestrikeTestThrow() {
  if (gDie) throw std::runtime_error("the dice came up seven");
  gAfter = 3;
}
__attribute__((noinline)) void PolestrikeTestThrowUncaught() noexcept {
  PolestrikeTestThrow();
  gAfter = 4;
}

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CrashHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain fork: the child writes into the folder the parent made (a re-run would name its own).
    GTEST_FLAG_SET(death_test_style, "fast");
    fs::create_directories(dir / "crash");
    std::ofstream(dir / "save.sav") << "DIAMOND,120\n";
  }
  std::vector<fs::path> Reports() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir / "crash")) out.push_back(e.path());
    return out;
  }
  testsupport::TempDir dir{"polestrike_crash"};
};

TEST_F(CrashHandlerTest, AFatalEndLeavesAReportWithVersionSignalStackAndTheLastLogLines) {
  struct Case {
    const char* name;
    void (*die)();
    int signal;
    const char* signalLine;
    const char* frame;     // a function the stack must name
    const char* logLine;   // besides the test's own line
  } cases[] = {
      {"a write through a null pointer", PolestrikeTestWriteThroughNull, SIGSEGV, "signal: 11 SIGSEGV",
       "PolestrikeTestWriteThroughNull", nullptr},
      {"an abort", PolestrikeTestAbort, SIGABRT, "signal: 6 SIGABRT", "PolestrikeTestAbort", nullptr},
      {"an uncaught exception", PolestrikeTestThrowUncaught, SIGABRT, "signal: 6 SIGABRT", "PolestrikeTestThrowUncaught",
       "[error] uncaught exception: the dice came up seven"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& p : Reports()) fs::remove(p);
    const std::string folder = (dir / "crash").string();
    EXPECT_EXIT(
        {
          engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
          engine::CrashHandler::Install(folder, "version: 9.9\ninstall: 0123456789abcdef0123456789abcdef\n");
          for (int i = 0; i < 100; ++i) engine::Log::Info("line %d", i);
          engine::Log::Warning("the last words\nof the run");
          c.die();
        },
        ::testing::KilledBySignal(c.signal), "");

    const std::vector<fs::path> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = reports[0].filename().string();
    EXPECT_EQ(name.rfind("crash-", 0), 0u) << name;
    EXPECT_EQ(reports[0].extension(), ".txt");
    const std::string text = ReadAll(reports[0]);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GT(lines.size(), 6u) << text;
    EXPECT_EQ(lines[0], "polestrike-crash 1");
    EXPECT_EQ(lines[1], c.signalLine);
    EXPECT_EQ(lines[2].rfind("time: 1", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "version: 9.9");
    EXPECT_EQ(lines[4], "install: 0123456789abcdef0123456789abcdef");
    EXPECT_EQ(lines[5], "stack:");
    EXPECT_EQ(lines[6].rfind("#0 ", 0), 0u) << lines[6];
    EXPECT_NE(text.find(c.frame), std::string::npos) << "symbols in the stack:\n" << text;
    const size_t log = text.find("\nlog:\n");
    ASSERT_NE(log, std::string::npos) << text;
    const std::string tail = text.substr(log);
    EXPECT_EQ(tail.find("[info] line 35\n"), std::string::npos) << "only the last lines are kept";
    EXPECT_NE(tail.find("[info] line 99\n"), std::string::npos) << tail;
    EXPECT_NE(tail.find("[warning] the last words of the run\n"), std::string::npos) << "one line per log line";
    if (c.logLine) {
      EXPECT_NE(tail.find(c.logLine), std::string::npos) << tail;
    }
    EXPECT_EQ(ReadAll(dir / "save.sav"), "DIAMOND,120\n") << "nothing else is written";
  }
}

TEST_F(CrashHandlerTest, WithoutTheHandlerTheProgramDiesAsBeforeAndLeavesNothing) {
  EXPECT_EXIT(
      {
        engine::CrashHandler::Install((dir / "crash").string(), "");
        engine::CrashHandler::Uninstall();
        PolestrikeTestWriteThroughNull();
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
