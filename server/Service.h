#pragma once
#include <cstddef>
#include <string>

#include "server/BoardCache.h"
#include "server/Config.h"
#include "server/Metrics.h"
#include "server/RateLimiter.h"
#include "server/http/HttpMessage.h"
#include "server/store/Store.h"
#include "server/store/WriteQueue.h"

namespace server {

// The routes the game talks to:
//   GET  /lb/<write code>/add/<name>/<score>/<tenths>/<role>   stores a run
//   GET  /lb/<read code>/pipe                                   the board, best first
//   GET  /Version                                               "key,version,..."
//   POST /analytics, POST /crash                                batches and reports
//   GET  /healthz, /metrics, /store/polestrike, /store/other
// Every write is checked whole before it is queued; a refused one stores nothing. Request
// targets are never logged (they hold write codes).
class Service {
 public:
  Service(const ServerConfig& config, Store& store, WriteQueue& writes, Metrics& metrics);

  HttpResponse Handle(const HttpRequest& request);
  // The largest body a request's route takes.
  std::size_t BodyLimit(const HttpRequest& request) const;

  // The current Unix time; tests and the bench may fix it.
  std::int64_t (*now)() = nullptr;

 private:
  HttpResponse Route(const HttpRequest& request, server::Route& route);
  HttpResponse AddRun(const HttpRequest& request, std::string_view code, std::string_view name,
                      std::string_view score, std::string_view tenths, std::string_view role);
  HttpResponse ReadBoard(std::string_view code);
  HttpResponse TakeAnalytics(const HttpRequest& request);
  HttpResponse TakeCrash(const HttpRequest& request);
  HttpResponse Refuse(int status, const char* reason, const std::string& line);
  bool AllowWrite(const HttpRequest& request);
  HttpResponse TooMany();
  HttpResponse Commit(WriteOp& op);
  std::int64_t Now() const;

  const ServerConfig& config_;
  Store& store_;
  WriteQueue& writes_;
  Metrics& metrics_;
  RateLimiter limiter_;
  BoardCache boards_;
  std::string versionText_;
};

}  // namespace server
