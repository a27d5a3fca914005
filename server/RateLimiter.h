#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// A token bucket per client address: `burst` writes at once, then `perSecond` more each second.
// A rate of 0 lets everything through. The table forgets clients whose buckets are full again,
// so a crowd of addresses cannot grow it without end.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double perSecond, double burst, std::size_t maxClients = 100000);
  bool Allow(const std::string& client, Clock::time_point now = Clock::now());
  // Seconds until the client may write again (for Retry-After).
  int RetryAfter() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  void Forget(Clock::time_point now);
  const double perSecond_;
  const double burst_;
  const std::size_t maxClients_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
