// The real program: what it acknowledged survives a kill -9, a SIGTERM answers and commits what
// is under way, and two processes on one PostgreSQL serve one board.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

#include "src/progress/RankData.h"
#include "tests/server/ServerTestSupport.h"

using namespace server;
using namespace servertest;

namespace {

class DurabilityTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // An empty address means this backend is not available here. Skipping within SetUp keeps the
    // test body from running at all.
    db = FreshDatabase(GetParam(), dir);
    if (db.empty()) GTEST_SKIP() << PgCluster::Missing();
  }
  // Port 0 takes any free port, which the tests then ask the process for. The very large
  // board_size keeps runs from dropping off the board, since ExpectOnBoard would count those as
  // lost.
  std::string Config(const std::string& database) const {
    return R"({"listen": "127.0.0.1:0", "db": ")" + database +
           R"(", "board_size": 1000000, "write_rate": {"per_second": 0}})";
  }

  // Clients write runs of names of their own until told to stop or a request fails; every run
  // the server acknowledged is kept here (name -> score).
  struct Storm {
    std::atomic<bool> stop{false};
    // Counts the entries of stored, so that WaitFor can poll without taking the mutex.
    std::atomic<int> acked{0};
    // Guards stored while the clients run; after Join the map is read without it.
    std::mutex mutex;
    std::map<std::string, int> stored;
    std::vector<std::thread> clients;

    void Start(int port, int count) {
      for (int t = 0; t < count; ++t) {
        // t is copied because each thread needs its own number after the loop has moved on. The
        // captured this means the Storm must stay in place until Join.
        clients.emplace_back([this, port, t] {
          HttpClient client("127.0.0.1", port, 30);
          for (int i = 0; !stop; ++i) {
            // No two runs share a name, so none replaces another and each acknowledged one must be
            // found. Client 3 at i = 12 writes "c3n12", sent with "%4012" and stored as
            // "c3n12@12".
            const std::string name = "c" + std::to_string(t) + "n" + std::to_string(i);
            // Scores stay within 1 to 5000: client 3 at i = 12 gives 1 + 87 = 88.
            const int score = 1 + (i * 7 + t) % 5000;
            ClientReply r = client.Get("/lb/" + Shipped().classicWrite + "/add/" + name + "%40" + std::to_string(i) +
                                       "/" + std::to_string(score) + "/" + std::to_string(10 + i % 100) + "/P1");
            // A run without a 200 is left out of stored. It may or may not have reached the
            // database, and the test makes no claim about it.
            if (r.status != 200) break;  // the server is gone
            std::lock_guard lock(mutex);
            stored[name + "@" + std::to_string(i)] = score;
            ++acked;
          }
        });
      }
    }
    // Gives up after 60000 sleeps of a millisecond, about a minute, and returns either way; a
    // caller that needs the count must check acked itself.
    void WaitFor(int n) {
      for (int i = 0; i < 60000 && acked < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Clients look at stop only between requests, so one already sent is still answered or fails,
    // and is recorded if acknowledged, before its thread ends.
    void Join() {
      stop = true;
      for (std::thread& c : clients) c.join();
    }
  };

  // Every acknowledged run is on the board of a server started afresh on the same database.
  void ExpectOnBoard(const std::map<std::string, int>& acked, const std::string& tag) {
    ServerProcess again(dir, Config(db), tag);
    ASSERT_TRUE(again.Started()) << again.Log();
    HttpClient client("127.0.0.1", again.Port(), 60);
    ClientReply board = client.Get("/lb/" + Shipped().classicRead + "/pipe");
    ASSERT_EQ(board.status, 200);
    std::map<std::string, int> found;
    for (const Detail& d : RankData::ParseBoard(board.body)) found[d.name] = d.score;
    int lost = 0;
    // A run with a changed score counts as lost too. Counting gives one message at the end instead
    // of one for each missing name.
    for (const auto& [name, score] : acked)
      if (found.count(name) == 0 || found[name] != score) ++lost;
    EXPECT_EQ(lost, 0) << "of " << acked.size() << " acknowledged runs";
  }

  TempDir dir;
  std::string db;
};

}  // namespace

TEST_P(DurabilityTest, AKillDuringAWriteStormLosesNoAcknowledgedRun) {
  ServerProcess server(dir, Config(db), "first");
  ASSERT_TRUE(server.Started()) << server.Log();
  Storm storm;
  storm.Start(server.Port(), 16);
  storm.WaitFor(400);
  ASSERT_GE(storm.acked, 400) << server.Log();
  // The clients are still writing at this point, since stop is set only in Join. A death by signal
  // is reported as in a shell: 128 + 9 = 137.
  EXPECT_EQ(server.Signal(SIGKILL), 128 + SIGKILL);
  storm.Join();
  ExpectOnBoard(storm.stored, "after_kill");
}

TEST_P(DurabilityTest, SigtermAnswersWhatIsUnderWayCommitsAndExitsCleanly) {
  ServerProcess server(dir, Config(db), "first");
  ASSERT_TRUE(server.Started()) << server.Log();
  Storm storm;
  storm.Start(server.Port(), 8);
  storm.WaitFor(200);
  // Exit code 0, unlike the 137 of a kill, shows that the program handled the signal and ended by
  // itself while requests were still coming in.
  EXPECT_EQ(server.Signal(SIGTERM), 0) << server.Log();
  storm.Join();
  EXPECT_NE(server.Log().find("stopped"), std::string::npos) << server.Log();
  ExpectOnBoard(storm.stored, "after_term");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, DurabilityTest, testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, DurabilityTest, testing::Values(Backend::Postgres));

TEST(PostgresTwoServers, TwoProcessesOnOneDatabaseServeOneBoard) {
  TempDir dir;
  PgCluster* pg = PgCluster::Shared();
  if (!pg) GTEST_SKIP() << PgCluster::Missing();
  const std::string db = pg->NewDatabase();
  auto config = [](const std::string& database) {
    return R"({"listen": "127.0.0.1:0", "db": ")" + database + R"(", "write_rate": {"per_second": 0}})";
  };
  // One reaches the database over its socket, the other over TCP, as a second machine would.
  ServerProcess a(dir, config(db), "a");
  ServerProcess b(dir, config(pg->TcpAddress(db)), "b");
  ASSERT_TRUE(a.Started()) << a.Log();
  ASSERT_TRUE(b.Started()) << b.Log();
  HttpClient ca("127.0.0.1", a.Port(), 30), cb("127.0.0.1", b.Port(), 30);
  const std::string add = "/lb/" + Shipped().classicWrite + "/add/";
  EXPECT_EQ(ca.Get(add + "Ann%401/100/50/P1").body, "stored\n");
  EXPECT_EQ(cb.Get(add + "Bo%402/300/50/P2").body, "stored\n");
  // The reply goes on after "kept", so only its start is compared. Server b did not take the 100
  // itself; refusing 90 shows that it judges by what the database holds.
  EXPECT_EQ(cb.Get(add + "Ann%401/90/10/P3").body.rfind("kept", 0), 0u);  // the better run came through the other
  EXPECT_EQ(cb.Get(add + "Ann%401/200/10/P3").body, "stored\n");
  const std::string read = "/lb/" + Shipped().classicRead + "/pipe";
  const std::string fromA = ca.Get(read).body, fromB = cb.Get(read).body;
  // Server a last wrote when Ann had 100. Agreeing with b now means a also shows the 200 and Bo's
  // run, both written through b.
  EXPECT_EQ(fromA, fromB);
  std::vector<Detail> board = RankData::ParseBoard(fromA);
  ASSERT_EQ(board.size(), 2u) << fromA;
  // The higher score comes first, 300 before 200, and Ann has one entry, with the role of her
  // better run.
  EXPECT_EQ(board[0].name, "Bo@2");
  EXPECT_EQ(board[1].name, "Ann@1");
  EXPECT_EQ(board[1].score, 200);
  EXPECT_EQ(board[1].role, "P3");
}

TEST(PostgresReconnect, ABrokenDatabaseConnectionFailsOneRequestAtMostAndIsMended) {
  PgCluster* pg = PgCluster::Shared();
  if (!pg) GTEST_SKIP() << PgCluster::Missing();
  const std::string db = pg->NewDatabase();
  LiveServer server(TestConfig(db));
  auto client = server.Client();
  const std::string add = "/lb/" + Shipped().classicWrite + "/add/";
  const std::string read = "/lb/" + Shipped().classicRead + "/pipe";
  ASSERT_EQ(client->Get(add + "Ann%401/100/50/P1").status, 200);
  // One write and one read before the cut make sure the server has already used its database for
  // both.
  ASSERT_EQ(client->Get(read).status, 200);

  // The database ends every session of the server, as a restart of it would.
  PGconn* admin = PQconnectdb(db.c_str());
  // The filter spares this admin session and the other databases of the shared cluster, so only
  // the server under test loses its connections.
  PQclear(PQexec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
  PQfinish(admin);

  int failed = 0, status = 0;
  // The loop ends at the first 200. Sending the same run again is harmless, as a name has one
  // entry on the board.
  for (int i = 0; i < 5 && status != 200; ++i) {
    status = client->Get(add + "Bo%402/300/50/P2").status;
    if (status != 200) {
      EXPECT_EQ(status, 503);
      ++failed;
    }
  }
  EXPECT_EQ(status, 200);
  EXPECT_LE(failed, 1);
  ClientReply board;
  // Reads may fail a few times while the connection is mended; their failures are not counted,
  // only a success within ten tries is required.
  for (int i = 0; i < 10 && board.status != 200; ++i) board = client->Get(read);
  ASSERT_EQ(board.status, 200);
  std::vector<Detail> entries = RankData::ParseBoard(board.body);
  // Ann's run from before the cut is still there, and the repeated attempts left a single entry
  // for Bo.
  ASSERT_EQ(entries.size(), 2u) << board.body;
  EXPECT_EQ(entries[0].name, "Bo@2");
}
