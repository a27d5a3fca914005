#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// One SQLite file in WAL mode: one connection writes (the group commit's thread), up to
// readConnections others read boards at the same time. Durable: synchronous=FULL, so a commit
// is on the disk when it returns; otherwise NORMAL, which still keeps every commit through a
// crash of the process (the WAL is in the system's cache), only not through a power cut.
class SqliteStore : public Store {
 public:
  SqliteStore(const std::string& path, const StoreOptions& options);
  ~SqliteStore() override;
  std::string Describe() const override;
  void Apply(const std::vector<WriteOp*>& ops) override;
  std::vector<RunRecord> Top(const std::string& board, int limit) override;

 private:
  struct Connection;
  std::unique_ptr<Connection> Open(bool writer) const;
  std::unique_ptr<Connection> Borrow();
  void Return(std::unique_ptr<Connection> c);

  std::string path_;
  StoreOptions options_;
  std::unique_ptr<Connection> writer_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
  int readersOpen_ = 0;
};

}  // namespace server
