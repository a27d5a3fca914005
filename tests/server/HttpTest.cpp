// The listener: what it takes from a client, what it refuses, and that no bytes at all can
// crash it or leave it unable to serve.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "server/Log.h"
#include "server/http/HttpParser.h"
#include "server/http/Socket.h"
#include "tests/server/ServerTestSupport.h"

using namespace server;
using namespace servertest;

namespace {

// A status line such as "HTTP/1.1 414 ..." has nine characters before its code, so the digits
// start at offset 9 and end at 12. A shorter reply, an empty one included, gives 0, which matches
// no status the tests expect.
int StatusOf(const std::string& reply) { return reply.size() >= 12 ? std::atoi(reply.c_str() + 9) : 0; }

// The quiet flag is set through static calls, so it outlives a fixture; TearDown has to put it
// back for whichever test runs next.
class Quiet : public testing::Test {
 protected:
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }
};

}  // namespace

TEST(HeadParser, ReadsAHeadAndRefusesMalformedOnes) {
  HttpLimits limits;
  // The limits are small so that short literals can cross them: "/" plus 64 letters is a target of
  // 65 bytes, one too many.
  limits.maxTargetBytes = 64;
  limits.maxHeadBytes = 512;
  // Five headers, A to E, are one over this and give 431.
  limits.maxHeaders = 4;
  struct Case {
    std::string head;
    HeadStatus status;
    // The HTTP status to answer with; it stays 0 unless the head is Invalid.
    int error;
  } cases[] = {
      {"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", HeadStatus::Complete, 0},
      {"\r\nGET / HTTP/1.0\n\n", HeadStatus::Complete, 0},  // a stray blank line first; bare line feeds
      {"GET / HTTP/1.1\r\nHost: x\r\n", HeadStatus::NeedMore, 0},
      {"GET / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", HeadStatus::Invalid, 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HeadStatus::Invalid, 501},
      {"GET / HTTP/2.0\r\n\r\n", HeadStatus::Invalid, 505},
      {"GET / FTP/1.0\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET  / HTTP/1.1\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET http://x/ HTTP/1.1\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET /caf\xC3\xA9 HTTP/1.1\r\n\r\n", HeadStatus::Invalid, 400},  // raw bytes must be encoded
      {"G(T / HTTP/1.1\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET / HTTP/1.1\r\nBad Header: x\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET / HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET / HTTP/1.1\r\nA: b\x01\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", HeadStatus::Invalid, 400},
      {"GET /" + std::string(64, 'a') + " HTTP/1.1\r\n\r\n", HeadStatus::Invalid, 414},
      {"GET /" + std::string(200, 'a'), HeadStatus::Invalid, 414},  // refused before the line even ends
      {"GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n", HeadStatus::Invalid, 431},
      {"GET / HTTP/1.1\r\nA: " + std::string(600, 'x'), HeadStatus::Invalid, 431},
      {"\r\n\r\n\r\n", HeadStatus::NeedMore, 0},
  };
  // Every case gets a new parser and request, so nothing left over from one head can change the
  // result of the next.
  for (const Case& c : cases) {
    HeadParser parser(limits);
    HttpRequest req;
    HeadResult r = parser.Feed(c.head, req);
    // PrintToString escapes control bytes, so a failing head shows its \r, \n and \x01 instead of
    // breaking up the output.
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.head);
    EXPECT_EQ(r.errorStatus, c.error) << testing::PrintToString(c.head) << " " << r.reason;
  }
}

// Feed is given the whole head so far on each call, not just the new byte, and the same parser is
// kept throughout. Whatever it remembers between calls must therefore still hold when the text has
// grown.
TEST(HeadParser, AHeadTrickledByteByByteReadsAsOneSentWhole) {
  const std::string head =
      "POST /crash?x=1 HTTP/1.1\r\nHost: h\r\nX-Crash-App:  a9635e784b \r\nConnection: close\r\n"
      "Expect: 100-continue\r\nContent-Length: 12\r\n\r\nbody follows";
  HttpLimits limits;
  HeadParser parser(limits);
  HttpRequest req;
  HeadResult r;
  for (size_t n = 1; n <= head.size(); ++n) {
    r = parser.Feed(std::string_view(head).substr(0, n), req);
    // Leaves the loop on Invalid as well as Complete; the assertion below tells the two apart.
    if (r.status != HeadStatus::NeedMore) break;
  }
  ASSERT_EQ(r.status, HeadStatus::Complete);
  // "body follows" is 12 bytes, so headBytes counts everything through the blank line and nothing
  // of the body.
  EXPECT_EQ(r.headBytes, head.size() - 12);
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.target, "/crash?x=1");
  // The header was sent as X-Crash-App with two spaces before its value and one after: the lookup
  // ignores case and the value comes back trimmed.
  EXPECT_EQ(*req.Find("x-crash-app"), "a9635e784b");
  EXPECT_EQ(r.contentLength, 12u);
  // HTTP/1.1 keeps a connection by default; the Connection: close header overrides that.
  EXPECT_FALSE(r.keepAlive);
  EXPECT_TRUE(r.expectContinue);
}

// Runs a real listener with tight limits. A test calls Start first, since Raw and Healthy need the
// server's port.
class HttpLimitsTest : public Quiet {
 protected:
  // `adjust` runs after the limits below are set and before the server is built, so a test can
  // override any of them.
  void Start(std::function<void(ServerConfig&)> adjust = {}) {
    ServerConfig c = TestConfig(dir / "x.db");
    c.http.maxTargetBytes = 256;
    c.http.maxHeadBytes = 2048;
    c.http.maxHeaders = 8;
    // Smaller than the general body limit, so that each can be hit alone: 5000 bytes to /analytics
    // break only this one, while 300000 bytes to /crash are over the 262144 below.
    c.maxAnalyticsBytes = 1024;
    c.http.maxBodyBytes = 256 * 1024;
    if (adjust) adjust(c);
    server = std::make_unique<LiveServer>(c);
  }
  std::string Raw(const std::string& bytes, double timeout = 30) { return HttpClient::Raw("127.0.0.1", server->Port(), bytes, timeout); }
  // Opens a connection of its own, so it shows that the server still accepts and answers, whatever
  // became of the test's other connections.
  bool Healthy() {
    HttpClient client("127.0.0.1", server->Port(), 30);
    ClientReply r = client.Get("/healthz");
    return r.status == 200 && r.body == "ok\n";
  }
  // Declared before the server, so it is destroyed after it: the folder with the database goes
  // only once the server is gone.
  TempDir dir;
  std::unique_ptr<LiveServer> server;
};

TEST_F(HttpLimitsTest, OversizedOrMalformedRequestsGetTheirStatusAndTheConnectionCloses) {
  Start();
  // Each request breaks one rule: a target of 301 bytes against 256, nine headers against eight, a
  // 4000-byte cookie against a head of 2048. The 300000-byte crash report is announced but never
  // sent, so its 413 must come from Content-Length alone.
  struct Case {
    std::string request;
    int status;
  } cases[] = {
      {"GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", 414},
      {"GET / HTTP/1.1\r\n" + std::string("A: b\r\n") + "A: b\r\nA: b\r\nA: b\r\nA: b\r\nA: b\r\nA: b\r\nA: b\r\nA: b\r\n\r\n", 431},
      {"GET / HTTP/1.1\r\nCookie: " + std::string(4000, 'c') + "\r\n\r\n", 431},
      {"POST /analytics HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, '{'), 413},
      {"POST /crash HTTP/1.1\r\nContent-Length: 300000\r\n\r\n", 413},
      {"GET /healthz HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789", 413},  // no body on a GET
      {"POST /crash HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 501},
      {"\x16\x03\x01\x02\x05\x01\xfc\x03\x03\r\n\r\n", 400},  // TLS on a plain port
  };
  for (const Case& c : cases) {
    std::string reply = Raw(c.request);
    EXPECT_EQ(StatusOf(reply), c.status) << testing::PrintToString(c.request.substr(0, 60)) << "\n" << reply;
    // After a refusal the server can't tell where the next request would begin in the bytes that
    // follow, so the connection must not be reused.
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  }
  EXPECT_TRUE(Healthy());
}

TEST_F(HttpLimitsTest, KeepsConnectionsAliveAndAnswersPipelinedRequestsInOrder) {
  Start();
  // All three requests go out in one write. The last asks for a close, so the connection ends
  // after its reply instead of staying open until the idle time.
  std::string reply = Raw(
      "GET /healthz HTTP/1.1\r\n\r\nGET /Version HTTP/1.1\r\n\r\nGET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n");
  // Each marker occurs in one of the replies: the health text, the version list and the 404 status
  // line. Their offsets give the order of the answers.
  size_t first = reply.find("ok\n"), second = reply.find("TQD,"), third = reply.find("404 Not Found");
  ASSERT_NE(first, std::string::npos) << reply;
  ASSERT_NE(second, std::string::npos) << reply;
  // These assertions must come before the comparisons: npos is the largest size_t, so a missing
  // third reply would pass as "after the second".
  ASSERT_NE(third, std::string::npos) << reply;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // An HTTP/1.0 request without keep-alive ends its connection after the reply.
  EXPECT_EQ(StatusOf(Raw("GET /healthz HTTP/1.0\r\n\r\n")), 200);
}

TEST_F(HttpLimitsTest, AnswersExpectContinueBeforeTheBodyComes) {
  Start();
  const std::string body = "polestrike-crash 1\nversion: 1.0\n";
  std::string error;
  // Uses a bare socket because the test has to hold the body back until the interim reply is in.
  int fd = net::Connect("127.0.0.1", server->Port(), net::After(30), error);
  ASSERT_GE(fd, 0) << error;
  ASSERT_TRUE(net::SendAll(fd,
                           "POST /crash HTTP/1.1\r\nX-Crash-App: a9635e784b\r\nExpect: 100-continue\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n",
                           net::After(30)));
  std::string got;
  // ReadSome adds to `got`, so the loop goes on until the first blank line, which ends the 100
  // reply, or until nothing more comes.
  while (got.find("\r\n\r\n") == std::string::npos && net::ReadSome(fd, got, net::After(30)) > 0) {
  }
  // rfind with position 0 matches only at the start, so no other reply may come before the 100.
  EXPECT_EQ(got.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << got;
  ASSERT_TRUE(net::SendAll(fd, body, net::After(30)));
  // Reads up to the close that the request asked for, so `got` then holds the interim and the
  // final reply.
  while (net::ReadSome(fd, got, net::After(30)) > 0) {
  }
  ::close(fd);
  EXPECT_NE(got.find("200 OK"), std::string::npos) << got;
  // The database is new for each test, so the first report stored gets number 1.
  EXPECT_NE(got.find("{\"id\": 1}"), std::string::npos) << got;
}

TEST_F(HttpLimitsTest, ASlowClientIsCutOffAtTheRequestTimeAndOthersAreServedMeanwhile) {
  Start([](ServerConfig& c) {
    c.http.requestSeconds = 0.5;
    c.http.idleSeconds = 0.5;
  });
  std::string error;
  int slow = net::Connect("127.0.0.1", server->Port(), net::After(30), error);
  ASSERT_GE(slow, 0) << error;
  // The head stops in the middle of a header, so the server can neither answer it nor refuse it as
  // malformed and has to wait.
  ASSERT_TRUE(net::SendAll(slow, "GET /healthz HTTP/1.1\r\nHost:", net::After(30)));
  EXPECT_TRUE(Healthy());
  // The server answers 408 and closes: reading returns at the close, well before our own limit.
  std::string got;
  while (net::ReadSome(slow, got, net::After(60)) > 0) {
  }
  ::close(slow);
  EXPECT_EQ(StatusOf(got), 408) << got;
  // An idle kept-alive connection is closed too, without a word.
  int idle = net::Connect("127.0.0.1", server->Port(), net::After(30), error);
  ASSERT_GE(idle, 0);
  got.clear();
  // Zero means the server closed without sending anything. This client never began a request, so
  // it gets no 408.
  EXPECT_EQ(net::ReadSome(idle, got, net::After(60)), 0);
  ::close(idle);
}

TEST_F(HttpLimitsTest, ConnectionsBeyondTheLimitAreTurnedAwayWith503) {
  Start([](ServerConfig& c) { c.http.maxConnections = 4; });
  std::vector<int> held;
  std::string error;
  // These connections send nothing; being open is enough to use up the limit.
  for (int i = 0; i < 4; ++i) {
    held.push_back(net::Connect("127.0.0.1", server->Port(), net::After(30), error));
    ASSERT_GE(held.back(), 0) << error;
  }
  // The four count once the server has accepted them.
  for (int i = 0; i < 6000 && server->App().OpenConnections() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Connect returns once the kernel has finished the handshake, which can be before the server
  // accepts. The wait above allows 6000 rounds of 5 ms, about 30 seconds, and without it the next
  // request might still get one of the four places.
  ASSERT_EQ(server->App().OpenConnections(), 4u);
  std::string reply = Raw("GET /healthz HTTP/1.1\r\n\r\n");
  EXPECT_EQ(StatusOf(reply), 503) << reply;
  for (int fd : held) ::close(fd);
  bool healthy = false;
  // The server notices the closed sockets in its own time, so early tries may still be turned
  // away.
  for (int tries = 0; tries < 3000 && !healthy; ++tries) {
    healthy = Healthy();
    if (!healthy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(healthy);
}

TEST_F(HttpLimitsTest, RandomBytesNeverBringTheServerDown) {
  Start([](ServerConfig& c) {
    // Most of the random input never forms a whole request, and these short times let the server
    // end such connections before the client's own limit of 5.
    c.http.requestSeconds = 1;
    c.http.idleSeconds = 1;
  });
  // The fixed seed gives the same bytes on every run; only the timing between the threads varies.
  std::mt19937 random(12345);
  // Fragments of real requests carry the input past the first checks, which pure noise would
  // seldom pass.
  const std::string pieces[] = {"GET ", "POST ", "/lb/", "/analytics", "/crash", " HTTP/1.1", "\r\n", "\n", ": ",
                                "Content-Length: ", "Transfer-Encoding: chunked", "%", "%zz", "\r\n\r\n", "\0",
                                "Expect: 100-continue", "99999999999999999999", "{\"events\": [", "polestrike-crash 1\n"};
  std::vector<std::thread> clients;
  for (int t = 0; t < 4; ++t) {
    // The seed is drawn here on the main thread while the closure is made, so the threads never
    // share the outer generator.
    clients.emplace_back([&, seed = random()] {
      std::mt19937 r(seed);
      for (int i = 0; i < 60; ++i) {
        std::string bytes;
        int parts = int(r() % 12);
        for (int p = 0; p < parts; ++p) {
          // About a third of the parts are noise of 0 to 63 bytes; the rest are picked from the
          // fragments.
          if (r() % 3 == 0) {
            std::string noise(r() % 64, '\0');
            for (char& c : noise) c = char(r());
            bytes += noise;
          } else {
            bytes += pieces[r() % std::size(pieces)];
          }
        }
        // The reply is ignored: any answer will do, or none, as long as the server lives.
        HttpClient::Raw("127.0.0.1", server->Port(), bytes, 5);
      }
    });
  }
  // The threads use the test's locals by reference and must end before those do; joining first
  // also means the health check runs after all 240 inputs.
  for (std::thread& t : clients) t.join();
  EXPECT_TRUE(Healthy());
}
