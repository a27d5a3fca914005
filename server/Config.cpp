/*
 * Builds the server's settings from JSON laid over built-in defaults, so a file needs only the
 * keys it changes. The text is parsed, then Apply checks types and ranges while copying values in,
 * then CheckConfig checks the names, codes, versions and ids of the merged result. Problems are
 * thrown as ConfigError, with the file and the key put in front of the reason. The functions at
 * the end pick the default database path and tell a PostgreSQL address from other text.
 */
#include "server/Config.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "AppVersion.h"
#include "server/Codes.h"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ConfigError(where + ": " + what); }

bool IsNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }
bool IsIdChar(char c) { return (c >= 'A' && c <= 'Z') || IsNameChar(c); }

// An empty string passes, so callers that need at least one character check that themselves.
bool AllOf(const std::string& s, bool (*ok)(char)) {
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}

// Accepts one or two groups of digits: "1" and "1.2" pass, while "1.", ".5" and "1.2.3" do not,
// the last because its second group holds a dot. Nine digits at most keep each group within 32
// bits.
bool IsDecimalVersion(const std::string& v) {
  size_t dot = v.find('.');
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 9 && AllOf(s, [](char c) { return c >= '0' && c <= '9'; });
  };
  return dot == std::string::npos ? digits(v) : digits(v.substr(0, dot)) && digits(v.substr(dot + 1));
}

// Typed readers: each names the key it failed on.
const Json& Need(const Json& j, const char* key, const std::string& where, bool (Json::*is)() const, const char* type) {
  // at() throws the JSON library's own error when the key is absent, not a ConfigError. Callers
  // therefore ask contains() first, after Keys has shown that j is an object.
  const Json& v = j.at(key);
  if (!(v.*is)()) Fail(where + ": " + key, std::string("expected ") + type);
  return v;
}
std::string String(const Json& j, const char* key, const std::string& where) {
  return Need(j, key, where, &Json::is_string, "a string").get<std::string>();
}
bool Bool(const Json& j, const char* key, const std::string& where) {
  return Need(j, key, where, &Json::is_boolean, "true or false").get<bool>();
}
double Number(const Json& j, const char* key, const std::string& where, double min, double max) {
  double v = Need(j, key, where, &Json::is_number, "a number").get<double>();
  // Written as a negation so that a value that compares false with everything, NaN, would be
  // refused too.
  if (!(v >= min && v <= max)) Fail(where + ": " + key, "expected a number from " + Json(min).dump() + " to " + Json(max).dump());
  return v;
}
long long Integer(const Json& j, const char* key, const std::string& where, long long min, long long max) {
  const Json& v = Need(j, key, where, &Json::is_number_integer, "a whole number");
  // An unsigned value above max is replaced by max + 1 so it cannot wrap when read as signed: with
  // max 256, 18446744073709551615 becomes 257 and is refused instead of being read as -1. This
  // needs max to stay below the largest long long.
  long long n = v.is_number_unsigned() && v.get<unsigned long long>() > (unsigned long long)max ? max + 1 : v.get<long long>();
  if (n < min || n > max) Fail(where + ": " + key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  return n;
}
std::vector<std::string> Ids(const Json& j, const char* key, const std::string& where) {
  const Json& list = Need(j, key, where, &Json::is_array, "a list of strings");
  std::vector<std::string> out;
  for (const Json& v : list) {
    if (!v.is_string()) Fail(where + ": " + key, "expected a list of strings");
    out.push_back(v.get<std::string>());
  }
  return out;
}

// Refuses a non-object and any key outside the list, so a misspelt setting stops the load instead
// of silently leaving its default. Absent keys are accepted here; a caller that requires one
// checks for it.
void Keys(const Json& j, const std::string& where, std::initializer_list<const char*> known) {
  if (!j.is_object()) Fail(where, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) Fail(where, "unknown key \"" + it.key() + "\"");
  }
}

// Overwrites only the settings present in j. A failure halfway leaves c partly changed, which does
// no harm in ParseConfig because the exception discards that object.
void Apply(ServerConfig& c, const Json& j, const std::string& where) {
  Keys(j, where,
       {"listen", "db", "durable", "group_commit", "max_batch", "read_connections", "boards", "board_size", "versions",
        "analytics_apps", "crash_apps", "write_rate", "plausible", "limits"});
  if (j.contains("listen")) c.listen = String(j, "listen", where);
  if (j.contains("db")) c.db = String(j, "db", where);
  if (j.contains("durable")) c.durable = Bool(j, "durable", where);
  if (j.contains("group_commit")) c.groupCommit = Bool(j, "group_commit", where);
  if (j.contains("max_batch")) c.maxBatch = int(Integer(j, "max_batch", where, 1, 100000));
  if (j.contains("read_connections")) c.readConnections = int(Integer(j, "read_connections", where, 1, 256));
  if (j.contains("board_size")) c.boardSize = int(Integer(j, "board_size", where, 1, 10000000));
  if (j.contains("boards")) {
    const Json& list = Need(j, "boards", where, &Json::is_array, "a list of boards");
    // A given list replaces the default boards rather than adding to them, so an empty list leaves
    // no boards.
    c.boards.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + ": boards[" + std::to_string(i) + "]";
      const Json& b = list[i];
      Keys(b, at, {"name", "write", "read", "size"});
      // String would throw the library's own error on an absent key, so the three required ones
      // are checked first.
      for (const char* key : {"name", "write", "read"})
        if (!b.contains(key)) Fail(at, std::string("missing key \"") + key + "\"");
      // A size of 0 records that the board gave none; the file itself cannot say 0, since the
      // range below starts at 1.
      BoardConfig board{String(b, "name", at), String(b, "write", at), String(b, "read", at), 0};
      if (b.contains("size")) board.size = int(Integer(b, "size", at, 1, 10000000));
      c.boards.push_back(std::move(board));
    }
  }
  if (j.contains("versions")) {
    const Json& v = Need(j, "versions", where, &Json::is_object, "an object of \"KEY\": \"version\" pairs");
    // Like the boards, the versions are replaced as a whole: a file that names one key drops the
    // default ones.
    c.versions.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!it->is_string()) Fail(where + ": versions: " + it.key(), "expected a version text such as \"1.2\"");
      c.versions.emplace_back(it.key(), it->get<std::string>());
    }
  }
  if (j.contains("analytics_apps")) c.analyticsApps = Ids(j, "analytics_apps", where);
  if (j.contains("crash_apps")) c.crashApps = Ids(j, "crash_apps", where);
  if (j.contains("write_rate")) {
    // Nested groups are merged key by key, unlike the lists above: giving only "burst" keeps the
    // current rate per second. Keys also does the object check here.
    const Json& r = j["write_rate"];
    const std::string at = where + ": write_rate";
    Keys(r, at, {"per_second", "burst"});
    if (r.contains("per_second")) c.writesPerSecond = Number(r, "per_second", at, 0, 1e9);
    if (r.contains("burst")) c.writeBurst = Number(r, "burst", at, 1, 1e9);
  }
  if (j.contains("plausible")) {
    const Json& p = j["plausible"];
    const std::string at = where + ": plausible";
    Keys(p, at, {"max_points_per_second", "max_run_tenths"});
    if (p.contains("max_points_per_second"))
      c.maxPointsPerSecond = Integer(p, "max_points_per_second", at, 1, 2147483647);
    // The upper limit is the largest 32-bit signed value, so the cast cannot lose anything.
    if (p.contains("max_run_tenths")) c.maxRunTenths = std::int32_t(Integer(p, "max_run_tenths", at, 1, 2147483647));
  }
  if (j.contains("limits")) {
    const Json& l = j["limits"];
    const std::string at = where + ": limits";
    Keys(l, at,
         {"max_connections", "max_target_bytes", "max_head_bytes", "max_headers", "request_seconds", "idle_seconds",
          "write_seconds", "max_analytics_bytes", "max_analytics_events", "max_crash_bytes"});
    HttpLimits& h = c.http;
    if (l.contains("max_connections")) h.maxConnections = size_t(Integer(l, "max_connections", at, 1, 100000));
    // The shifts are byte counts: 1 << 20 is 1048576, and 64 << 20 further down is 67108864.
    if (l.contains("max_target_bytes")) h.maxTargetBytes = size_t(Integer(l, "max_target_bytes", at, 64, 1 << 20));
    if (l.contains("max_head_bytes")) h.maxHeadBytes = size_t(Integer(l, "max_head_bytes", at, 256, 1 << 20));
    if (l.contains("max_headers")) h.maxHeaders = size_t(Integer(l, "max_headers", at, 1, 10000));
    if (l.contains("request_seconds")) h.requestSeconds = Number(l, "request_seconds", at, 0.05, 3600);
    if (l.contains("idle_seconds")) h.idleSeconds = Number(l, "idle_seconds", at, 0.05, 3600);
    if (l.contains("write_seconds")) h.writeSeconds = Number(l, "write_seconds", at, 0.05, 3600);
    if (l.contains("max_analytics_bytes")) c.maxAnalyticsBytes = size_t(Integer(l, "max_analytics_bytes", at, 64, 64 << 20));
    if (l.contains("max_analytics_events"))
      c.maxAnalyticsEvents = size_t(Integer(l, "max_analytics_events", at, 1, 1000000));
    if (l.contains("max_crash_bytes")) c.maxCrashBytes = size_t(Integer(l, "max_crash_bytes", at, 64, 64 << 20));
  }
  // The HTTP layer has one body limit for both kinds of upload, so it takes the larger: 1000 for
  // analytics and 5000 for crashes give 5000. It stays outside the limits block and after it, so
  // that it follows the final values.
  c.http.maxBodyBytes = std::max(c.maxAnalyticsBytes, c.maxCrashBytes);
}

}  // namespace

ServerConfig DefaultConfig() {
  ServerConfig c;
  // The boards and ids of the game's shipped assets/config/services.json.
  c.boards = {
      {"classic", "uiFS6Jc22oj6ldXufSvtZgFOfW6_D2tc6ykvpAoj1vsK", "225fd9ea091a76892c347b67", 0},
      {"timed", "_gK6vRcEiTO4TEzvZbgK7F_83R5v6y8dN7kO6RQuELnT", "1df63bbfe6f35d0c997e06b4", 0},
  };
  c.versions = {{"TQD", APP_VERSION}};
  c.analyticsApps = {"01EE30420E884A8BF25E33440B072F80"};
  c.crashApps = {"a9635e784b"};
  // Computed here as well, so the defaults are consistent when used without Apply.
  c.http.maxBodyBytes = std::max(c.maxAnalyticsBytes, c.maxCrashBytes);
  return c;
}

ServerConfig ParseConfig(const std::string& text, const std::string& where) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The parser's message quotes the text it stopped at, which may be a code.
    Fail(where, "not valid JSON (stopped at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception&) {
    // Numbers beyond the range of doubles (1e400) are refused with an error of another kind.
    Fail(where, "not valid JSON: a number is too large");
  }
  // Every parse starts from fresh defaults, so nothing carries over from an earlier file.
  ServerConfig c = DefaultConfig();
  Apply(c, j, where);
  // CheckConfig knows only the settings, not their source. Its error is thrown again with the file
  // in front, giving for example "server.json: boards[0]: name: expected ...".
  try {
    CheckConfig(c);
  } catch (const ConfigError& e) {
    Fail(where, e.what());
  }
  return c;
}

ServerConfig LoadConfig(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot open the file");
  // An empty file gives an empty text, which the parser then refuses as invalid JSON.
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseConfig(ss.str(), path);
}

// Checks the rules that Apply leaves open, on the merged settings, so defaults and file values are
// held to the same ones. It throws at the first problem and changes nothing.
void CheckConfig(const ServerConfig& c) {
  // One set holds the write and read codes of all boards, so no code can serve two boards.
  std::set<std::string> names, codes;
  for (size_t i = 0; i < c.boards.size(); ++i) {
    const BoardConfig& b = c.boards[i];
    const std::string at = "boards[" + std::to_string(i) + "]";
    if (b.name.empty() || b.name.size() > 32 || !AllOf(b.name, IsNameChar))
      Fail(at + ": name", "expected 1 to 32 characters of a-z 0-9 - _");
    // insert reports false in second when the value was already there, which makes it the
    // duplicate test.
    if (!names.insert(b.name).second) Fail(at + ": name", "two boards are called \"" + b.name + "\"");
    if (!IsWriteCode(b.write)) Fail(at + ": write", "expected 44 characters of A-Z a-z 0-9 - _ (polestrike-server new-board makes one)");
    if (!IsReadCode(b.read)) Fail(at + ": read", "expected 24 lowercase hexadecimal digits (polestrike-server new-board makes one)");
    // The message names only the board, because the code itself must not appear in an error.
    if (!codes.insert(b.write).second || !codes.insert(b.read).second) Fail(at, "a code used twice");
  }
  for (const auto& [key, version] : c.versions) {
    if (key.empty() || key.size() > 32 || !AllOf(key, IsIdChar) )
      Fail("versions", "expected keys of 1 to 32 letters, digits, - or _");
    if (!IsDecimalVersion(version)) Fail("versions: " + key, "expected a decimal version such as \"1.2\"");
  }
  // Both id lists obey the same rule; the pointer being visited tells which key to name in the
  // error.
  for (const auto* list : {&c.analyticsApps, &c.crashApps})
    for (const std::string& id : *list)
      if (id.empty() || id.size() > 64 || !AllOf(id, IsIdChar))
        Fail(list == &c.analyticsApps ? "analytics_apps" : "crash_apps", "expected ids of 1 to 64 letters, digits, - or _");
  // Only an empty address is caught here; its form is not examined.
  if (c.listen.empty()) Fail("listen", "expected HOST:PORT");
}

// A relative or empty XDG_DATA_HOME is ignored in favour of HOME. With HOME=/home/u the result is
// /home/u/.local/share/polestrike-server. The folder is only named here, not created.
std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/polestrike-server";
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw ConfigError("no data folder: neither XDG_DATA_HOME nor HOME is set (pass --db PATH)");
  return std::string(home) + "/.local/share/polestrike-server";
}

std::string DefaultDatabase() { return DefaultDataDir() + "/polestrike.db"; }

// Only a prefix at the very start counts, so a file called "postgres.db" is not taken for an
// address.
bool IsPostgresAddress(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

}  // namespace server
