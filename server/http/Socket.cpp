/*
 * Runs socket work on non-blocking descriptors as if it blocked, with a deadline in place of an
 * endless wait. ReadSome and SendAll try the system call first and turn to WaitFor only when the
 * kernel has no data or no room, then try again. Connect uses the same wait for each resolved
 * address and hands the caller a descriptor to close. Deadlines are absolute times on a steady
 * clock, so one value passed through several calls bounds their waits together.
 */
#include "server/http/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace server::net {

Wait WaitFor(int fd, short events, Clock::time_point deadline, int wakeFd) {
  for (;;) {
    // Worked out afresh on each pass, so an interrupted poll does not lengthen the wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) left = 0;
    pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    // The count was cut down to whole milliseconds, so 0.4 ms left gives 0; the added 1 makes poll
    // sleep instead of spinning until the deadline. Waits over an hour are taken in slices by the
    // loop.
    int n = ::poll(p, wakeFd >= 0 ? 2 : 1, int(std::min<long long>(left + 1, 60 * 60 * 1000)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::Error;
    }
    if (wakeFd >= 0 && (p[1].revents & POLLIN)) return Wait::Woken;
    // A hang-up or an error also counts as ready: the caller's next system call tells which it
    // was.
    if (p[0].revents & (events | POLLHUP | POLLERR)) return Wait::Ready;
    if (Clock::now() >= deadline) return Wait::Timeout;
  }
}

long ReadSome(int fd, std::string& buf, Clock::time_point deadline, std::size_t max) {
  char chunk[16 * 1024];
  if (max > sizeof chunk) max = sizeof chunk;
  for (;;) {
    ssize_t n = ::recv(fd, chunk, max, 0);
    if (n > 0) {
      buf.append(chunk, size_t(n));
      return n;
    }
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -2;
    Wait w = WaitFor(fd, POLLIN, deadline);
    if (w == Wait::Timeout) return -1;
    if (w != Wait::Ready) return -2;
  }
}

bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (WaitFor(fd, POLLOUT, deadline) != Wait::Ready) return false;
  }
  return true;
}

bool SplitHostPort(const std::string& address, std::string& host, int& port) {
  size_t colon;
  if (!address.empty() && address[0] == '[') {
    size_t close = address.find(']');
    if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') return false;
    // In "[::1]:8642" the bracket closes at 4, so the host is the 3 characters "::1" and the colon
    // is at 5.
    host = address.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    host = address.substr(0, colon);
    if (host.find(':') != std::string::npos) return false;  // a bare v6 address needs brackets
  }
  std::string digits = address.substr(colon + 1);
  // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
  if (digits.empty() || digits.size() > 5) return false;
  port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 && !host.empty();
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

int Connect(const std::string& host, int port, Clock::time_point deadline, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = ::gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  error = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    // A connect under way turns writable when it has ended, well or badly; SO_ERROR holds the
    // outcome.
    if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline) == Wait::Ready) {
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err == 0) break;
      error = std::strerror(err);
    } else {
      error = errno == EINPROGRESS ? "timed out" : std::strerror(errno);
    }
    ::close(fd);
    // Keeps a closed descriptor from being returned when this was the last address.
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

}  // namespace server::net
