#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/GameTypes.h"

// One ranking entry.
struct Detail {
  std::string name;  // empty for the player's own local entries
  std::string role;  // "P1", "P2" or "P3"
  std::string date;  // year/month/day hour:minutes:seconds
  std::int32_t score = 0;
  float time = 0;    // seconds
  bool operator==(const Detail&) const = default;
};

// The local ranking of each mode (saved, best first, at most 100) and the online board of each
// mode as last downloaded; the requests and the reply format of the online leaderboard.
struct RankData {
  static inline const std::string SAVENAME = "RANK";
  static inline const std::string LB_ADD = "add";
  static inline const std::string LB_GET = "pipe";
  static constexpr int MAX = 100;

  static inline std::vector<Detail> localClassic;
  static inline std::vector<Detail> localTimed;
  static inline std::vector<Detail> globalClassic;
  static inline std::vector<Detail> globalTimed;

  static std::vector<Detail>& Local(GameMode mode);
  static std::vector<Detail>& Global(GameMode mode);

  // First start: ten made-up entries in both modes, saved.
  static void Init();
  static void Load();
  static void AddBlocker(const std::string& n, const std::string& role, int score, float time);
  static void Save(GameMode mode, const std::vector<Detail>& list);
  static void LoadOne(GameMode mode, std::vector<Detail>& list);
  // Inserts a finished run and sets GameData::NowRank (0 when it did not stay in the list).
  static void AddRank(const std::string& role, int score, GameMode mode, float time);

  // The write request of a run (holds the mode's secret write code: never log it).
  static std::string GetAddUrl(const std::string& role, int score, GameMode mode, float time);
  // The read request of a mode's board.
  static std::string GetLBUrl(GameMode mode);
  // Reads a board reply into the online list of `mode` (emptied first). Lines that do not hold
  // an entry are skipped. Only the first MAX entries are kept: the rank screen shows no more, and
  // a reply of any length is read without building what nobody will see.
  static void ParseReply(GameMode mode, std::string_view reply);
  // The entries of a board reply, in reply order, at most `maxEntries` of them.
  static std::vector<Detail> ParseBoard(std::string_view reply, size_t maxEntries = SIZE_MAX);

  // The current UTC date and time as entries carry it: "2024/6/21 15:04:05".
  static std::string NowText();

  // Back to the process-start values (tests).
  static void Reset();
};
