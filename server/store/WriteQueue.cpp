/*
 * Carries writes from many threads to a store that takes one Apply at a time. Submit queues a
 * pointer and sleeps; Run gathers groups, Commit applies them, and Run then marks them done and
 * wakes the writers.
 */
#include "server/store/WriteQueue.h"

#include <vector>

namespace server {

// A batch size of zero becomes one, since Run would otherwise take empty groups forever while
// writes wait.
WriteQueue::WriteQueue(Store& store, bool groupCommit, std::size_t maxBatch, BatchObserver observer)
    : store_(store), groupCommit_(groupCommit), maxBatch_(maxBatch == 0 ? 1 : maxBatch), observer_(std::move(observer)) {
  if (groupCommit_) thread_ = std::thread([this] { Run(); });
}

WriteQueue::~WriteQueue() { Stop(); }

void WriteQueue::Submit(WriteOp& op) {
  if (!groupCommit_) {
    // Held through Apply, which the store wants from one thread at a time.
    std::lock_guard naive(naiveMutex_);
    {
      std::lock_guard lock(mutex_);
      if (stopping_) throw StoreError("the server is stopping");
    }
    store_.Apply({&op});
    if (observer_) observer_(1);
    return;
  }
  // Lives on this stack; the queue may point at it because Submit stays here until done is set.
  Pending p{&op, false, {}};
  std::unique_lock lock(mutex_);
  if (stopping_) throw StoreError("the server is stopping");
  waiting_.push_back(&p);
  work_.notify_one();
  done_.wait(lock, [&] { return p.done; });
  if (!p.error.empty()) throw StoreError(p.error);
}

void WriteQueue::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    if (waiting_.empty()) return;  // stopping, and everything is committed
    std::vector<Pending*> group;
    while (!waiting_.empty() && group.size() < maxBatch_) {
      group.push_back(waiting_.front());
      waiting_.pop_front();
    }
    // Unlocked during the commit, so writes arriving meanwhile can queue up as the next group.
    lock.unlock();
    Commit(group);
    lock.lock();
    for (Pending* p : group) p->done = true;
    done_.notify_all();
  }
}

void WriteQueue::Commit(std::vector<Pending*>& group) {
  std::vector<WriteOp*> ops;
  ops.reserve(group.size());
  for (Pending* p : group) ops.push_back(p->op);
  try {
    store_.Apply(ops);
    if (observer_) observer_(ops.size());
    return;
  } catch (const std::exception& e) {
    // A lone write has no others to be parted from, so its error is final.
    if (group.size() == 1) {
      group[0]->error = e.what();
      return;
    }
  }
  // The database refused the group: each write on its own, so one it cannot take does not sink
  // the others.
  for (Pending* p : group) {
    try {
      store_.Apply({p->op});
      if (observer_) observer_(1);
    } catch (const std::exception& e) {
      p->error = e.what();
    }
  }
}

void WriteQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  {
    std::lock_guard wait(naiveMutex_);  // a commit of the naive form under way ends first
  }
  if (thread_.joinable()) thread_.join();
}

}  // namespace server
