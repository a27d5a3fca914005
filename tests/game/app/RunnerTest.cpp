/*
 * Runs short scripts through the headless runner against a software-drawn app of 200 by 400 and
 * judges each run by its exit code, the touches and keys logged, the dump on stdout or the error
 * on stderr. The fixture resets the app, sets up graphics and input, and adds a logging component
 * that the runner's frames then update. Dump sections, the UI driver and the log are static and
 * outlive a test, so the fixture clears them. Simulated time moves at 60 frames a second, except
 * that waiting for web replies is measured in real time.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/render/Graphics.h"
#include "src/app/Runner.h"

using namespace engine;

#include "tests/support/TempDir.h"

namespace {

// Records what the input system reports, frame by frame.
class TouchLog : public Component {
 public:
  // Static so that a test can read the log after the run without holding the component; the
  // fixture empties it before each test.
  static inline std::vector<std::string> lines;
  void Update() override {
    for (int i = 0; i < Input::TouchCount(); ++i) {
      Touch t = Input::GetTouch(i);
      // Indexed by the phase's numeric value, so the order of these names must match the engine's
      // enum.
      const char* phase[] = {"began", "moved", "stationary", "ended", "canceled"};
      lines.push_back(std::to_string(Time::FrameCount) + " " + phase[int(t.phase)] + " " +
                      std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y)));
    }
    if (Input::GetKeyDown(SDLK_SPACE)) lines.push_back(std::to_string(Time::FrameCount) + " space");
  }
};

struct RunnerTest : ::testing::Test {
  void SetUp() override {
    App::Reset();
    // A failure here is fatal, so the test body is skipped, while TearDown still runs.
    ASSERT_TRUE(Graphics::InitSoftware(200, 400));
    RegisterInputSystem();
    HeadlessRunner::ClearDumpSections();
    TouchLog::lines.clear();
    // Made after the reset, which would otherwise take the node away with its scene.
    Node::Create("log")->AddComponent<TouchLog>();
  }
  void TearDown() override {
    HeadlessRunner::ClearDumpSections();
    // The driver's functions belong to one test; an empty driver keeps the next test from calling
    // them.
    HeadlessRunner::SetUiDriver({});
    App::Reset();
    Graphics::Shutdown();
  }
  // The name given here serves parse errors. Tests that expect a run-time error to begin with
  // t.txt also set it as the command line's script.
  static Script Parse(const std::string& text) {
    std::string err;
    auto s = Script::Parse(text, "t.txt", err);
    EXPECT_TRUE(s) << err;
    return *s;
  }
};

TEST_F(RunnerTest, ScriptInputsArriveAtTheirFramesInScreenCoordinates) {
  CommandLine cl;
  cl.headless = true;
  HeadlessRunner r(cl, Parse("wait 0.05\ntap 20 100\nkey space\n"));
  EXPECT_EQ(r.Run(), 0);
  // wait 0.05 s = 3 frames; the tap goes down in frame 4 and up in frame 5 (y counted from the
  // top in scripts, from the bottom in the engine: 400 - 100 = 300).
  ASSERT_GE(TouchLog::lines.size(), 3u);
  EXPECT_EQ(TouchLog::lines[0], "4 began 20,300");
  EXPECT_EQ(TouchLog::lines[1], "5 ended 20,300");
  // The tap takes up frames 4 and 5, one down and one up, so the key after it is pressed in frame
  // 6.
  EXPECT_EQ(TouchLog::lines[2], "6 space");
}

TEST_F(RunnerTest, DumpsCarryTheGameSectionsAndScreenshotsAreWritten) {
  testsupport::TempDir dir("runner");
  HeadlessRunner::AddDumpSection([](HeadlessRunner::Json& j) { j["score"] = 42; });
  CommandLine cl;
  cl.headless = true;
  // The script itself waits only 2 frames, so the run has to go on past its end to reach the
  // screenshot asked for at frame 5; a count of 10 leaves room for that.
  cl.frames = 10;
  cl.screenshots.push_back({5, (dir / "five.png").string()});
  testing::internal::CaptureStdout();
  HeadlessRunner r(cl, Parse("frames 2\ndump\nscreenshot " + (dir / "cmd.png").string() + "\n"));
  EXPECT_EQ(r.Run(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\"frame\":2"), std::string::npos) << out;
  EXPECT_NE(out.find("\"score\":42"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(dir / "five.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "cmd.png"));
}

TEST_F(RunnerTest, AFailingUiStepStopsTheRunWithItsLine) {
  // The first driver function serves click, and the message it returns becomes the run's error
  // behind the script's name and line. The others stay null because this script does not use them.
  HeadlessRunner::SetUiDriver({[](const std::string& p) { return "no button at " + p; }, nullptr, nullptr, nullptr});
  CommandLine cl;
  cl.headless = true;
  cl.script = "t.txt";
  testing::internal::CaptureStderr();
  HeadlessRunner r(cl, Parse("frames 1\nclick Canvas/Nope\n"));
  EXPECT_EQ(r.Run(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("t.txt:2: no button at Canvas/Nope"), std::string::npos) << err;
}

TEST_F(RunnerTest, UntilWaitsForItsViewAndFailsWithItsLineWhenTheViewNeverComes) {
  // The fourth function answers whether a view is showing. It turns true at frame 30, well inside
  // the 2 s limit, which is 120 frames.
  HeadlessRunner::SetUiDriver({nullptr, nullptr, nullptr,
                               [](const std::string& p) { return p == "HUD/Result" && Time::FrameCount >= 30; }});
  CommandLine cl;
  cl.headless = true;
  cl.script = "t.txt";
  testing::internal::CaptureStdout();
  HeadlessRunner shows(cl, Parse("until HUD/Result 2\ndump\n"));
  EXPECT_EQ(shows.Run(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\"frame\":30"), std::string::npos) << "the next command runs as soon as it shows: " << out;

  App::Reset();
  testing::internal::CaptureStderr();
  HeadlessRunner never(cl, Parse("frames 1\nuntil HUD/Other 0.5\ndump\n"));
  EXPECT_EQ(never.Run(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("t.txt:2: the view \"HUD/Other\" did not show within 0.5 s"), std::string::npos) << err;
}

// Web replies come in real time while the headless clock races: `await` holds the script until
// every request has had its reply, and fails with its line when one never comes in time.
TEST_F(RunnerTest, AwaitHoldsTheScriptUntilTheRepliesCame) {
  httplib::Server server;
  std::atomic<bool> answer{false};
  // Holds the reply back until the test sets the flag, so the test decides how long a request
  // stays open. The handler runs on a server thread, hence the atomic.
  server.Get("/slow", [&](const httplib::Request&, httplib::Response& r) {
    while (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    r.set_content("ok", "text/plain");
  });
  // A free port is bound before the listening thread starts, so the number is known when the
  // address is built and cannot clash with another process.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/slow";
  CommandLine cl;
  cl.headless = true;
  cl.script = "t.txt";

  // Sent before the runner starts, so that await finds a request still open.
  std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(url);
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    answer = true;
  });
  testing::internal::CaptureStdout();
  HeadlessRunner waits(cl, Parse("await 30\ndump\n"));
  EXPECT_EQ(waits.Run(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // Joined before the flag is cleared for the second half; a late store of true would otherwise
  // release the request that must stay unanswered.
  later.join();
  EXPECT_TRUE(request->Ok());
  EXPECT_NE(out.find("\"frame\":"), std::string::npos) << out;
  // 30 s at 60 frames a second would be 1800 frames, so a lower count shows that the rest of the
  // wait was dropped once the reply came.
  EXPECT_LT(Time::FrameCount, 30 * 60) << "the unused wait is not run afterwards";

  App::Reset();
  answer = false;
  request = engine::Http::Get(url);
  testing::internal::CaptureStderr();
  HeadlessRunner never(cl, Parse("await 0.2\ndump\n"));
  EXPECT_EQ(never.Run(), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("t.txt:1: web requests still had no reply after 0.2 s"), std::string::npos) << err;
  // Must come before the shutdown and the join: the handler loops until the flag is set, and the
  // server's thread could not finish while it does.
  answer = true;
  engine::Http::Shutdown();
  server.stop();
  thread.join();
}

}  // namespace
