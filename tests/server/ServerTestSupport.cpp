/*
 * Brings up the server under test in two ways. LiveServer runs a ServerApp inside the test
 * process, with a config that TestConfig can build on an address from FreshDatabase. ServerProcess
 * writes a config file, spawns the real binary and learns the port from its first line of output;
 * a failed start doesn't throw, so callers check Started.
 */
#include "tests/server/ServerTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/http/Socket.h"

namespace servertest {

std::string FreshDatabase(Backend backend, const TempDir& dir) {
  if (backend == Backend::Sqlite) return dir / "polestrike.db";
  PgCluster* pg = PgCluster::Shared();
  return pg ? pg->NewDatabase() : "";
}

server::ServerConfig TestConfig(const std::string& db) {
  server::ServerConfig c = server::DefaultConfig();
  c.listen = "127.0.0.1:0";
  c.db = db;
  c.writesPerSecond = 0;
  c.readConnections = 4;
  return c;
}

LiveServer::LiveServer(server::ServerConfig config) {
  app_ = std::make_unique<server::ServerApp>(std::move(config));
  app_->Start();
}

LiveServer::~LiveServer() = default;

std::unique_ptr<server::HttpClient> LiveServer::Client() const {
  return std::make_unique<server::HttpClient>("127.0.0.1", Port(), 30);
}

ServerProcess::ServerProcess(const TempDir& dir, const std::string& configJson, const std::string& tag) {
  const std::string configPath = dir / (tag + ".json");
  std::ofstream(configPath) << configJson;
  logPath_ = dir / (tag + ".log");
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  // Only the child may keep the write end. Ours is closed next, so a child that dies early gives
  // end of file instead of a wait until the deadline.
  pid_ = Spawn({POLESTRIKE_SERVER_BINARY, "serve", "--config", configPath}, logPath_, nullptr, out[1]);
  ::close(out[1]);
  // Its first line on stdout says where it listens.
  std::string text;
  const auto deadline = server::net::After(60);
  server::net::SetNonBlocking(out[0]);
  while (text.find('\n') == std::string::npos &&
         server::net::WaitFor(out[0], POLLIN, deadline) == server::net::Wait::Ready) {
    char buf[256];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0 && errno != EAGAIN) break;
    if (n > 0) text.append(buf, size_t(n));
  }
  ::close(out[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  if (text.rfind(prefix, 0) == 0) port_ = std::atoi(text.c_str() + prefix.size());
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) Signal(SIGKILL);
}

int ServerProcess::Signal(int sig) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, sig);
  int code = WaitExit(pid_);
  // Already reaped: this keeps a second Signal, or the destructor, from reaching another process
  // under the same number.
  pid_ = -1;
  return code;
}

std::string ServerProcess::Log() const {
  std::ifstream in(logPath_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ShippedCodes Shipped() {
  server::ServerConfig d = server::DefaultConfig();
  return {d.boards[0].write, d.boards[0].read, d.boards[1].write, d.boards[1].read};
}

}  // namespace servertest
