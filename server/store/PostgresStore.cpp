#include "server/store/PostgresStore.h"

#include <libpq-fe.h>

#include <cstring>

namespace server {
namespace {

// Two processes starting at once must not both create the tables: the first holds this lock.
const char* SCHEMA = R"sql(
SELECT pg_advisory_lock(864201);
CREATE TABLE IF NOT EXISTS runs (
  board TEXT NOT NULL, name TEXT COLLATE "C" NOT NULL, score INTEGER NOT NULL, tenths INTEGER NOT NULL,
  role TEXT NOT NULL, at BIGINT NOT NULL,
  PRIMARY KEY (board, name));
CREATE INDEX IF NOT EXISTS runs_rank ON runs (board, score DESC, tenths, at, name);
CREATE TABLE IF NOT EXISTS events (
  install TEXT NOT NULL, seq BIGINT NOT NULL, time BIGINT NOT NULL, name TEXT NOT NULL,
  mode TEXT, count INTEGER, level INTEGER, version TEXT NOT NULL, channel TEXT NOT NULL,
  received BIGINT NOT NULL,
  PRIMARY KEY (install, seq));
CREATE TABLE IF NOT EXISTS crashes (
  id BIGSERIAL PRIMARY KEY, version TEXT NOT NULL, signal TEXT NOT NULL,
  received BIGINT NOT NULL, report BYTEA NOT NULL);
SELECT pg_advisory_unlock(864201);
)sql";

const std::string UPSERT_RUN = std::string(
    "INSERT INTO runs (board, name, score, tenths, role, at) VALUES ($1, $2, $3::integer, $4::integer, $5, $6::bigint) "
    "ON CONFLICT (board, name) DO UPDATE SET score = excluded.score, tenths = excluded.tenths, "
    "role = excluded.role, at = excluded.at") + sql::RUN_BETTER;
const char* INSERT_EVENT =
    "INSERT INTO events (install, seq, time, name, mode, count, level, version, channel, received) "
    "VALUES ($1, $2::bigint, $3::bigint, $4, $5, $6::integer, $7::integer, $8, $9, $10::bigint) "
    "ON CONFLICT (install, seq) DO NOTHING";
const char* INSERT_CRASH =
    "INSERT INTO crashes (version, signal, received, report) VALUES ($1, $2, $3::bigint, $4::bytea) RETURNING id";
const std::string TOP = std::string("SELECT name, score, tenths, role, at FROM runs WHERE board = $1") + sql::TOP_ORDER +
                        " LIMIT $2::integer";

struct Result {
  PGresult* r;
  explicit Result(PGresult* res) : r(res) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  ExecStatusType Status() const { return r ? PQresultStatus(r) : PGRES_FATAL_ERROR; }
};

std::string FirstLine(const char* message) {
  std::string s = message ? message : "";
  size_t nl = s.find('\n');
  return nl == std::string::npos ? s : s.substr(0, nl);
}

}  // namespace

struct PostgresStore::Connection {
  PGconn* conn = nullptr;
  bool writer = false;
  bool durable = true;

  ~Connection() { PQfinish(conn); }

  [[noreturn]] void Fail(const std::string& what) const {
    throw StoreError("postgresql: " + what + ": " + FirstLine(conn ? PQerrorMessage(conn) : "out of memory"));
  }
  void Exec(const char* sqlText) const {
    // A script of several statements reports on its last one.
    Result res(PQexec(conn, sqlText));
    if (res.Status() != PGRES_TUPLES_OK && res.Status() != PGRES_COMMAND_OK) Fail("a statement failed");
  }
  void Prepare(const char* name, const std::string& sqlText) const {
    Result res(PQprepare(conn, name, sqlText.c_str(), 0, nullptr));
    if (res.Status() != PGRES_COMMAND_OK) Fail("cannot prepare a statement");
  }
  // Prepared statements and session settings, again after each reconnection.
  void SetUp() const {
    PQsetClientEncoding(conn, "UTF8");
    Exec(durable ? "SET synchronous_commit = on" : "SET synchronous_commit = off");
    if (writer) {
      Prepare("upsert_run", UPSERT_RUN);
      Prepare("insert_event", INSERT_EVENT);
      Prepare("insert_crash", INSERT_CRASH);
    } else {
      Prepare("top", TOP);
    }
  }
  // Opens the connection again when it broke (the database restarted, the network dropped).
  void Ensure() {
    if (PQstatus(conn) == CONNECTION_OK) return;
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK) Fail("the database cannot be reached");
    SetUp();
  }
  Result Run(const char* name, const std::vector<const char*>& values, const std::vector<int>& lengths = {},
             const std::vector<int>& formats = {}) const {
    return Result(PQexecPrepared(conn, name, int(values.size()), values.data(), lengths.empty() ? nullptr : lengths.data(),
                                 formats.empty() ? nullptr : formats.data(), 0));
  }
};

PostgresStore::PostgresStore(const std::string& address, const StoreOptions& options)
    : address_(address), options_(options) {
  writer_ = Open(true);
  writer_->Exec(SCHEMA);
  writer_->SetUp();
  const char* host = PQhost(writer_->conn);
  describe_ = std::string("postgresql database \"") + PQdb(writer_->conn) + "\" on " + (host && *host ? host : "local socket") +
              (host && host[0] == '/' ? "" : std::string(":") + PQport(writer_->conn)) +
              (options.durable ? " (durable)" : " (survives crashes of this server, not of the database)");
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::Open(bool writer) const {
  auto c = std::make_unique<Connection>();
  c->writer = writer;
  c->durable = options_.durable;
  c->conn = PQconnectdb(address_.c_str());
  if (!c->conn || PQstatus(c->conn) != CONNECTION_OK) c->Fail("cannot connect");
  if (!writer) c->SetUp();
  return c;
}

std::string PostgresStore::Describe() const { return describe_; }

void PostgresStore::Apply(const std::vector<WriteOp*>& ops) {
  Connection& c = *writer_;
  c.Ensure();
  c.Exec("BEGIN");
  try {
    for (WriteOp* op : ops) {
      if (auto* run = std::get_if<RunRecord>(&op->what)) {
        std::string score = std::to_string(run->score), tenths = std::to_string(run->tenths), at = std::to_string(run->at);
        Result res = c.Run("upsert_run", {run->board.c_str(), run->name.c_str(), score.c_str(), tenths.c_str(),
                                          run->role.c_str(), at.c_str()});
        if (res.Status() != PGRES_COMMAND_OK) c.Fail("cannot store a run");
        op->stored = std::strcmp(PQcmdTuples(res.r), "0") != 0;
      } else if (auto* batch = std::get_if<AnalyticsBatch>(&op->what)) {
        op->accepted = op->duplicates = 0;
        const std::string received = std::to_string(batch->received);
        for (const AnalyticsEvent& e : batch->events) {
          std::string seq = std::to_string(e.seq), time = std::to_string(e.time), count = std::to_string(e.count),
                      level = std::to_string(e.level);
          const bool isCount = e.name == "count";
          Result res = c.Run("insert_event", {batch->install.c_str(), seq.c_str(), time.c_str(), e.name.c_str(),
                                              isCount ? nullptr : e.mode.c_str(), isCount ? count.c_str() : nullptr,
                                              isCount ? level.c_str() : nullptr, batch->version.c_str(),
                                              batch->channel.c_str(), received.c_str()});
          if (res.Status() != PGRES_COMMAND_OK) c.Fail("cannot store an analytics event");
          (std::strcmp(PQcmdTuples(res.r), "0") != 0 ? op->accepted : op->duplicates)++;
        }
      } else if (auto* crash = std::get_if<CrashRecord>(&op->what)) {
        const std::string received = std::to_string(crash->received);
        Result res = c.Run("insert_crash", {crash->version.c_str(), crash->signal.c_str(), received.c_str(), crash->report.data()},
                           {0, 0, 0, int(crash->report.size())}, {0, 0, 0, 1});
        if (res.Status() != PGRES_TUPLES_OK || PQntuples(res.r) != 1) c.Fail("cannot store a crash report");
        op->crashId = std::stoll(PQgetvalue(res.r, 0, 0));
      }
    }
    Result commit(PQexec(c.conn, "COMMIT"));
    // A transaction that failed on the way answers COMMIT with ROLLBACK.
    if (commit.Status() != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(commit.r), "COMMIT") != 0) c.Fail("the commit failed");
  } catch (...) {
    if (PQstatus(c.conn) == CONNECTION_OK && PQtransactionStatus(c.conn) != PQTRANS_IDLE) PQclear(PQexec(c.conn, "ROLLBACK"));
    throw;
  }
}

std::unique_ptr<PostgresStore::Connection> PostgresStore::Borrow() {
  std::unique_lock lock(readersMutex_);
  for (;;) {
    if (!idleReaders_.empty()) {
      auto c = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return c;
    }
    if (readersOpen_ < options_.readConnections) {
      ++readersOpen_;
      lock.unlock();
      try {
        return Open(false);
      } catch (...) {
        lock.lock();
        --readersOpen_;
        throw;
      }
    }
    readerFree_.wait(lock);
  }
}

void PostgresStore::Return(std::unique_ptr<Connection> c) {
  std::lock_guard lock(readersMutex_);
  idleReaders_.push_back(std::move(c));
  readerFree_.notify_one();
}

std::vector<RunRecord> PostgresStore::Top(const std::string& board, int limit) {
  std::unique_ptr<Connection> c = Borrow();
  struct Back {
    PostgresStore* self;
    std::unique_ptr<Connection>& c;
    ~Back() { self->Return(std::move(c)); }
  } back{this, c};
  c->Ensure();
  const std::string limitText = std::to_string(limit);
  Result res = c->Run("top", {board.c_str(), limitText.c_str()});
  if (res.Status() != PGRES_TUPLES_OK) c->Fail("cannot read a board");
  std::vector<RunRecord> out;
  const int rows = PQntuples(res.r);
  out.reserve(size_t(rows));
  for (int i = 0; i < rows; ++i) {
    RunRecord r;
    r.board = board;
    r.name.assign(PQgetvalue(res.r, i, 0), size_t(PQgetlength(res.r, i, 0)));
    r.score = std::int32_t(std::stol(PQgetvalue(res.r, i, 1)));
    r.tenths = std::int32_t(std::stol(PQgetvalue(res.r, i, 2)));
    r.role.assign(PQgetvalue(res.r, i, 3), size_t(PQgetlength(res.r, i, 3)));
    r.at = std::stoll(PQgetvalue(res.r, i, 4));
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace server
