// The built program as a player meets it: keys and touches mixed in a dive, saves that lack a
// setting or are damaged, a machine without sound.
#include <regex>

#include "E2eFixture.h"

namespace {

using namespace e2e;

// Language chosen and a dive trail equipped, no control scheme stored (as older saves have it).
const char* TRAIL_SAVE = "SET_L,0\nCANEQUIP,Trail_1\nNOWEQUIP,3000|Trail_1\n";

class PlayerInputTest : public E2eTest {
 protected:
  // A Classic run played by `script`; the save folder starts with `save`.
  Result Play(const std::string& save, const std::string& script, const std::string& tag) {
    fs::create_directories(dir / tag);
    std::ofstream(dir / tag / "save.sav") << save;
    std::ofstream(dir / (tag + ".txt")) << script;
    return Game({"--headless", "--mode", "classic", "--seed", "5", "--script", tag + ".txt", "--data-dir", tag}, tag);
  }
};

TEST_F(PlayerInputTest, EveryMixOfKeysAndTouchesEndsTheDiveAndTakesItsTrailAlong) {
  // Each script starts a dive, dumps once it runs, mixes in the other input, lets go of
  // everything and dumps 0.25 s later: the player is idle again, and no trail follows it. The
  // field is still empty of enemies then, so no hurt ends a dive on its own. A downward swipe is
  // a press and a move of 60 pixels down; the middle of the screen is free of buttons.
  const std::string keyDive = "frames 2\nkeydown down\nframes 3\ndump\n";
  const std::string touchDive = "frames 2\npress 270 500\nframes 1\nmove 270 560\nframes 3\ndump\n";
  const std::string settle = "wait 0.25\ndump\n";
  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {
      {"key dive, then a tap", keyDive + "tap 270 600\nframes 5\nkeyup down\n"},
      {"key dive, then a tap while the key stays down", keyDive + "tap 270 600\nframes 5\n"},
      {"key dive, a touch pressed, the key let go, then the finger",
       keyDive + "press 270 600\nframes 3\nkeyup down\nframes 3\nrelease\n"},
      {"key dive, then a downward swipe, the finger lifted first",
       keyDive + "press 270 500\nframes 1\nmove 270 560\nframes 3\nrelease\nframes 3\nkeyup down\n"},
      {"touch dive, then the key, the finger lifted first",
       touchDive + "keydown down\nframes 3\nrelease\nframes 3\nkeyup down\n"},
      {"touch dive, then the key, the key let go first",
       touchDive + "keydown down\nframes 3\nkeyup down\nframes 3\nrelease\n"},
      {"key dive, paused, the key let go during the pause",
       keyDive + "key escape\nframes 5\nkeyup down\nframes 5\nkey escape\nwait 3.2\n"},
      {"touch dive, paused, the finger lifted during the pause",
       touchDive + "key escape\nframes 5\nrelease\nframes 5\nkey escape\nwait 3.2\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Play(TRAIL_SAVE, c.script + settle, "dive" + std::to_string(n++));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 3u) << r.out;
    const Json& diving = r.lines[0]["dive"];
    EXPECT_EQ(diving["ani"], "Down") << diving;
    EXPECT_EQ(diving["trails"], 1) << "the dive shows its trail";
    const Json& after = r.lines[1];
    EXPECT_FALSE(after["paused"].get<bool>()) << after;
    EXPECT_EQ(after["dive"]["isDown"], false) << after["dive"];
    EXPECT_EQ(after["dive"]["ani"], "Idle") << after["dive"];
    EXPECT_EQ(after["dive"]["trails"], 0) << "no trail left on the player";
    EXPECT_EQ(after["hp"], 3);
  }
}

TEST_F(PlayerInputTest, ASaveWithoutAUsableControlSchemeStillSwipes) {
  // The middle pole's unmirrored side is site 4; a swipe to the right moves to its other side.
  for (const char* scheme : {"", "SET_H,0\n", "SET_H,7\n", "SET_H,two\n"}) {
    SCOPED_TRACE(*scheme ? scheme : "no SET_H");
    Result r = Play(std::string("SET_L,0\n") + scheme, "frames 2\nswipe 120 0\ndump\n", "scheme");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    EXPECT_EQ(r.lines[0]["site"], 3) << r.lines[0];
    fs::remove_all(dir / "scheme");
  }
}

TEST_F(E2eTest, ADamagedSaveIsKeptAsideOnceAndRepairedAtTheFirstStart) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav") << "SET_L,0\nDAY,2147483647\nDIAMOND,75\na line without a comma\nDIAMOND,80\n";
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Result r = Game({"--headless", "--frames", "3", "--data-dir", "save"}, "start");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("damaged line") != std::string::npos, start == 1) << r.err;
    ASSERT_TRUE(r.lines.back().contains("results")) << r.out;
    EXPECT_EQ(r.lines.back()["results"]["diamonds"], 80) << "the last value of a repeated key";
  }
  int copies = 0;
  for (auto& e : fs::directory_iterator(dir / "save"))
    if (e.path().filename().string().starts_with("save.sav.bad-")) {
      ++copies;
      EXPECT_NE(ReadFile(e.path()).find("a line without a comma"), std::string::npos) << "the original, whole";
    }
  EXPECT_EQ(copies, 1);
  const std::string repaired = ReadFile(dir / "save" / "save.sav");
  EXPECT_EQ(repaired.find("a line without a comma"), std::string::npos) << repaired;
  EXPECT_NE(repaired.find("DIAMOND,80\n"), std::string::npos) << repaired;
}

TEST_F(E2eTest, AMachineWithoutSoundIsToldSoOnce) {
#ifndef POLESTRIKE_XVFB_RUN
  GTEST_SKIP() << "Xvfb is not installed";
#else
  // A window on a virtual display with no usable audio, until the first start has written its
  // save and a moment more: no driver at all, and ALSA with no card to open (which has its own
  // say on standard error unless it is told to keep quiet).
  for (const char* audio : {"SDL_AUDIODRIVER=no-such-driver", "SDL_AUDIODRIVER=alsa AUDIODEV=hw:97"}) {
    SCOPED_TRACE(audio);
    fs::remove_all(dir / "save");
    const std::string inner =
        std::string(audio) +
        " \"$0\" --data-dir save --mode classic & p=$!; i=0; "
        "while [ ! -s save/save.sav ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; sleep 0.5; "
        "kill -TERM $p; wait $p";
    Result r = Sh(std::string(POLESTRIKE_XVFB_RUN) + " -a -s '-screen 0 720x1280x24' sh -c " + Quote(inner) + " " +
                      Quote(POLESTRIKE_BINARY),
                  "window");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(dir / "save" / "save.sav")) << r.err;
    std::istringstream lines(r.err);
    int told = 0;
    for (std::string l; std::getline(lines, l);)
      if (std::regex_search(l, std::regex("audio|sound|alsa|pcm", std::regex::icase))) ++told;
    EXPECT_EQ(told, 1) << r.err;
    EXPECT_NE(r.err.find("silent"), std::string::npos) << r.err;
  }
#endif
}

}  // namespace
