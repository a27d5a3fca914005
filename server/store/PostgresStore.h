#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/Store.h"

namespace server {

// A PostgreSQL database through libpq, so that several server processes on several machines
// share one set of boards. One connection writes (the group commit's thread), up to
// readConnections others read. Durable: synchronous_commit on (PostgreSQL's default); otherwise
// off, which keeps every commit through a crash of this server but not through one of the
// database machine. Connections that broke are opened again on their next use.
class PostgresStore : public Store {
 public:
  PostgresStore(const std::string& address, const StoreOptions& options);
  ~PostgresStore() override;
  std::string Describe() const override;
  void Apply(const std::vector<WriteOp*>& ops) override;
  std::vector<RunRecord> Top(const std::string& board, int limit) override;
  std::uint64_t BoardVersion(const std::string& board) override;

 private:
  struct Connection;
  std::unique_ptr<Connection> Open(bool writer) const;
  std::unique_ptr<Connection> Borrow();
  void Return(std::unique_ptr<Connection> c);

  std::string address_;  // may hold a password: never logged
  StoreOptions options_;
  std::string describe_;
  std::unique_ptr<Connection> writer_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
  int readersOpen_ = 0;
};

}  // namespace server
