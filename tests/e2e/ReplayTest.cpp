// A session played in the real window, recorded, and played back headless: the same results.
#include "E2eFixture.h"

namespace {

using namespace e2e;

// A session of the guide-seen player, played by `script` in a real window on a virtual display
// and recorded; the results line it ends with.
class ReplayTest : public E2eTest {
 protected:
  Json RecordInWindow(const std::string& script, const std::string& extraArgs = "") {
    fs::create_directories(dir / "save");
    // The guide seen already: the session plays a level from its start.
    std::ofstream(dir / "save" / "save.sav") << "SET_L,0\nSET_N,Mia@1\nGUILD0,1\n";
    std::ofstream(dir / "play.txt") << script;
#ifdef POLESTRIKE_XVFB_RUN
    const std::string xvfb = POLESTRIKE_XVFB_RUN;
#else
    const std::string xvfb;  // never reached: the tests skip without a virtual display
#endif
    Result rec = Sh(xvfb + " -a -s '-screen 0 720x1280x24' " + Quote(POLESTRIKE_BINARY) +
                        " --data-dir save --mode classic " + extraArgs + " --script play.txt --record session.replay",
                    "record");
    EXPECT_EQ(rec.exitCode, 0) << rec.err;
    if (rec.lines.empty() || !rec.lines.back().contains("results")) {
      ADD_FAILURE() << "no results line: " << rec.out;
      return Json();
    }
    const Json results = rec.lines.back();
    EXPECT_GT(results["results"]["time"].get<double>(), 3.0) << "the run went on in the window";
    return results;
  }
  // The recording played back headless: its results line.
  Json ReplayHeadless() {
    Result again = Game({"--headless", "--replay", "session.replay"}, "replay");
    EXPECT_EQ(again.exitCode, 0) << again.err;
    return again.lines.empty() ? Json() : again.lines.back();
  }
};

TEST_F(ReplayTest, AScriptedWindowSessionReplaysHeadlessWithTheSameResults) {
#ifndef POLESTRIKE_XVFB_RUN
  GTEST_SKIP() << "Xvfb is not installed";
#else
  // Moves, a jump and held dives, as key presses the desktop delivers.
  const Json results = RecordInWindow(
      "wait 1.5\nkey space\nwait 0.4\nkey left\nwait 0.3\nkeydown down\nwait 0.8\n"
      "keyup down\nwait 0.3\nkey right\nkey right\nwait 0.5\nkeydown down\nwait 1\nkeyup down\nwait 1\n");
  ASSERT_FALSE(results.is_null());
  const std::string save = ReadFile(dir / "save" / "save.sav");

  EXPECT_EQ(ReplayHeadless(), results);
  EXPECT_EQ(ReadFile(dir / "save" / "save.sav"), save) << "a replay plays in a folder of its own";

  // Another version's recording is refused, naming both versions.
  std::string text = ReadFile(dir / "session.replay");
  const std::string mine = std::string("\"version\":\"") + POLESTRIKE_VERSION + "\"";
  ASSERT_NE(text.find(mine), std::string::npos);
  text.replace(text.find(mine), mine.size(), "\"version\":\"0.9\"");
  std::ofstream(dir / "old.replay") << text;
  Result old = Game({"--headless", "--replay", "old.replay"}, "old");
  EXPECT_EQ(old.exitCode, 2);
  EXPECT_NE(old.err.find("recorded by polestrike 0.9; this is " POLESTRIKE_VERSION), std::string::npos) << old.err;
  EXPECT_TRUE(old.out.empty());
#endif
}

// The player drags the window to other sizes during the run: the recording keeps each size from
// its frame on, and the headless replay draws the same field at each of them.
TEST_F(ReplayTest, AWindowResizedMidRunReplaysHeadlessWithTheSameResults) {
#ifndef POLESTRIKE_XVFB_RUN
  GTEST_SKIP() << "Xvfb is not installed";
#else
  const Json results = RecordInWindow(
      "wait 1.5\nkey left\nkeydown down\nwait 0.6\nkeyup down\nresize 432 768\n"
      "wait 0.5\nkey space\nkey right\nkeydown down\nwait 0.8\nkeyup down\n"
      "resize 640 900\nscreenshot wide.png\nwait 0.5\nkey right\nkeydown down\nwait 0.8\nkeyup down\nwait 1\n",
      "--size 540x960");
  ASSERT_FALSE(results.is_null());
  // Both new sizes are in the recording, each from the frame it came.
  const std::string text = ReadFile(dir / "session.replay");
  EXPECT_NE(text.find("[\"s\",432,768]"), std::string::npos) << "the first resize was not recorded";
  EXPECT_NE(text.find("[\"s\",640,900]"), std::string::npos) << "the second resize was not recorded";
  // Wider than 9:16 the game is a portrait stage between bars, whose picture is taken on the frame
  // of the resize, just after the renderer put its viewport back to the whole window; the
  // screenshot of the next frame is the window as shown.
  const std::string png = ReadFile(dir / "wide.png");
  ASSERT_GE(png.size(), 24u) << "no screenshot after the resize";
  auto be32 = [&](size_t at) { return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
                                      (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3])); };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 900u);

  EXPECT_EQ(ReplayHeadless(), results);
#endif
}

}  // namespace
