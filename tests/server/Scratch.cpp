/*
 * Makes and removes the temporary folders, child processes and PostgreSQL cluster that the tests
 * run on. PgCluster::Shared looks for the programs and builds one cluster per process; its Start
 * runs initdb to the end, then postgres, both through Spawn, and polls until the server answers.
 * NewDatabase and TcpAddress build their addresses from the folder and port that Start leaves
 * behind, so they need a started cluster. The cluster is held by a static pointer, whose
 * destruction at a normal exit stops the server and removes its folder.
 */
#include "tests/server/Scratch.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace servertest {
namespace {

// A file that can't be opened reads as an empty string, so callers can add the log to an error
// message without checking.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Binds to port 0, for which the kernel picks a free port, and reads the choice back. The port is
// given up again on return, so another program may take it first; PgCluster::Start retries for
// that reason.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The folder of initdb and postgres: $POLESTRIKE_PG_BINDIR, Debian's /usr/lib/postgresql/N/bin
// (the newest), or the PATH.
std::string FindPostgresBin() {
  auto usable = [](const fs::path& dir) { return fs::exists(dir / "initdb") && fs::exists(dir / "postgres"); };
  // When the variable is set it decides alone: a folder without both programs counts as not
  // installed, and no other place is searched.
  if (const char* env = std::getenv("POLESTRIKE_PG_BINDIR")) return usable(env) ? env : "";
  std::vector<fs::path> found;
  // With an error code a missing folder makes the loop run zero times instead of throwing.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (usable(e.path() / "bin")) found.push_back(e.path() / "bin");
  // Compares the version folders as numbers, since as text "9" would sort after "15". The path
  // ends in /bin, so the version is the name of its parent.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
  });
  if (!found.empty()) return found.back();
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    for (std::string dir; std::getline(ss, dir, ':');)
      if (!dir.empty() && usable(dir)) return dir;
  }
  return "";
}

std::mutex clusterMutex;
std::unique_ptr<PgCluster> cluster;
// Tells "looked and found nothing" from "not looked yet", as the pointer is null in both.
bool clusterTried = false;

}  // namespace

// argv[0] must be a path, as execv doesn't search PATH. A child that fails before its program runs
// exits with 125 (parent gone), 126 (user not changed) or 127 (exec failed). Linux ties the death
// signal to the thread that forked, so call this from a thread that outlives the child.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath, const passwd* user, int stdoutPipe) {
  // Everything the child needs is made before the fork: a threaded process may not allocate
  // in a forked child.
  std::vector<char*> args;
  // The pointers lead into `argv`, which outlives the fork; the child works on its own copy of
  // that memory.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  // Returns in the parent, and also with -1 when fork failed.
  if (pid != 0) return pid;
  // Append mode lets initdb and each postgres attempt share one log. Close-on-exec drops this
  // descriptor at exec, while the dup2 copies on 1 and 2 stay open.
  int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log >= 0) {
    ::dup2(stdoutPipe >= 0 ? stdoutPipe : log, 1);
    ::dup2(log, 2);
  }
  if (user) {
    // The user goes last: after setuid the process is no longer root and could not change its
    // groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0) ::_exit(126);
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // after setuid, which clears it
  // If the parent died before the prctl call, no signal will ever come; the changed parent id
  // reveals that.
  if (::getppid() != parent) ::_exit(125);
  ::execv(args[0], args.data());
  ::_exit(127);
}

int WaitExit(pid_t pid) {
  int status = 0;
  // A signal handler can interrupt the wait, which then has to start again. A child killed by
  // SIGKILL (9) gives 137.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "polestrike-server-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string PgCluster::Missing() {
  return FindPostgresBin().empty()
             ? "PostgreSQL's programs (initdb, postgres) are not installed; scripts/deps installs them"
             : "";
}

PgCluster* PgCluster::Shared() {
  // Held through the whole start, so a second caller waits for the finished cluster.
  std::lock_guard lock(clusterMutex);
  if (clusterTried) return cluster.get();
  clusterTried = true;
  const std::string bin = FindPostgresBin();
  if (bin.empty()) return nullptr;
  std::unique_ptr<PgCluster> c(new PgCluster());
  std::string error;
  // On the throw, `c` is destroyed, which removes the folder of the failed start.
  if (!c->Start(bin, error)) throw std::runtime_error("the test PostgreSQL did not start: " + error);
  cluster = std::move(c);
  return cluster.get();
}

bool PgCluster::Start(const std::string& bin, std::string& error) {
  std::string tmpl = (fs::temp_directory_path() / "polestrike-pg-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    error = "mkdtemp failed";
    return false;
  }
  // Stored at once, so the destructor cleans up after each later failure too.
  dir_ = tmpl;
  // initdb and postgres refuse to run as root.
  const passwd* user = nullptr;
  if (::geteuid() == 0) {
    user = ::getpwnam("postgres");
    if (!user) user = ::getpwnam("nobody");
    // mkdtemp's folder is open to its owner alone, so it must be handed to the user who will write
    // the data there.
    if (!user || ::chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      error = "no user to run PostgreSQL as";
      return false;
    }
  }
  const std::string log = dir_ + "/postgres.log";
  // "trust" lets the user ps in without a password, which the addresses built below rely on.
  pid_t init = Spawn({bin + "/initdb", "-D", dir_ + "/data", "-A", "trust", "-U", "ps", "-E", "UTF8", "--no-locale", "-N"},
                     log, user);
  if (WaitExit(init) != 0) {
    error = "initdb failed:\n" + ReadAll(log);
    return false;
  }
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    pid_ = Spawn({bin + "/postgres", "-D", dir_ + "/data", "-k", dir_, "-p", std::to_string(port_), "-c",
                  "listen_addresses=127.0.0.1", "-c", "shared_buffers=16MB", "-c", "max_connections=80", "-c",
                  "max_wal_size=256MB"},
                 log, user);
    const std::string ping = "host=" + dir_ + " port=" + std::to_string(port_) + " user=ps dbname=postgres";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < until) {
      if (PQping(ping.c_str()) == PQPING_OK) return true;
      int status = 0;
      // Notices a server that exited early, rather than polling for the full 90 seconds. The call
      // also reaps it, so pid_ is cleared and the destructor won't signal a number that may be
      // reused.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still set only when time ran out with the process alive; that is not a port clash, so there
    // is no retry.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      WaitExit(pid_);
      pid_ = -1;
      error = "postgres did not answer in time:\n" + ReadAll(log);
      return false;
    }
    // Another program took the port between our look and postgres's bind: once more.
    if (ReadAll(log).find("in use") == std::string::npos) break;
  }
  error = "postgres did not start:\n" + ReadAll(log);
  return false;
}

PgCluster::~PgCluster() {
  if (pid_ > 0) {
    ::kill(pid_, SIGQUIT);  // immediate shutdown: the data is thrown away anyway
    // The folder may be removed only after the server has stopped writing to it.
    WaitExit(pid_);
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string PgCluster::NewDatabase() {
  // Gives t1, t2 and so on. No lock guards the counter, so call this from one thread at a time.
  const std::string name = "t" + std::to_string(++databases_);
  const std::string admin = "host=" + dir_ + " port=" + std::to_string(port_) + " user=ps dbname=postgres";
  PGconn* c = PQconnectdb(admin.c_str());
  PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  // Copied now because the text belongs to the connection, which is finished before the throw.
  const std::string message = PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("CREATE DATABASE failed: " + message);
  return "postgresql:///" + name + "?host=" + dir_ + "&port=" + std::to_string(port_) + "&user=ps";
}

std::string PgCluster::TcpAddress(const std::string& socketAddress) const {
  const std::string prefix = "postgresql:///";
  std::string name = socketAddress.substr(prefix.size(), socketAddress.find('?') - prefix.size());
  return "postgresql://ps@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

}  // namespace servertest
