#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "src/demo/Demo.h"
#include "tests/support/TempDir.h"

namespace {

// The demo scene driven as a player would: clicks, the toggle, typing, the pop-up and Escape,
// checked through the state dumps.
TEST(Demo, ScriptDrivesEveryWidget) {
  // POLESTRIKE_DEMO_SHOT keeps the screenshot there, to look at it.
  const char* keep = std::getenv("POLESTRIKE_DEMO_SHOT");
  testsupport::TempDir dir("demo");
  auto shot = keep ? std::filesystem::path(keep) : dir / "demo.png";
  std::string err;
  auto script = Script::Parse("frames 2\nclick Canvas/Counter\nclick Canvas/Counter\nclick Canvas/Toggle\n"
                              "click Canvas/Input\ntype Panda\nframes 2\nclick Canvas/OpenPopup\nwait 0.5\n"
                              "dump\nscreenshot " + shot.string() + "\nkey escape\nwait 0.5\ndump\n",
                              "demo.txt", err);
  ASSERT_TRUE(script) << err;
  CommandLine cl;
  cl.headless = true;
  testing::internal::CaptureStdout();
  int code = RunDemo(cl, *script);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0) << out;
  size_t second = out.find('\n');
  ASSERT_NE(second, std::string::npos) << out;
  std::string first = out.substr(0, second), last = out.substr(second + 1);
  EXPECT_NE(first.find("\"clicks\":2"), std::string::npos) << first;
  EXPECT_NE(first.find("\"toggle\":false"), std::string::npos) << first;
  EXPECT_NE(first.find("\"input\":\"Panda\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"popup\":true"), std::string::npos) << first;
  EXPECT_NE(last.find("\"popup\":false"), std::string::npos) << last;
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
