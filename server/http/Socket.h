#pragma once
#include <chrono>
#include <string>
#include <string_view>

// Blocking-style steps on non-blocking sockets, each bounded by a deadline: shared by the server,
// the small client of the tests and the bench, and `polestrike-server ping`.
namespace server::net {

using Clock = std::chrono::steady_clock;

enum class Wait { Ready, Timeout, Woken, Error };

// Waits until `fd` is readable (POLLIN) or writable (POLLOUT), the deadline passes, or `wakeFd`
// (when not -1) turns readable.
Wait WaitFor(int fd, short events, Clock::time_point deadline, int wakeFd = -1);

// Appends what arrives (at most `max` bytes) to `buf`. Returns the bytes read, 0 when the peer
// closed, -1 on the deadline, -2 on an error.
long ReadSome(int fd, std::string& buf, Clock::time_point deadline, std::size_t max = 16 * 1024);

// Sends everything; false on the deadline or an error.
bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline);

// "host:port" or "[v6 host]:port" into its parts; false when it is not of that form.
bool SplitHostPort(const std::string& address, std::string& host, int& port);

// A connected non-blocking TCP socket, or -1 (with `error` set).
int Connect(const std::string& host, int port, Clock::time_point deadline, std::string& error);

void SetNonBlocking(int fd);

inline Clock::time_point After(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace server::net
