/*
 * Merges the service settings from up to three layers, checks the result and keeps it in one
 * shared State. The table in Infos drives everything: reading a file, looking up variables,
 * checking formats and describing the outcome all walk it or search it, so a new setting needs a
 * field and a row there. Load works on local copies and publishes them last. Get, Describe and
 * SourceOf then read the State, which has no lock.
 */
#include "src/services/ServiceConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/assets/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace {

using engine::DataError;
using engine::Json;
using engine::JsonReader;

// One row of the table. The pointer to member lets the same loop read or write whichever
// ServiceSettings string belongs to the key.
struct KeyInfo {
  const char* key;
  std::string ServiceSettings::*field;
  bool secret;
  // "" when the value holds, else what is wrong (never quoting the value).
  std::string (*check)(const std::string&);
};

bool IsHex(char c, bool upper) {
  if (c >= '0' && c <= '9') return true;
  return upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f');
}
bool IsUrlSafe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool IsHttpUrl(const std::string& v) {
  auto starts = [&](const char* p) { return v.rfind(p, 0) == 0 && v.size() > std::char_traits<char>::length(p); };
  if (!starts("http://") && !starts("https://")) return false;
  for (char c : v)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  return true;
}

// Tests the half-open range from..to without looking at the length, so callers compare v.size()
// first and rely on short-circuiting to keep v[i] in bounds.
template <bool (*Ok)(char)>
bool AllOf(const std::string& v, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!Ok(v[i])) return false;
  return true;
}
bool LowerHex(char c) { return IsHex(c, false); }
bool UpperHex(char c) { return IsHex(c, true); }

// Two separate messages, so that a well-formed address with the wrong ending is not reported as a
// bad scheme.
std::string CheckLbUrl(const std::string& v) {
  if (!IsHttpUrl(v)) return "expected an http:// or https:// address";
  if (v.size() < 4 || v.compare(v.size() - 4, 4, "/lb/") != 0) return "the address must end in \"/lb/\"";
  return "";
}
std::string CheckUrl(const std::string& v) {
  return IsHttpUrl(v) ? "" : "expected an http:// or https:// address";
}
// Empty switches the service off.
std::string CheckOptionalUrl(const std::string& v) {
  return v.empty() || IsHttpUrl(v) ? "" : "expected an http:// or https:// address, or \"\" to switch it off";
}
// 45 is the 44 code characters plus the slash. The size test must stay first, since back() on an
// empty string is undefined.
std::string CheckPrivate(const std::string& v) {
  if (v.size() != 45 || v.back() != '/' || !AllOf<IsUrlSafe>(v, 0, 44))
    return "expected 44 characters of A-Z a-z 0-9 - _ followed by \"/\"";
  return "";
}
std::string CheckPublic(const std::string& v) {
  if (v.size() != 25 || v.back() != '/' || !AllOf<LowerHex>(v, 0, 24))
    return "expected 24 lowercase hexadecimal digits followed by \"/\"";
  return "";
}
std::string CheckAdKey(const std::string& v) {
  return v.size() == 32 && AllOf<IsAlnum>(v, 0, 32) ? "" : "expected 32 letters and digits";
}
std::string CheckAnalytics(const std::string& v) {
  return v.size() == 32 && AllOf<UpperHex>(v, 0, 32) ? "" : "expected 32 uppercase hexadecimal digits";
}
std::string CheckCrash(const std::string& v) {
  return v.size() == 10 && AllOf<LowerHex>(v, 0, 10) ? "" : "expected 10 lowercase hexadecimal digits";
}

// The order of the rows is the order of Keys and of the lines in Describe, and it decides which of
// several bad values Load reports first.
const std::vector<KeyInfo>& Infos() {
  static const std::vector<KeyInfo> infos = {
      {"LB_URL", &ServiceSettings::LB_URL, false, CheckLbUrl},
      {"LB_CLASSIC_PRIVATE", &ServiceSettings::LB_CLASSIC_PRIVATE, true, CheckPrivate},
      {"LB_TIMED_PRIVATE", &ServiceSettings::LB_TIMED_PRIVATE, true, CheckPrivate},
      {"LB_CLASSIC_PUBLIC", &ServiceSettings::LB_CLASSIC_PUBLIC, false, CheckPublic},
      {"LB_TIMED_PUBLIC", &ServiceSettings::LB_TIMED_PUBLIC, false, CheckPublic},
      {"VERSION_URL", &ServiceSettings::VERSION_URL, false, CheckUrl},
      {"STORE_URL_GAME", &ServiceSettings::STORE_URL_GAME, false, CheckOptionalUrl},
      {"STORE_URL_OTHER", &ServiceSettings::STORE_URL_OTHER, false, CheckOptionalUrl},
      {"AD_APP_KEY", &ServiceSettings::AD_APP_KEY, true, CheckAdKey},
      {"ANALYTICS_APP_ID", &ServiceSettings::ANALYTICS_APP_ID, true, CheckAnalytics},
      {"CRASH_APP_ID", &ServiceSettings::CRASH_APP_ID, true, CheckCrash},
      {"ANALYTICS_URL", &ServiceSettings::ANALYTICS_URL, false, CheckOptionalUrl},
      {"CRASH_URL", &ServiceSettings::CRASH_URL, false, CheckOptionalUrl},
  };
  return infos;
}

const KeyInfo* InfoOf(const std::string& key) {
  for (const KeyInfo& k : Infos())
    if (key == k.key) return &k;
  return nullptr;
}

// What Load, Set and Reset replace. sources maps a key to the layer that supplied its value;
// warned keeps the warning in Get from repeating.
struct State {
  ServiceSettings settings;
  std::map<std::string, std::string> sources;
  bool loaded = false;
  bool warned = false;
};
State& S() {
  static State s;
  return s;
}

[[noreturn]] void Fail(DataError::Kind kind, const std::string& where, const std::string& what) {
  engine::ThrowDataError(kind, "service settings: " + where, what);
}

// Reads one settings file over `out`; `complete` asks for every key.
void ReadFile(const std::string& path, bool complete, ServiceSettings& out, std::map<std::string, std::string>& sources,
              const std::string& sourceName) {
  const std::string label = "service settings: " + path;
  // The parser's own message quotes the text it stopped at, which may be a secret.
  Json j = JsonReader::ReadFile(path, label, JsonReader::Quote::OffsetOnly);
  if (!j.is_object()) Fail(DataError::Kind::WrongType, path, "expected an object of \"KEY\": \"value\" pairs");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const KeyInfo* info = InfoOf(it.key());
    // An unknown key is an error, so a misspelt name in a settings file is noticed instead of
    // leaving the earlier layer's value in force.
    if (!info) Fail(DataError::Kind::UnknownField, path, "unknown key \"" + it.key() + "\"");
    if (!it->is_string()) Fail(DataError::Kind::WrongType, path + ": " + it.key(), "expected a string");
    // Only the type is checked here. Formats wait until all layers are merged, so a malformed
    // value does no harm if a later layer overrides it.
    out.*(info->field) = it->get<std::string>();
    sources[info->key] = sourceName;
  }
  if (complete)
    for (const KeyInfo& k : Infos())
      if (!j.contains(k.key)) Fail(DataError::Kind::MissingField, path, std::string("missing key \"") + k.key + "\"");
}

}  // namespace

const std::vector<std::string>& ServiceConfig::Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> v;
    for (const KeyInfo& k : Infos()) v.emplace_back(k.key);
    return v;
  }();
  return keys;
}

bool ServiceConfig::IsSecret(const std::string& key) {
  const KeyInfo* info = InfoOf(key);
  return info && info->secret;
}

// When the settings folder can't be determined, userPath stays empty, which the longer overload
// takes as no user file; defaults and environment still apply.
void ServiceConfig::Load(const std::string& defaultsPath) {
  std::string userPath;
  try {
    userPath = engine::Platform::ConfigDir() + "/services.json";
  } catch (const std::exception& e) {
    engine::Log::Warning("service settings: no user settings folder (%s)", e.what());
  }
  Load(defaultsPath, userPath, [](const char* name) -> const char* { return std::getenv(name); });
}

// Everything is gathered in s and sources, and any failure throws before the State is touched, so
// a failed Load leaves the earlier settings in place.
void ServiceConfig::Load(const std::string& defaultsPath, const std::string& userPath, const Getenv& getenv) {
  ServiceSettings s;
  std::map<std::string, std::string> sources;
  ReadFile(defaultsPath, true, s, sources, "defaults");
  std::error_code ec;
  // With the error_code form a path that can't be examined counts as absent instead of throwing.
  if (!userPath.empty() && std::filesystem::exists(userPath, ec)) ReadFile(userPath, false, s, sources, userPath);
  if (getenv) {
    for (const KeyInfo& k : Infos()) {
      std::string var = std::string("POLESTRIKE_") + k.key;
      // A variable that is set but empty still overrides, since only null means unset. An empty
      // POLESTRIKE_CRASH_URL therefore switches crash reports off even if a file names an address.
      if (const char* v = getenv(var.c_str())) {
        s.*(k.field) = v;
        sources[k.key] = var;
      }
    }
  }
  for (const KeyInfo& k : Infos()) {
    std::string problem = k.check(s.*(k.field));
    // The source comes first in the message: a bad POLESTRIKE_LB_URL is reported as
    // "POLESTRIKE_LB_URL: LB_URL", while a bad shipped value starts with "defaults".
    if (!problem.empty()) Fail(DataError::Kind::Invalid, sources[k.key] + ": " + k.key, problem);
  }
  State& st = S();
  st.settings = std::move(s);
  st.sources = std::move(sources);
  st.loaded = true;
}

// Returns a reference into the shared State, so a later Load, Set or Reset changes what the caller
// sees; copy a value that must stay the same.
const ServiceSettings& ServiceConfig::Get() {
  State& st = S();
  if (!st.loaded && !st.warned) {
    st.warned = true;
    engine::Log::Warning("service settings: used before they were loaded; every address is empty");
  }
  return st.settings;
}

bool ServiceConfig::IsLoaded() { return S().loaded; }

// Marks every key's source as "set" and counts as loaded, so Get gives no warning afterwards.
void ServiceConfig::Set(const ServiceSettings& settings) {
  State& st = S();
  st.settings = settings;
  st.sources.clear();
  for (const KeyInfo& k : Infos()) st.sources[k.key] = "set";
  st.loaded = true;
}

// A fresh State also clears warned, so the next early Get warns again.
void ServiceConfig::Reset() { S() = State{}; }

std::string ServiceConfig::Describe() {
  const State& st = S();
  std::string out;
  for (const KeyInfo& k : Infos()) {
    const std::string& v = st.settings.*(k.field);
    out += k.key;
    out += " = ";
    if (k.secret)
      out += v.empty() ? "(empty)" : "(set)";
    else
      out += v;
    auto src = st.sources.find(k.key);
    if (src != st.sources.end()) out += "  [" + src->second + "]";
    out += "\n";
  }
  return out;
}

// Gives "" for an unknown key, and for every key until Load or Set has run.
std::string ServiceConfig::SourceOf(const std::string& key) {
  auto it = S().sources.find(key);
  return it == S().sources.end() ? "" : it->second;
}
