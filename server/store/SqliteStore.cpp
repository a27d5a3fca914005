/*
 * Keeps runs, analytics events and crash reports in one SQLite file. Construction takes the lock,
 * opens the writing connection, makes the schema, prepares the statements and starts the
 * checkpoint thread last; destruction stops that thread, closes the connections and then gives up
 * the lock. Apply puts a batch through the writer in one transaction and raises the board versions
 * after the commit. Top borrows a reading connection from a pool and hands it back. A commit
 * reports the WAL's length through a hook, which tells the checkpoint thread when there is work.
 */
#include "server/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace server {
namespace {

// Run at each start: IF NOT EXISTS leaves existing tables alone, so a column changed here does not
// reach a file already made. The primary keys carry the duplicate rules, one run per board and
// name and one event per install and seq.
const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS runs (
  board TEXT NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL, tenths INTEGER NOT NULL,
  role TEXT NOT NULL, at INTEGER NOT NULL,
  PRIMARY KEY (board, name)) WITHOUT ROWID;
-- Holds every column a board read needs, so a read walks this index alone.
CREATE INDEX IF NOT EXISTS runs_top ON runs (board, score DESC, tenths, at, name, role);
CREATE TABLE IF NOT EXISTS events (
  install TEXT NOT NULL, seq INTEGER NOT NULL, time INTEGER NOT NULL, name TEXT NOT NULL,
  mode TEXT, count INTEGER, level INTEGER, version TEXT NOT NULL, channel TEXT NOT NULL,
  received INTEGER NOT NULL,
  PRIMARY KEY (install, seq)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS crashes (
  id INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT NOT NULL, signal TEXT NOT NULL,
  received INTEGER NOT NULL, report BLOB NOT NULL);
)sql";

// When the added WHERE is false the old row stays and SQLite counts no change, which Apply reads
// as not stored. Against a stored 500 points in 300 tenths, 500 in 280 replaces it and 500 in 300
// does not.
const std::string UPSERT_RUN = std::string(
    "INSERT INTO runs (board, name, score, tenths, role, at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT (board, name) DO UPDATE SET score = excluded.score, tenths = excluded.tenths, "
    "role = excluded.role, at = excluded.at") + sql::RUN_BETTER;
const char* INSERT_EVENT =
    "INSERT INTO events (install, seq, time, name, mode, count, level, version, channel, received) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (install, seq) DO NOTHING";
const char* INSERT_CRASH = "INSERT INTO crashes (version, signal, received, report) VALUES (?1, ?2, ?3, ?4)";
// Top reads these columns by position, so their order here and the indexes there must change
// together.
const std::string TOP = std::string("SELECT name, score, tenths, role, at FROM runs WHERE board = ?1") + sql::TOP_ORDER +
                        " LIMIT ?2";

}  // namespace

// Owns one database handle and its statements. A connection prepares just the statements of its
// role; the rest stay null, which sqlite3_finalize ignores.
struct SqliteStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsertRun = nullptr;
  sqlite3_stmt* insertEvent = nullptr;
  sqlite3_stmt* insertCrash = nullptr;
  sqlite3_stmt* top = nullptr;

  ~Connection() {
    for (sqlite3_stmt* s : {upsertRun, insertEvent, insertCrash, top}) sqlite3_finalize(s);
    sqlite3_close_v2(db);
  }
  // Reads the handle's latest error, so call it before anything else uses the connection. The
  // handle is null when SQLite could not even allocate it.
  [[noreturn]] void Fail(const char* what) const {
    throw StoreError(std::string("sqlite: ") + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
  }
  void Exec(const char* sqlText) const {
    char* error = nullptr;
    if (sqlite3_exec(db, sqlText, nullptr, nullptr, &error) != SQLITE_OK) {
      // Copied first, because SQLite allocated the text and it must be freed before the throw.
      std::string message = error ? error : sqlite3_errmsg(db);
      sqlite3_free(error);
      throw StoreError("sqlite: " + message);
    }
  }
  sqlite3_stmt* Prepare(const std::string& sqlText) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sqlText.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
      Fail("cannot prepare a statement");
    return s;
  }
  // For statements that return no rows. Reset and clearing happen on failure too, so the statement
  // can be used again; clearing also sets the parameters back to NULL and drops pointers into the
  // caller's strings.
  void Step(sqlite3_stmt* s, const char* what) const {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) Fail(what);
  }
};

namespace {

// SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so v must outlive the step; a
// temporary would not.
void BindText(sqlite3_stmt* s, int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC); }

}  // namespace

SqliteStore::SqliteStore(const std::string& path, const StoreOptions& options) : path_(path), options_(options) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  // A bare file name has no parent folder, and there is nothing to make.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) throw StoreError("sqlite: cannot make the folder " + parent.string() + ": " + ec.message());
  // Board reads are answered from memory until this process commits a change, so no other
  // process may write the file meanwhile.
  const std::string lock = path + ".lock";
  // The lock belongs to this open descriptor, so it is kept for the store's whole life. O_CLOEXEC
  // keeps a program started from here from inheriting it.
  lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (lockFd_ >= 0) ::close(lockFd_);
    throw StoreError("sqlite: " + path + " is in use by another server (for several servers, use PostgreSQL)");
  }
  writer_ = Open(true);
  writer_->Exec(SCHEMA);
  writer_->Exec("PRAGMA wal_autocheckpoint = 0");
  // Runs on the committing thread, so it just notes the WAL's length and wakes the checkpointer at
  // 1000 frames.
  sqlite3_wal_hook(
      writer_->db,
      [](void* self, sqlite3*, const char*, int frames) {
        auto* store = static_cast<SqliteStore*>(self);
        std::lock_guard lock(store->checkpointMutex_);
        store->walFrames_ = frames;
        if (frames >= 1000) store->checkpointWanted_.notify_one();
        return SQLITE_OK;
      },
      this);
  // Preparing needs the tables to exist, hence after SCHEMA.
  writer_->upsertRun = writer_->Prepare(UPSERT_RUN);
  writer_->insertEvent = writer_->Prepare(INSERT_EVENT);
  writer_->insertCrash = writer_->Prepare(INSERT_CRASH);
  // Started last, since a constructor that throws with a running thread member would end the
  // process.
  checkpointer_ = std::thread([this] { Checkpoints(); });
}

void SqliteStore::Checkpoints() {
  std::unique_ptr<Connection> c;
  try {
    c = Open(false);
  } catch (const StoreError&) {
    return;  // the writer's own checkpoints at close still keep the file whole
  }
  std::unique_lock lock(checkpointMutex_);
  while (!stopping_) {
    // 1000 frames are handled at once; a smaller number, say 40, waits for the one-second timeout.
    checkpointWanted_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_ || walFrames_ >= 1000; });
    if (stopping_) break;
    if (walFrames_ == 0) continue;
    // The hook needs this mutex, so holding it through the copy would make commits wait.
    lock.unlock();
    // Passive: copies what no reader still needs, never holds up the writer.
    sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
    walFrames_ = 0;
  }
}

SqliteStore::~SqliteStore() {
  {
    // Set under the mutex, so the thread cannot miss it between testing the condition and going to
    // sleep.
    std::lock_guard lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointWanted_.notify_one();
  if (checkpointer_.joinable()) checkpointer_.join();
  writer_.reset();
  idleReaders_.clear();
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::Open(bool writer) const {
  auto c = std::make_unique<Connection>();
  // Readers may not create the file, but still open it for writing because the checkpointer uses
  // this form too. NOMUTEX means a connection must be used by one thread at a time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (writer ? SQLITE_OPEN_CREATE : 0);
  // c already owns the handle, so a throw here closes it.
  if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK) c->Fail(("cannot open " + path_).c_str());
  sqlite3_extended_result_codes(c->db, 1);
  sqlite3_busy_timeout(c->db, 10000);
  if (writer) {
    // WAL mode is remembered in the file, so setting it on the writer is enough; synchronous
    // belongs to the connection.
    c->Exec("PRAGMA journal_mode = WAL");
    c->Exec(options_.durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
  } else {
    // Readers map the file instead of copying each page out of the system's cache.
    c->Exec("PRAGMA mmap_size = 1073741824");
  }
  return c;
}

std::string SqliteStore::Describe() const {
  return "sqlite " + path_ + (options_.durable ? " (durable)" : " (survives crashes, not power cuts)");
}

void SqliteStore::Apply(const std::vector<WriteOp*>& ops) {
  Connection& c = *writer_;
  // Takes the write lock now rather than at the first insert.
  c.Exec("BEGIN IMMEDIATE");
  try {
    for (WriteOp* op : ops) {
      if (auto* run = std::get_if<RunRecord>(&op->what)) {
        sqlite3_stmt* s = c.upsertRun;
        BindText(s, 1, run->board);
        BindText(s, 2, run->name);
        sqlite3_bind_int(s, 3, run->score);
        sqlite3_bind_int(s, 4, run->tenths);
        BindText(s, 5, run->role);
        sqlite3_bind_int64(s, 6, run->at);
        c.Step(s, "cannot store a run");
        op->stored = sqlite3_changes(c.db) > 0;
      } else if (auto* batch = std::get_if<AnalyticsBatch>(&op->what)) {
        // Started from zero because WriteQueue applies an op a second time when its group failed.
        op->accepted = op->duplicates = 0;
        for (const AnalyticsEvent& e : batch->events) {
          sqlite3_stmt* s = c.insertEvent;
          BindText(s, 1, batch->install);
          sqlite3_bind_int64(s, 2, e.seq);
          sqlite3_bind_int64(s, 3, e.time);
          BindText(s, 4, e.name);
          // What is not bound stays NULL: mode for "count" events, count and level for the others.
          if (e.name == "count") {
            sqlite3_bind_int(s, 6, e.count);
            sqlite3_bind_int(s, 7, e.level);
          } else {
            BindText(s, 5, e.mode);
          }
          BindText(s, 8, batch->version);
          BindText(s, 9, batch->channel);
          sqlite3_bind_int64(s, 10, batch->received);
          c.Step(s, "cannot store an analytics event");
          (sqlite3_changes(c.db) > 0 ? op->accepted : op->duplicates)++;
        }
      } else if (auto* crash = std::get_if<CrashRecord>(&op->what)) {
        sqlite3_stmt* s = c.insertCrash;
        BindText(s, 1, crash->version);
        BindText(s, 2, crash->signal);
        sqlite3_bind_int64(s, 3, crash->received);
        sqlite3_bind_blob(s, 4, crash->report.data(), int(crash->report.size()), SQLITE_STATIC);
        c.Step(s, "cannot store a crash report");
        op->crashId = sqlite3_last_insert_rowid(c.db);
      }
    }
    // Inside the try, so a commit that fails is rolled back as well.
    c.Exec("COMMIT");
  } catch (...) {
    // Called directly rather than through Exec, whose own exception would replace the one being
    // passed on.
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // Reached after the commit alone, so a rolled-back batch leaves the versions as they were, and
  // whoever sees a new number can already read the new rows.
  std::lock_guard lock(versionsMutex_);
  for (WriteOp* op : ops)
    if (auto* run = std::get_if<RunRecord>(&op->what); run && op->stored) ++versions_[run->board];
}

// Counts from zero in each process; a board with no run stored since the start gives 0.
std::uint64_t SqliteStore::BoardVersion(const std::string& board) {
  std::lock_guard lock(versionsMutex_);
  auto it = versions_.find(board);
  return it == versions_.end() ? 0 : it->second;
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::Borrow() {
  std::unique_lock lock(readersMutex_);
  for (;;) {
    if (!idleReaders_.empty()) {
      auto c = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return c;
    }
    if (readersOpen_ < options_.readConnections) {
      // The place is counted before unlocking, so threads opening at the same time cannot pass the
      // limit, and others can borrow or return while the file is opened.
      ++readersOpen_;
      lock.unlock();
      try {
        auto c = Open(false);
        c->top = c->Prepare(TOP);
        return c;
      } catch (...) {
        lock.lock();
        --readersOpen_;
        throw;
      }
    }
    readerFree_.wait(lock);
  }
}

void SqliteStore::Return(std::unique_ptr<Connection> c) {
  std::lock_guard lock(readersMutex_);
  idleReaders_.push_back(std::move(c));
  readerFree_.notify_one();
}

std::vector<RunRecord> SqliteStore::Top(const std::string& board, int limit) {
  std::unique_ptr<Connection> c = Borrow();
  std::vector<RunRecord> out;
  sqlite3_stmt* s = c->top;
  BindText(s, 1, board);
  // SQLite takes a negative limit as no limit.
  sqlite3_bind_int(s, 2, limit);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    RunRecord r;
    r.board = board;
    r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
    r.score = sqlite3_column_int(s, 1);
    r.tenths = sqlite3_column_int(s, 2);
    r.role.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), size_t(sqlite3_column_bytes(s, 3)));
    r.at = sqlite3_column_int64(s, 4);
    out.push_back(std::move(r));
  }
  // The bindings point into this caller's board, so they are cleared before another thread gets
  // the connection.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) {
    // Copied before Return, after which another thread may use the connection and overwrite the
    // message.
    std::string message = sqlite3_errmsg(c->db);
    Return(std::move(c));
    throw StoreError("sqlite: cannot read a board: " + message);
  }
  Return(std::move(c));
  return out;
}

}  // namespace server
