// The service under load: keep-alive clients on loopback against the server in this process.
// Submissions per second with group commit beside the naive form (one commit per request), and
// the latency of board reads on a board of a million entries, alone and while some clients
// write, on SQLite and on PostgreSQL. Every scenario is bounded: POLESTRIKE_BENCH_CLIENTS
// clients (64) for POLESTRIKE_BENCH_SECONDS (3). Durable commits throughout.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "server/Config.h"
#include "server/Log.h"
#include "server/ServerApp.h"
#include "server/http/HttpClient.h"
#include "tests/server/Scratch.h"

using namespace server;

namespace {

enum class Db { Sqlite, Postgres };

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}
int Clients() { return EnvInt("POLESTRIKE_BENCH_CLIENTS", 64); }
double Seconds() { return EnvInt("POLESTRIKE_BENCH_SECONDS", 3); }

constexpr int BOARD_ENTRIES = 1000000;

// A fresh database, or empty (the benchmark is skipped) when PostgreSQL is not installed.
std::string Database(Db db, const servertest::TempDir& dir) {
  if (db == Db::Sqlite) return dir / "bench.db";
  servertest::PgCluster* pg = servertest::PgCluster::Shared();
  return pg ? pg->NewDatabase() : "";
}

ServerConfig Config(const std::string& db, bool groupCommit) {
  ServerConfig c = DefaultConfig();
  c.listen = "127.0.0.1:0";
  c.db = db;
  c.durable = true;
  c.groupCommit = groupCommit;
  c.writesPerSecond = 0;  // 64 clients from one address: the limit would measure itself
  c.readConnections = 16;
  c.boards[0].size = 100;
  return c;
}

// Fills the classic board with a million names, straight into the database.
void FillBoard(const std::string& db) {
  { OpenStore(db, {}); }  // the tables
  const std::string rows = std::to_string(BOARD_ENTRIES);
  if (db.rfind("postgresql://", 0) == 0) {
    PGconn* c = PQconnectdb(db.c_str());
    PQclear(PQexec(c, ("INSERT INTO runs SELECT 'classic', 'p' || g || '@' || g, (g::bigint * 7919 % 1000003)::int, "
                       "100 + g % 5000, 'P' || (1 + g % 3), 1700000000 + g FROM generate_series(1, " + rows + ") g")
                          .c_str()));
    PQclear(PQexec(c, "ANALYZE runs"));
    PQfinish(c);
  } else {
    sqlite3* s = nullptr;
    sqlite3_open(db.c_str(), &s);
    sqlite3_exec(s,
                 ("PRAGMA synchronous = OFF; BEGIN; WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                  rows + ") INSERT INTO runs SELECT 'classic', 'p' || x || '@' || x, (x * 7919) % 1000003, 100 + x % 5000, "
                         "'P' || (1 + x % 3), 1700000000 + x FROM c; COMMIT; ANALYZE;")
                     .c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(s);
  }
}

struct Load {
  long ok = 0, failed = 0;
  double seconds = 0;
  std::vector<float> latencyMs;
  double Percentile(double p) {
    if (latencyMs.empty()) return 0;
    std::sort(latencyMs.begin(), latencyMs.end());
    return latencyMs[std::min(latencyMs.size() - 1, size_t(p * double(latencyMs.size())))];
  }
};

// Every client sends requests on its kept-alive connection until the time is up; the latency
// of those whose client `measured(t)` is kept.
template <typename Target>
Load Drive(int port, Target target, const std::function<bool(int)>& measured = [](int) { return true; }) {
  std::atomic<bool> stop{false};
  std::vector<Load> perClient(static_cast<size_t>(Clients()));
  std::vector<std::thread> clients;
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < Clients(); ++t) {
    clients.emplace_back([&, t] {
      HttpClient client("127.0.0.1", port, 30);
      Load& mine = perClient[size_t(t)];
      for (int i = 0; !stop; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        ClientReply r = client.Get(target(t, i));
        if (measured(t))
          mine.latencyMs.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - sent).count());
        (r.status == 200 ? mine.ok : mine.failed)++;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(Seconds()));
  stop = true;
  for (std::thread& c : clients) c.join();
  Load all;
  all.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (Load& l : perClient) {
    all.ok += l.ok;
    all.failed += l.failed;
    all.latencyMs.insert(all.latencyMs.end(), l.latencyMs.begin(), l.latencyMs.end());
  }
  return all;
}

void Submissions(benchmark::State& state, Db db, bool groupCommit) {
  Log::SetQuiet(true);
  for (auto _ : state) {
    servertest::TempDir dir;
    const std::string address = Database(db, dir);
    if (address.empty()) {
      state.SkipWithError("PostgreSQL is not installed");
      return;
    }
    ServerApp app(Config(address, groupCommit));
    app.Start();
    const std::string add = "/lb/" + app.Config().boards[0].write + "/add/";
    // A new name each time: every request is a real insert and commit.
    Load load = Drive(app.Port(), [&](int t, int i) {
      return add + "b" + std::to_string(t) + "x" + std::to_string(i) + "%40" + std::to_string(i) + "/" +
             std::to_string(1 + (i * 31 + t) % 100000) + "/600/P1";
    });
    app.Stop();
    state.counters["submissions/s"] = double(load.ok) / load.seconds;
    state.counters["failed"] = double(load.failed);
    state.counters["p50_ms"] = load.Percentile(0.50);
    state.counters["p99_ms"] = load.Percentile(0.99);
    state.counters["writes/commit"] =
        app.GetMetrics().Commits() ? double(app.GetMetrics().CommittedWrites()) / double(app.GetMetrics().Commits()) : 0;
  }
}

// Reads of the top 100 of a million entries; with `writers`, that many of the clients post new
// runs meanwhile, so most reads find the board changed since the last one and read it afresh.
void TopReads(benchmark::State& state, Db db, int writers) {
  Log::SetQuiet(true);
  writers = std::min(writers, Clients() / 4);  // fewer clients: still mostly readers
  for (auto _ : state) {
    servertest::TempDir dir;
    const std::string address = Database(db, dir);
    if (address.empty()) {
      state.SkipWithError("PostgreSQL is not installed");
      return;
    }
    FillBoard(address);
    ServerApp app(Config(address, true));
    app.Start();
    const std::string read = "/lb/" + app.Config().boards[0].read + "/pipe";
    const std::string add = "/lb/" + app.Config().boards[0].write + "/add/";
    {
      HttpClient check("127.0.0.1", app.Port());
      ClientReply r = check.Get(read);
      if (std::count(r.body.begin(), r.body.end(), '\n') != 100) {
        state.SkipWithError("the board did not answer 100 entries");
        return;
      }
    }
    const std::uint64_t commitsBefore = app.GetMetrics().Commits();
    Load load = Drive(
        app.Port(),
        [&](int t, int i) {
          // Scores high enough to reach the top 100 now and then.
          return t < writers ? add + "w" + std::to_string(t) + "x" + std::to_string(i) + "%40" + std::to_string(i) + "/" +
                                   std::to_string(990000 + (i * 37 + t) % 20000) + "/3000/P2"
                             : read;
        },
        [writers](int t) { return t >= writers; });
    app.Stop();
    const double reads = double(load.latencyMs.size());
    state.counters["reads/s"] = reads / load.seconds;
    state.counters["failed"] = double(load.failed);
    state.counters["p50_ms"] = load.Percentile(0.50);
    state.counters["p99_ms"] = load.Percentile(0.99);
    state.counters["max_ms"] = load.Percentile(1.0);
    if (writers > 0) state.counters["commits/s"] = double(app.GetMetrics().Commits() - commitsBefore) / load.seconds;
  }
}

}  // namespace

BENCHMARK_CAPTURE(Submissions, sqlite_group_commit, Db::Sqlite, true)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Submissions, sqlite_naive, Db::Sqlite, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Submissions, postgres_group_commit, Db::Postgres, true)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Submissions, postgres_naive, Db::Postgres, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(TopReads, sqlite_top100_of_1M, Db::Sqlite, 0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(TopReads, sqlite_top100_of_1M_16_writing, Db::Sqlite, 16)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(TopReads, postgres_top100_of_1M, Db::Postgres, 0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(TopReads, postgres_top100_of_1M_16_writing, Db::Postgres, 16)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
