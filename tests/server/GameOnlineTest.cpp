// The whole online loop on one machine: the real game, headless, plays against the real server,
// and the game's own parser reads the run back from the board under the player's name; its
// version check, analytics batches and a crash report left by an earlier run are taken too.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "src/progress/RankData.h"
#include "tests/server/ServerTestSupport.h"

using namespace server;
using namespace servertest;
using Json = nlohmann::json;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the game headless with its services pointed at `port`; returns its results line.
Json PlayGame(const TempDir& dir, int port, const std::string& args) {
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  const std::string command = "cd " + dir.Path() + " && SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + dir.Path() +
                              " XDG_DATA_HOME=" + dir.Path() + " POLESTRIKE_LB_URL=" + origin + "/lb/" +
                              " POLESTRIKE_VERSION_URL=" + origin + " POLESTRIKE_ANALYTICS_URL=" + origin + "/analytics" +
                              " POLESTRIKE_CRASH_URL=" + origin + "/crash " + POLESTRIKE_BINARY + " --headless " + args +
                              " --data-dir " + (dir / "game") + " > game.out 2> game.err";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "game.err");
  std::stringstream out(ReadAll(dir / "game.out"));
  Json results;
  for (std::string line; std::getline(out, line);)
    if (line.rfind("{\"results\"", 0) == 0) results = Json::parse(line)["results"];
  return results;
}

}  // namespace

TEST(GameOnline, ARunOfTheRealGameIsOnTheBoardUnderThePlayersName) {
  TempDir dir;
  ServerProcess server(dir, R"({"listen": "127.0.0.1:0", "db": ")" + (dir / "server.db") + R"(", "write_rate": {"per_second": 0}})",
                       "server");
  ASSERT_TRUE(server.Started()) << server.Log();

  // A first start writes the save file's defaults; then the player gets a name, as the first-run
  // page gives one.
  PlayGame(dir, server.Port(), "--frames 2");
  const std::string save = dir / "game/save.sav";
  std::string text = ReadAll(save);
  ASSERT_NE(text.find("SET_N,\n"), std::string::npos) << text;
  text.replace(text.find("SET_N,\n"), 7, "SET_N,Mei Ling@-1294967296\n");
  std::ofstream(save, std::ios::binary | std::ios::trunc) << text;
  // A report as the crash handler leaves it, for the next start to send.
  std::filesystem::create_directories(dir / "game/crash");
  const std::string report = dir / "game/crash/crash-1766652000-4242.txt";
  std::ofstream(report) << "polestrike-crash 1\nsignal: 11 SIGSEGV\ntime: 1766652000\nversion: 1.0\n"
                           "install: 3f2a9c0e5b7d41f8a6c2e9b0d4f1a7c3\nstack:\n#0 ./polestrike() [0x55d0c1a2b3c4]\nlog:\n";

  // The bot plays Classic until it loses, then again; the frames leave ample time after the
  // first run ends for its upload.
  Json results = PlayGame(dir, server.Port(), "--mode classic --bot --seed 7 --frames 45000");
  ASSERT_TRUE(results.is_object()) << ReadAll(dir / "game.err");
  ASSERT_GE(results["playCount"].get<int>(), 1) << results.dump() << "\nno run ended: play longer";
  EXPECT_EQ(ReadAll(dir / "game.err").find("upload"), std::string::npos) << ReadAll(dir / "game.err");

  HttpClient client("127.0.0.1", server.Port(), 30);
  ClientReply board = client.Get("/lb/" + Shipped().classicRead + "/pipe");
  ASSERT_EQ(board.status, 200);
  std::vector<Detail> entries = RankData::ParseBoard(board.body);
  ASSERT_EQ(entries.size(), 1u) << board.body;
  const Detail& run = entries[0];
  EXPECT_EQ(run.name, "Mei Ling@-1294967296");
  EXPECT_EQ(run.role, "P1");  // the free character
  // The best finished run is the one the board keeps (a run still going at the end is not sent).
  if (!results["over"].get<bool>()) {
    EXPECT_EQ(run.score, results["bestScore"].get<int>()) << results.dump();
  }
  EXPECT_GT(run.score, 0);
  EXPECT_TRUE(std::regex_match(run.date, std::regex(R"(\d{4}/\d{1,2}/\d{1,2} \d{1,2}:\d{2}:\d{2})"))) << run.date;
  EXPECT_EQ(client.Get("/lb/" + Shipped().timedRead + "/pipe").body, "");

  const std::string metrics = client.Get("/metrics").body;
  EXPECT_NE(metrics.find("polestrike_requests_total{route=\"version\",code=\"200\"}"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("polestrike_requests_total{route=\"analytics\",code=\"200\"}"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("polestrike_requests_total{route=\"crash\",code=\"200\"} 1\n"), std::string::npos) << metrics;
  EXPECT_EQ(metrics.find("polestrike_rejections_total{"), std::string::npos) << "the game sent something the server refused\n"
                                                                            << metrics;
  EXPECT_FALSE(std::filesystem::exists(report)) << "a report the server took stays on the disk";
}
