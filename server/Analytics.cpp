/*
 * Turns the bodies of analytics batches and crash reports into records. A batch goes through a raw
 * nesting scan, the JSON parser, key checks and then field checks, and the first failure ends it
 * with a reason. The batch record is reset once the outer fields pass and then filled event by
 * event, so after a refusal it may hold stale or partial data: callers must look at the returned
 * text first. A crash report is kept whole, with two of its header lines also copied into fields.
 */
#include "server/Analytics.h"

#include <nlohmann/json.hpp>

#include "server/Codes.h"

namespace server {
namespace {

using Json = nlohmann::json;

// How deep arrays and objects nest, strings skipped: checked before parsing, so a body of
// nothing but "[[[[..." costs nothing.
int NestingDepth(std::string_view s) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Only the peak counts: "[[1],[2]]" reaches 2, however many lists sit side by side.
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The size is counted in bytes, which equals characters here because only ASCII passes. An empty
// text is refused.
bool IsShortId(const Json& v, std::size_t max) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s.empty() || s.size() > max) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
      return false;
  return true;
}

bool IsInstallId(const Json& v) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A whole number in [min, max], whatever JSON number type it came as.
bool IsInteger(const Json& v, std::int64_t min, std::int64_t max, std::int64_t& out) {
  // The parser holds integers without a minus sign as unsigned. They are compared with max before
  // the cast, since a value from 2^63 up would turn negative and look small.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > std::uint64_t(max)) return false;
    out = std::int64_t(u);
  } else if (v.is_number_integer()) {
    out = v.get<std::int64_t>();
  } else {
    // Numbers written with a fraction or exponent, such as 1.0, are held as floating point and end
    // here.
    return false;
  }
  // out may already be set when the range check fails, so it counts only after a true result.
  return out >= min && out <= max;
}

// Demands exactly the listed keys, first looking for absent ones and then for extras. The caller
// passes an object and a prefix for the reason, such as "events[2]: ".
std::string CheckKeys(const Json& j, std::initializer_list<const char*> keys, const std::string& where) {
  for (const char* k : keys)
    if (!j.contains(k)) return where + "missing \"" + k + "\"";
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) return where + "unknown key \"" + it.key() + "\"";
  }
  return "";
}

constexpr std::int64_t MAX_SEQ = std::int64_t(1) << 53;  // what every JSON reader holds exactly
constexpr std::int64_t MAX_TIME = 4102444800;            // 2100-01-01

}  // namespace

std::string ParseAnalytics(std::string_view body, const ServerConfig& config, AnalyticsBatch& out) {
  // A valid batch uses three levels: the batch object, its events list and each event object.
  if (NestingDepth(body) > 3) return "the batch nests deeper than its format";
  // With exceptions turned off, a syntax error comes back as a discarded value instead of being
  // thrown.
  Json j = Json::parse(body, nullptr, false);
  if (j.is_discarded()) return "not valid JSON (or not UTF-8)";
  if (!j.is_object()) return "expected a JSON object";
  if (std::string e = CheckKeys(j, {"app", "install", "version", "channel", "events"}, ""); !e.empty()) return e;
  // The comparison stands left of the ||, so it runs for every configured id even after a match,
  // and the time taken does not tell which id matched.
  bool knownApp = false;
  if (j["app"].is_string())
    for (const std::string& id : config.analyticsApps)
      knownApp = ConstantTimeEquals(j["app"].get_ref<const std::string&>(), id) || knownApp;
  if (!knownApp) return "app: not an app id this server takes";
  if (!IsInstallId(j["install"])) return "install: expected 32 lowercase hexadecimal digits";
  if (!IsShortId(j["version"], 16)) return "version: expected up to 16 of A-Z a-z 0-9 . _ -";
  if (!IsShortId(j["channel"], 32)) return "channel: expected up to 32 of A-Z a-z 0-9 . _ -";
  const Json& events = j["events"];
  if (!events.is_array()) return "events: expected a list";
  if (events.size() > config.maxAnalyticsEvents)
    return "events: more than " + std::to_string(config.maxAnalyticsEvents) + " in one batch";

  out = AnalyticsBatch{};
  out.install = j["install"].get<std::string>();
  out.version = j["version"].get<std::string>();
  out.channel = j["channel"].get<std::string>();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string where = "events[" + std::to_string(i) + "]: ";
    const Json& e = events[i];
    if (!e.is_object()) return where + "expected an object";
    // The name is read before the other keys because it decides which set of keys the event must
    // have.
    if (!e.contains("name") || !e["name"].is_string()) return where + "missing \"name\"";
    AnalyticsEvent ev;
    ev.name = e["name"].get<std::string>();
    std::string keys;
    if (ev.name == "count") {
      keys = CheckKeys(e, {"seq", "time", "name", "count", "level"}, where);
    } else if (ev.name == "level_begin" || ev.name == "level_complete") {
      keys = CheckKeys(e, {"seq", "time", "name", "mode"}, where);
    } else {
      return where + "name: expected count, level_begin or level_complete";
    }
    // This must come before the reads below: indexing a const JSON object with an absent key is
    // undefined behaviour.
    if (!keys.empty()) return keys;
    if (!IsInteger(e["seq"], 0, MAX_SEQ, ev.seq)) return where + "seq: expected a whole number from 0";
    if (!IsInteger(e["time"], 0, MAX_TIME, ev.time)) return where + "time: expected Unix seconds";
    if (ev.name == "count") {
      std::int64_t count = 0, level = 0;
      // The upper limit is the largest 32-bit signed value, so the casts below lose nothing.
      if (!IsInteger(e["count"], 0, 2147483647, count)) return where + "count: expected a whole number from 0";
      if (!IsInteger(e["level"], 0, 2147483647, level)) return where + "level: expected a whole number from 0";
      ev.count = std::int32_t(count);
      ev.level = std::int32_t(level);
    } else {
      const Json& mode = e["mode"];
      if (!mode.is_string() || (mode != "Classic" && mode != "Timed")) return where + "mode: expected Classic or Timed";
      ev.mode = mode.get<std::string>();
    }
    out.events.push_back(std::move(ev));
  }
  return "";
}

std::string ParseCrash(std::string_view body, CrashRecord& out) {
  constexpr std::string_view FIRST = "polestrike-crash 1";
  std::size_t nl = body.find('\n');
  // Without a line feed nl is npos: the whole body is the first line, and the loop below never
  // runs.
  std::string_view first = body.substr(0, nl);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (first != FIRST) return "the report must start with the line \"polestrike-crash 1\"";
  out = CrashRecord{};
  out.report.assign(body);
  // The "key: value" lines up to the first section.
  while (nl != std::string_view::npos) {
    std::size_t start = nl + 1;
    nl = body.find('\n', start);
    std::string_view line = body.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == "stack:" || line == "log:") break;
    std::string* field = line.rfind("version: ", 0) == 0 ? &out.version : line.rfind("signal: ", 0) == 0 ? &out.signal : nullptr;
    // The first accepted value wins. A value refused below leaves its field empty, so a later line
    // with the same key can still fill it.
    if (!field || !field->empty()) continue;
    std::string_view value = line.substr(line.find(' ') + 1);
    bool printable = !value.empty() && value.size() <= 64;
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7F.
    for (char c : value) printable = printable && c >= 0x20 && c < 0x7F;
    if (printable) field->assign(value);
  }
  return "";
}

}  // namespace server
