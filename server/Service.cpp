/*
 * Answers HTTP requests: Handle times each one and records its outcome, while Route picks the
 * handler by path and method. The writes (runs, analytics, crashes) share one path: AllowWrite,
 * the checks, a WriteOp, Commit, then a reply built from what the op holds afterwards. Board reads
 * skip the rate limit and go through boards_, a cache of finished text looked up by board name and
 * version. A StoreError in a commit or a board read becomes a 503.
 */
#include "server/Service.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "server/BoardText.h"
#include "server/Codes.h"
#include "server/Analytics.h"
#include "server/Fields.h"
#include "server/Log.h"

namespace server {
namespace {

// The views point into path's text, which must outlive them. Empty pieces are kept, so
// "/lb/x/pipe/" gives four segments and matches no route. Splitting comes before percent-decoding,
// so a "%2F" inside a name does not split it.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.empty() || path[0] != '/') return out;
  path.remove_prefix(1);
  for (;;) {
    size_t slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

const char* STORE_PAGE = R"html(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>%TITLE%</title>
<style>body{font-family:sans-serif;max-width:34em;margin:3em auto;padding:0 1em;line-height:1.5;color:#223}
h1{color:#2a7}</style></head>
<body><h1>%TITLE%</h1><p>%TEXT%</p></body></html>
)html";

std::string StorePage(bool ours) {
  std::string page = STORE_PAGE;
  // Replaces until the key is gone, as the title appears twice; a value holding its own key would
  // loop forever.
  auto put = [&](const std::string& key, const std::string& value) {
    for (size_t at; (at = page.find(key)) != std::string::npos;) page.replace(at, key.size(), value);
  };
  put("%TITLE%", ours ? "Polestrike" : "More games");
  put("%TEXT%", ours ? "Cling to the poles, dive at the critters climbing up, and chain your strikes into a full combo. "
                       "Thank you for playing: this is the game's page on your own server."
                     : "Other games by the makers of Polestrike will be listed here.");
  return page;
}

HttpResponse Json(int status, const std::string& body) {
  HttpResponse r;
  r.status = status;
  r.contentType = "application/json";
  r.body = body;
  return r;
}

std::int64_t SystemNow() { return std::int64_t(std::time(nullptr)); }

}  // namespace

Service::Service(const ServerConfig& config, Store& store, WriteQueue& writes, Metrics& metrics)
    : config_(config), store_(store), writes_(writes), metrics_(metrics),
      limiter_(config.writesPerSecond, config.writeBurst) {
  // Joined once here rather than on each request: (a, 1.0) and (b, 2.0) give "a,1.0,b,2.0".
  for (const auto& [key, version] : config.versions) {
    if (!versionText_.empty()) versionText_ += ',';
    versionText_ += key + "," + version;
  }
}

// The times put on runs, analytics batches and crashes come from here, so setting now controls
// them all.
std::int64_t Service::Now() const { return now ? now() : SystemNow(); }

HttpResponse Service::Handle(const HttpRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  // Qualified because the member function Route hides the enum's name inside the class. It stays
  // Other when no path matches.
  server::Route route = server::Route::Other;
  HttpResponse res = Route(request, route);
  metrics_.Request(route, res.status, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return res;
}

// The two paths must match those in Route: a new route that takes a body needs an entry here too,
// or its limit is 0.
std::size_t Service::BodyLimit(const HttpRequest& request) const {
  if (request.method != "POST") return 0;
  std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
  if (path == "/analytics") return config_.maxAnalyticsBytes;
  if (path == "/crash") return config_.maxCrashBytes;
  return 0;
}

// reason becomes a metrics label, so keep it to a few fixed words; line is what the client reads.
HttpResponse Service::Refuse(int status, const char* reason, const std::string& line) {
  metrics_.Rejection(reason);
  return TextReply(status, line);
}

// route is set before the method check, so a 405 still counts under the route it was meant for.
HttpResponse Service::Route(const HttpRequest& req, server::Route& route) {
  std::string_view path = std::string_view(req.target).substr(0, req.target.find('?'));
  const std::vector<std::string_view> seg = Segments(path);
  auto method = [&](const char* allowed) -> bool { return req.method == allowed; };
  auto wrongMethod = [&](const char* allowed) {
    HttpResponse r = Refuse(405, "wrong_method", std::string("this address takes ") + allowed + " only");
    r.headers.push_back({"Allow", allowed});
    return r;
  };

  if (path == "/healthz") {
    route = server::Route::Healthz;
    return method("GET") ? TextReply(200, "ok") : wrongMethod("GET");
  }
  if (path == "/metrics") {
    route = server::Route::Metrics;
    if (!method("GET")) return wrongMethod("GET");
    HttpResponse r;
    r.contentType = "text/plain; version=0.0.4; charset=utf-8";
    r.body = metrics_.Render();
    return r;
  }
  if (path == "/Version") {
    route = server::Route::Version;
    if (!method("GET")) return wrongMethod("GET");
    HttpResponse r;
    r.body = versionText_;
    return r;
  }
  if (path == "/store/polestrike" || path == "/store/other") {
    route = server::Route::Store;
    if (!method("GET")) return wrongMethod("GET");
    HttpResponse r;
    r.contentType = "text/html; charset=utf-8";
    r.body = StorePage(path == "/store/polestrike");
    return r;
  }
  if (path == "/analytics") {
    route = server::Route::Analytics;
    return method("POST") ? TakeAnalytics(req) : wrongMethod("POST");
  }
  if (path == "/crash") {
    route = server::Route::Crash;
    return method("POST") ? TakeCrash(req) : wrongMethod("POST");
  }
  // "/lb/CODE/add/Ann@5/1200/300/P1" splits into seven: lb, the code, add, name, score, tenths,
  // role.
  if (seg.size() == 7 && seg[0] == "lb" && seg[2] == "add") {
    route = server::Route::LbAdd;
    return method("GET") ? AddRun(req, seg[1], seg[3], seg[4], seg[5], seg[6]) : wrongMethod("GET");
  }
  if (seg.size() == 3 && seg[0] == "lb" && seg[2] == "pipe") {
    route = server::Route::LbPipe;
    return method("GET") ? ReadBoard(seg[1]) : wrongMethod("GET");
  }
  return Refuse(404, "not_found", "nothing here");
}

// Each call tries to spend a token, so call it once per request. Handlers call it before their
// checks, so writes refused later count too.
bool Service::AllowWrite(const HttpRequest& request) { return limiter_.Allow(request.peer); }

HttpResponse Service::TooMany() {
  HttpResponse r = Refuse(429, "rate_limited", "too many writes from this address; slow down");
  r.headers.push_back({"Retry-After", std::to_string(limiter_.RetryAfter())});
  return r;
}

// op is taken by reference because handlers read its results (stored, accepted, duplicates,
// crashId) afterwards. An untouched HttpResponse means success, which handlers test as status 200.
// The store's error text goes to the log only; the client gets a general line.
HttpResponse Service::Commit(WriteOp& op) {
  try {
    writes_.Submit(op);
    return {};
  } catch (const StoreError& e) {
    Log::Error("store: a write was not stored: %s", e.what());
    metrics_.Rejection("store_unavailable");
    return TextReply(503, "the store is unavailable; try again later");
  }
}

HttpResponse Service::AddRun(const HttpRequest& request, std::string_view code, std::string_view name,
                             std::string_view score, std::string_view tenths, std::string_view role) {
  if (!AllowWrite(request)) return TooMany();
  // Every board is compared, each in constant time, so the reply time tells nothing of a code.
  const BoardConfig* board = nullptr;
  // The comparison stands left of && so that it runs for every board, even after a match.
  for (const BoardConfig& b : config_.boards)
    if (ConstantTimeEquals(code, b.write) && !board) board = &b;
  if (!board) return Refuse(403, "unknown_write_code", "not a write code of this server");

  RunRecord run;
  run.board = board->name;
  // Decoded before CheckName, since "@" may arrive as "%40".
  std::optional<std::string> decoded = PercentDecode(name);
  if (!decoded) return Refuse(400, "bad_name", "name: a \"%\" not followed by two hexadecimal digits");
  if (std::string why = CheckName(*decoded); !why.empty()) return Refuse(400, "bad_name", why);
  run.name = std::move(*decoded);
  if (!ParseCount(score, run.score))
    return Refuse(400, "bad_score", "score: expected a decimal number from 0 to 2147483647");
  if (!ParseCount(tenths, run.tenths))
    return Refuse(400, "bad_tenths", "tenths: expected a decimal number from 0 to 2147483647");
  if (run.tenths > config_.maxRunTenths)
    return Refuse(400, "bad_tenths", "tenths: longer than any run (" + std::to_string(config_.maxRunTenths) + " tenths)");
  // Both sides are scaled by ten, and the run is granted one extra second. At 10000 points a
  // second, 300 tenths allow 10000 * 310 / 10 = 310000 points, and 0 tenths still allow 10000. The
  // 64-bit casts matter: a top score times 10 overflows 32 bits.
  if (std::int64_t(run.score) * 10 > config_.maxPointsPerSecond * (std::int64_t(run.tenths) + 10))
    return Refuse(400, "implausible_score",
                  "score: more than " + std::to_string(config_.maxPointsPerSecond) + " points a second of play");
  std::optional<std::string> decodedRole = PercentDecode(role);
  if (!decodedRole || !IsRole(*decodedRole)) return Refuse(400, "bad_role", "role: expected P1, P2 or P3");
  run.role = std::move(*decodedRole);
  run.at = Now();

  WriteOp op{std::move(run)};
  if (HttpResponse failed = Commit(op); failed.status != 200) return failed;
  // Not beating the stored run is no error: both outcomes answer 200 and differ only in the text.
  return TextReply(200, op.stored ? "stored" : "kept: the board holds a better run of this name");
}

HttpResponse Service::ReadBoard(std::string_view code) {
  const BoardConfig* board = nullptr;
  for (const BoardConfig& b : config_.boards)
    if (code == b.read) board = &b;
  if (!board) return Refuse(404, "unknown_read_code", "not a read code of this server");
  try {
    // The version first, the entries after: see BoardCache.
    const std::uint64_t version = store_.BoardVersion(board->name);
    std::shared_ptr<const std::string> text = boards_.Get(board->name, version);
    if (!text) {
      // Shared and const: the cache and this request hold the same text, so it must not change
      // once made.
      text = std::make_shared<const std::string>(
          FormatBoard(store_.Top(board->name, board->size > 0 ? board->size : config_.boardSize)));
      boards_.Put(board->name, version, text);
    }
    HttpResponse r;
    r.body = *text;
    return r;
  } catch (const StoreError& e) {
    Log::Error("store: a board read failed: %s", e.what());
    metrics_.Rejection("store_unavailable");
    return TextReply(503, "the store is unavailable; try again later");
  }
}

HttpResponse Service::TakeAnalytics(const HttpRequest& request) {
  if (!AllowWrite(request)) return TooMany();
  AnalyticsBatch batch;
  if (std::string why = ParseAnalytics(request.body, config_, batch); !why.empty())
    return Refuse(400, "bad_analytics", why);
  batch.received = Now();
  WriteOp op{std::move(batch)};
  if (HttpResponse failed = Commit(op); failed.status != 200) return failed;
  return Json(200, "{\"accepted\": " + std::to_string(op.accepted) + ", \"duplicates\": " + std::to_string(op.duplicates) + "}");
}

HttpResponse Service::TakeCrash(const HttpRequest& request) {
  if (!AllowWrite(request)) return TooMany();
  const std::string* app = request.Find("x-crash-app");
  bool known = false;
  // The comparison stands left of || so that a match does not cut the loop's work short. Without
  // the header nothing is compared and known stays false.
  for (const std::string& id : config_.crashApps) known = (app && ConstantTimeEquals(*app, id)) || known;
  if (!known) return Refuse(403, "unknown_crash_app", "X-Crash-App: not an app id this server takes");
  CrashRecord crash;
  if (std::string why = ParseCrash(request.body, crash); !why.empty()) return Refuse(400, "bad_crash", why);
  crash.received = Now();
  WriteOp op{std::move(crash)};
  if (HttpResponse failed = Commit(op); failed.status != 200) return failed;
  return Json(200, "{\"id\": " + std::to_string(op.crashId) + "}");
}

}  // namespace server
