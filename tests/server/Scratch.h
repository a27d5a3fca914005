#pragma once
#include <pwd.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Throw-away places for the server's tests and its load bench: temporary folders and a
// PostgreSQL of the process's own.
namespace servertest {

// A folder of the test's own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A PostgreSQL server of this test process alone: initdb in a temporary folder, its socket in
// that folder, a free TCP port on 127.0.0.1, run as the "postgres" user (or "nobody") when the
// tests run as root. It stops when the process ends, and dies with it if the process crashes.
class PgCluster {
 public:
  // Started on first use. Null when PostgreSQL's programs are not installed (Missing() says
  // which); a cluster that is installed but will not start fails the test instead.
  static PgCluster* Shared();
  static std::string Missing();

  // A new empty database; the address reaches it over the socket.
  std::string NewDatabase();
  // The same database over TCP: postgresql://ps@127.0.0.1:PORT/NAME.
  std::string TcpAddress(const std::string& socketAddress) const;
  int Port() const { return port_; }

  ~PgCluster();

 private:
  PgCluster() = default;
  bool Start(const std::string& bin, std::string& error);
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  int databases_ = 0;
};

// Starts a program with stdout (or `stdoutFd`) and stderr into `logPath`, as `user` when given.
// The child gets SIGKILL when this process dies, so nothing outlives a crashed test.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath, const passwd* user, int stdoutFd = -1);
// Waits for a child; its exit code, or 128 + the signal that ended it.
int WaitExit(pid_t pid);

}  // namespace servertest
