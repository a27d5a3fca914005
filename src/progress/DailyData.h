#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/progress/TaskData.h"

// Daily loot boxes and daily tasks, renewed together when the day turns at 04:00 local time. The
// renewal is lazy: it happens at the first Load or Save after the turn.
struct DailyData {
  static inline std::int32_t LootCount = 0;     // boxes left today
  static inline std::int32_t NextLootTime = 0;  // epoch second from which the next box opens; 0 after the last
  static inline std::vector<std::unique_ptr<TaskEntity>> taskList;

  // Hour stamps: year * 100000 + day of year * 100 + hour, local time.
  static std::int32_t NowDay();
  // The stamp of the next 04:00. The day is not carried into the next year: from 04:00 on
  // 31 December it names day 366 (367 in a leap year), which no real hour has, so the first
  // check of the new year renews at any hour. Saved stamps rely on this.
  static std::int32_t NextDay();

  static void Load();
  static void Save();
  // Renews when the stored stamp has been reached (or none is stored); true when it did.
  static bool NeedReset();
  static void Reset();

  static void LoadLoot();
  static void SaveLoot();
  static void ResetLoot();
  // One box opened.
  static void GetLoot();
  // Seconds from 1970-01-01 00:00 to the local wall-clock time, both read without a zone.
  static std::int32_t GetSecond();
  // Seconds until the next box; negative when it is ready.
  static std::int32_t GetLastTime();

  // Whether a task is still in progress.
  static bool TaskNew();
  // Pays the completed tasks one per second of real time: the k-th at k seconds.
  static void CheckTask();
  // Draws today's three tasks and announces them. Does not save.
  static void ResetTask();
  static void SaveTask();
  static void LoadTask();

  // Back to the process-start values (tests).
  static void Clear();
};
