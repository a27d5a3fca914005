// The service over HTTP, on each database: what the game writes and reads, and every refusal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "server/Log.h"
#include "src/progress/RankData.h"
#include "tests/server/ServerTestSupport.h"

using namespace server;
using namespace servertest;
using Json = nlohmann::json;

namespace {

// Stands in for the service's clock, so the time column of a board can be compared as exact text.
std::int64_t FixedNow() { return 1624287845; }  // 6/21/2021 3:04:05 PM UTC

// Each test runs once for every backend named at the end of the file, on a new database each time.
// Start is left to the test body, so that it can change the config first.
class ServiceTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    db = FreshDatabase(GetParam(), dir);
    // Skipping in SetUp keeps the test body from running, while TearDown still does.
    if (db.empty()) GTEST_SKIP() << PgCluster::Missing();
  }
  void TearDown() override { Log::SetQuiet(false); }

  void Start(std::function<void(ServerConfig&)> adjust = {}) {
    ServerConfig c = TestConfig(db);
    if (adjust) adjust(c);
    server = std::make_unique<LiveServer>(c);
    // The clock is replaced before the client exists, so no write of a test can carry the real
    // time.
    server->App().GetService().now = FixedNow;
    client = server->Client();
  }

  // The name goes into the path as it is, so callers pass it already percent-encoded. `tenths` is
  // the run's time in tenths of a second: 734 means 73.4 seconds.
  ClientReply Add(const std::string& name, int score, int tenths, const std::string& role = "P1",
                  const std::string& code = Shipped().classicWrite) {
    return client->Get("/lb/" + code + "/add/" + name + "/" + std::to_string(score) + "/" + std::to_string(tenths) + "/" + role);
  }
  std::string Board(const std::string& code = Shipped().classicRead) {
    ClientReply r = client->Get("/lb/" + code + "/pipe");
    // An EXPECT, because the ASSERT forms return without a value and can't be used in a function
    // that returns one.
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body;
  }

  // The members below are destroyed before this one, so client and server are gone when the folder
  // is removed.
  TempDir dir;
  std::string db;
  std::unique_ptr<LiveServer> server;
  std::unique_ptr<HttpClient> client;
};

}  // namespace

TEST_P(ServiceTest, TheGamesOwnParserReadsBackWhatWasWritten) {
  Start();
  // As the game sends them: every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded.
  ASSERT_EQ(Add("Ann%404821", 1520, 734, "P2").status, 200);
  // The name is two Chinese characters of three UTF-8 bytes each, and the number after the @ may
  // be negative.
  ASSERT_EQ(Add("%E5%B0%8F%E6%98%8E%40-1294967296", 2210, 1200, "P3").status, 200);
  ASSERT_EQ(Add("Bo%20Lee%40-7", 80, 5, "P1").status, 200);
  ASSERT_EQ(Add("Timed%401", 99999, 600, "P1", Shipped().timedWrite).status, 200);

  const std::string body = Board();
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body.back(), '\n');  // the game drops what follows the last line feed
  // Parsing with the game's code ties the server's format to its real reader: a change that this
  // parser can't follow fails here.
  std::vector<Detail> board = RankData::ParseBoard(body);
  ASSERT_EQ(board.size(), 3u) << body;
  // The best score comes first although it was written second. The service writes the time as
  // 3:04:05 PM with the month first; the parser turns the date round and drops the PM.
  EXPECT_EQ(board[0], (Detail{"\xE5\xB0\x8F\xE6\x98\x8E@-1294967296", "P3", "2021/6/21 3:04:05", 2210, 120.0f}));
  EXPECT_EQ(board[1], (Detail{"Ann@4821", "P2", "2021/6/21 3:04:05", 1520, 73.4f}));
  EXPECT_EQ(board[2], (Detail{"Bo Lee@-7", "P1", "2021/6/21 3:04:05", 80, 0.5f}));
  // Pins the raw lines as well: tenths are sent as whole numbers, 734 here, and become 73.4 only
  // in the parser.
  EXPECT_EQ(body.substr(body.find("Ann")), "Ann@4821|1520|734|P2|6/21/2021 3:04:05 PM\nBo Lee@-7|80|5|P1|6/21/2021 3:04:05 PM\n");

  // The other mode's board holds only its own run.
  std::vector<Detail> timed = RankData::ParseBoard(Board(Shipped().timedRead));
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_EQ(timed[0].name, "Timed@1");
  EXPECT_EQ(timed[0].score, 99999);
}

TEST_P(ServiceTest, OneEntryPerNameKeepsTheBetterRun) {
  Start();
  // The steps build on each other, each meeting the entry that the earlier ones left. Score is
  // compared before time, so 501 points in 900 seconds still replace 500 points in 25.
  struct Step {
    int score, tenths;
    const char* reply;  // start of the reply text
    int boardScore, boardTenths;
  } steps[] = {
      {500, 300, "stored", 500, 300},
      {400, 100, "kept", 500, 300},   // a lower score, however fast, does not replace
      {500, 400, "kept", 500, 300},   // same score, slower
      {500, 300, "kept", 500, 300},   // a full tie: the earlier run stays
      {500, 250, "stored", 500, 250}, // same score, faster
      {501, 9000, "stored", 501, 9000},
  };
  for (const Step& s : steps) {
    ClientReply r = Add("Ann%401", s.score, s.tenths, "P2");
    ASSERT_EQ(r.status, 200);
    // Only the start of the reply is compared, so the service may add details after the first
    // word.
    EXPECT_EQ(r.body.rfind(s.reply, 0), 0u) << s.score << "/" << s.tenths << ": " << r.body;
    std::vector<Detail> board = RankData::ParseBoard(Board());
    // Still one entry after each step: a better run replaces the old one and is not added beside
    // it.
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].score, s.boardScore);
    // Scales the tenths in float, as the expected value must carry float rounding too; the
    // comparison allows for the last few bits.
    EXPECT_FLOAT_EQ(board[0].time, float(s.boardTenths) * 0.1f);
  }
  // The same name on the other board is another entry.
  ASSERT_EQ(Add("Ann%401", 10, 10, "P1", Shipped().timedWrite).status, 200);
  EXPECT_EQ(RankData::ParseBoard(Board(Shipped().timedRead)).size(), 1u);
}

TEST_P(ServiceTest, ABoardAnswersItsBestEntriesUpToItsSize) {
  Start([](ServerConfig& c) { c.boards[0].size = 5; });
  // Scores 1..12 in a shuffled order; ties on score broken by the shorter time.
  const int order[] = {7, 3, 12, 1, 9, 5, 11, 2, 8, 6, 10, 4};
  // p11 and p12 both score 11, with times of 89 and 88 tenths, so the faster p12 must lead. The
  // shuffled order means that a board in order of arrival can't pass.
  for (int i : order) ASSERT_EQ(Add("p" + std::to_string(i) + "%40" + std::to_string(i), i < 11 ? i : 11, 100 - i).status, 200);
  std::vector<Detail> board = RankData::ParseBoard(Board());
  ASSERT_EQ(board.size(), 5u);
  const char* expected[] = {"p12@12", "p11@11", "p10@10", "p9@9", "p8@8"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(board[i].name, expected[i]);
}

TEST_P(ServiceTest, RefusedWritesSayWhyAndStoreNothing) {
  Start();
  const ShippedCodes codes = Shipped();
  const std::string add = "/lb/" + codes.classicWrite + "/add/";
  // `says` is a piece of the reply that names the reason, so a case can't pass by being refused
  // for something else. An empty one matches any body. 2000000 points in 10 tenths, which is one
  // second, break the rule on points a second although the score alone is in range. An empty role
  // is a 400, but a path without that part is no route at all and gives 404.
  struct Case {
    std::string target;
    int status;
    const char* says;
  } cases[] = {
      {"/lb/" + codes.classicRead + "/add/Ann%401/10/10/P1", 403, "not a write code"},
      {"/lb/" + std::string(codes.classicWrite).replace(0, 1, "Z") + "/add/Ann%401/10/10/P1", 403, "not a write code"},
      {"/lb/" + codes.classicWrite.substr(1) + "/add/Ann%401/10/10/P1", 403, "not a write code"},
      {add + "Ann/10/10/P1", 400, "name"},
      {add + "Ann%40x/10/10/P1", 400, "name"},
      {add + "A%2Fnn%401/10/10/P1", 400, "name"},     // '/' decoded from the name
      {add + "A%7Cnn%401/10/10/P1", 400, "name"},     // the board's separator
      {add + "A%2Cnn%401/10/10/P1", 400, "name"},     // the save file's
      {add + "Ann%0A%401/10/10/P1", 400, "name"},     // a line feed would split the board
      {add + "Ann%FF%401/10/10/P1", 400, "UTF-8"},
      {add + "Ann%2/10/10/P1", 400, "name"},
      {add + "Anna%20Maria%20Lee%401/10/10/P1", 400, "longer than 10"},
      {add + "%401/10/10/P1", 400, "name"},
      {add + "Ann%401/-1/10/P1", 400, "score"},
      {add + "Ann%401/2147483648/10/P1", 400, "score"},
      {add + "Ann%401/1e3/10/P1", 400, "score"},
      {add + "Ann%401/10/x/P1", 400, "tenths"},
      {add + "Ann%401/10/864001/P1", 400, "tenths"},
      {add + "Ann%401/2000000/10/P1", 400, "points a second"},  // 2 million points in one second
      {add + "Ann%401/10/10/P4", 400, "role"},
      {add + "Ann%401/10/10/p1", 400, "role"},
      {add + "Ann%401/10/10/", 400, "role"},
      {add + "Ann%401/10/10", 404, ""},
      {add + "Ann%401/10/10/P1/more", 404, ""},
  };
  for (const Case& c : cases) {
    ClientReply r = client->Get(c.target);
    EXPECT_EQ(r.status, c.status) << c.target << ": " << r.body;
    EXPECT_NE(r.body.find(c.says), std::string::npos) << c.target << ": " << r.body;
    // Whoever sees a reply must not learn the write code from it, even when the request itself
    // carried it.
    EXPECT_EQ(r.body.find(codes.classicWrite), std::string::npos) << "a reply repeats the write code";
  }
  // An empty board is an empty body, so this shows that none of the refused writes was stored.
  EXPECT_EQ(Board(), "");
  EXPECT_EQ(Board(codes.timedRead), "");
  // A code that doesn't exist and a write code used for reading get the same 404.
  EXPECT_EQ(client->Get("/lb/" + std::string(24, '0') + "/pipe").status, 404);
  EXPECT_EQ(client->Get("/lb/" + codes.classicWrite + "/pipe").status, 404);  // a write code reads nothing
  EXPECT_EQ(client->Post("/lb/" + codes.classicRead + "/pipe", "").status, 405);
}

TEST_P(ServiceTest, WritesBeyondTheRateOfAClientGet429) {
  Start([](ServerConfig& c) {
    // One write in 100 seconds: the three writes of the burst can't come back while the test runs.
    c.writesPerSecond = 0.01;
    c.writeBurst = 3;
  });
  // Uses up the burst; the next write is then the first one over it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Add("Ann%40" + std::to_string(i), 10, 10).status, 200);
  ClientReply r = Add("Ann%409", 10, 10);
  EXPECT_EQ(r.status, 429);
  ASSERT_NE(r.Find("retry-after"), nullptr);
  // Every kind of write counts, a wrong code too (no guessing codes at speed); reads do not.
  EXPECT_EQ(client->Post("/analytics", "{}").status, 429);
  // The code is wrong and would otherwise give 403, so a 429 shows that the rate is checked before
  // the code.
  EXPECT_EQ(client->Get("/lb/" + std::string(44, 'x') + "/add/Ann%401/1/1/P1").status, 429);
  // Reading still works for the limited client, and the refused fourth name is not on the board.
  EXPECT_EQ(RankData::ParseBoard(Board()).size(), 3u);
}

TEST_P(ServiceTest, VersionStorePagesHealthAndMetrics) {
  // Two pairs show how the answer is built: keys and versions in turn, in the order of the config,
  // all joined by commas.
  Start([](ServerConfig& c) { c.versions = {{"TQD", "1.2"}, {"OTHER", "2.3"}}; });
  ClientReply v = client->Get("/Version");
  EXPECT_EQ(v.status, 200);
  EXPECT_EQ(v.body, "TQD,1.2,OTHER,2.3");
  for (const char* page : {"/store/polestrike", "/store/other"}) {
    ClientReply p = client->Get(page);
    EXPECT_EQ(p.status, 200);
    // Compares only the start, since a charset may follow the type.
    EXPECT_EQ(p.Find("content-type")->rfind("text/html", 0), 0u);
    EXPECT_NE(p.body.find("<title>"), std::string::npos);
  }
  EXPECT_EQ(client->Get("/healthz").body, "ok\n");
  Add("Ann%401", 10, 10);
  // This name lacks the @ and number and is refused, so the counters below must show one 200, one
  // 400, one bad_name and one committed write, with both requests in the duration count.
  Add("Ann", 10, 10);
  const std::string metrics = client->Get("/metrics").body;
  // The line feed in the pattern fixes the whole value: without it, a count of 10 would match as
  // well.
  EXPECT_NE(metrics.find("polestrike_requests_total{route=\"lb_add\",code=\"200\"} 1\n"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("polestrike_requests_total{route=\"lb_add\",code=\"400\"} 1\n"), std::string::npos);
  EXPECT_NE(metrics.find("polestrike_rejections_total{reason=\"bad_name\"} 1\n"), std::string::npos);
  EXPECT_NE(metrics.find("polestrike_request_duration_seconds_bucket{route=\"lb_add\",le=\"+Inf\"} 2\n"), std::string::npos);
  EXPECT_NE(metrics.find("polestrike_committed_writes_total 1\n"), std::string::npos);
}

namespace {

// Wraps events in a batch whose other fields are all valid, so a test that changes one thing is
// refused for that thing alone. An empty vector becomes an empty array, not a missing key.
Json Batch(const std::vector<Json>& events) {
  Json b = {{"app", "01EE30420E884A8BF25E33440B072F80"},
            {"install", "3f2a9c0e5b7d41f8a6c2e9b0d4f1a7c3"},
            {"version", "1.0"},
            {"channel", "TapTap"}};
  b["events"] = events;
  return b;
}

}  // namespace

TEST_P(ServiceTest, AnalyticsBatchesAreStoredOncePerEvent) {
  Start();
  // The three events cover each name the tests send: count carries a count and a level, the other
  // two carry a mode.
  const Json batch = Batch({{{"seq", 41}, {"time", 1766652000}, {"name", "count"}, {"count", 10}, {"level", 2}},
                            {{"seq", 42}, {"time", 1766652001}, {"name", "level_begin"}, {"mode", "Classic"}},
                            {{"seq", 43}, {"time", 1766652090}, {"name", "level_complete"}, {"mode", "Timed"}}});
  const std::vector<Header> json = {{"Content-Type", "application/json"}};
  ClientReply r = client->Post("/analytics", batch.dump(), json);
  ASSERT_EQ(r.status, 200) << r.body;
  // Both sides are parsed, so spacing and the order of keys in the reply don't matter.
  EXPECT_EQ(Json::parse(r.body), Json::parse(R"({"accepted": 3, "duplicates": 0})"));
  // The same batch again (its reply was lost on the way), then one that overlaps it.
  r = client->Post("/analytics", batch.dump(), json);
  EXPECT_EQ(Json::parse(r.body), Json::parse(R"({"accepted": 0, "duplicates": 3})"));
  // Event 43 is already stored and 44 is new, so the batch is neither refused nor stored whole:
  // one is accepted and one is a duplicate.
  const Json overlap = Batch({{{"seq", 43}, {"time", 1766652090}, {"name", "level_complete"}, {"mode", "Timed"}},
                              {{"seq", 44}, {"time", 1766652091}, {"name", "level_begin"}, {"mode", "Timed"}}});
  r = client->Post("/analytics", overlap.dump(), json);
  EXPECT_EQ(Json::parse(r.body), Json::parse(R"({"accepted": 1, "duplicates": 1})"));
  // A batch without events is valid and simply counts nothing.
  r = client->Post("/analytics", Batch({}).dump(), json);
  EXPECT_EQ(Json::parse(r.body), Json::parse(R"({"accepted": 0, "duplicates": 0})"));
}

TEST_P(ServiceTest, AnalyticsBatchesOutOfFormatGet400AndStoreNothing) {
  // Lowered so that four copies of one event are already too many.
  Start([](ServerConfig& c) { c.maxAnalyticsEvents = 3; });
  const Json good = {{"seq", 1}, {"time", 1766652000}, {"name", "level_begin"}, {"mode", "Classic"}};
  // Builds a valid batch and then sets one key of its outer object, either replacing a good value
  // or adding a key the service doesn't know.
  auto with = [&](const char* key, const Json& value) {
    Json b = Batch({good});
    b[key] = value;
    return b.dump();
  };
  // Does the same inside the single event. A null value removes the key instead, which is how the
  // "missing" case is made.
  auto event = [&](const char* key, const Json& value) {
    Json e = good;
    if (value.is_null()) e.erase(key);
    else e[key] = value;
    return Batch({e}).dump();
  };
  // As with the refused scores, `says` must name the part at fault. The 2000 nested brackets are
  // well-formed JSON and must be stopped for their depth, and the count event without its level
  // shows that the required keys depend on the event's name.
  struct Case {
    std::string body;
    const char* says;
  } cases[] = {
      {"not json", "JSON"},
      {"[1]", "object"},
      {std::string(2000, '[') + std::string(2000, ']'), "nests"},
      {with("app", "00000000000000000000000000000000"), "app"},
      {with("app", 5), "app"},
      {with("install", "3F2A9C0E5B7D41F8A6C2E9B0D4F1A7C3"), "install"},
      {with("install", "abc"), "install"},
      {with("version", ""), "version"},
      {with("channel", "Tap Tap"), "channel"},
      {with("events", "x"), "events"},
      {with("extra", 1), "unknown key"},
      {Batch({good, good, good, good}).dump(), "more than 3"},
      {event("seq", -1), "seq"},
      {event("seq", 1.5), "seq"},
      {event("seq", "1"), "seq"},
      {event("seq", nullptr), "missing"},
      {event("time", 99999999999), "time"},
      {event("name", "purchase"), "name"},
      {event("mode", "Endless"), "mode"},
      {event("extra", 1), "unknown key"},
      {Batch({{{"seq", 1}, {"time", 1}, {"name", "count"}, {"count", 10}}}).dump(), "level"},
      {Batch({{{"seq", 1}, {"time", 1}, {"name", "count"}, {"count", -3}, {"level", 1}}}).dump(), "count"},
      {"{\"app\": \"\xff\"}", "JSON"},
  };
  for (const Case& c : cases) {
    ClientReply r = client->Post("/analytics", c.body, {{"Content-Type", "application/json"}});
    // Bodies are cut to 80 characters in the message, as one of them is 4000 long.
    EXPECT_EQ(r.status, 400) << c.body.substr(0, 80) << ": " << r.body;
    EXPECT_NE(r.body.find(c.says), std::string::npos) << c.body.substr(0, 80) << ": " << r.body;
  }
  // Nothing of those was stored: the good event is new.
  ClientReply r = client->Post("/analytics", Batch({good}).dump());
  EXPECT_EQ(Json::parse(r.body), Json::parse(R"({"accepted": 1, "duplicates": 0})"));
  // Blanks alone aren't JSON either, so a 413 instead of a 400 shows that size is judged before
  // content.
  EXPECT_EQ(client->Post("/analytics", std::string(70000, ' ')).status, 413);
  EXPECT_EQ(client->Get("/analytics").status, 405);
}

TEST_P(ServiceTest, CrashReportsAreNumberedAndCheckedForTheirAppAndFirstLine) {
  Start();
  const std::string report =
      "polestrike-crash 1\nversion: 1.0\nsignal: 11 SIGSEGV\ntime: 1766652000\ninstall: 3f2a\nstack:\n"
      "#0 ./polestrike(_ZN6engine4Node6UpdateEv+0x2a) [0x55d0c1a2b3c4]\nlog:\n[info] version: 9.9\n";
  const Header app{"X-Crash-App", "a9635e784b"};
  ClientReply first = client->Post("/crash", report, {app, {"Content-Type", "text/plain; charset=utf-8"}});
  ASSERT_EQ(first.status, 200) << first.body;
  // A first line that ends in \r\n is accepted too, and so is a report without a Content-Type.
  ClientReply second = client->Post("/crash", "polestrike-crash 1\r\nversion: 1.0\r\n", {app});
  ASSERT_EQ(second.status, 200) << second.body;
  // Compared with the first number rather than a fixed one, so the test asks only that numbers
  // rise by one.
  EXPECT_EQ(Json::parse(second.body)["id"].get<long long>(), Json::parse(first.body)["id"].get<long long>() + 1);

  // An unknown app value and a missing header are both 403, even though the report itself is good.
  EXPECT_EQ(client->Post("/crash", report, {{"X-Crash-App", "0000000000"}}).status, 403);
  EXPECT_EQ(client->Post("/crash", report).status, 403);
  // These three come from the right app, so only the first line is at fault: another number,
  // nothing at all, and a space at the end. The line has to match exactly.
  EXPECT_EQ(client->Post("/crash", "polestrike-crash 2\n", {app}).status, 400);
  EXPECT_EQ(client->Post("/crash", "", {app}).status, 400);
  EXPECT_EQ(client->Post("/crash", "polestrike-crash 1 \n", {app}).status, 400);
  // The first line is valid and the body is 256 KiB plus the 19 bytes of that line, so only its
  // size can be the reason for the 413.
  EXPECT_EQ(client->Post("/crash", "polestrike-crash 1\n" + std::string(256 * 1024, 'x'), {app}).status, 413);
  // None of the refused ones took a number.
  ClientReply third = client->Post("/crash", report, {app});
  // A refused report that got as far as taking a number would leave a gap here, even if it was not
  // kept.
  EXPECT_EQ(Json::parse(third.body)["id"].get<long long>(), Json::parse(second.body)["id"].get<long long>() + 1);
}

// Without these lines the TEST_P bodies would not run at all. Both stores must pass the same
// tests, and the PostgreSQL set is skipped in SetUp where its programs are not installed.
INSTANTIATE_TEST_SUITE_P(Sqlite, ServiceTest, testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, ServiceTest, testing::Values(Backend::Postgres));
