/*
 * Accepts TCP connections and serves each on a detached thread that reads requests, hands them to
 * the handler and writes the replies. The order of calls is Listen, Start, Stop, and the
 * destructor calls Stop itself. The callbacks run on many threads at once and must allow for that.
 * connections_ and fds_ change together under mutex_; Stop waits for the count to reach zero
 * before it returns, since the threads use this object. stopping_ ends the loops between requests,
 * and the eventfd wakes threads that are waiting for a connection or a request.
 */
#include "server/http/HttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "server/Log.h"
#include "server/http/HttpParser.h"
#include "server/http/Socket.h"

namespace server {
namespace {

using net::Clock;

// Fixed words for the Rejected callback, apart from the sentence the client gets.
const char* ReasonOf(int status) {
  switch (status) {
    case 400: return "bad_request";
    case 408: return "timeout";
    case 413: return "body_too_large";
    case 414: return "target_too_long";
    case 431: return "head_too_large";
    case 501: return "unsupported_encoding";
    case 503: return "too_many_connections";
    case 505: return "bad_version";
    default: return "refused";
  }
}

std::string HttpDate() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills a local tm; std::gmtime shares one buffer, and replies are built on several
  // threads.
  gmtime_r(&now, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

std::string Serialize(const HttpResponse& r, bool close) {
  std::string out;
  out.reserve(160 + r.body.size());
  out += "HTTP/1.1 ";
  out += std::to_string(r.status);
  out += ' ';
  out += StatusText(r.status);
  out += "\r\nDate: ";
  out += HttpDate();
  if (!r.contentType.empty()) {
    out += "\r\nContent-Type: ";
    out += r.contentType;
  }
  out += "\r\nContent-Length: ";
  // Written even for an empty body, because on a kept-alive connection the length is what tells
  // the client where the reply ends.
  out += std::to_string(r.body.size());
  out += close ? "\r\nConnection: close" : "\r\nConnection: keep-alive";
  // These go out as they are, so names and values must hold no line breaks.
  for (const Header& h : r.headers) {
    out += "\r\n";
    out += h.name;
    out += ": ";
    out += h.value;
  }
  out += "\r\n\r\n";
  out += r.body;
  return out;
}

std::string PeerOf(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (addr.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(addr);
    // An IPv4 client on an IPv6 socket has its address in the last four of the sixteen bytes.
    // Printing just those gives it the same text as on an IPv4 socket.
    if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr))
      ::inet_ntop(AF_INET, &a6.sin6_addr.s6_addr[12], text, sizeof text);
    else
      ::inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
  }
  return text;
}

// Ends a connection after a last reply: the sending side first, then whatever the client still
// sends is read and dropped for a moment, so closing with unread bytes does not reset the
// connection before the client has read the reply.
void CloseGently(int fd) {
  ::shutdown(fd, SHUT_WR);
  std::string sink;
  const Clock::time_point until = net::After(0.5);
  // Bounded by half a second and 256 KiB, so a client that keeps sending cannot hold the thread.
  // The descriptor stays open for the caller to close.
  while (sink.size() < 256 * 1024 && net::ReadSome(fd, sink, until) > 0) {
  }
}

}  // namespace

HttpServer::HttpServer(HttpLimits limits, Handler handler, BodyLimit bodyLimit, Rejected rejected)
    : limits_(limits), handler_(std::move(handler)), bodyLimit_(std::move(bodyLimit)), rejected_(std::move(rejected)) {
  // Made here rather than in Start, so that Stop works on a server that was never started.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

HttpServer::~HttpServer() {
  // Must come first: until it returns, other threads may still use both descriptors.
  Stop();
  if (listenFd_ >= 0) ::close(listenFd_);
  ::close(wakeFd_);
}

void HttpServer::Listen(const std::string& address) {
  std::string host;
  int port = 0;
  if (!net::SplitHostPort(address, host, port))
    throw std::runtime_error("listen address \"" + address + "\": expected HOST:PORT, such as 127.0.0.1:8642");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
    throw std::runtime_error("listen address \"" + address + "\": " + ::gai_strerror(rc));
  std::string error = "no usable address";
  // Takes the first address that can be bound. If none can, the exception carries the last bind or
  // listen error.
  for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
    // Non-blocking, because a client may vanish between poll and accept4, and a blocking accept
    // would then hang past a stop.
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
      listenFd_ = fd;
      break;
    }
    // Saved before close, which may change errno.
    error = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (listenFd_ < 0) throw std::runtime_error("cannot listen on " + address + ": " + error);
  // Asks for the port really bound, which differs from the requested one when that was 0.
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  host_ = host;
}

std::string HttpServer::Address() const {
  // An IPv6 host holds colons itself, so brackets set it apart from the port.
  return (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

void HttpServer::Start() {
  if (listenFd_ < 0) throw std::logic_error("HttpServer::Start before Listen");
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void HttpServer::Reject(int status, const char* reason) const {
  if (rejected_) rejected_(status, reason);
}

void HttpServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Log::Error("http: poll on the listening socket failed: %s", std::strerror(errno));
      return;
    }
    // Checked before accepting, so no connection is taken once a stop is signalled.
    if (p[1].revents & POLLIN) return;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: leave the connection in the backlog a moment instead of spinning.
        Log::Warning("http: cannot accept a connection: %s", std::strerror(errno));
        ::poll(nullptr, 0, 50);
      }
      continue;
    }
    // Sends small replies at once instead of holding them back for an acknowledgement.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    {
      std::lock_guard lock(mutex_);
      if (connections_ >= limits_.maxConnections) {
        // Runs with mutex_ held, so the callback must not call Stop.
        Reject(503, ReasonOf(503));
        // Sent below without waiting, so a client turned away cannot hold up the accept thread,
        // even if the reply is lost.
        HttpResponse busy = TextReply(503, "too many connections, try again later");
        std::string bytes = Serialize(busy, true);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        continue;
      }
      // Counted before the thread exists, so that Stop, once it has joined the accept thread, sees
      // this connection.
      ++connections_;
      fds_.insert(fd);
    }
    try {
      std::thread([this, fd, peer = PeerOf(addr)] { Serve(fd, peer); }).detach();
    } catch (const std::system_error& e) {
      Log::Warning("http: no thread for a new connection: %s", e.what());
      // Serve never ran, so its Closer cannot undo the bookkeeping.
      std::lock_guard lock(mutex_);
      fds_.erase(fd);
      ::close(fd);
      --connections_;
      allClosed_.notify_all();
    }
  }
}

void HttpServer::Serve(int fd, std::string peer) {
  struct Closer {
    HttpServer* self;
    int fd;
    ~Closer() {
      // Erasing and closing share one lock because the system may hand out the number again right
      // after close; a later erase could remove a new connection's entry. Notifying under the lock
      // keeps Stop from returning, and the server from being destroyed, before the notify is done.
      std::lock_guard lock(self->mutex_);
      self->fds_.erase(fd);
      ::close(fd);
      --self->connections_;
      self->allClosed_.notify_all();
    }
  } closer{this, fd};

  // Each caller returns afterwards: the rest of a refused request may still be in buf or on its
  // way and must not be read as a new one.
  auto refuse = [&](int status, const std::string& reason) {
    Reject(status, ReasonOf(status));
    if (net::SendAll(fd, Serialize(TextReply(status, reason), true), net::After(limits_.writeSeconds))) CloseGently(fd);
  };

  std::string buf;
  HeadParser parser(limits_);
  while (!stopping_) {
    // Bytes left from the previous read already begin the next request, so there is nothing to
    // wait for. An idle timeout or a stop ends the connection without a reply.
    if (buf.empty()) {
      // Between requests: wait for the next one, or for the server to stop.
      if (net::WaitFor(fd, POLLIN, net::After(limits_.idleSeconds), wakeFd_) != net::Wait::Ready) return;
    }
    // One deadline for head and body together, so a client cannot extend it by trickling bytes.
    // The idle wait before it does not count.
    const Clock::time_point deadline = net::After(limits_.requestSeconds);
    HttpRequest req;
    HeadResult head;
    // buf now starts with a different request, so the old scan position no longer applies.
    parser.Reset();
    for (;;) {
      head = parser.Feed(buf, req);
      if (head.status != HeadStatus::NeedMore) break;
      long n = net::ReadSome(fd, buf, deadline);
      if (n == 0 || n == -2) return;  // the client went away
      if (n == -1) {
        if (!buf.empty()) refuse(408, "the request took too long to arrive");
        return;
      }
    }
    if (head.status == HeadStatus::Invalid) {
      refuse(head.errorStatus, head.reason);
      return;
    }
    // Set after Feed, because parsing replaces the whole request.
    req.peer = peer;
    // Without a BodyLimit callback the limit is 0 and any body is refused. The callback sees the
    // head alone, as the body is not read yet.
    const std::size_t limit = std::min(bodyLimit_ ? bodyLimit_(req) : 0, limits_.maxBodyBytes);
    if (head.contentLength > limit) {
      refuse(413, limit == 0 ? "this request takes no body" : "the body is larger than " + std::to_string(limit) + " bytes");
      return;
    }
    buf.erase(0, head.headBytes);
    // Comes after the size check, so a client that waits for the go-ahead never sends a body that
    // would be refused. It is skipped when the whole body is already here.
    if (head.expectContinue && buf.size() < head.contentLength &&
        !net::SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", net::After(limits_.writeSeconds)))
      return;
    while (buf.size() < head.contentLength) {
      long n = net::ReadSome(fd, buf, deadline);
      if (n == 0 || n == -2) return;
      if (n == -1) {
        refuse(408, "the request body took too long to arrive");
        return;
      }
    }
    req.body = buf.substr(0, head.contentLength);
    // What remains belongs to the next request. With a length of 5 and 30 bytes in buf, 25 stay
    // and the next round starts on them at once.
    buf.erase(0, head.contentLength);

    HttpResponse res;
    try {
      res = handler_(req);
    } catch (const std::exception& e) {
      // The details go to the log, while the client gets a fixed line.
      Log::Error("http: a request failed: %s", e.what());
      res = TextReply(500, "internal error");
    }
    // stopping_ is read after the handler, so a request under way at a stop is still answered,
    // with "Connection: close".
    const bool close = !head.keepAlive || res.close || stopping_;
    if (!net::SendAll(fd, Serialize(res, close), net::After(limits_.writeSeconds))) return;
    if (close) {
      CloseGently(fd);
      return;
    }
  }
}

void HttpServer::Stop() {
  stopping_ = true;
  std::uint64_t one = 1;
  // Nothing reads the eventfd, so it stays readable and wakes every thread that waits on it, now
  // or later. A second Stop merely adds to its count.
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
  // Joined before waiting, so no connection can be added and the count can just fall.
  if (acceptThread_.joinable()) acceptThread_.join();
  std::unique_lock lock(mutex_);
  // Time to finish reading a request and writing its reply, plus a second: 10 + 10 + 1 = 21
  // seconds by default.
  const auto grace = std::chrono::duration<double>(limits_.requestSeconds + limits_.writeSeconds + 1);
  if (!allClosed_.wait_for(lock, grace, [this] { return connections_ == 0; })) {
    Log::Warning("http: %zu connection(s) still busy at stop; cutting them off", connections_.load());
    // Shut down, not closed: the connection threads still use these descriptors and close them
    // themselves, and their pending reads and writes now end.
    for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    // This wait has no time limit, so a handler must return for Stop to finish.
    allClosed_.wait(lock, [this] { return connections_ == 0; });
  }
}

}  // namespace server
