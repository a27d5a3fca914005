#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

struct HttpOptions {
  double ConnectTimeout = 10.0;  // seconds to establish the connection
  double Timeout = 30.0;         // seconds for the whole request, connection included
  std::size_t MaxBodyBytes = 16u << 20;   // reply body
  std::size_t MaxUploadBytes = 1u << 20;  // POST body
  bool LogFailures = true;       // one line with scheme://host:port, status and error text
  bool LogBodyOnFailure = false; // add a short, sanitised excerpt of the reply body to that line
};

enum class HttpError { None, InvalidUrl, Connect, Timeout, TooLarge, Status, Cancelled, Other };

// One GET or POST. Everything here is read on the main thread; the result is filled in there when the
// completion is delivered (Done() turns true at that moment, never earlier).
class HttpRequest {
 public:
  bool Done() const { return done_; }
  bool Ok() const { return done_ && error_ == HttpError::None; }  // transport fine and 2xx
  HttpError Error() const { return error_; }
  const std::string& ErrorText() const { return errorText_; }  // never holds the URL's path
  int Status() const { return status_; }                        // 0 when no reply came
  const std::string& Body() const { return body_; }
  const std::string& Origin() const { return origin_; }  // scheme://host:port, safe to show
  // Stops the request; it ends at once as Cancelled and its callback is not called.
  void Cancel();

 private:
  friend class Http;
  friend struct HttpDetail;
  std::string url_;
  const char* method_ = "GET";
  std::string requestBody_;          // POST only
  std::vector<std::string> headers_; // "Name: value" lines; never logged (they may hold ids)
  std::string origin_;
  std::string secret_;  // path and query, scrubbed from error texts
  HttpOptions options_;
  std::function<void(const HttpRequest&)> callback_;
  std::atomic<bool> cancelled_{false};
  bool done_ = false;
  HttpError error_ = HttpError::None;
  std::string errorText_;
  int status_ = 0;
  std::string body_;
};

class Http {
 public:
  using Callback = std::function<void(const HttpRequest&)>;
  // Starts an asynchronous GET on a worker thread. `onDone` runs on the main thread, inside the
  // frame loop, for success and failure alike (not after Cancel).
  static std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpOptions& options = {},
                                          Callback onDone = nullptr);
  // The same with a POST of `body` and extra header lines ("Content-Type: application/json").
  // A header line holding a line break, or a body over options.MaxUploadBytes, fails the request
  // (delivered like any completion) without sending anything.
  static std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body,
                                           std::vector<std::string> headers, const HttpOptions& options = {},
                                           Callback onDone = nullptr);
  // RFC 3986: unreserved characters (A-Z a-z 0-9 - . _ ~) stay, every other byte becomes %XX.
  static std::string PercentEncode(std::string_view text);
  // "scheme://host:port" of a URL, or "<invalid url>": what may be written to the log.
  static std::string Origin(const std::string& url);
  // What of a reply body may be written to the log: its first MAX_EXCERPT printable ASCII
  // characters, every other byte (line feeds, escapes, UTF-8) as '?', and every run of more than
  // 12 letters, digits, '-' and '_' (a code, or a piece of one, that a server echoes) "(hidden)".
  static std::string LogExcerpt(std::string_view body);
  static constexpr std::size_t MAX_EXCERPT = 80;
  static void CancelAll();
  // Requests started whose completion has not been delivered yet (main thread).
  static int InFlight();

  // Recording and replaying a session. A request's replay key is its method, its origin and the
  // first part of its path ("GET http://host:8642 /lb"): what a replay matches replies by, and
  // nothing secret (the codes and ids further along stay out).
  static std::string ReplayKey(const HttpRequest& request);
  // Every completion, as it is delivered on the main thread.
  static void SetRecorder(std::function<void(const std::string& key, const HttpRequest& done)> recorder);
  // Offline, nothing is sent: requests wait until Deliver answers them.
  static void SetOffline(bool offline);
  // Completes the oldest waiting request of that key with a recorded reply; false when none waits.
  static bool Deliver(const std::string& key, HttpError error, int status, std::string errorText, std::string body);
  // Cancels everything and joins the workers; Get starts them again when needed.
  static void Shutdown();
  static int WorkerCount();
};

// co_await WaitForHttp{request}; resumes in the frame the completion is delivered.
struct WaitForHttp : WaitUntil {
  explicit WaitForHttp(std::shared_ptr<HttpRequest> r) : WaitUntil([r = std::move(r)] { return r->Done(); }) {}
};

}  // namespace engine
