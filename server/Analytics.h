#pragma once
#include <string>
#include <string_view>

#include "server/Config.h"
#include "server/store/Records.h"

namespace server {

// Reads an analytics batch (a JSON object: app, install, version, channel, events). Returns the
// empty text when the batch holds, else the reason it can never be taken (400). Keys outside the
// format are refused, so a change on the game's side shows at once instead of being lost.
std::string ParseAnalytics(std::string_view body, const ServerConfig& config, AnalyticsBatch& out);

// Reads a crash report: the first line must be exactly "polestrike-crash 1"; its "version:" and
// "signal:" lines become fields. Returns the empty text when it holds, else the reason (400).
std::string ParseCrash(std::string_view body, CrashRecord& out);

}  // namespace server
