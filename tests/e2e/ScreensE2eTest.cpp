// The screens around the runs in the built program: the store, the task screen, the rankings
// and the guide, driven by scripts as a player would.
#include "E2eFixture.h"
#include "server/http/HttpClient.h"
#include "tests/server/ServerTestSupport.h"

namespace {

using namespace e2e;

std::string Fixture(const std::string& name) { return std::string(POLESTRIKE_TEST_DIR) + "/fixtures/" + name; }

// The store's rows by good: whether each is worn, and its price text.
Json Row(const Json& dump, const std::string& good) {
  for (const Json& r : dump["store"]["rows"])
    if (r["good"] == good) return r;
  return nullptr;
}

TEST_F(E2eTest, GoodsBoughtInTheStoreAreWhatTheNextRunPlaysWith) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav") << "SET_L,0\nSET_N,Ann@4821\nGUILD0,1\nDIAMOND,1000\n";
  Result r = Game({"--headless", "--script", Fixture("store_then_run.txt"), "--data-dir", "save", "--seed", "4"}, "store");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 4u) << r.out;
  const Json& grow = r.lines[0];
  EXPECT_EQ(grow["diamonds"], 920);
  EXPECT_EQ(Row(grow, "Crit_1")["equipped"], true) << grow["store"];
  EXPECT_FALSE(Row(grow, "Crit_2").is_null()) << "the next level is offered";
  EXPECT_EQ(grow["goods"]["crit"], 5);
  const Json& look = r.lines[1];
  EXPECT_EQ(look["diamonds"], 620);
  EXPECT_EQ(Row(look, "Role_1")["equipped"], true);
  EXPECT_EQ(Row(look, "Role_0")["equipped"], false);
  // The run: the fox on the pole, the critical level in force.
  const Json& run = r.lines[2];
  EXPECT_EQ(run["scene"], "Game");
  EXPECT_EQ(run["goods"]["role"], "P2");
  EXPECT_EQ(run["goods"]["crit"], 5);
  EXPECT_FALSE(run.contains("store"));

  // Another start with the same save: still the fox and the level bought.
  Result again = Game({"--headless", "--mode", "timed", "--data-dir", "save", "--frames", "120", "--script",
                       Fixture("dump_once.txt")},
                      "again");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_GE(again.lines.size(), 1u);
  EXPECT_EQ(again.lines[0]["goods"]["role"], "P2");
  EXPECT_EQ(again.lines[0]["goods"]["crit"], 5);
  EXPECT_EQ(again.lines[0]["diamonds"], 620);
}

// A task reached in a run is paid on its result screen; the task screen, opened from there, shows
// it paid and the others as they stand.
TEST_F(E2eTest, TheTaskScreenShowsATaskFinishedInARunAsPaid) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav")
      << "SET_L,0\nSET_N,Ann@4821\nGUILD0,1\nDAY,999900000\nLOOT,5&0\n"
         "TASK,Task_Classic|1|0&Task_Score1|0|0&Task_Timed|0|0\n";
  Result r = Game({"--headless", "--mode", "classic", "--script", Fixture("task_paid.txt"), "--data-dir", "save",
                     "--seed", "5"},
                    "task");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 3u) << r.out;
  EXPECT_EQ(r.lines[0]["state"], "GameOver");
  EXPECT_EQ(r.lines[0]["diamonds"], 30) << "the task's reward";
  const Json& rows = r.lines[1]["tasks"]["rows"];
  ASSERT_EQ(rows.size(), 3u) << r.lines[1];
  EXPECT_EQ(rows[0]["task"], "Task_Classic");
  EXPECT_EQ(rows[0]["state"], "Finish");
  EXPECT_EQ(rows[0]["num"], "2/<#008080><size=120%>2");
  EXPECT_DOUBLE_EQ(rows[0]["alpha"].get<double>(), 0.2);
  EXPECT_EQ(rows[1]["state"], "Doing");
  EXPECT_DOUBLE_EQ(rows[1]["alpha"].get<double>(), 1.0);
  EXPECT_EQ(r.lines[1]["tasks"]["renew"], false) << "no video in a headless run by default";
  EXPECT_NE(ReadFile(dir / "save" / "save.sav").find("Task_Classic|2|2"), std::string::npos);
  EXPECT_EQ(PngSize(dir / "task_paid.png"), std::make_pair(540, 960));
}

// The rank screen against the project's own leaderboard service: the local list at once, then
// the online board of each mode, the player's own entry marked by the full name with its number.
TEST_F(E2eTest, TheRankScreenShowsTheLocalListAndTheOnlineBoardWithThePlayersOwnEntryMarked) {
  servertest::TempDir serverDir;
  servertest::ServerProcess server(serverDir,
                                   R"({"listen": "127.0.0.1:0", "db": ")" + (serverDir / "server.db") +
                                       R"(", "write_rate": {"per_second": 0}})",
                                   "server");
  ASSERT_TRUE(server.Started()) << server.Log();
  server::HttpClient client("127.0.0.1", server.Port(), 30);
  const servertest::ShippedCodes codes = servertest::Shipped();
  struct Run {
    std::string write, name;
    int score, tenths;
    const char* role;
  };
  for (const Run& run : {Run{codes.classicWrite, "Bo%4077", 5200, 3100, "P3"}, Run{codes.classicWrite, "Ann%401111", 4100, 900, "P1"},
                         Run{codes.classicWrite, "Ann%404821", 3000, 612, "P2"}, Run{codes.timedWrite, "Cy%405", 800, 600, "P1"}}) {
    const server::ClientReply r = client.Get("/lb/" + run.write + "/add/" + run.name + "/" + std::to_string(run.score) + "/" +
                                             std::to_string(run.tenths) + "/" + run.role);
    ASSERT_EQ(r.status, 200) << r.body;
  }

  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav")
      << "SET_L,0\nSET_N,Ann@4821\nRANK0,AI 1&P3&2026/1/2 3:04:05&1900&240.5|&P2&2026/1/3 10:00:00&1500&61.25\n";
  const std::string lb = "http://127.0.0.1:" + std::to_string(server.Port()) + "/lb/";
  Result r = Sh("POLESTRIKE_LB_URL=" + lb + " POLESTRIKE_VERSION_URL=http://127.0.0.1:" + std::to_string(server.Port()) +
                    " POLESTRIKE_ANALYTICS_URL= " + Quote(POLESTRIKE_BINARY) + " --headless --script " +
                    Quote(Fixture("rank_boards.txt")) + " --data-dir save",
                "rank");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 5u) << r.out;
  auto names = [](const Json& dump) {
    std::vector<std::string> out;
    for (const Json& row : dump["rank"]["rows"]) out.push_back(row["name"]);
    return out;
  };
  auto own = [](const Json& dump) {
    std::vector<int> out;
    for (const Json& row : dump["rank"]["rows"])
      if (row["self"].get<bool>()) out.push_back(row["place"].get<int>());
    return out;
  };
  // The local list: the player's own run under the name of now, nobody marked.
  const Json& local = r.lines[0];
  EXPECT_EQ(local["rank"]["area"], 0);
  EXPECT_EQ(names(local), (std::vector<std::string>{"AI 1", "Ann"}));
  EXPECT_TRUE(own(local).empty());
  // Asked: empty rows and "loading" at once; then the board, best first, Ann@4821 marked and not
  // the other Ann.
  EXPECT_TRUE(names(r.lines[1]).empty());
  EXPECT_EQ(r.lines[1]["rank"]["status"], "Loading...");
  const Json& online = r.lines[2];
  EXPECT_EQ(online["rank"]["area"], 1);
  EXPECT_EQ(names(online), (std::vector<std::string>{"Bo", "Ann", "Ann"}));
  EXPECT_EQ(own(online), std::vector<int>{3});
  EXPECT_EQ(online["rank"]["rows"][2]["score"], "3000\n<size=80%><#0E87B0>61.2s");
  EXPECT_EQ(online["rank"]["status"], "");
  const Json& timed = r.lines[3];
  EXPECT_EQ(timed["rank"]["mode"], "Timed");
  EXPECT_EQ(names(timed), std::vector<std::string>{"Cy"});
  EXPECT_TRUE(own(timed).empty());
  EXPECT_EQ(PngSize(dir / "rank_online.png"), std::make_pair(540, 960));
}

// Each screen of the overlay's row opened twice, every button pressed, closed by its own button
// and by the back key: what was chosen stays, what was bought is worn, nothing is left up.
TEST_F(E2eTest, EveryScreenOfTheRowOpensTwiceAnswersEachButtonAndClosesByTheBackKey) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav")
      << "SET_L,0\nSET_N,Ann@4821\nGUILD0,1\nDIAMOND,1000\nDAY,999900000\nLOOT,5&0\n"
         "TASK,Task_Classic|2|2&Task_Score2|12000|1&Task_Timed|0|0\n"
         "RANK0,AI 1&P3&2026/1/2 3:04:05&1900&240.5|&P2&2026/1/3 10:00:00&1500&61.25\n";
  // Nothing listens on port 1: the online board fails at once.
  Result r = Sh("POLESTRIKE_LB_URL=http://127.0.0.1:1/lb/ POLESTRIKE_VERSION_URL=http://127.0.0.1:1 "
                "POLESTRIKE_ANALYTICS_URL= " +
                    Quote(POLESTRIKE_BINARY) + " --headless --ads ready --script " + Quote(Fixture("screens_twice.txt")) +
                    " --data-dir save",
                "twice");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 13u) << r.out;  // and the results line
  auto views = [&](size_t i) { return r.lines[i]["views"].get<std::vector<std::string>>(); };
  using Views = std::vector<std::string>;
  // The store: the fox bought (300), the panda put back on; the page kept between openings; its
  // own button pressed over it keeps it up.
  EXPECT_EQ(r.lines[0]["diamonds"], 700);
  EXPECT_EQ(Row(r.lines[0], "Role_0")["equipped"], true);
  EXPECT_EQ(Row(r.lines[0], "Role_1")["equipped"], false);
  EXPECT_EQ(views(1), Views{});
  EXPECT_EQ(r.lines[2]["store"]["page"], 1);
  EXPECT_EQ(r.lines[3]["store"]["page"], 0);
  EXPECT_EQ(views(3), Views{"StoreView"});
  EXPECT_EQ(views(4), Views{}) << "the back key closes the store";
  // The tasks renewed by a video, and shown again as they were left.
  const Json& renewed = r.lines[5]["tasks"];
  EXPECT_EQ(renewed["blocked"], false);
  for (const Json& row : renewed["rows"]) EXPECT_EQ(row["count"], 0) << renewed;
  EXPECT_EQ(r.lines[6]["tasks"]["rows"], renewed["rows"]);
  // The rank screen over the task screen, in place of it; its tabs, a failed read said so.
  EXPECT_EQ(views(7), Views{"RankView"});
  EXPECT_EQ(r.lines[8]["rank"]["area"], 1);
  EXPECT_EQ(r.lines[8]["rank"]["mode"], "Timed");
  EXPECT_EQ(r.lines[8]["rank"]["status"], "Could not reach the online board.");
  EXPECT_EQ(r.lines[9]["rank"]["area"], 0);
  EXPECT_EQ(r.lines[9]["rank"]["rows"].size(), 2u);
  EXPECT_EQ(r.lines[10]["rank"]["area"], 0) << "the area is kept between openings";
  EXPECT_EQ(views(11), Views{}) << "the back key closes the rank screen";
  EXPECT_NE(ReadFile(dir / "save" / "save.sav").find("DIAMOND,700\n"), std::string::npos);
}

// A brand-new player's first Classic run goes through the guide before its level; the next
// Classic run, after a restart, goes straight to its level.
TEST_F(E2eTest, TheFirstClassicRunOfANewPlayerGoesThroughTheGuideAndTheNextDoesNot) {
  Result first = Game({"--headless", "--mode", "classic", "--script", Fixture("guide_first_run.txt"), "--data-dir", "save"},
                      "first");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.lines.size(), 6u) << first.out;
  const std::vector<int> steps = {0, 1, 2, 3};
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Json& d = first.lines[i];
    ASSERT_TRUE(d.contains("guide")) << d;
    EXPECT_EQ(d["guide"]["step"], steps[i]);
    EXPECT_FALSE(d["begun"].get<bool>()) << "no level while the guide teaches";
  }
  EXPECT_EQ(first.lines[0]["guide"]["text"], "Swipe left and right to change sides.");
  const Json& after = first.lines[4];
  EXPECT_FALSE(after.contains("guide"));
  EXPECT_TRUE(after["begun"].get<bool>());
  EXPECT_EQ(after["popup"], nullptr);
  EXPECT_NE(ReadFile(dir / "save" / "save.sav").find("GUILD0,1\n"), std::string::npos);

  Result later = Game({"--headless", "--mode", "classic", "--frames", "300", "--data-dir", "save", "--script",
                       Fixture("dump_late.txt")},
                      "later");
  ASSERT_EQ(later.exitCode, 0) << later.err;
  ASSERT_GE(later.lines.size(), 1u) << later.out;
  EXPECT_TRUE(later.lines[0]["begun"].get<bool>()) << later.lines[0];
  EXPECT_FALSE(later.lines[0].contains("guide"));
}

}  // namespace
