#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/http/HttpMessage.h"

namespace server {

struct BoardConfig {
  std::string name;   // how the database knows the board: codes can change, the name stays
  std::string write;  // secret write code (44 characters of A-Z a-z 0-9 - _)
  std::string read;   // public read code (24 lowercase hexadecimal digits)
  int size = 0;       // entries a read answers; 0: the server's board_size
};

struct ServerConfig {
  std::string listen = "127.0.0.1:8642";
  std::string db;            // a file path, or a postgresql:// address; empty: DefaultDatabase()
  bool durable = true;       // commits reach the disk before they are acknowledged (power cuts too)
  bool groupCommit = true;   // concurrent writes share one commit; off: one commit per request
  int maxBatch = 1024;       // writes in one group commit at most
  int readConnections = 8;   // database connections for board reads
  std::vector<BoardConfig> boards;
  int boardSize = 1000;
  std::vector<std::pair<std::string, std::string>> versions;  // product key, version; in reply order
  std::vector<std::string> analyticsApps;  // app ids whose analytics batches are taken (secret)
  std::vector<std::string> crashApps;      // app ids whose crash reports are taken (secret)
  double writesPerSecond = 5;  // per client address, for every kind of write; 0: no limit
  double writeBurst = 60;
  std::int64_t maxPointsPerSecond = 10000;  // a run scoring more per second of play is refused
  std::int32_t maxRunTenths = 864000;       // runs longer than a day are refused
  HttpLimits http;
  std::size_t maxAnalyticsBytes = 64 * 1024;
  std::size_t maxAnalyticsEvents = 200;
  std::size_t maxCrashBytes = 256 * 1024;
};

// A configuration that does not hold: names the file and the key, never a code's value.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The built-in configuration: the game's shipped boards and app ids, on 127.0.0.1:8642, so a
// fresh checkout plays online against its own server.
ServerConfig DefaultConfig();

// The defaults with a JSON file's keys laid over them (any subset; "boards" replaces the
// built-in boards as a whole). Throws ConfigError.
ServerConfig LoadConfig(const std::string& path);
ServerConfig ParseConfig(const std::string& json, const std::string& where);

// Throws ConfigError when a value is out of shape or two boards share a name or a code.
void CheckConfig(const ServerConfig& config);

// $XDG_DATA_HOME/polestrike-server, or ~/.local/share/polestrike-server.
std::string DefaultDataDir();
std::string DefaultDatabase();  // polestrike.db in the data folder

bool IsPostgresAddress(const std::string& db);

}  // namespace server
