#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// One SQLite file in WAL mode, used by this process alone (a lock file beside it keeps a second
// server away): one connection writes (the group commit's thread), up to readConnections
// others read boards at the same time, and one more copies the WAL back into the file. Durable: synchronous=FULL, so a commit
// is on the disk when it returns; otherwise NORMAL, which still keeps every commit through a
// crash of the process (the WAL is in the system's cache), only not through a power cut.
class SqliteStore : public Store {
 public:
  SqliteStore(const std::string& path, const StoreOptions& options);
  ~SqliteStore() override;
  std::string Describe() const override;
  void Apply(const std::vector<WriteOp*>& ops) override;
  std::vector<RunRecord> Top(const std::string& board, int limit) override;
  std::uint64_t BoardVersion(const std::string& board) override;

 private:
  struct Connection;
  std::unique_ptr<Connection> Open(bool writer) const;
  std::unique_ptr<Connection> Borrow();
  void Return(std::unique_ptr<Connection> c);
  void Checkpoints();

  std::string path_;
  StoreOptions options_;
  int lockFd_ = -1;
  std::mutex versionsMutex_;
  std::map<std::string, std::uint64_t> versions_;  // bumped after each commit that changed a board
  std::unique_ptr<Connection> writer_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
  int readersOpen_ = 0;
  // Checkpoints (copying the WAL back into the file) run on a thread and connection of their
  // own, so a commit never waits for one.
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool stopping_ = false;
  int walFrames_ = 0;
  std::thread checkpointer_;
};

}  // namespace server
