// The server's configuration: its defaults match what the game ships, files are checked and
// their errors never quote a code, and new-board makes codes the game takes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "AppVersion.h"
#include "server/Codes.h"
#include "server/Config.h"
#include "tests/server/ServerTestSupport.h"

using namespace server;
using namespace servertest;
using Json = nlohmann::json;

namespace {

struct CommandRun {
  int code;
  std::string out;
};

// The arguments go through the shell as they are, so a caller must quote what the shell would
// split. The call returns only once the program has closed its output, so it suits commands that
// end by themselves, among them a "serve" that is expected to refuse.
CommandRun RunServer(const std::string& args) {
  // Errors join the normal output in one pipe, which lets the tests search a single string for
  // either.
  std::string command = std::string(POLESTRIKE_SERVER_BINARY) + " " + args + " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  CommandRun r{-1, ""};
  char buf[4096];
  // The buffer has no terminating zero, so exactly n bytes are appended. Reading on until fread
  // gives 0 drains the pipe before pclose waits for the exit.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int status = ::pclose(p);
  // pclose gives a wait status, not an exit code: an exit with 2 must be unpacked to become 2.
  // Anything but a normal exit leaves -1, which no expected code equals.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Drops the last character, whatever it is: the game's settings hold "code/" where the server's
// hold "code".
std::string Strip(const std::string& code) { return code.substr(0, code.size() - 1); }

}  // namespace

TEST(ServerConfig, DefaultsAgreeWithTheGamesShippedServiceSettings) {
  std::ifstream in(std::string(POLESTRIKE_ASSETS_DIR) + "/config/services.json");
  ASSERT_TRUE(in);
  const Json shipped = Json::parse(in);
  const ServerConfig d = DefaultConfig();
  // Built from the default listen address, so the URL checks below follow it, while the next line
  // pins the address itself. Changing only one side, the shipped file or the defaults, fails here.
  const std::string origin = "http://" + d.listen;
  EXPECT_EQ(d.listen, "127.0.0.1:8642");
  EXPECT_EQ(shipped["LB_URL"], origin + "/lb/");
  // Stops the test before the indexing below. The order matters too: classic is board 0 and timed
  // is board 1.
  ASSERT_EQ(d.boards.size(), 2u);
  EXPECT_EQ(Strip(shipped["LB_CLASSIC_PRIVATE"]), d.boards[0].write);
  EXPECT_EQ(Strip(shipped["LB_CLASSIC_PUBLIC"]), d.boards[0].read);
  EXPECT_EQ(Strip(shipped["LB_TIMED_PRIVATE"]), d.boards[1].write);
  EXPECT_EQ(Strip(shipped["LB_TIMED_PUBLIC"]), d.boards[1].read);
  EXPECT_EQ(shipped["VERSION_URL"], origin);
  EXPECT_EQ(shipped["STORE_URL_GAME"], origin + "/store/polestrike");
  EXPECT_EQ(shipped["STORE_URL_OTHER"], origin + "/store/other");
  EXPECT_EQ(d.analyticsApps, std::vector<std::string>{shipped["ANALYTICS_APP_ID"]});
  EXPECT_EQ(d.crashApps, std::vector<std::string>{shipped["CRASH_APP_ID"]});
  // The analytics and crash addresses may be absent from the shipped file; they are compared only
  // where it has them.
  if (shipped.contains("ANALYTICS_URL")) {
    EXPECT_EQ(shipped["ANALYTICS_URL"], origin + "/analytics");
  }
  if (shipped.contains("CRASH_URL")) {
    EXPECT_EQ(shipped["CRASH_URL"], origin + "/crash");
  }
  // The shipped game is the newest version its own server knows: no "new version" tip.
  ASSERT_EQ(d.versions.size(), 1u);
  EXPECT_EQ(d.versions[0], (std::pair<std::string, std::string>{"TQD", APP_VERSION}));
  EXPECT_NO_THROW(CheckConfig(d));
}

TEST(ServerConfig, AFileLaysItsKeysOverTheDefaults) {
  ServerConfig c = ParseConfig(R"({"listen": "0.0.0.0:9000", "limits": {"max_headers": 10}, "durable": false,
                                   "versions": {"TQD": "1.3", "OTHER": "2"}})",
                               "test.json");
  EXPECT_EQ(c.listen, "0.0.0.0:9000");
  EXPECT_EQ(c.http.maxHeaders, 10u);
  EXPECT_FALSE(c.durable);
  EXPECT_EQ(c.boards.size(), 2u);  // untouched
  // Fatal on a mismatch, because the next check reads index 1.
  ASSERT_EQ(c.versions.size(), 2u);
  // A plain nlohmann::json object sorts its keys, which would put "OTHER" before "TQD" at index 0.
  // Finding it at index 1 shows that the order as written survives parsing.
  EXPECT_EQ(c.versions[1].first, "OTHER");  // in the file's order
  // Boards in a file replace the built-in ones as a whole.
  const std::string w = NewWriteCode(), r = NewReadCode();
  // The raw string is closed and reopened around each code. The codes are freshly made because a
  // malformed one would be refused before the replacing of boards could be seen.
  c = ParseConfig(R"({"boards": [{"name": "league", "write": ")" + w + R"(", "read": ")" + r + R"(", "size": 50}]})", "t");
  // Appending to the two defaults would give 3 here.
  ASSERT_EQ(c.boards.size(), 1u);
  EXPECT_EQ(c.boards[0].name, "league");
  EXPECT_EQ(c.boards[0].size, 50);
}

TEST(ServerConfig, ErrorsNameTheKeyAndNeverQuoteACode) {
  const std::string secret = "uiGX8Sx70re2axPyhCgnUbTHqV9_S3lc8lvtlPeu0oa";  // one character short
  const std::string good = NewWriteCode(), read = NewReadCode();
  struct Case {
    std::string json;
    const char* says;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"write_rate": {"per_second": 1e400}})", "not valid JSON"},
      {R"({"lisen": "x"})", "unknown key \"lisen\""},
      {R"({"durable": "yes"})", "durable"},
      {R"({"limits": {"max_headers": 0}})", "max_headers"},
      {R"({"write_rate": {"per_second": -1}})", "per_second"},
      {R"({"boards": [{"name": "a", "write": ")" + secret + R"(", "read": ")" + read + R"("}]})", "boards[0]: write"},
      {R"({"boards": [{"name": "a", "write": ")" + good + R"(", "read": "XYZ"}]})", "boards[0]: read"},
      {R"({"boards": [{"name": "A b", "write": ")" + good + R"(", "read": ")" + read + R"("}]})", "boards[0]: name"},
      {R"({"boards": [{"name": "a", "write": ")" + good + R"(", "read": ")" + read + R"("},
                      {"name": "a", "write": ")" + NewWriteCode() + R"(", "read": ")" + NewReadCode() + R"("}]})",
       "two boards"},
      {R"({"boards": [{"name": "a", "write": ")" + good + R"(", "read": ")" + read + R"("},
                      {"name": "b", "write": ")" + good + R"(", "read": ")" + NewReadCode() + R"("}]})",
       "used twice"},
      {R"({"boards": [{"name": "a", "read": ")" + read + R"("}]})", "missing key \"write\""},
      {R"({"versions": {"TQD": "1.0beta"}})", "versions: TQD"},
      {R"({"crash_apps": ["a,b"]})", "crash_apps"},
      {R"({"boards": [{"name": "a", "write": ")" + secret + R"(x", "read": ")" + read + R"(", "extra": 1}]})",
       "unknown key \"extra\""},
  };
  // Each text must raise ConfigError; an exception of another type leaves the loop and fails the
  // test as well.
  for (const Case& c : cases) {
    try {
      ParseConfig(c.json, "server.json");
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const ConfigError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      // Position 0 means the message starts with the source name passed to ParseConfig, so an
      // operator sees first which file is at fault.
      EXPECT_EQ(what.find("server.json"), 0u) << what;
      // One case carries this text with an extra character at its end. Quoting that longer code
      // would still contain the shorter one, so this search covers both.
      EXPECT_EQ(what.find(secret), std::string::npos) << what;
      EXPECT_EQ(what.find(good), std::string::npos) << what;
    }
  }
  // A file that cannot be read is reported with the same exception type as a bad one, so callers
  // need a single handler.
  EXPECT_THROW(LoadConfig("/nonexistent/server.json"), ConfigError);
}

TEST(NewBoardCommand, MakesCodesInTheGamesShapesAndAddsThemToAConfigFile) {
  CommandRun printed = RunServer("new-board league");
  ASSERT_EQ(printed.code, 0) << printed.out;
  // The output is a JSON object with further lines after it, which would make the parser throw.
  // The cut falls behind the first closing brace that starts a line; the 2 keeps the newline and
  // the brace.
  const Json board = Json::parse(printed.out.substr(0, printed.out.find("\n}") + 2));
  EXPECT_EQ(board["name"], "league");
  EXPECT_TRUE(IsWriteCode(board["write"].get<std::string>()));
  EXPECT_TRUE(IsReadCode(board["read"].get<std::string>()));
  // The lines for the game's services.json carry the trailing "/" the game expects.
  EXPECT_NE(printed.out.find(board["write"].get<std::string>() + "/\""), std::string::npos) << printed.out;

  TempDir dir;
  const std::string path = dir / "server.json";
  // The unnamed stream is destroyed at the end of the statement, so the text is flushed and closed
  // before the command opens the file.
  std::ofstream(path) << R"({"listen": "0.0.0.0:9000"})";
  CommandRun first = RunServer("new-board league --config " + path);
  ASSERT_EQ(first.code, 0) << first.out;
  CommandRun second = RunServer("new-board cup --config " + path);
  ASSERT_EQ(second.code, 0) << second.out;
  // The name is taken by now, so the command must refuse it; the count of two boards below shows
  // that the refusal added nothing.
  CommandRun again = RunServer("new-board cup --config " + path);
  EXPECT_EQ(again.code, 1) << again.out;
  EXPECT_NE(again.out.find("already"), std::string::npos) << again.out;
  // The single quotes are for the shell: they keep the two words one argument, so it is the name
  // itself that is refused.
  EXPECT_EQ(RunServer("new-board 'Bad Name'").code, 1);

  ServerConfig c = LoadConfig(path);
  EXPECT_EQ(c.listen, "0.0.0.0:9000");  // the file's other keys stay
  // Only the two added boards are there: the file began without a "boards" key, and the built-in
  // ones are not mixed in.
  ASSERT_EQ(c.boards.size(), 2u);
  EXPECT_EQ(c.boards[0].name, "league");
  EXPECT_EQ(c.boards[1].name, "cup");
  EXPECT_NE(c.boards[0].write, c.boards[1].write);
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode. The file was created above by an ordinary
  // stream, so its owner-only mode comes from the command and not from the test.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds write codes";
}

TEST(ServeCommand, RefusesABadConfigurationWithOneClearLine) {
  TempDir dir;
  std::ofstream(dir / "bad.json") << R"({"listen": 8642})";
  CommandRun r = RunServer("serve --config " + (dir / "bad.json"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("listen"), std::string::npos) << r.out;
  r = RunServer("serve --listen nowhere --db " + (dir / "x.db"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("HOST:PORT"), std::string::npos) << r.out;
  // Code 2 sets a wrong command line apart from the 1 given for a refused configuration.
  EXPECT_EQ(RunServer("serve --port 1").code, 2);
  // One SQLite file serves one server: boards are answered from memory between its own commits.
  LiveServer first(TestConfig(dir / "one.db"));
  // The in-process server declared above must still be alive here, as it is what holds the file.
  // Port 0 lets the system choose a free port, so a port clash cannot be the cause of the failure.
  r = RunServer("serve --listen 127.0.0.1:0 --db " + (dir / "one.db"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("in use by another server"), std::string::npos) << r.out;
  EXPECT_EQ(RunServer("ping 127.0.0.1:1").code, 1);
}
