#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "server/store/Store.h"

namespace server {

// Where request threads hand their writes. With group commit, one thread takes everything that
// waits, applies it in one transaction and commits once, then wakes each writer with its outcome:
// under load one disk flush serves many requests, and no request is answered before its write
// is committed. Without it (the naive form, kept to measure against), each request commits
// on its own, one after the other.
class WriteQueue {
 public:
  // Told the size of each committed group.
  using BatchObserver = std::function<void(std::size_t)>;

  WriteQueue(Store& store, bool groupCommit, std::size_t maxBatch, BatchObserver observer = nullptr);
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Blocks until the write is committed and its outcome filled in. Throws StoreError when it
  // was not stored (or the queue has stopped).
  void Submit(WriteOp& op);
  // Commits what waits, then refuses further writes.
  void Stop();

 private:
  struct Pending {
    WriteOp* op;
    bool done = false;
    std::string error;  // empty: committed
  };
  void Run();
  void Commit(std::vector<Pending*>& group);

  Store& store_;
  const bool groupCommit_;
  const std::size_t maxBatch_;
  BatchObserver observer_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Pending*> waiting_;
  bool stopping_ = false;
  std::mutex naiveMutex_;
  std::thread thread_;
};

}  // namespace server
