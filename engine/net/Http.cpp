/*
 * Runs HTTP GETs and POSTs on a small pool of worker threads and hands the results back on the
 * main thread. Get and Post build a request and pass it to Start, which files it in pending and
 * queues it. A worker takes it, runs a blocking libcurl transfer in Perform and posts the outcome
 * to MainQueue, where Complete fills in the request and calls its callback. The pool's mutex
 * guards the queue; pending and the result fields belong to the main thread, and the atomic cancel
 * flag tells workers to stop. Offline, nothing is queued and Deliver takes the worker's place.
 */
#include "Http.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"

namespace engine {

// What a worker hands back; it never touches the request's own result fields.
struct HttpResult {
  HttpError error = HttpError::None;
  std::string errorText;
  int status = 0;
  std::string body;
};

// A friend of HttpRequest, so these functions can reach its private fields while the header stays
// free of pool and libcurl details.
struct HttpDetail {
  static std::shared_ptr<HttpRequest> Start(std::shared_ptr<HttpRequest> req);
  static void Complete(const std::shared_ptr<HttpRequest>& req, HttpResult r);
  static HttpResult Perform(const HttpRequest& req);
  static bool IsCancelled(const HttpRequest& req) { return req.cancelled_.load(); }
};

namespace {

// Each worker runs one blocking transfer at a time, so this is also the number of simultaneous
// transfers; further requests wait in the queue.
constexpr int WORKERS = 4;

struct Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<HttpRequest>> queue;
  std::vector<std::thread> threads;
  // Read and written under the mutex, because the workers' wait condition depends on it.
  bool stopping = false;
  // Main thread only: every request not yet done, so a reset can cancel them.
  std::vector<std::shared_ptr<HttpRequest>> pending;

  ~Pool() {
    // Cancelling first makes OnProgress abort the running transfers; otherwise the joins in Stop
    // could last until those requests time out.
    for (auto& r : pending) r->Cancel();
    Stop();
  }
  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      for (auto& r : queue) r->Cancel();
      queue.clear();
    }
    // Every worker has to wake and see the flag, since each one is joined next.
    wake.notify_all();
    // The mutex is not held here: a worker needs it to leave its wait, so joining under the lock
    // would deadlock.
    for (auto& t : threads) t.join();
    threads.clear();
    std::lock_guard lock(mutex);
    // Cleared again so that the pool can be reused: Start creates new workers when it finds the
    // thread list empty.
    stopping = false;
  }
};

// The inner static is the pool itself; the outer one makes its initialiser run once, so the reset
// handler is added a single time.
Pool& P() {
  static Pool* pool = [] {
    static Pool p;
    App::AddResetHandler([] { Http::CancelAll(); });
    return &p;
  }();
  return *pool;
}

void WorkerLoop() {
  Pool& pool = P();
  for (;;) {
    std::shared_ptr<HttpRequest> req;
    {
      std::unique_lock lock(pool.mutex);
      // The condition is tested under the lock, before sleeping and after each wake-up, so a
      // request queued while all workers were busy is still found.
      pool.wake.wait(lock, [&] { return pool.stopping || !pool.queue.empty(); });
      if (pool.stopping) return;
      req = std::move(pool.queue.front());
      pool.queue.pop_front();
    }
    // Skips a request cancelled while it stood in the queue, before a connection is opened for it.
    if (HttpDetail::IsCancelled(*req)) continue;
    HttpResult result = HttpDetail::Perform(*req);
    if (HttpDetail::IsCancelled(*req)) continue;  // nobody waits for it (and at exit, nobody drains)
    // The closure holds its own reference to the request, so it stays alive until delivery even if
    // the caller has dropped it.
    MainQueue::Post([req, result = std::move(result)]() mutable { HttpDetail::Complete(req, std::move(result)); });
  }
}

// Start calls this before it touches the pool, so libcurl's global setup is finished before the
// first worker exists.
void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the two libcurl callbacks share with Perform. It lives on Perform's stack and borrows its
// pointers, which is enough because the callbacks run only during curl_easy_perform.
struct Transfer {
  const HttpRequest* req;
  std::string* body;
  std::size_t cap;
  bool tooLarge = false;
  const std::atomic<bool>* cancelled;
};

std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the body never grows past the cap: with a cap of 100 and 90 bytes
  // held, a chunk of 10 fits and one of 11 ends the transfer.
  if (t->body->size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // aborts the transfer with a write error
  }
  t->body->append(data, n);
  return n;
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which is how Cancel on the
// main thread reaches a transfer already running.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // cannot loop forever.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Splits a URL into its shareable origin and its secret part (path and query).
bool SplitUrl(const std::string& url, std::string& origin, std::string& secret) {
  CURLU* u = curl_url();
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  char* path = nullptr;
  char* query = nullptr;
  ok = ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  ok = ok && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  // Asks for the scheme's default when the URL names no port, so origins have one form: https
  // without a port ends in ":443".
  ok = ok && curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (ok) {
    origin = std::string(scheme) + "://" + host + ":" + port;
    if (curl_url_get(u, CURLUPART_PATH, &path, 0) == CURLUE_OK && path) secret = path;
    if (curl_url_get(u, CURLUPART_QUERY, &query, 0) == CURLUE_OK && query) secret += std::string("?") + query;
  }
  // All five start as null and curl_free accepts null, so this also serves the paths where parsing
  // stopped early.
  for (char* p : {scheme, host, port, path, query}) curl_free(p);
  curl_url_cleanup(u);
  return ok;
}

// Takes the URL and its parts out of libcurl's error texts, which may quote them. The longest
// pieces go first: if the path were replaced before path and query together, the combined text
// would no longer match.
std::string Scrub(std::string text, const std::string& url, const std::string& secret) {
  ReplaceAll(text, url, "<url>");
  // A secret of one character is the bare "/", and replacing that would garble every slash in the
  // message.
  if (secret.size() > 1) {
    ReplaceAll(text, secret, "<path>");
    const auto q = secret.find('?');
    if (q != std::string::npos) {
      ReplaceAll(text, secret.substr(0, q), "<path>");
      ReplaceAll(text, secret.substr(q + 1), "<query>");
    }
  }
  return text;
}

}  // namespace

HttpResult HttpDetail::Perform(const HttpRequest& req) {
  HttpResult r;
  CURL* h = curl_easy_init();
  if (!h) {
    r.error = HttpError::Other;
    r.errorText = "could not start a transfer";
    return r;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  // The reply is written straight into r.body through this struct, and the cancel flag is shared
  // by address so that a later Cancel is seen.
  Transfer t{&req, &r.body, req.options_.MaxBodyBytes, false, &req.cancelled_};
  curl_easy_setopt(h, CURLOPT_URL, req.url_.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: we are on a worker thread
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(req.options_.ConnectTimeout * 1000));
  // Options are in seconds and libcurl wants milliseconds: the default 30.0 becomes 30000.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(req.options_.Timeout * 1000));
  // No redirect is followed: the paths of our requests carry codes, which a redirect would send to
  // whatever place it names. A 3xx reply is a failed request.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_USERAGENT, "polestrike");
  // Turns away early a reply that announces a length over the cap; OnWrite counts the bytes that
  // really arrive, for replies that announce none.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(req.options_.MaxBodyBytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Progress reporting is off by default in libcurl, and without this line OnProgress would not be
  // called and a running transfer could not be cancelled.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_slist* headers = nullptr;
  for (const std::string& line : req.headers_) headers = curl_slist_append(headers, line.c_str());
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (std::string_view(req.method_) == "POST") {
    // No "Expect: 100-continue" round trip before the body.
    headers = curl_slist_append(headers, "Expect:");
    // Set again because appending to an empty list creates its head, which the earlier call could
    // not have passed on.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must stay unchanged until the
    // transfer ends. The explicit size lets it contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.requestBody_.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.requestBody_.size()));
  }

  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(h);
  // libcurl does not copy the header list either, so it is freed only after the transfer and its
  // handle are finished.
  curl_slist_free_all(headers);
  r.status = int(status);

  // The buffer holds the more detailed message when libcurl wrote one; otherwise the general text
  // for the code is used.
  std::string text = errbuf[0] ? errbuf : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OK:
      // The exchange itself worked, but only 2xx counts as success: 204 passes, 302 and 404 become
      // Status errors. The body is kept, since it may explain the failure.
      if (status < 200 || status > 299) {
        r.error = HttpError::Status;
        r.errorText = "HTTP status " + std::to_string(status);
      }
      return r;
    case CURLE_OPERATION_TIMEDOUT: r.error = HttpError::Timeout; break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: r.error = HttpError::Connect; break;
    case CURLE_ABORTED_BY_CALLBACK: r.error = HttpError::Cancelled; break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: r.error = HttpError::InvalidUrl; break;
    case CURLE_FILESIZE_EXCEEDED: r.error = HttpError::TooLarge; break;
    case CURLE_WRITE_ERROR:
      // libcurl reports a write error whenever OnWrite refuses data, so the flag tells an exceeded
      // cap from other causes.
      r.error = t.tooLarge ? HttpError::TooLarge : HttpError::Other;
      break;
    default: r.error = HttpError::Other; break;
  }
  if (r.error == HttpError::TooLarge) {
    text = "reply body larger than " + std::to_string(req.options_.MaxBodyBytes) + " bytes";
    // Drops the part received before the cap was hit, so a truncated reply is not taken for a
    // whole one.
    r.body.clear();
  }
  r.errorText = Scrub(text, req.url_, req.secret_);
  return r;
}

namespace {
std::function<void(const std::string&, const HttpRequest&)>& Recorder() {
  static std::function<void(const std::string&, const HttpRequest&)> r;
  return r;
}
bool& Offline() {
  static bool offline = false;
  return offline;
}
}  // namespace

// Ends a request on the main thread, whether the result came from a worker, from a refusal in
// Start or from Deliver. The request leaves pending first, so a callback that asks InFlight no
// longer counts it.
void HttpDetail::Complete(const std::shared_ptr<HttpRequest>& req, HttpResult r) {
  std::erase(P().pending, req);
  // Cancel may have come after the result was posted, and a request can finish only once; in both
  // cases the late result is dropped.
  if (req->cancelled_.load() || req->done_) return;
  req->error_ = r.error;
  req->errorText_ = std::move(r.errorText);
  req->status_ = r.status;
  req->body_ = std::move(r.body);
  // Set after the result fields and before the recorder and the callback, so both see a finished
  // request.
  req->done_ = true;
  if (Recorder()) Recorder()(Http::ReplayKey(*req), *req);
  if (req->error_ != HttpError::None && req->options_.LogFailures) {
    if (req->options_.LogBodyOnFailure && !req->body_.empty())
      Log::Warning("http %s %s failed: %s; reply: %s", req->method_, req->origin_.c_str(),
                   req->errorText_.c_str(), Http::LogExcerpt(req->body_).c_str());
    else
      Log::Warning("http %s %s failed: %s", req->method_, req->origin_.c_str(), req->errorText_.c_str());
  }
  if (req->callback_) {
    // Moved out before the call, so whatever the callback captured is released afterwards, even a
    // reference to this same request, which would otherwise keep itself alive.
    auto cb = std::move(req->callback_);
    cb(*req);
  }
}

void HttpRequest::Cancel() {
  // Stored before the check of done_, because this flag is the one field through which a worker
  // learns of the cancellation.
  cancelled_.store(true);
  // A finished request keeps its result; cancelling it later does not turn a success into
  // Cancelled.
  if (done_) return;
  done_ = true;
  error_ = HttpError::Cancelled;
  errorText_ = "cancelled";
  callback_ = nullptr;
}

std::shared_ptr<HttpRequest> Http::Get(const std::string& url, const HttpOptions& options, Callback onDone) {
  auto req = std::make_shared<HttpRequest>();
  req->url_ = url;
  req->options_ = options;
  req->callback_ = std::move(onDone);
  return HttpDetail::Start(std::move(req));
}

std::shared_ptr<HttpRequest> Http::Post(const std::string& url, std::string body, std::vector<std::string> headers,
                                        const HttpOptions& options, Callback onDone) {
  auto req = std::make_shared<HttpRequest>();
  req->url_ = url;
  req->method_ = "POST";
  req->requestBody_ = std::move(body);
  req->headers_ = std::move(headers);
  req->options_ = options;
  req->callback_ = std::move(onDone);
  return HttpDetail::Start(std::move(req));
}

std::shared_ptr<HttpRequest> HttpDetail::Start(std::shared_ptr<HttpRequest> req) {
  EnsureCurl();
  Pool& pool = P();
  // Added before any check, so refused and offline requests are counted too and can be found by
  // CancelAll or Deliver.
  pool.pending.push_back(req);

  std::string scheme;
  const bool parsed = SplitUrl(req->url_, req->origin_, req->secret_);
  if (parsed) scheme = req->origin_.substr(0, req->origin_.find(':'));
  HttpResult refused;
  if (!parsed || (scheme != "http" && scheme != "https")) {
    // This origin goes into the failure log, so an address that was not accepted is replaced by a
    // fixed label.
    req->origin_ = "<invalid url>";
    refused.error = HttpError::InvalidUrl;
    refused.errorText = parsed ? "only http and https addresses are supported" : "not a valid address";
  } else if (req->requestBody_.size() > req->options_.MaxUploadBytes) {
    refused.error = HttpError::TooLarge;
    refused.errorText = "request body larger than " + std::to_string(req->options_.MaxUploadBytes) + " bytes";
  } else {
    for (const std::string& line : req->headers_)
      if (line.find_first_of("\r\n") != std::string::npos) {
        refused.error = HttpError::Other;
        refused.errorText = "a header line holds a line break";
      }
  }
  if (Offline()) return req;  // a replay answers it
  if (refused.error != HttpError::None) {
    // Delivered like any other completion: on the main thread, never inside Get or Post.
    MainQueue::Post([req, refused] { HttpDetail::Complete(req, refused); });
    return req;
  }
  {
    // The workers are started on first use, or again after Stop, under the lock that WorkerCount
    // also takes. They block on it until this scope ends.
    std::lock_guard lock(pool.mutex);
    pool.queue.push_back(req);
    if (pool.threads.empty())
      for (int i = 0; i < WORKERS; ++i) pool.threads.emplace_back(WorkerLoop);
  }
  pool.wake.notify_one();
  return req;
}

std::string Http::ReplayKey(const HttpRequest& r) {
  const std::string& path = r.secret_;
  // The search starts at 1 to step over the leading slash: "/lb/abc?x=1" ends at index 3 and gives
  // "/lb". With no further separator the whole path is used.
  size_t end = path.find_first_of("/?", path.empty() ? 0 : 1);
  return std::string(r.method_) + " " + r.origin_ + " " + path.substr(0, end);
}

void Http::SetRecorder(std::function<void(const std::string&, const HttpRequest&)> recorder) {
  Recorder() = std::move(recorder);
}

void Http::SetOffline(bool offline) { Offline() = offline; }

bool Http::Deliver(const std::string& key, HttpError error, int status, std::string errorText, std::string body) {
  // New requests are appended and erasing keeps the order, so the first match is the oldest.
  for (auto& req : P().pending) {
    if (req->done_ || req->cancelled_.load() || ReplayKey(*req) != key) continue;
    HttpResult r{error, std::move(errorText), status, std::move(body)};
    // Complete erases the entry from pending, so it needs a reference of its own, not one into
    // that vector. The loop must not go on afterwards either, hence the immediate return.
    auto keep = req;
    HttpDetail::Complete(keep, std::move(r));
    return true;
  }
  return false;
}

std::string Http::PercentEncode(std::string_view text) {
  static const char* HEX = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15. A slash, 0x2F, becomes
  // "%2F".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 15]);
    }
  }
  return out;
}

std::string Http::LogExcerpt(std::string_view body) {
  constexpr std::size_t LONGEST_RUN = 12;
  auto codeChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  std::string out;
  for (std::size_t i = 0; i < body.size() && out.size() < MAX_EXCERPT;) {
    if (codeChar(body[i])) {
      std::size_t end = i;
      while (end < body.size() && codeChar(body[end])) ++end;
      // The run is measured to its real end, even beyond the excerpt's limit, so a long code is
      // hidden and not cut to a short visible piece. A run of 12 stays, one of 13 is hidden.
      if (end - i > LONGEST_RUN)
        out += "(hidden)";
      else
        out.append(body.substr(i, end - i));
      i = end;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(body[i++]);
    out.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
  }
  // The last piece added can overshoot: 79 characters plus "(hidden)" make 87, cut back to 80.
  if (out.size() > MAX_EXCERPT) out.resize(MAX_EXCERPT);
  return out;
}

std::string Http::Origin(const std::string& url) {
  std::string origin, secret;
  return SplitUrl(url, origin, secret) ? origin : "<invalid url>";
}

void Http::CancelAll() {
  Pool& pool = P();
  // Takes the list away first, so the loop works on its own copy and pending is already empty
  // while requests are cancelled.
  auto pending = std::move(pool.pending);
  pool.pending.clear();
  for (auto& r : pending) r->Cancel();
  std::lock_guard lock(pool.mutex);
  pool.queue.clear();
}

void Http::Shutdown() {
  // Must come before Stop, so that running transfers abort and the joins do not wait for them to
  // finish.
  CancelAll();
  P().Stop();
}

int Http::InFlight() { return int(P().pending.size()); }

int Http::WorkerCount() {
  std::lock_guard lock(P().mutex);
  return int(P().threads.size());
}

}  // namespace engine
