/*
 * Counts requests, refusals, commits and connections, and renders the totals as Prometheus text.
 * Fixed-size data (histograms, commit counts) sits in atomics; the two maps grow as new keys
 * appear, so mutex_ guards them both while recording and in Render. The connection count is the
 * one value that is overwritten rather than added to.
 */
#include "server/Metrics.h"

#include <cstdio>

namespace server {

// These names become label values in the output. Other, and any value without a case, gives
// "other".
const char* RouteName(Route r) {
  switch (r) {
    case Route::Healthz: return "healthz";
    case Route::Metrics: return "metrics";
    case Route::Version: return "version";
    case Route::Store: return "store_page";
    case Route::LbAdd: return "lb_add";
    case Route::LbPipe: return "lb_pipe";
    case Route::Analytics: return "analytics";
    case Route::Crash: return "crash";
    default: return "other";
  }
}

void Metrics::Request(Route route, int status, double seconds) {
  Histogram& h = latency_[std::size_t(route)];
  // Finds the first bound not below the duration: 0.003 s stops at index 3 (0.005), and anything
  // over 2.5 s lands at 12, the extra last bucket. Only that one bucket is raised; Render does the
  // adding up.
  std::size_t i = 0;
  while (i < BOUNDS.size() && seconds > BOUNDS[i]) ++i;
  h.buckets[i].fetch_add(1, std::memory_order_relaxed);
  h.count.fetch_add(1, std::memory_order_relaxed);
  // Kept as whole microseconds, since the sum is an integer; the fraction is dropped.
  h.sumMicros.fetch_add(std::uint64_t(seconds * 1e6), std::memory_order_relaxed);
  std::lock_guard lock(mutex_);
  ++requests_[{int(route), status}];
}

void Metrics::Rejection(const char* reason) {
  std::lock_guard lock(mutex_);
  // The text is the key, not the pointer, so equal reasons from different callers share a counter.
  ++rejections_[reason];
}

void Metrics::Batch(std::size_t writes) {
  batches_.fetch_add(1, std::memory_order_relaxed);
  batchedWrites_.fetch_add(writes, std::memory_order_relaxed);
}

std::string Metrics::Render() const {
  std::string out;
  char line[1024];
  out += "# HELP polestrike_requests_total Requests answered, by route and status.\n"
         "# TYPE polestrike_requests_total counter\n";
  {
    // The lock covers only the maps; the atomics further down are read without it.
    std::lock_guard lock(mutex_);
    for (const auto& [key, n] : requests_) {
      std::snprintf(line, sizeof line, "polestrike_requests_total{route=\"%s\",code=\"%d\"} %llu\n",
                    RouteName(Route(key.first)), key.second, (unsigned long long)n);
      out += line;
    }
    out += "# HELP polestrike_rejections_total Requests refused, by reason.\n"
           "# TYPE polestrike_rejections_total counter\n";
    for (const auto& [reason, n] : rejections_) {
      std::snprintf(line, sizeof line, "polestrike_rejections_total{reason=\"%s\"} %llu\n", reason.c_str(),
                    (unsigned long long)n);
      out += line;
    }
  }
  out += "# HELP polestrike_request_duration_seconds Time from a complete request to its reply.\n"
         "# TYPE polestrike_request_duration_seconds histogram\n";
  for (std::size_t r = 0; r < latency_.size(); ++r) {
    const Histogram& h = latency_[r];
    std::uint64_t count = h.count.load();
    if (count == 0) continue;
    const char* name = RouteName(Route(r));
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i <= BOUNDS.size(); ++i) {
      // Buckets are stored apart but shown cumulatively, as the format asks: stored 2, 3, 1 come
      // out as 2, 5, 6. The +Inf line comes last and holds them all.
      cumulative += h.buckets[i].load();
      if (i < BOUNDS.size())
        std::snprintf(line, sizeof line, "polestrike_request_duration_seconds_bucket{route=\"%s\",le=\"%g\"} %llu\n", name,
                      BOUNDS[i], (unsigned long long)cumulative);
      else
        std::snprintf(line, sizeof line, "polestrike_request_duration_seconds_bucket{route=\"%s\",le=\"+Inf\"} %llu\n",
                      name, (unsigned long long)cumulative);
      out += line;
    }
    // The sum goes back from microseconds to seconds, the unit of the bounds.
    std::snprintf(line, sizeof line,
                  "polestrike_request_duration_seconds_sum{route=\"%s\"} %.6f\n"
                  "polestrike_request_duration_seconds_count{route=\"%s\"} %llu\n",
                  name, double(h.sumMicros.load()) / 1e6, name, (unsigned long long)count);
    out += line;
  }
  std::snprintf(line, sizeof line,
                "# HELP polestrike_commits_total Commits of the write queue.\n# TYPE polestrike_commits_total counter\n"
                "polestrike_commits_total %llu\n"
                "# HELP polestrike_committed_writes_total Writes those commits held.\n"
                "# TYPE polestrike_committed_writes_total counter\npolestrike_committed_writes_total %llu\n"
                "# HELP polestrike_open_connections Client connections open now.\n"
                "# TYPE polestrike_open_connections gauge\npolestrike_open_connections %zu\n",
                (unsigned long long)batches_.load(), (unsigned long long)batchedWrites_.load(), connections_.load());
  out += line;
  return out;
}

}  // namespace server
