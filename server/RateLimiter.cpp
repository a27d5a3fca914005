/*
 * Refills each client's bucket lazily: nothing runs on a timer, Allow works out the tokens earned
 * since the last call and then tries to spend one.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server {

// A burst below 1 would never reach the whole token Allow needs, hence the floor.
RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxClients)
    : perSecond_(perSecond), burst_(std::max(1.0, burst)), maxClients_(maxClients) {}

bool RateLimiter::Allow(const std::string& client, Clock::time_point now) {
  if (perSecond_ <= 0) return true;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(client);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxClients_) Forget(now);
    it = buckets_.emplace(client, Bucket{burst_, now}).first;
  }
  Bucket& b = it->second;
  double elapsed = std::chrono::duration<double>(now - b.last).count();
  // Threads can get here out of time order; an earlier now must not move last back.
  if (elapsed > 0) {
    b.tokens = std::min(burst_, b.tokens + elapsed * perSecond_);
    b.last = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

int RateLimiter::RetryAfter() const { return perSecond_ <= 0 ? 0 : std::max(1, int(std::ceil(1.0 / perSecond_))); }

// Runs with mutex_ held by Allow. Dropping a full bucket loses nothing, as a returning client
// starts full.
void RateLimiter::Forget(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const Bucket& b = entry.second;
    return b.tokens + std::chrono::duration<double>(now - b.last).count() * perSecond_ >= burst_;
  });
  // Every client is busy: start afresh rather than refuse newcomers for good.
  if (buckets_.size() >= maxClients_) buckets_.clear();
}

}  // namespace server
