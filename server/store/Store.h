#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/store/Records.h"

namespace server {

// The database could not do what was asked (it is unreachable, full, or refused): the request
// is answered 503 and nothing of it is stored.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StoreOptions {
  bool durable = true;      // commits reach the disk before they return
  int readConnections = 8;  // board reads in parallel
};

// Where runs, analytics events and crash reports are kept: SQLite or PostgreSQL.
class Store {
 public:
  virtual ~Store() = default;
  // What the store is, safe to log (never a password).
  virtual std::string Describe() const = 0;
  // Applies the writes in one transaction and fills in their outcomes; either all of them are
  // committed or, with a StoreError, none. Called from one thread at a time.
  virtual void Apply(const std::vector<WriteOp*>& ops) = 0;
  // The best runs of a board, best first (higher score, then shorter time, then earlier).
  // Any thread may call it.
  virtual std::vector<RunRecord> Top(const std::string& board, int limit) = 0;
  // A number that changes whenever a commit changes the board's entries, in any process sharing
  // the database; a board read is answered again from its last text while it stays the same.
  virtual std::uint64_t BoardVersion(const std::string& board) = 0;
};

// "postgresql://..." opens PostgreSQL; anything else is the path of an SQLite file (its folder is
// made when missing). Creates the tables when they are missing. Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& db, const StoreOptions& options);

// The statements both databases share. Upsert of a run: a new name is inserted; a known name
// takes the new run only when it is better (higher score, or the same score in a shorter time),
// so on a full tie the earlier run stays.
namespace sql {
inline constexpr const char* RUN_BETTER =
    " WHERE excluded.score > runs.score OR (excluded.score = runs.score AND excluded.tenths < runs.tenths)";
inline constexpr const char* TOP_ORDER = " ORDER BY score DESC, tenths ASC, at ASC, name ASC";
}  // namespace sql

}  // namespace server
