#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

enum class Route { Healthz, Metrics, Version, Store, LbAdd, LbPipe, Analytics, Crash, Other, Count };
const char* RouteName(Route r);

// Counters and latency histograms, shown at /metrics in the text format metrics scrapers read.
class Metrics {
 public:
  void Request(Route route, int status, double seconds);
  void Rejection(const char* reason);  // a request refused, by why
  void Batch(std::size_t writes);      // one commit of that many writes
  void SetOpenConnections(std::size_t n) { connections_ = n; }
  std::string Render() const;
  std::uint64_t Commits() const { return batches_.load(); }
  std::uint64_t CommittedWrites() const { return batchedWrites_.load(); }

  // Bucket bounds in seconds.
  static constexpr std::array<double, 12> BOUNDS = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                    0.05,   0.1,   0.25,   0.5,   1,    2.5};

 private:
  struct Histogram {
    std::array<std::atomic<std::uint64_t>, BOUNDS.size() + 1> buckets{};
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> sumMicros{0};
  };
  std::array<Histogram, std::size_t(Route::Count)> latency_;
  mutable std::mutex mutex_;
  std::map<std::pair<int, int>, std::uint64_t> requests_;  // (route, status)
  std::map<std::string, std::uint64_t> rejections_;
  std::atomic<std::uint64_t> batches_{0}, batchedWrites_{0};
  std::atomic<std::size_t> connections_{0};
};

}  // namespace server
