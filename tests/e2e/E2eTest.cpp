#include <algorithm>
#include <set>

#include "E2eFixture.h"

namespace {

using namespace e2e;

TEST_F(E2eTest, TheSameSeedPlaysTheSameBotRunTwice) {
  {
    std::ofstream script(dir / "dumps.txt");
    for (int i = 0; i < 11; ++i) script << "wait 10\ndump\n";
  }
  std::vector<Result> runs;
  for (const char* save : {"save1", "save2"})
    runs.push_back(Game({"--headless", "--mode", "classic", "--bot", "--seed", "7", "--frames", "7200", "--script",
                         "dumps.txt", "--data-dir", save},
                        save));
  for (const Result& r : runs) {
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 12u) << r.out;
  }
  EXPECT_EQ(runs[0].out, runs[1].out);

  // Two minutes of play: the bot strikes, and the run reaches later levels.
  const Json& last = runs[0].lines.back();
  ASSERT_TRUE(last.contains("results")) << last;
  EXPECT_EQ(last["results"]["mode"], "Classic");
  std::set<std::string> levels;
  int bestCache = 0;
  for (size_t i = 0; i + 1 < runs[0].lines.size(); ++i) {
    const Json& d = runs[0].lines[i];
    EXPECT_EQ(d["scene"], "Game");
    levels.insert(d["level"].get<std::string>());
    bestCache = std::max(bestCache, std::max(d["cacheScore"].get<int>(), d["score"].get<int>()));
  }
  EXPECT_GE(levels.size(), 3u);
  EXPECT_GT(bestCache, 100);
  EXPECT_TRUE(fs::exists(dir / "save1" / "save.sav"));
}

TEST_F(E2eTest, AScriptGoesFromTheFirstStartThroughTheMenuIntoARun) {
  Result r = Game({"--headless", "--script", std::string(POLESTRIKE_TEST_DIR) + "/fixtures/menu_to_game.txt",
                   "--data-dir", "save", "--seed", "3"},
                  "run");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 10u) << r.out;
  const auto& d = r.lines;
  EXPECT_EQ(d[0]["scene"], "FirstStart");
  EXPECT_EQ(d[0]["state"], "Logo");
  EXPECT_EQ(d[1]["scene"], "Menu");
  EXPECT_EQ(d[1]["state"], "Login");
  // The Classic run (a new player's first): begun, the player where the keys put it (the sites
  // read 2, 1, 4, 3, 6, 5 from left to right).
  EXPECT_EQ(d[2]["scene"], "Game");
  EXPECT_EQ(d[2]["mode"], "Classic");
  EXPECT_EQ(d[2]["state"], "Game");
  EXPECT_EQ(d[2]["site"], 4);
  EXPECT_EQ(d[3]["site"], 6) << "two steps right from the middle pole";
  EXPECT_EQ(d[4]["dive"]["isDown"], true) << "the down key held dives";
  EXPECT_EQ(d[4]["dive"]["ani"], "Down");
  EXPECT_EQ(d[5]["dive"]["isDown"], false);
  EXPECT_EQ(d[5]["site"], 3) << "a swipe to the left";
  EXPECT_GT(d[5]["runTime"].get<double>(), 0.0);
  EXPECT_TRUE(d[5]["begun"].get<bool>());
  // Pause opens the settings screen; closing it runs the resume countdown: paused until it ends,
  // the clock held meanwhile.
  EXPECT_TRUE(d[6]["paused"].get<bool>());
  EXPECT_NE(d[6]["views"].dump().find("SettingView"), std::string::npos) << d[6];
  EXPECT_TRUE(d[7]["paused"].get<bool>());
  EXPECT_EQ(d[7]["runTime"], d[6]["runTime"]);
  EXPECT_FALSE(d[8]["paused"].get<bool>());
  EXPECT_GT(d[8]["runTime"].get<double>(), d[7]["runTime"].get<double>());
  ASSERT_TRUE(d[9].contains("results"));

  for (const char* shot : {"first.png", "menu.png", "game.png"}) {
    EXPECT_EQ(PngSize(dir / shot), std::make_pair(540, 960)) << shot;
    EXPECT_GT(fs::file_size(dir / shot), 50000u) << shot << " is too plain to be a drawn screen";
  }
}

// A Classic run played to its end, in each language: the result screen pays the run's diamonds
// into the save file and shows them on the overlay's balance; "again" starts a new run whose end
// opens the screen a second time; "menu" goes back to the menu.
TEST_F(E2eTest, AClassicRunEndsOnTheResultScreenWhichPaysOpensTwiceAndLeads) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language ? "Chinese" : "English");
    const std::string save = "save" + std::to_string(language);
    fs::create_directories(dir / save);
    std::ofstream(dir / save / "save.sav") << "SET_L," << language << "\nGUILD0,1\nDIAMOND,40\n";
    const fs::path cache = dir / ("cache" + std::to_string(language));
    Result r = Sh("XDG_CACHE_HOME=" + Quote(cache.string()) + " " + Quote(POLESTRIKE_BINARY) +
                      " --headless --mode classic --seed 2 --script " +
                      Quote(std::string(POLESTRIKE_TEST_DIR) + "/fixtures/classic_result.txt") + " --data-dir " + save,
                  save);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 6u) << r.out;
    const auto& d = r.lines;
    // The first end: the screen is up, the run's diamonds are paid and the balance shows them.
    EXPECT_EQ(d[0]["state"], "GameOver");
    EXPECT_NE(d[0]["views"].dump().find("Result"), std::string::npos) << d[0];
    const int score = d[0]["score"];
    EXPECT_GE(score, 100) << "the scripted run should earn at least one diamond";
    const int diamonds = 40 + score / 100;
    EXPECT_EQ(d[0]["diamonds"], diamonds);
    EXPECT_EQ(d[1]["overlay"]["balance"], std::to_string(diamonds));
    for (const char* piece : {"balance", "tasks"})
      EXPECT_NE(d[1]["overlay"]["shown"].dump().find(piece), std::string::npos) << piece << " in " << d[1];
    EXPECT_NE(ReadFile(dir / save / "save.sav").find("DIAMOND," + std::to_string(diamonds) + "\n"), std::string::npos);
    // Again: a fresh run with a bare overlay.
    EXPECT_EQ(d[2]["state"], "Game");
    EXPECT_EQ(d[2]["score"], 0);
    EXPECT_EQ(d[2]["views"].dump().find("Result"), std::string::npos) << d[2];
    EXPECT_EQ(d[2]["overlay"]["shown"].size(), 0u) << d[2];
    // The second end opens the screen again; a run without points pays nothing.
    EXPECT_EQ(d[3]["state"], "GameOver");
    EXPECT_NE(d[3]["views"].dump().find("Result"), std::string::npos) << d[3];
    EXPECT_EQ(d[3]["diamonds"], diamonds);
    EXPECT_EQ(d[3]["overlay"]["balance"], std::to_string(diamonds));
    // The picture shared from the first screen: written to the cache folder.
    EXPECT_TRUE(fs::exists(cache / "polestrike" / "shared img.png"));
    EXPECT_EQ(PngSize(dir / "share.png"), std::make_pair(540, 960));
    // Menu.
    EXPECT_EQ(d[4]["scene"], "Menu");
    EXPECT_EQ(d[4]["state"], "Login");
    EXPECT_EQ(d[5]["results"]["playCount"], 2);
    EXPECT_EQ(PngSize(dir / "result.png"), std::make_pair(540, 960));
  }
}

TEST_F(E2eTest, TheMenusLootBoxOffersItsBoxWithTheBalanceUpAndPaysIntoIt) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav") << "SET_L,0\nGUILD0,1\nDIAMOND,40\nDAY,999999999\nLOOT,5&0\n"
                                      "TASK,Task_Classic|1|0&Task_Score1|1240|0&Task_Spider|5|2\n";
  Result r = Game({"--headless", "--ads", "ready", "--script", std::string(POLESTRIKE_TEST_DIR) + "/fixtures/loot_offer.txt",
                   "--data-dir", "save"},
                  "loot");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 4u) << r.out;
  const auto& d = r.lines;
  EXPECT_NE(d[0]["overlay"]["shown"].dump().find("loot"), std::string::npos) << d[0];
  EXPECT_EQ(d[1]["popup"]["title"], "Daily gift");
  EXPECT_NE(d[1]["overlay"]["shown"].dump().find("balance"), std::string::npos) << d[1];
  EXPECT_EQ(d[2]["diamonds"], 90);
  EXPECT_EQ(d[2]["overlay"]["balance"], "90");
  EXPECT_EQ(d[2]["overlay"]["tip"], "You got 50 diamonds!");
  EXPECT_EQ(d[2]["popup"], nullptr);
  const std::string save = ReadFile(dir / "save" / "save.sav");
  EXPECT_NE(save.find("DIAMOND,90\n"), std::string::npos) << save;
  EXPECT_NE(save.find("LOOT,4&"), std::string::npos) << save;
  EXPECT_EQ(PngSize(dir / "loot.png"), std::make_pair(540, 960));
}

// A new player's whole road, once in each language: the first start's language and name pages,
// the menu, a Classic run to its end, the diamonds it pays on the result screen and on the menu's
// balance, the music switched off in the settings; then a new start of the program, which goes
// straight to the menu with the music still off.
TEST_F(E2eTest, ANewPlayersFirstRunIsPaidAndMusicSwitchedOffStaysOffAfterARestart) {
  const std::string script = ReadFile(std::string(POLESTRIKE_TEST_DIR) + "/fixtures/first_start_to_music_off.txt");
  ASSERT_FALSE(script.empty());
  struct Language {
    int index;
    std::string name;
  };
  for (const Language& l : {Language{0, "Mia"}, Language{1, "小明"}}) {
    SCOPED_TRACE(l.index ? "Chinese" : "English");
    std::string text = script;
    auto fill = [&](const std::string& token, const std::string& value) {
      for (size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), value);
    };
    fill("LANGUAGE", "Language" + std::to_string(l.index));
    fill("NAME", l.name);
    const std::string tag = "first" + std::to_string(l.index), save = "save" + std::to_string(l.index);
    std::ofstream(dir / (tag + ".txt")) << text;
    // A seed under which the hand-played run below, after the guide, scores enough to be paid.
    Result r = Game({"--headless", "--seed", "3", "--script", tag + ".txt", "--data-dir", save}, tag);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 6u) << r.out;
    const auto& d = r.lines;
    EXPECT_EQ(d[0]["scene"], "Menu");
    EXPECT_EQ(d[0]["settings"]["name"], l.name);
    EXPECT_EQ(d[0]["settings"]["language"], l.index);
    // The run's end: the screen pays a hundredth of the score, and the menu's balance shows it.
    EXPECT_EQ(d[1]["state"], "GameOver");
    EXPECT_NE(d[1]["views"].dump().find("Result"), std::string::npos) << d[1];
    const int score = d[1]["score"], diamonds = score / 100;
    EXPECT_GE(diamonds, 1) << "the scripted run should earn diamonds";
    EXPECT_EQ(d[1]["diamonds"], diamonds);
    EXPECT_EQ(d[2]["scene"], "Menu");
    EXPECT_EQ(d[2]["overlay"]["balance"], std::to_string(diamonds));
    EXPECT_NE(d[2]["overlay"]["shown"].dump().find("balance"), std::string::npos) << d[2];
    // Music off, while the screen is open and once it has closed.
    for (int i : {3, 4}) {
      EXPECT_EQ(d[i]["settings"]["music"], false) << d[i];
      EXPECT_EQ(d[i]["settings"]["musicVolume"], -80.0) << d[i];
    }
    const std::string file = ReadFile(dir / save / "save.sav");
    EXPECT_NE(file.find("\nSET_M,0\n"), std::string::npos) << file;
    EXPECT_NE(file.find("SET_N," + l.name + "@"), std::string::npos) << file;
    EXPECT_NE(file.find("DIAMOND," + std::to_string(diamonds) + "\n"), std::string::npos) << file;

    // The program again, on the same save.
    std::ofstream(dir / "again.txt") << "wait 1.5\ndump\n";
    Result again = Game({"--headless", "--script", "again.txt", "--data-dir", save}, tag + "_again");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    ASSERT_EQ(again.lines.size(), 2u) << again.out;
    const Json& a = again.lines[0];
    EXPECT_EQ(a["scene"], "Menu") << "no first-run pages the second time";
    EXPECT_EQ(a["settings"]["music"], false);
    EXPECT_EQ(a["settings"]["musicVolume"], -80.0) << "music off from the first frame";
    EXPECT_EQ(a["settings"]["name"], l.name);
    EXPECT_EQ(a["overlay"]["balance"], std::to_string(diamonds));
  }
}

TEST_F(E2eTest, EscapeOnTheMenuAsksFirstAndLeavingEndsTheProgramWithTheSaveWhole) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav") << "SET_L,0\nSET_N,Mia@1\nPLAYCOUNT0,2\nDIAMOND,75\n";
  Result first = Game({"--headless", "--frames", "120", "--data-dir", "save"}, "first");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string before = ReadFile(dir / "save" / "save.sav");
  std::ofstream(dir / "quit.txt") << "wait 1.5\nkey escape\nwait 0.5\ndump\nclick Popups/TipPop/Popup/Buttons/Yes\n"
                                     "wait 5\ndump\n";
  Result r = Game({"--headless", "--script", "quit.txt", "--data-dir", "save"}, "quit");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 2u) << "the program ended at the answer, before the last dump: " << r.out;
  EXPECT_EQ(r.lines[0]["popup"]["buttons"].size(), 2u) << r.lines[0];
  EXPECT_EQ(ReadFile(dir / "save" / "save.sav"), before);
}

TEST_F(E2eTest, BrokenDataStopsTheStartWithOneClearMessage) {
  fs::copy(POLESTRIKE_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
  {
    std::string menu = ReadFile(dir / "assets/scenes/Menu.json");
    size_t at = menu.find("\"LoginCanvas\"");
    ASSERT_NE(at, std::string::npos);
    menu.replace(at, 13, "\"LoginCanvasX\"");
    std::ofstream(dir / "assets/scenes/Menu.json") << menu;
  }
  Result r = Game({"--headless", "--assets", (dir / "assets").string(), "--data-dir", "save"}, "broken");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Menu.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("LoginCanvasX"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_FALSE(fs::exists(dir / "save" / "save.sav")) << "nothing is written before the data checks out";
}

TEST_F(E2eTest, TheRealWindowRunsAndClosesCleanly) {
#ifndef POLESTRIKE_XVFB_RUN
  GTEST_SKIP() << "Xvfb is not installed";
#else
  // A Classic run in a window on a virtual display for a few seconds, then the desktop's close.
  const std::string inner = "\"$0\" --data-dir save --mode classic & p=$!; sleep 4; kill -TERM $p; wait $p";
  Result r = Sh(std::string(POLESTRIKE_XVFB_RUN) + " -a -s '-screen 0 720x1280x24' sh -c " + Quote(inner) + " " +
                    Quote(POLESTRIKE_BINARY),
                "window");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("renderer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("cannot start"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir / "save" / "save.sav")) << "the first start wrote its defaults";
#endif
}

TEST_F(E2eTest, TheSoftwareRendererDrawsTheWindowAtEveryPhoneSize) {
#ifndef POLESTRIKE_XVFB_RUN
  GTEST_SKIP() << "Xvfb is not installed";
#else
  // What a machine without a GPU driver gets. Big labels and full-screen pictures once made SDL's
  // software triangle fill read past their textures at the larger sizes.
  for (const char* size : {"540x960", "810x1440", "1080x1920"}) {
    SCOPED_TRACE(size);
    const std::string inner = std::string("SDL_RENDER_DRIVER=software \"$0\" --data-dir save --size ") + size +
                              " & p=$!; sleep 3; kill -TERM $p; wait $p";
    Result r = Sh(std::string(POLESTRIKE_XVFB_RUN) + " -a -s '-screen 0 1200x2000x24' sh -c " + Quote(inner) + " " +
                      Quote(POLESTRIKE_BINARY),
                  std::string("software_") + size);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("renderer: software"), std::string::npos) << r.err;
  }
#endif
}

TEST_F(E2eTest, ALandscapeScreenPlaysInTheCentredPortraitStage) {
  // 1280x720: the stage is 405x720 in the middle. Script positions are on the stage, so the
  // Classic button is where it is on a phone of that height; the picture is the whole output.
  const fs::path script = dir / "landscape.txt";
  std::ofstream(script) << "wait 3\ntap 200 250\nwait 1\ndump\nscreenshot wide.png\n";
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav") << "SET_N,Ann@4821\nSET_L,0\nGUILD0,1\n";
  Result menu = Game({"--headless", "--size", "1280x720", "--seed", "3", "--data-dir", (dir / "save").string(),
                      "--script", script.string()},
                     "landscape");
  ASSERT_EQ(menu.exitCode, 0) << menu.err;
  ASSERT_FALSE(menu.lines.empty()) << menu.out;
  EXPECT_EQ(menu.lines[0]["scene"], "Game") << "the tap on the stage's Classic button started a run";
  EXPECT_EQ(PngSize(dir / "wide.png"), std::make_pair(1280, 720));
}

}  // namespace

TEST_F(E2eTest, VersionPrintsTheBuildsOneVersionString) {
  Result r = Game({"--version"}, "version");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string("polestrike ") + POLESTRIKE_VERSION + "\n");
}
