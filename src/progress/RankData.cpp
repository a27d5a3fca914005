/*
 * Keeps a saved local ranking and a downloaded board for each mode. A local list is stored as one
 * string under the mode's key: Save joins five fields per entry and LoadOne takes them apart
 * again. AddRank changes the list in memory and then stores it whole, so Load or Init has to run
 * first, or the stored ranking is replaced by the new run alone. Save only reaches the store in
 * memory; SaveManager::SaveAsset writes the file. The online half builds request addresses and
 * parses replies, but sends nothing itself.
 */
#include "src/progress/RankData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Clock.h"
#include "src/core/ConstValue.h"
#include "src/core/GameData.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SavedText.h"
#include "src/progress/SettingData.h"
#include "src/services/ServiceConfig.h"
#include "src/util/GameTool.h"

namespace {

const engine::RegisteredReset reset{&RankData::Reset};

// The enum's number is part of the key, so renumbering GameMode would detach the rankings already
// saved.
std::string Key(GameMode mode) { return RankData::SAVENAME + std::to_string(int(mode)); }

// The whole text must be a number: "12x" and "" fail and leave v as it was.
bool ParseInt(std::string_view text, int& v) { return SaveManager::ParseInt(std::string(text), v); }

// The time as the saved list will read it back (the saved text keeps 7 significant digits), so an
// entry in memory equals the one a restart reads.
float AsSaved(float time) {
  // ParseFloat refuses infinities and NaN, so such a time comes back unchanged.
  float v = 0;
  return SaveManager::ParseFloat(SaveManager::ToText(time), v) ? v : time;
}

}  // namespace

std::vector<Detail>& RankData::Local(GameMode mode) { return mode == GameMode::Timed ? localTimed : localClassic; }
std::vector<Detail>& RankData::Global(GameMode mode) { return mode == GameMode::Timed ? globalTimed : globalClassic; }

std::string RankData::NowText() {
  const engine::DateTime t = engine::Clock::UtcNow();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

void RankData::Init() {
  for (int i = 1; i <= 10; ++i) {
    std::string name = "AI " + std::to_string(i);
    std::string role = "P" + std::to_string(GameTool::LBRandom(1, 3));
    // The bands never overlap, so the list is built best first without a sort: i = 1 has b = 2000
    // and scores about 1900 to 2100, i = 2 has b = 1800 and about 1710 to 1890.
    const float b = 200.0f * float(11 - i);
    const int score = int(GameTool::LBRandom(0.95f * b, 1.05f * b));
    const float c = 25.0f * float(11 - i);
    const float time = GameTool::LBRandom(0.95f * c, 1.05f * c);
    AddBlocker(name, role, score, time);
  }
  Save(GameMode::Classic, localClassic);
  Save(GameMode::Timed, localTimed);
}

void RankData::AddBlocker(const std::string& n, const std::string& role, int score, float time) {
  // Appends without sorting, trimming or saving: the caller adds the entries best first and saves
  // afterwards.
  Detail d{n, role, NowText(), score, AsSaved(time)};
  localClassic.push_back(d);
  localTimed.push_back(d);
}

void RankData::Load() {
  LoadOne(GameMode::Classic, localClassic);
  LoadOne(GameMode::Timed, localTimed);
}

void RankData::LoadOne(GameMode mode, std::vector<Detail>& list) {
  list.clear();
  std::string text;
  SaveManager::Load(Key(mode), text);
  // A key that was never saved loads as empty text, which means an empty ranking and not a damaged
  // one.
  if (text.empty()) return;
  int dropped = 0;
  for (const std::string& entry : SavedText::Split(text, ConstValue::SPLIT2)) {
    auto f = SavedText::Split(entry, ConstValue::SPLIT1);
    Detail d;
    // One bad entry costs only itself. The count must be exactly five, which also keeps the
    // accesses to f[3] and f[4] in range.
    if (f.size() != 5 || !SaveManager::ParseInt(f[3], d.score) || !SaveManager::ParseFloat(f[4], d.time)) {
      ++dropped;
      continue;
    }
    d.name = std::move(f[0]);
    d.role = std::move(f[1]);
    d.date = std::move(f[2]);
    list.push_back(std::move(d));
  }
  if (dropped) engine::Log::Warning("ranking: dropped %d damaged entries of saved %s", dropped, Key(mode).c_str());
  // An edited list may hold more than the ranking keeps: the best ones stay, as a run's insert
  // would leave them.
  if (int(list.size()) > MAX) {
    engine::Log::Warning("ranking: saved %s holds %d entries; the best %d are kept", Key(mode).c_str(),
                         int(list.size()), MAX);
    // A list within the limit keeps its saved order; sorting happens only here, where the cut must
    // hit the lowest scores.
    std::stable_sort(list.begin(), list.end(), [](const Detail& a, const Detail& b) { return a.score > b.score; });
    list.resize(size_t(MAX));
  }
}

void RankData::Save(GameMode mode, const std::vector<Detail>& list) {
  // The fields go out in the order LoadOne reads them, so a change here needs the same change
  // there.
  std::vector<std::string> entries;
  entries.reserve(list.size());
  for (const Detail& d : list)
    entries.push_back(SavedText::Join(
        {d.name, d.role, d.date, SaveManager::ToText(int(d.score)), SaveManager::ToText(d.time)}, ConstValue::SPLIT1));
  SaveManager::Save(Key(mode), SavedText::Join(entries, ConstValue::SPLIT2));
}

void RankData::AddRank(const std::string& role, int score, GameMode mode, float time) {
  Detail entry{"", role, NowText(), score, AsSaved(time)};
  std::vector<Detail>& list = Local(mode);
  // Appending before a stable sort puts the run below older entries of equal score: with 900, 700,
  // 700 in the list, a new 700 lands at index 3 and gets rank 4.
  list.push_back(entry);
  std::stable_sort(list.begin(), list.end(), [](const Detail& a, const Detail& b) { return a.score > b.score; });
  if (int(list.size()) > MAX) list.erase(list.begin() + MAX);
  // Sorting moved the entry, so it is looked up by value. This works because its time was already
  // rounded by AsSaved in both copies.
  auto it = std::find(list.begin(), list.end(), entry);
  GameData::NowRank = it == list.end() ? 0 : int(it - list.begin()) + 1;
  Save(mode, list);
}

std::string RankData::GetAddUrl(const std::string& role, int score, GameMode mode, float time) {
  const ServiceSettings& s = ServiceConfig::Get();
  const std::string& code = mode == GameMode::Timed ? s.LB_TIMED_PRIVATE : s.LB_CLASSIC_PRIVATE;
  // Tenths of a second, truncated; multiplied in float like the time itself, so a run shown as
  // 0.7 s is sent as 7 tenths, not 6. An absurd clock cannot overflow the number.
  const double tenths = std::clamp(double(std::trunc(time * 10.0f)), -2147483648.0, 2147483647.0);
  // Name and role are encoded so that they can stand as single path segments. std::clamp passes
  // NaN through, and converting NaN to int is undefined, hence the test.
  return s.LB_URL + code + LB_ADD + "/" + engine::Http::PercentEncode(SettingData::Setting_Name) + "/" +
         std::to_string(score) + "/" + std::to_string(static_cast<int>(std::isnan(tenths) ? 0 : tenths)) + "/" +
         engine::Http::PercentEncode(role);
}

std::string RankData::GetLBUrl(GameMode mode) {
  const ServiceSettings& s = ServiceConfig::Get();
  return s.LB_URL + (mode == GameMode::Timed ? s.LB_TIMED_PUBLIC : s.LB_CLASSIC_PUBLIC) + LB_GET;
}

std::vector<Detail> RankData::ParseBoard(std::string_view reply, size_t maxEntries) {
  std::vector<Detail> out;
  size_t start = 0;
  // Only lines ended by a line feed count: the piece after the last one is ignored.
  for (size_t nl = reply.find('\n'); nl != std::string_view::npos && out.size() < maxEntries;
       start = nl + 1, nl = reply.find('\n', start)) {
    std::string_view line = reply.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a server that ends lines with CRLF
    std::array<std::string_view, 5> f;
    size_t fields = 0;
    // Stopping at five also keeps the writes inside f; a line with fewer separators ends with a
    // smaller count and is skipped below.
    for (size_t p = 0;;) {
      size_t bar = line.find(ConstValue::SPLIT2, p);
      f[fields++] = line.substr(p, bar == std::string_view::npos ? std::string_view::npos : bar - p);
      if (bar == std::string_view::npos || fields == 5) break;  // fields past the fifth are ignored
      p = bar + 1;
    }
    Detail d;
    int tenths = 0;
    // Reply order differs from the saved order: name, score, tenths of a second, role, date.
    if (fields < 5 || !ParseInt(f[1], d.score) || !ParseInt(f[2], tenths)) continue;
    // The date field: "month/day/year time[ more]".
    std::string_view date = f[4];
    size_t space = date.find(' ');
    if (space == std::string_view::npos) continue;
    std::string_view day = date.substr(0, space);
    std::string_view clock = date.substr(space + 1);
    if (size_t second = clock.find(' '); second != std::string_view::npos) clock = clock.substr(0, second);
    size_t s1 = day.find('/');
    // A missing first slash is passed on as npos, so the one test below covers both; searching
    // from npos + 1 would wrap round to the start.
    size_t s2 = s1 == std::string_view::npos ? s1 : day.find('/', s1 + 1);
    if (s2 == std::string_view::npos) continue;
    size_t s3 = day.find('/', s2 + 1);
    std::string_view month = day.substr(0, s1), dom = day.substr(s1 + 1, s2 - s1 - 1),
                     year = day.substr(s2 + 1, s3 == std::string_view::npos ? std::string_view::npos : s3 - s2 - 1);
    d.name = std::string(f[0]);
    d.role = std::string(f[3]);
    // Reorders the date to match NowText: "6/21/2024 15:04:05" becomes "2024/6/21 15:04:05". The
    // extra 3 is for two slashes and a space.
    d.date.reserve(year.size() + month.size() + dom.size() + clock.size() + 3);
    d.date.append(year).append("/").append(month).append("/").append(dom).append(" ").append(clock);
    d.time = float(tenths) * 0.1f;
    out.push_back(std::move(d));
  }
  return out;
}

// A reply without a usable line leaves the board empty; the previous download is not kept.
void RankData::ParseReply(GameMode mode, std::string_view reply) { Global(mode) = ParseBoard(reply, size_t(MAX)); }

// Only the lists in memory are emptied; the saved text and GameData::NowRank stay as they are.
void RankData::Reset() {
  localClassic.clear();
  localTimed.clear();
  globalClassic.clear();
  globalTimed.clear();
}
