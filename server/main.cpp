// polestrike-server: the leaderboard, version, analytics and crash-report service of the game.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "AppVersion.h"
#include "server/Codes.h"
#include "server/Config.h"
#include "server/Log.h"
#include "server/ServerApp.h"
#include "server/http/HttpClient.h"
#include "server/http/Socket.h"

namespace {

using namespace server;

const char* USAGE = R"(usage:
  polestrike-server serve [--listen ADDR:PORT] [--db PATH|postgresql://...] [--config FILE]
      Runs the service. Without --db it keeps one SQLite file in its data folder
      ($XDG_DATA_HOME/polestrike-server, by default ~/.local/share/polestrike-server).
      Stops on SIGTERM or SIGINT once the requests under way are answered and committed.
  polestrike-server new-board NAME [--config FILE]
      Makes a fresh pair of codes for a board; with --config, adds the board to that file.
  polestrike-server ping [ADDR:PORT]
      Exits 0 when a server answers at that address (default 127.0.0.1:8642).
  polestrike-server --version | --help
)";

// The 2 it returns becomes the exit status for a wrong command line; work that fails on a proper
// one ends with 1.
int Usage(const char* problem) {
  std::fprintf(stderr, "polestrike-server: %s\n%s", problem, USAGE);
  return 2;
}

// Reads "--key value" pairs; false (with a message) on anything else.
bool Options(const std::vector<std::string>& args, size_t from, std::vector<std::string> known,
             std::vector<std::pair<std::string, std::string>>& out) {
  // The start index lies just past the command and its operands. In "serve --db x" the pair starts
  // at 2, and the step of two lands on 4, the end.
  for (size_t i = from; i < args.size(); i += 2) {
    bool ok = false;
    // Names must match exactly, so "--db=x" is an unknown option.
    for (const std::string& k : known) ok = ok || args[i] == k;
    if (!ok || i + 1 >= args.size()) {
      Usage(ok ? ("missing a value after " + args[i]).c_str() : ("unknown option " + args[i]).c_str());
      return false;
    }
    out.emplace_back(args[i], args[i + 1]);
  }
  return true;
}

int Serve(const std::vector<std::string>& args) {
  std::vector<std::pair<std::string, std::string>> opts;
  if (!Options(args, 2, {"--listen", "--db", "--config"}, opts)) return 2;
  ServerConfig config;
  try {
    config = DefaultConfig();
    // --config goes first, in a pass of its own, because it replaces the whole configuration;
    // --listen and --db then override the file wherever they stand on the command line. Of a
    // repeated option the last one counts.
    for (const auto& [k, v] : opts)
      if (k == "--config") config = LoadConfig(v);
    for (const auto& [k, v] : opts) {
      if (k == "--listen") config.listen = v;
      if (k == "--db") config.db = v;
    }
    // Asked for last, when neither the defaults, the file nor the command line named a database.
    if (config.db.empty()) config.db = DefaultDatabase();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polestrike-server: %s\n", e.what());
    return 1;
  }

  // Signals are taken by the main thread alone, with sigwait; every thread started from here on
  // inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // A closed terminal stops the server in the same orderly way.
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a pipe or socket whose other end has gone then fails with EPIPE instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<ServerApp> app;
  try {
    app = std::make_unique<ServerApp>(config);
    app->Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polestrike-server: %s\n", e.what());
    return 1;
  }
  Log::Info("store: %s", app->GetStore().Describe().c_str());
  char rate[64] = "unlimited";
  // Zero or less leaves the text at "unlimited"; 5 and 20 give "5 a second, bursts of 20".
  if (config.writesPerSecond > 0)
    std::snprintf(rate, sizeof rate, "%g a second, bursts of %g", config.writesPerSecond, config.writeBurst);
  Log::Info("boards: %zu; writes per client: %s", app->Config().boards.size(), rate);
  // The line scripts and tests wait for: the address with the port actually bound.
  std::printf("listening on %s\n", app->Address().c_str());
  // Into a pipe or file stdout is buffered in blocks, so without the flush a waiting script would
  // not see the line while the server runs.
  std::fflush(stdout);

  int signal = 0;
  // A stop signal that came during start-up has stayed pending, so sigwait returns with it at
  // once.
  sigwait(&stopSignals, &signal);
  Log::Info("%s: answering the requests under way, committing, stopping", strsignal(signal));
  app->Stop();
  Log::Info("stopped");
  return 0;
}

// Replaces a file whole: a temporary beside it, flushed, then renamed over it.
void WriteFileAtomically(const std::string& path, const std::string& text) {
  // The temporary stays in the same folder because rename replaces a file in one step only within
  // one file system; a reader finds either the old text or the new, whole.
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);  // it holds write codes
  if (fd < 0) throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
  // A short write counts as a failure. fsync comes before the rename so that the text is on disk
  // before the name points to it.
  bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
  // close stands first in the test so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  }
}

int NewBoard(const std::vector<std::string>& args) {
  // A word starting with "--" is taken for an option standing where the name belongs.
  if (args.size() < 3 || args[2].rfind("--", 0) == 0) return Usage("new-board needs a NAME");
  const std::string name = args[2];
  std::vector<std::pair<std::string, std::string>> opts;
  if (!Options(args, 3, {"--config"}, opts)) return 2;
  BoardConfig board{name, NewWriteCode(), NewReadCode(), 0};
  using Json = nlohmann::ordered_json;
  // The ordered JSON type keeps name, write, read in this order, and keeps the order of keys in a
  // file that is read and written back.
  const Json entry = {{"name", board.name}, {"write", board.write}, {"read", board.read}};
  try {
    ServerConfig check = DefaultConfig();
    // The new board stands alone on top of the defaults, so a bad name is refused before any file
    // is opened.
    check.boards = {board};
    CheckConfig(check);  // the name's shape
    if (opts.empty()) {
      std::printf("%s\n", entry.dump(2).c_str());
    } else {
      const std::string& path = opts[0].second;
      // A path that does not exist yet starts from this empty object and ends as a new file.
      Json file = Json::object();
      if (std::filesystem::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // With exceptions off, broken text gives a discarded value, and the error below can name
        // the file.
        file = Json::parse(ss.str(), nullptr, false);
        if (file.is_discarded() || !file.is_object()) throw ConfigError(path + ": not a JSON object");
      }
      if (!file.contains("boards")) {
        file["boards"] = Json::array();
        std::fprintf(stderr, "note: the boards of %s replace the built-in ones (the shipped game's)\n", path.c_str());
      }
      for (const Json& b : file["boards"])
        if (b.is_object() && b.value("name", "") == name) throw ConfigError(path + ": a board is already called \"" + name + "\"");
      file["boards"].push_back(entry);
      // Called for its exceptions alone; it comes before the write, so a configuration it refuses
      // leaves the file on disk untouched.
      ParseConfig(file.dump(), path);  // the file still holds as a whole
      WriteFileAtomically(path, file.dump(2) + "\n");
      std::printf("board \"%s\" added to %s\n", name.c_str(), path.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polestrike-server: %s\n", e.what());
    return 1;
  }
  std::printf("\nFor the game's services.json (the write code is a secret: share it only with the game's build):\n"
              "  \"LB_<MODE>_PRIVATE\": \"%s/\",\n  \"LB_<MODE>_PUBLIC\": \"%s/\"\n",
              board.write.c_str(), board.read.c_str());
  return 0;
}

int Ping(const std::vector<std::string>& args) {
  // Without an address it asks the one the default configuration listens on.
  std::string address = args.size() > 2 ? args[2] : DefaultConfig().listen;
  std::string host;
  int port = 0;
  if (!net::SplitHostPort(address, host, port)) return Usage("ping needs ADDR:PORT");
  HttpClient client(host, port, 2.0);
  ClientReply r = client.Get("/healthz");
  // Both the status and the exact body must match, so another web server on that port does not
  // pass for this one.
  if (r.status == 200 && r.body == "ok\n") return 0;
  std::fprintf(stderr, "polestrike-server: nothing answers at %s%s%s\n", address.c_str(), r.error.empty() ? "" : ": ",
               r.error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's name stays at index 0, so the command is args[1] and its first operand args[2].
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() < 2) return Usage("no command");
  const std::string& command = args[1];
  if (command == "--help" || command == "-h") {
    std::printf("%s", USAGE);
    return 0;
  }
  if (command == "--version") {
    std::printf("polestrike-server %s\n", APP_VERSION);
    return 0;
  }
  if (command == "serve") return Serve(args);
  if (command == "new-board") return NewBoard(args);
  if (command == "ping") return Ping(args);
  return Usage(("unknown command " + command).c_str());
}
