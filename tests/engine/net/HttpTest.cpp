#include "engine/net/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using engine::App;
using engine::Http;
using engine::HttpError;
using engine::HttpOptions;
using engine::HttpRequest;
using namespace std::chrono_literals;

constexpr std::size_t BIG = 6u << 20;

// A real HTTP server on 127.0.0.1, an ephemeral port, for the whole suite.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get(R"(/ok(/.*)?)", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server_.Get(R"(/missing(/.*)?)", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server_.Get(R"(/slow(/.*)?)", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(800ms);
      res.set_content("late", "text/plain");
    });
    server_.Get(R"(/big(/.*)?)", [](const httplib::Request&, httplib::Response& res) {
      std::string body(BIG, 'x');
      for (std::size_t i = 0; i < body.size(); i += 4096) body[i] = char('a' + (i / 4096) % 26);
      res.set_content(body, "application/octet-stream");
    });
    // Same size, sent in chunks with no length announced up front.
    server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [sent = std::size_t(0)](std::size_t, httplib::DataSink& sink) mutable {
        if (sent >= BIG) {
          sink.done();
          return true;
        }
        std::string piece(64 * 1024, 'y');
        sent += piece.size();
        return sink.write(piece.data(), piece.size());
      });
    });
    server_.Get(R"(/echo/(.*))", [](const httplib::Request& req, httplib::Response& res) {
      std::string q;
      for (auto& [k, v] : req.params) q += k + "=" + v + ";";
      res.set_content(req.path + "|" + q, "text/plain");
    });
    // POST: the body, its type and one header back, or 413 for bodies over 1 KiB.
    server_.Post("/post", [](const httplib::Request& req, httplib::Response& res) {
      if (req.body.size() > 1024) {
        res.status = 413;
        res.set_content("too big", "text/plain");
        return;
      }
      res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Test") + "|" + req.body,
                      "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A port nobody listens on: bound for a moment, then released.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Runs frames until the request is done, as the game's loop would.
bool Pump(const std::shared_ptr<HttpRequest>& req, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!req->Done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    App::Step(1);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds d) {
  const auto end = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < end) {
    App::Step(1);
    std::this_thread::sleep_for(2ms);
  }
}

class HttpTest : public ::testing::Test {
 protected:
  static inline LoopbackServer* server = nullptr;
  static void SetUpTestSuite() { server = new LoopbackServer(); }
  static void TearDownTestSuite() {
    Http::Shutdown();
    delete server;
    server = nullptr;
  }
  void SetUp() override { App::Reset(); }
  void TearDown() override { App::Reset(); }
};

TEST_F(HttpTest, OutcomesOfARequest) {
  HttpOptions quick;
  quick.Timeout = 0.2;
  HttpOptions small;
  small.MaxBodyBytes = 1u << 20;
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok";
  struct Case {
    const char* name;
    std::string url;
    HttpOptions options;
    HttpError error;
    int status;
    std::string body;
  } cases[] = {
      {"success", server->Url("/ok"), {}, HttpError::None, 200, "hello"},
      {"not found keeps status and body", server->Url("/missing"), {}, HttpError::Status, 404, "not here"},
      {"timeout", server->Url("/slow"), quick, HttpError::Timeout, 0, ""},
      {"connection refused", refused, {}, HttpError::Connect, 0, ""},
      {"body over the cap", server->Url("/big"), small, HttpError::TooLarge, 200, ""},
      {"chunked body over the cap", server->Url("/big-chunked"), small, HttpError::TooLarge, 200, ""},
      {"not http", "ftp://127.0.0.1/file", {}, HttpError::InvalidUrl, 0, ""},
      {"not a URL", "just words", {}, HttpError::InvalidUrl, 0, ""},
  };
  auto old = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto req = Http::Get(c.url, c.options);
    ASSERT_TRUE(Pump(req));
    EXPECT_EQ(req->Error(), c.error) << req->ErrorText();
    EXPECT_EQ(req->Ok(), c.error == HttpError::None);
    EXPECT_EQ(req->Status(), c.status);
    EXPECT_EQ(req->Body(), c.body);
    EXPECT_EQ(req->ErrorText().empty(), c.error == HttpError::None) << req->ErrorText();
    if (c.error == HttpError::TooLarge) {
      EXPECT_NE(req->ErrorText().find("larger than 1048576 bytes"), std::string::npos);
    }
  }
  engine::Log::SetSink(old);
}

TEST_F(HttpTest, LargeBodiesArriveWhole) {
  for (const char* path : {"/big", "/big-chunked"}) {
    SCOPED_TRACE(path);
    auto req = Http::Get(server->Url(path));
    ASSERT_TRUE(Pump(req));
    ASSERT_TRUE(req->Ok()) << req->ErrorText();
    ASSERT_EQ(req->Body().size(), BIG);
  }
  auto req = Http::Get(server->Url("/big"));
  ASSERT_TRUE(Pump(req));
  EXPECT_EQ(req->Body()[4096 * 27], 'b');
}

TEST_F(HttpTest, CompletionsRunOnTheMainThreadInsideTheFrameLoop) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  int calls = 0;
  auto check = [&](const HttpRequest& r) {
    ++calls;
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    EXPECT_TRUE(r.Done());
    seen.push_back(r.Body());
  };
  auto a = Http::Get(server->Url("/ok"), {}, check);
  auto b = Http::Get(server->Url("/missing"), {}, check);
  auto old = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  auto c = Http::Get("gopher://nowhere", {}, check);
  EXPECT_EQ(calls, 0) << "never called from inside Get";
  std::this_thread::sleep_for(300ms);  // the replies are in, but no frame has run
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(a->Done());
  ASSERT_TRUE(Pump(a));
  ASSERT_TRUE(Pump(b));
  ASSERT_TRUE(Pump(c));
  engine::Log::SetSink(old);
  EXPECT_EQ(calls, 3);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "hello"), seen.end());
}

engine::Routine AwaitReply(std::shared_ptr<HttpRequest> req, std::int64_t* resumedAt) {
  co_await engine::WaitForHttp{req};
  *resumedAt = engine::Time::FrameCount;
}

TEST_F(HttpTest, ARoutineResumesInTheFrameTheReplyIsDelivered) {
  std::int64_t deliveredAt = -1, resumedAt = -1;
  auto req = Http::Get(server->Url("/ok"), {}, [&](const HttpRequest&) { deliveredAt = engine::Time::FrameCount; });
  engine::Routines::Start(AwaitReply(req, &resumedAt));
  ASSERT_TRUE(Pump(req));
  App::Step(1);
  EXPECT_GE(deliveredAt, 1);
  EXPECT_EQ(resumedAt, deliveredAt);
}

TEST_F(HttpTest, CancelAndResetDropRequestsWithoutCallbacks) {
  int calls = 0;
  auto cancelled = Http::Get(server->Url("/slow"), {}, [&](const HttpRequest&) { ++calls; });
  auto reset = Http::Get(server->Url("/slow"), {}, [&](const HttpRequest&) { ++calls; });
  App::Step(1);
  cancelled->Cancel();
  EXPECT_TRUE(cancelled->Done());
  EXPECT_EQ(cancelled->Error(), HttpError::Cancelled);
  App::Reset();
  EXPECT_TRUE(reset->Done());
  EXPECT_EQ(reset->Error(), HttpError::Cancelled);
  PumpFor(1200ms);  // past the server's reply
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(cancelled->Body().empty());
}

TEST_F(HttpTest, ShutdownJoinsWorkersAndGetStartsThemAgain) {
  auto inFlight = Http::Get(server->Url("/slow"));
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  Http::Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(Http::WorkerCount(), 0);
  EXPECT_EQ(inFlight->Error(), HttpError::Cancelled);
  auto again = Http::Get(server->Url("/ok"));
  ASSERT_TRUE(Pump(again));
  EXPECT_EQ(again->Body(), "hello");
}

TEST_F(HttpTest, NoLogLineOrErrorTextHoldsThePathOrQuery) {
  std::vector<std::string> lines;
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
  const std::string secret = "/lb/s3cr3t-code/add/Name/100?token=swordfish";
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort());
  HttpOptions quick;
  quick.Timeout = 0.2;
  HttpOptions small;
  small.MaxBodyBytes = 10;
  HttpOptions withBody;
  withBody.LogBodyOnFailure = true;
  std::vector<std::shared_ptr<HttpRequest>> reqs = {
      Http::Get(server->Url("/missing" + secret), withBody),
      Http::Get(server->Url("/slow" + secret), quick),
      Http::Get(refused + secret),
      Http::Get(server->Url("/big" + secret), small),
      Http::Get(server->Url("/echo" + secret)),
      Http::Get("http://user:hunter2@127.0.0.1:" + std::to_string(ClosedPort()) + secret),
      Http::Get("notascheme" + secret),
  };
  for (auto& r : reqs) ASSERT_TRUE(Pump(r));
  engine::Log::SetSink(old);
  ASSERT_FALSE(lines.empty());
  for (const std::string& s : lines) {
    for (const char* word : {"s3cr3t", "swordfish", "hunter2", "/lb/"}) EXPECT_EQ(s.find(word), std::string::npos) << s;
  }
  for (auto& r : reqs)
    for (const char* word : {"s3cr3t", "swordfish", "hunter2"}) EXPECT_EQ(r->ErrorText().find(word), std::string::npos) << r->ErrorText();
  EXPECT_EQ(reqs[1]->Error(), HttpError::Timeout);
  EXPECT_EQ(reqs[3]->Error(), HttpError::TooLarge);
  EXPECT_EQ(reqs[4]->Body(), "/echo" + secret.substr(0, secret.find('?')) + "|token=swordfish;");
  // What the log does say: where, the status, and the body when asked for.
  bool notFoundLine = false;
  for (auto& s : lines)
    notFoundLine |= s.find(server->Origin()) != std::string::npos && s.find("404") != std::string::npos &&
                    s.find("not here") != std::string::npos;
  EXPECT_TRUE(notFoundLine);
}

TEST(HttpText, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"/?#[]@!$&'()*+,;=%", "%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%25"},
      {"|", "%7C"},
      {"\xC3\xA9", "%C3%A9"},                     // é in UTF-8
      {"\xE7\x8E\xA9\xE5\xAE\xB6", "%E7%8E%A9%E5%AE%B6"},  // CJK name
      {std::string("a\0b", 3), "a%00b"},
      {"\x7F\xFF", "%7F%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Http::PercentEncode(c.in), c.out) << c.in;
}

TEST_F(HttpTest, EncodedPartsReachTheServerIntact) {
  const std::string name = "Kim Lee+\xE7\x8E\xA9/?";
  auto req = Http::Get(server->Url("/echo/" + Http::PercentEncode(name) + "?q=" + Http::PercentEncode("a&b=c")));
  ASSERT_TRUE(Pump(req));
  EXPECT_EQ(req->Body(), "/echo/" + name + "|q=a&b=c;");
}

TEST(HttpText, LogExcerptsArePrintableShortAndHideCodes) {
  struct Case {
    std::string body, excerpt;
  } cases[] = {
      {"board closed for the night", "board closed for the night"},
      {"bad\n[info] PlayControl: score accepted", "bad?[info] PlayControl: score accepted"},
      {"\x1b[2Jcleared\r", "?[2Jcleared?"},
      {"\xE6\x9C\x8D\xE5\x8A\xA1", "??????"},  // UTF-8 is not ASCII
      {"no board answers /lb/T1MED-WR1TE-C0DE_0123456789/add/", "no board answers /lb/(hidden)/add/"},
      {"part wr1te-c0de_0123 and 123456789012 stay", "part (hidden) and 123456789012 stay"},
      {std::string(200, '.'), std::string(Http::MAX_EXCERPT, '.')},
  };
  for (const auto& c : cases) EXPECT_EQ(Http::LogExcerpt(c.body), c.excerpt) << c.body;
}

TEST(HttpText, OriginShowsOnlySchemeHostAndPort) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://example.com/x?y=1", "https://example.com:443"},
      {"http://127.0.0.1:8080/lb/abc/add", "http://127.0.0.1:8080"},
      {"http://me:pw@host.test/p", "http://host.test:80"},
      {"http://[::1]:9/p", "http://[::1]:9"},
      {"no scheme here", "<invalid url>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Http::Origin(c.url), c.origin) << c.url;
}

// A redirect is not followed: the place it names, here another origin, never sees the path (which
// may carry a code); the request fails with the redirect's status.
TEST_F(HttpTest, RedirectsAreNotFollowed) {
  httplib::Server elsewhere;
  std::atomic<int> reached{0};
  elsewhere.Get(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
    ++reached;
    res.set_content("stolen", "text/plain");
  });
  const int port = elsewhere.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { elsewhere.listen_after_bind(); });
  while (!elsewhere.is_running()) std::this_thread::sleep_for(1ms);
  const std::string target = "http://127.0.0.1:" + std::to_string(port) + "/lb/secretcode/add";

  httplib::Server mover;
  mover.Get(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(target, 302); });
  const int moverPort = mover.bind_to_any_port("127.0.0.1");
  std::thread moverThread([&] { mover.listen_after_bind(); });
  while (!mover.is_running()) std::this_thread::sleep_for(1ms);

  auto old = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  auto req = Http::Get("http://127.0.0.1:" + std::to_string(moverPort) + "/lb/secretcode/add");
  const bool done = Pump(req);
  engine::Log::SetSink(old);
  mover.stop();
  moverThread.join();
  elsewhere.stop();
  thread.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(req->Error(), HttpError::Status);
  EXPECT_EQ(req->Status(), 302);
  EXPECT_EQ(reached.load(), 0);
}

TEST_F(HttpTest, PostSendsItsBodyAndHeadersWithinItsLimits) {
  auto old = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  auto sent = Http::Post(server->Url("/post"), R"({"a":1})", {"Content-Type: application/json", "X-Test: yes"});
  ASSERT_TRUE(Pump(sent));
  ASSERT_TRUE(sent->Ok()) << sent->ErrorText();
  EXPECT_EQ(sent->Body(), R"(application/json|yes|{"a":1})");

  // A status the server refuses with keeps its status; the client's own limits refuse before sending.
  HttpOptions tiny;
  tiny.MaxUploadBytes = 16;
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> headers;
    HttpOptions options;
    HttpError error;
    int status;
  } cases[] = {
      {"refused by the server", std::string(2000, 'x'), {}, {}, HttpError::Status, 413},
      {"over the upload limit", std::string(17, 'x'), {}, tiny, HttpError::TooLarge, 0},
      {"a header with a line break", "x", {"X-Test: a\r\nX-Other: b"}, {}, HttpError::Other, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto req = Http::Post(server->Url("/post"), c.body, c.headers, c.options);
    ASSERT_TRUE(Pump(req));
    EXPECT_EQ(req->Error(), c.error) << req->ErrorText();
    EXPECT_EQ(req->Status(), c.status);
  }
  engine::Log::SetSink(old);
}

}  // namespace
