// Analytics against a local service: the batch on the wire, what each reply does to the queue,
// the bound of the queue, the player's switch and the empty address.
#include "src/services/Analytics.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "AppVersion.h"
#include "ServiceFixture.h"
#include "engine/platform/Clock.h"
#include "src/services/InstallId.h"

namespace {

using Json = nlohmann::json;
using servicetest::LocalService;
using servicetest::ServiceTest;

// Sent as the app value of a batch, so the first test can compare it with what arrives on the
// wire.
constexpr const char* APP_ID = "0123456789ABCDEF0123456789ABCDEF";

// The clock is held at one moment so event times can be compared as plain numbers. The queue file
// lies under the fixture's own directory, which lets a test read it or plant one.
class AnalyticsTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    engine::Clock::SetForTests({2025, 12, 25, 9, 0, 0});
  }
  void TearDown() override {
    // The fixed clock is global, so it is given back here; otherwise later tests would start at
    // the same frozen moment.
    engine::Clock::UseSystemClock();
    ServiceTest::TearDown();
  }
  // A new process, as far as analytics can tell: what is in memory goes, the files stay.
  void Restart(const std::string& url) {
    Analytics::Reset();
    Analytics::Start(APP_ID, "TapTap", url);
  }
  // Gives the whole file as text. A missing file reads as an empty string, so a comparison with ""
  // holds for a removed queue as well as an emptied one.
  std::string QueueFile() const {
    std::ifstream in(dir / "analytics" / "queue.jsonl");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Frames of the fixed clock (unscaled time moves 1/60 s a frame), with real time for replies.
  void Frames(int n) {
    // The sleep falls on frames 0, 60, 120 and so on: Frames(120) moves game time by two seconds
    // but sleeps twice, about 2 ms.
    for (int i = 0; i < n; ++i) {
      engine::App::Step(1);
      if (i % 60 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static std::vector<Json> Events(const LocalService::Request& r) {
    Json batch = Json::parse(r.body);
    return batch["events"].get<std::vector<Json>>();
  }
};

TEST_F(AnalyticsTest, EventsQueuedOfflineGoOutInOneBatchOnceTheServiceAnswers) {
  Restart(servicetest::ClosedUrl("/analytics"));
  Analytics::Count(1, 1);
  Analytics::MissionBegin("Classic");
  Analytics::MissionComplete("Classic");
  EXPECT_EQ(Analytics::QueuedCount(), 3u);
  Frames(120);
  EXPECT_EQ(Analytics::QueuedCount(), 3u) << "kept while nobody answers";
  const std::string queued = QueueFile();
  // An event takes one line ended by a newline, so three newlines stand for the three events.
  EXPECT_EQ(std::count(queued.begin(), queued.end(), '\n'), 3);

  LocalService service;
  // Memory is wiped here, so the events that reach the service can have come only from the file.
  Restart(service.Url("/analytics"));
  ASSERT_TRUE(StepUntil([&] { return Analytics::QueuedCount() == 0; }));
  ASSERT_EQ(service.Count(), 1u);
  const LocalService::Request r = service.Requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/analytics");
  EXPECT_EQ(r.headers.find("Content-Type")->second, "application/json");
  Json batch = Json::parse(r.body);
  EXPECT_EQ(batch["app"], APP_ID);
  EXPECT_EQ(batch["install"], InstallId::Get());
  EXPECT_TRUE(InstallId::IsValid(batch["install"]));
  EXPECT_EQ(batch["version"], APP_VERSION);
  EXPECT_EQ(batch["channel"], "TapTap");
  // 1766653200 is 9:00:00 UTC on 25 December 2025, the moment set in SetUp. Parsed values are
  // compared, so the order of keys within an event does not matter, but the order of events does.
  const Json expected = Json::parse(R"([
    {"seq": 1, "time": 1766653200, "name": "count", "count": 1, "level": 1},
    {"seq": 2, "time": 1766653200, "name": "level_begin", "mode": "Classic"},
    {"seq": 3, "time": 1766653200, "name": "level_complete", "mode": "Classic"}])");
  EXPECT_EQ(batch["events"], expected);
  EXPECT_EQ(QueueFile(), "");

  // Numbers are never handed out twice, across restarts too.
  Restart(service.Url("/analytics"));
  // Events 1 to 3 have left both memory and the queue file, yet this one must get 4: the last
  // number has to outlive the events that carried it.
  Analytics::MissionBegin("Timed");
  ASSERT_TRUE(StepUntil([&] { return service.Count() == 2; }));
  EXPECT_EQ(Events(service.Requests()[1])[0]["seq"], 4);
}

TEST_F(AnalyticsTest, TheReplyDecidesWhetherABatchIsDroppedOrTriedAgainLater) {
  struct Case {
    int status;
    bool dropped;
  } cases[] = {{200, true}, {400, true}, {413, true}, {429, false}, {503, false}};
  // A pass ends with an empty queue, either dropped at once or drained by the final 200, so the
  // counts in the next pass speak of its own event alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    LocalService service;
    service.Answer(c.status);
    Restart(service.Url("/a"));
    Analytics::MissionBegin("Timed");
    // For a kept batch the queue stands at 1 from the start, so this wait can end when the request
    // arrives, before its reply is handled. The 60 frames after it give the reply time to take
    // effect.
    ASSERT_TRUE(StepUntil([&] { return service.Count() == 1 && Analytics::QueuedCount() == (c.dropped ? 0u : 1u); }));
    Frames(60);
    EXPECT_EQ(Analytics::QueuedCount(), c.dropped ? 0u : 1u);
    if (c.dropped) {
      // 20 s is longer than the first pause of 15 s, so a batch wrongly held for another try would
      // show up as a second request.
      Frames(60 * 20);
      EXPECT_EQ(service.Count(), 1u) << "nothing is sent again";
      continue;
    }
    // Tried again after a pause that grows: 15 s, then 30 s.
    Frames(60 * 14);
    EXPECT_EQ(service.Count(), 1u);
    ASSERT_TRUE(StepUntil([&] { return service.Count() == 2; }));
    // 29 s is beyond the first pause and short of the second, so a pause that stayed at 15 s would
    // fail here.
    Frames(60 * 29);
    EXPECT_EQ(service.Count(), 2u);
    service.Answer(200);
    ASSERT_TRUE(StepUntil([&] { return Analytics::QueuedCount() == 0; }));
    EXPECT_EQ(service.Count(), 3u);
  }
}

TEST_F(AnalyticsTest, TheQueueKeepsTheNewestAndBatchesStayWithinTheServiceLimits) {
  Restart(servicetest::ClosedUrl("/a"));
  const int extra = 5;
  // Numbers run from 1 to MAX_QUEUED + 5. With room for MAX_QUEUED, events 1 to 5 fall out and the
  // first one sent must be 6, which is 1 + extra.
  for (int i = 0; i < int(Analytics::MAX_QUEUED) + extra; ++i) Analytics::MissionBegin(i % 2 ? "Classic" : "Timed");
  EXPECT_EQ(Analytics::QueuedCount(), Analytics::MAX_QUEUED);

  LocalService service;
  Restart(service.Url("/a"));
  EXPECT_EQ(Analytics::QueuedCount(), Analytics::MAX_QUEUED) << "the file holds what memory held";
  ASSERT_TRUE(StepUntil([&] { return Analytics::QueuedCount() == 0; }));
  std::vector<Json> all;
  // How many batches it takes is left open. Both limits, bytes and events, are checked on each,
  // and the contents are joined in the order the service recorded them.
  for (const auto& r : service.Requests()) {
    EXPECT_LE(r.body.size(), Analytics::MAX_BATCH_BYTES);
    std::vector<Json> events = Events(r);
    EXPECT_LE(events.size(), Analytics::MAX_BATCH_EVENTS);
    all.insert(all.end(), events.begin(), events.end());
  }
  ASSERT_EQ(all.size(), Analytics::MAX_QUEUED);
  EXPECT_EQ(all.front()["seq"], 1 + extra) << "the oldest went";
  // Steps of exactly one show that nothing was lost, doubled or reordered between batches.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i]["seq"], all[i - 1]["seq"].get<int>() + 1);
}

TEST_F(AnalyticsTest, SwitchedOffByThePlayerOrByAnEmptyAddressNothingIsKeptOrSent) {
  LocalService service;
  Restart(servicetest::ClosedUrl("/a"));
  Analytics::MissionBegin("Classic");
  ASSERT_TRUE(Analytics::IsEnabled()) << "on until the player says otherwise";

  Analytics::SetEnabled(false);
  EXPECT_EQ(Analytics::QueuedCount(), 0u) << "what waited is dropped";
  EXPECT_EQ(QueueFile(), "");
  // This address does answer, so silence from here on is the work of the switch and not of a dead
  // connection.
  Restart(service.Url("/a"));
  Analytics::MissionBegin("Classic");
  Frames(120);
  EXPECT_EQ(Analytics::QueuedCount(), 0u);
  EXPECT_EQ(service.Count(), 0u);
  // The save is read again from disk, so the flag cannot be a leftover in memory.
  SaveManager::Reset();
  SaveManager::LoadAsset();
  EXPECT_FALSE(Analytics::IsEnabled()) << "the switch is in the save file";

  Analytics::SetEnabled(true);
  Restart("");
  Analytics::Count(3, 1);
  Frames(60);
  EXPECT_EQ(Analytics::QueuedCount(), 0u);
  EXPECT_EQ(QueueFile(), "");
  Restart(service.Url("/a"));
  Analytics::Count(4, 1);
  ASSERT_TRUE(StepUntil([&] { return service.Count() == 1; }));
}

TEST_F(AnalyticsTest, ADamagedQueueLosesOnlyItsDamagedLines) {
  // Written before the restart that loads it. Two lines are bad in different ways: one is no JSON
  // at all, the other parses but has no seq and no time.
  std::filesystem::create_directories(dir / "analytics");
  std::ofstream(dir / "analytics" / "queue.jsonl")
      << R"({"seq":7,"time":1,"name":"level_begin","mode":"Timed"})" << "\n"
      << "{not json\n"
      << R"({"name":"level_begin"})" << "\n"
      << R"({"seq":9,"time":2,"name":"level_complete","mode":"Timed"})" << "\n";
  LocalService service;
  Restart(service.Url("/a"));
  EXPECT_EQ(Analytics::QueuedCount(), 2u);
  EXPECT_TRUE(Logged("2 damaged lines"));
  Analytics::MissionBegin("Classic");
  ASSERT_TRUE(StepUntil([&] { return Analytics::QueuedCount() == 0; }));
  std::vector<Json> sent;
  // The new event may travel with the old ones or in a later batch, so the numbers are gathered
  // over all requests. The highest kept is 9, which makes the new one 10.
  for (const auto& r : service.Requests())
    for (const Json& e : Events(r)) sent.push_back(e["seq"]);
  EXPECT_EQ(sent, (std::vector<Json>{7, 9, 10})) << "new numbers follow the highest kept";
}

}  // namespace
