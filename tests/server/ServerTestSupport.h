#pragma once
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "server/Config.h"
#include "server/ServerApp.h"
#include "server/http/HttpClient.h"
#include "tests/server/Scratch.h"

// What the server's tests share: the server run in the test's own process or as the real
// program, on a fresh database of either kind.
namespace servertest {

enum class Backend { Sqlite, Postgres };
inline void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Sqlite ? "sqlite" : "postgresql"); }

// The database address of a fresh store of that backend (a file in `dir`, or a new PostgreSQL
// database); empty when PostgreSQL is not installed, after which the caller skips.
std::string FreshDatabase(Backend backend, const TempDir& dir);

// A config for tests: the shipped boards, port 0, no write rate limit.
server::ServerConfig TestConfig(const std::string& db);

// The server in the test's process, on 127.0.0.1 and a port the system picked.
class LiveServer {
 public:
  explicit LiveServer(server::ServerConfig config);
  ~LiveServer();
  int Port() const { return app_->Port(); }
  server::ServerApp& App() { return *app_; }
  std::unique_ptr<server::HttpClient> Client() const;
  void Stop() { app_->Stop(); }

 private:
  std::unique_ptr<server::ServerApp> app_;
};

// The real program, `polestrike-server serve`, with a config file written for it.
class ServerProcess {
 public:
  ServerProcess(const TempDir& dir, const std::string& configJson, const std::string& tag);
  ~ServerProcess();
  int Port() const { return port_; }
  bool Started() const { return port_ > 0; }
  // Sends the signal and waits for the process; returns its exit code (or 128 + signal).
  int Signal(int sig);
  std::string Log() const;  // what it wrote on stderr

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
};

// The shipped codes, without their trailing "/".
struct ShippedCodes {
  std::string classicWrite, classicRead, timedWrite, timedRead;
};
ShippedCodes Shipped();

}  // namespace servertest
