/*
 * Keeps runs, analytics events and crash reports in PostgreSQL through one writing connection and
 * a pool of reading ones. Apply puts a group of writes into a single transaction, sends it through
 * Pipeline and fills in each op's result from the replies, or throws StoreError. Top and
 * BoardVersion borrow a reader, run one prepared statement and give the reader back even when they
 * throw. Before use, Ensure reopens a connection known to be broken and prepares its statements
 * again. The writer has no lock of its own, so calls to Apply must come one at a time.
 */
#include "server/store/PostgresStore.h"

#include <libpq-fe.h>

#include <cstring>
#include <functional>
#include <set>

namespace server {
namespace {

// Two processes starting at once must not both create the tables: the first holds this lock.
const char* SCHEMA = R"sql(
SET client_min_messages = warning;
SELECT pg_advisory_lock(864201);
CREATE TABLE IF NOT EXISTS runs (
  board TEXT NOT NULL, name TEXT COLLATE "C" NOT NULL, score INTEGER NOT NULL, tenths INTEGER NOT NULL,
  role TEXT NOT NULL, at BIGINT NOT NULL,
  PRIMARY KEY (board, name));
CREATE INDEX IF NOT EXISTS runs_top ON runs (board, score DESC, tenths, at, name) INCLUDE (role);
CREATE TABLE IF NOT EXISTS events (
  install TEXT NOT NULL, seq BIGINT NOT NULL, time BIGINT NOT NULL, name TEXT NOT NULL,
  mode TEXT, count INTEGER, level INTEGER, version TEXT NOT NULL, channel TEXT NOT NULL,
  received BIGINT NOT NULL,
  PRIMARY KEY (install, seq));
-- One row a board, bumped by every transaction that changes the board: the servers sharing
-- the database answer a read from memory while it holds still.
CREATE TABLE IF NOT EXISTS board_versions (board TEXT PRIMARY KEY, version BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS crashes (
  id BIGSERIAL PRIMARY KEY, version TEXT NOT NULL, signal TEXT NOT NULL,
  received BIGINT NOT NULL, report BYTEA NOT NULL);
SELECT pg_advisory_unlock(864201);
)sql";

// Parameters are sent as text with no types declared, so the casts fix how the server reads them.
// When a conflict leaves the old row in place, the reply counts 0 rows, which Apply turns into
// stored = false.
const std::string UPSERT_RUN = std::string(
    "INSERT INTO runs (board, name, score, tenths, role, at) VALUES ($1, $2, $3::integer, $4::integer, $5, $6::bigint) "
    "ON CONFLICT (board, name) DO UPDATE SET score = excluded.score, tenths = excluded.tenths, "
    "role = excluded.role, at = excluded.at") + sql::RUN_BETTER;
// An event is known by install and seq: sent again, it inserts nothing and counts 0 rows, which is
// how Apply tells duplicates.
const char* INSERT_EVENT =
    "INSERT INTO events (install, seq, time, name, mode, count, level, version, channel, received) "
    "VALUES ($1, $2::bigint, $3::bigint, $4, $5, $6::integer, $7::integer, $8, $9, $10::bigint) "
    "ON CONFLICT (install, seq) DO NOTHING";
const char* INSERT_CRASH =
    "INSERT INTO crashes (version, signal, received, report) VALUES ($1, $2, $3::bigint, $4::bytea) RETURNING id";
const char* BUMP_VERSION =
    "INSERT INTO board_versions (board, version) VALUES ($1, 1) "
    "ON CONFLICT (board) DO UPDATE SET version = board_versions.version + 1";
const char* BOARD_VERSION = "SELECT version FROM board_versions WHERE board = $1";
const std::string TOP = std::string("SELECT name, score, tenths, role, at FROM runs WHERE board = $1") + sql::TOP_ORDER +
                        " LIMIT $2::integer";

// Owns one reply and clears it at the end of the scope; copying is off since two owners would
// clear it twice. libpq gives null when it could not even make a reply, and Status reports that as
// a fatal error.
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
  bool fresh = false;  // a new session, without the prepared statements yet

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
    Exec("DEALLOCATE ALL");  // a set-up cut short may have left some behind
    Exec(durable ? "SET synchronous_commit = on" : "SET synchronous_commit = off");
    if (writer) {
      Prepare("upsert_run", UPSERT_RUN);
      Prepare("insert_event", INSERT_EVENT);
      Prepare("insert_crash", INSERT_CRASH);
      Prepare("bump_version", BUMP_VERSION);
    } else {
      Prepare("top", TOP);
      Prepare("board_version", BOARD_VERSION);
    }
  }
  // Opens the connection again when it broke (the database restarted, the network dropped).
  void Ensure() {
    // PQstatus does not ask the network: a link lost while idle shows only when a statement fails,
    // and the next Ensure then reconnects.
    if (PQstatus(conn) != CONNECTION_OK) {
      PQreset(conn);
      if (PQstatus(conn) != CONNECTION_OK) Fail("the database cannot be reached");
      fresh = true;
    }
    // The flag is cleared only after SetUp returns, so a set-up that throws is repeated on the
    // next use.
    if (fresh) {
      SetUp();
      fresh = false;
    }
  }
  // Empty lengths and formats mean that all values are text ended by a zero byte; a null pointer
  // is an SQL NULL. Nothing is thrown for a failed statement: the caller must check Status.
  Result Run(const char* name, const std::vector<const char*>& values, const std::vector<int>& lengths = {},
             const std::vector<int>& formats = {}) const {
    return Result(PQexecPrepared(conn, name, int(values.size()), values.data(), lengths.empty() ? nullptr : lengths.data(),
                                 formats.empty() ? nullptr : formats.data(), 0));
  }
};

PostgresStore::PostgresStore(const std::string& address, const StoreOptions& options)
    : address_(address), options_(options) {
  writer_ = Open(true);
  // The tables come before SetUp because preparing a statement fails on a table that does not
  // exist. That is why Open leaves the writer's set-up to this constructor, while readers, opened
  // later, are set up at once.
  writer_->Exec(SCHEMA);
  writer_->SetUp();
  // The description uses database, host and port, not address_. A host beginning with '/' is a
  // socket folder and gets no port; host db1 with port 5432 reads "on db1:5432".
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

namespace {

// Statements sent one after the other without waiting, their replies read afterwards in order:
// a group of writes costs one round trip to the database, not one per statement. Replies are
// read every few hundred statements, so neither side's buffers can fill up and stall the other.
class Pipeline {
 public:
  using OnReply = std::function<bool(PGresult*)>;  // false: the statement failed

  // The first error stays in error_ and turns later Sends into nothing, so a caller can send a
  // whole group and ask once, in Finish.
  explicit Pipeline(PGconn* conn) : conn_(conn) {
    if (!PQenterPipelineMode(conn_)) error_ = "cannot send statements together";
  }
  // A leading '!' marks plain SQL, such as BEGIN; anything else names a prepared statement. The
  // callback runs when replies are read, at the latest in Finish, so what it captures must live
  // until then.
  void Send(const char* statement, const std::vector<const char*>& values, OnReply onReply,
            const std::vector<int>& lengths = {}, const std::vector<int>& formats = {}) {
    if (!error_.empty()) return;
    bool sent = statement[0] == '!'
                    ? PQsendQueryParams(conn_, statement + 1, 0, nullptr, nullptr, nullptr, nullptr, 0)
                    : PQsendQueryPrepared(conn_, statement, int(values.size()), values.data(),
                                          lengths.empty() ? nullptr : lengths.data(), formats.empty() ? nullptr : formats.data(), 0);
    if (!sent) {
      error_ = FirstLine(PQerrorMessage(conn_));
      return;
    }
    waiting_.push_back(std::move(onReply));
    // A pipeline of 600 statements, BEGIN and COMMIT included, is read after the 256th and the
    // 512th; Finish reads the last 88.
    if (waiting_.size() >= 256) {
      // Without a sync point the server may hold replies back; the flush request makes it send
      // them, so the reading below does not wait for ever.
      PQsendFlushRequest(conn_);
      PQflush(conn_);
      ReadReplies();
    }
  }
  // Ends the pipeline; the empty text when every statement did what it should.
  std::string Finish() {
    // The sync point closes the group. Its own reply comes behind those of the statements, so it
    // is read last.
    if (error_.empty() && !PQpipelineSync(conn_)) error_ = FirstLine(PQerrorMessage(conn_));
    if (error_.empty()) ReadReplies();
    if (error_.empty()) {
      PGresult* sync = PQgetResult(conn_);
      if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC) error_ = "the database did not confirm the group";
      PQclear(sync);
    }
    if (!PQexitPipelineMode(conn_)) {
      // Replies left unread: start the connection afresh rather than guess where it stands.
      PQreset(conn_);
      reset_ = true;
      if (error_.empty()) error_ = "the connection was left mid-group";
    }
    return error_;
  }
  bool WasReset() const { return reset_; }

 private:
  // Replies come in the order of sending, which is the order of waiting_. After a failed statement
  // the loop goes on, to consume the replies of those behind it; they answer as aborted, so only
  // the first error, the real cause, is kept.
  void ReadReplies() {
    for (OnReply& onReply : waiting_) {
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        if (error_.empty()) error_ = FirstLine(PQerrorMessage(conn_));
        break;
      }
      const bool ok = onReply(r);
      if (!ok && error_.empty()) {
        const char* message = PQresultErrorMessage(r);
        error_ = message && *message ? FirstLine(message) : "a statement did not do what it should";
      }
      PQclear(r);
      while (PGresult* more = PQgetResult(conn_)) PQclear(more);  // a statement's replies end with a null
    }
    waiting_.clear();
  }

  PGconn* conn_;
  std::string error_;
  bool reset_ = false;
  std::vector<OnReply> waiting_;
};

// Fits statements that return no rows; insert_crash, with its RETURNING, answers PGRES_TUPLES_OK
// and has its own check.
bool Done(PGresult* r) { return PQresultStatus(r) == PGRES_COMMAND_OK; }
bool Changed(PGresult* r) { return std::strcmp(PQcmdTuples(r), "0") != 0; }

}  // namespace

// The ops are stored together or not at all. Results are written through the op pointers while
// replies are read, possibly before the commit, so they count only if this returns without
// throwing.
void PostgresStore::Apply(const std::vector<WriteOp*>& ops) {
  Connection& c = *writer_;
  c.Ensure();
  Pipeline p(c.conn);
  p.Send("!BEGIN", {}, Done);
  // Parameter texts are copied into the outgoing message by each Send.
  for (WriteOp* op : ops) {
    if (auto* run = std::get_if<RunRecord>(&op->what)) {
      std::string score = std::to_string(run->score), tenths = std::to_string(run->tenths), at = std::to_string(run->at);
      // The comma expression makes the callback true whatever Changed says: a run that does not
      // replace the stored one is no failure.
      p.Send("upsert_run", {run->board.c_str(), run->name.c_str(), score.c_str(), tenths.c_str(), run->role.c_str(), at.c_str()},
             [op](PGresult* r) { return Done(r) && ((op->stored = Changed(r)), true); });
    } else if (auto* batch = std::get_if<AnalyticsBatch>(&op->what)) {
      // Set to zero first, so that applying the same op again does not add to old counts.
      op->accepted = op->duplicates = 0;
      const std::string received = std::to_string(batch->received);
      for (const AnalyticsEvent& e : batch->events) {
        std::string seq = std::to_string(e.seq), time = std::to_string(e.time), count = std::to_string(e.count),
                    level = std::to_string(e.level);
        // A count event fills count and level and leaves mode NULL; other events do the reverse.
        const bool isCount = e.name == "count";
        p.Send("insert_event",
               {batch->install.c_str(), seq.c_str(), time.c_str(), e.name.c_str(), isCount ? nullptr : e.mode.c_str(),
                isCount ? count.c_str() : nullptr, isCount ? level.c_str() : nullptr, batch->version.c_str(),
                batch->channel.c_str(), received.c_str()},
               [op](PGresult* r) { return Done(r) && (++(Changed(r) ? op->accepted : op->duplicates), true); });
      }
    } else if (auto* crash = std::get_if<CrashRecord>(&op->what)) {
      const std::string received = std::to_string(crash->received);
      // The report goes in binary with its length, so zero bytes in it survive; the lengths of the
      // text values are ignored.
      p.Send("insert_crash", {crash->version.c_str(), crash->signal.c_str(), received.c_str(), crash->report.data()},
             [op](PGresult* r) {
               if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) return false;
               op->crashId = std::stoll(PQgetvalue(r, 0, 0));
               return true;
             },
             {0, 0, 0, int(crash->report.size())}, {0, 0, 0, 1});
    }
  }
  // Every board the group wrote to is marked changed (whether or not a run replaced another),
  // last, so the row is held no longer than the commit itself, and in board order, so two
  // servers never wait on each other's rows in a circle.
  std::set<std::string> boards;
  // The set drops repeats and sorts: runs on b, a, b bump a, then b, once each.
  for (WriteOp* op : ops)
    if (auto* run = std::get_if<RunRecord>(&op->what)) boards.insert(run->board);
  for (const std::string& board : boards) p.Send("bump_version", {board.c_str()}, Done);
  // A transaction that failed on the way answers COMMIT with ROLLBACK.
  p.Send("!COMMIT", {}, [](PGresult* r) { return Done(r) && std::strcmp(PQcmdStatus(r), "COMMIT") == 0; });
  const std::string error = p.Finish();
  if (!error.empty()) {
    if (PQstatus(c.conn) == CONNECTION_OK && PQtransactionStatus(c.conn) != PQTRANS_IDLE) PQclear(PQexec(c.conn, "ROLLBACK"));
    // A reset began a new session, which knows none of the prepared statements; the flag makes the
    // next Ensure prepare them.
    if (p.WasReset()) c.fresh = true;
    throw StoreError("postgresql: the group was not stored: " + error);
  }
}

// Hands over an idle reader, opens one while below the limit, or waits for Return. readersOpen_
// counts idle, lent and opening connections together.
std::unique_ptr<PostgresStore::Connection> PostgresStore::Borrow() {
  std::unique_lock lock(readersMutex_);
  for (;;) {
    if (!idleReaders_.empty()) {
      auto c = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return c;
    }
    if (readersOpen_ < options_.readConnections) {
      // The place is claimed before unlocking, so threads arriving meanwhile cannot exceed the
      // limit. Connecting can take long and must not hold up the others; if it fails, the claim is
      // given back under the lock.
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
    // The loop looks again after waking, as another thread may have taken the connection first or
    // the wake-up may be spurious.
    readerFree_.wait(lock);
  }
}

// A broken connection comes back too and keeps its place in the count; Ensure reopens it at its
// next use.
void PostgresStore::Return(std::unique_ptr<Connection> c) {
  std::lock_guard lock(readersMutex_);
  idleReaders_.push_back(std::move(c));
  readerFree_.notify_one();
}

std::vector<RunRecord> PostgresStore::Top(const std::string& board, int limit) {
  std::unique_ptr<Connection> c = Borrow();
  // Gives the reader back on every way out, exceptions included. Declared after c, it is destroyed
  // first, while c still holds the connection.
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

std::uint64_t PostgresStore::BoardVersion(const std::string& board) {
  std::unique_ptr<Connection> c = Borrow();
  struct Back {
    PostgresStore* self;
    std::unique_ptr<Connection>& c;
    ~Back() { self->Return(std::move(c)); }
  } back{this, c};
  c->Ensure();
  Result res = c->Run("board_version", {board.c_str()});
  if (res.Status() != PGRES_TUPLES_OK) c->Fail("cannot read a board's version");
  // No row means that no stored group has touched the board: 0, below the 1 that the first bump
  // writes.
  return PQntuples(res.r) == 0 ? 0 : std::stoull(PQgetvalue(res.r, 0, 0));
}

}  // namespace server
