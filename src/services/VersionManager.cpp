/*
 * Fetches a comma-separated list of keys and versions and raises HasNew if it names a higher
 * version for VERSIONID. Start runs GetText on the first instance only; the routine waits for the
 * reply without blocking, then passes it to ReplyHasNewer. An empty address, a failed request or
 * an unreadable version leaves HasNew as it was, so the player sees no error.
 */
#include "src/services/VersionManager.h"

#include <charconv>
#include <optional>
#include <vector>

#include "AppVersion.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "src/services/ServiceConfig.h"

namespace {

const engine::RegisteredReset reset{[] { VersionManager::HasNew = false; }};

// A decimal number such as "1.2", read the same in every locale; nullopt for anything else.
std::optional<double> Decimal(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
  // from_chars stops at the first character it can't use, so p must have reached the end: "1.2b"
  // is refused, not read as 1.2.
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> items;
  std::size_t from = 0;
  // Runs one step past the last character so the final item is pushed too. Empty items are kept,
  // which preserves the pairing of keys and versions.
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == at) {
      items.push_back(text.substr(from, i - from));
      from = i + 1;
    }
  return items;
}

}  // namespace

void VersionManager::Awake() {
  if (!Instance) Instance = this;
}

void VersionManager::Start() {
  if (Instance != this) return;  // a second first scene: the check ran once already
  StartRoutine(GetText());
}

void VersionManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool VersionManager::ReplyHasNewer(const std::string& reply, const std::string& appVersion) {
  const std::optional<double> mine = Decimal(appVersion);
  if (!mine) return false;
  const std::vector<std::string> items = Split(reply, ',');
  bool newer = false;
  // Steps over pairs; i + 1 < size drops a last key without a version. For appVersion "1.2", the
  // reply "TQD,1.3" gives true and "TQD,1.2" gives false.
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i] != VERSIONID) continue;
    const std::optional<double> theirs = Decimal(items[i + 1]);
    if (theirs && *mine < *theirs) newer = true;
  }
  return newer;
}

engine::Routine VersionManager::GetText() {
  const std::string base = ServiceConfig::Get().VERSION_URL;
  if (base.empty()) co_return;
  engine::HttpOptions options;
  options.ConnectTimeout = 5;
  options.Timeout = 10;
  options.MaxBodyBytes = MAX_REPLY_BYTES;
  options.LogFailures = false;  // said once below
  auto request = engine::Http::Get(base + "/Version", options);
  co_await engine::WaitForHttp{request};
  if (!request->Ok()) {
    engine::Log::Warning("version check at %s: %s", request->Origin().c_str(), request->ErrorText().c_str());
    co_return;
  }
  // A trailing line break of a hand-written reply is no part of the last version.
  std::string reply = request->Body();
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
  if (ReplyHasNewer(reply, APP_VERSION)) HasNew = true;
}
