/*
 * Keeps the loot boxes and tasks in static state and stores them as text under DAY, LOOT and TASK.
 * Load and Save first call NeedReset, which compares the stored stamp with the present hour; once
 * it is reached, Reset builds a fresh day and saves it. CheckTask pays completed tasks through
 * routines that hold weak handles, because a renewal can destroy a task while its payment waits.
 */
#include "src/progress/DailyData.h"

#include <algorithm>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/Clock.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SavedText.h"
#include "src/util/GameTool.h"

namespace {

const engine::RegisteredReset reset{&DailyData::Clear};

engine::Routine FinishLater(engine::Weak<TaskEntity> task, double seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  // A task discarded by a renewal meanwhile is lost; one already paid is not paid twice.
  if (TaskEntity* t = task.Get(); t && t->state == TaskState::Complete) t->Finish();
}

const std::vector<TaskData*>& Definitions() {
  static const std::vector<TaskData*> none;
  if (!GameControl::Instance) {
    engine::Log::Warning("tasks: no global controller, so no task definitions");
    return none;
  }
  return GameControl::Instance->tasks;
}

}  // namespace

std::int32_t DailyData::NowDay() {
  const engine::DateTime t = engine::Clock::LocalNow();
  // Larger units come first, so stamps compare in time order: day 45 of 2024 at 13:00 gives
  // 202404513.
  return t.year * 100000 + t.DayOfYear() * 100 + t.hour;
}

std::int32_t DailyData::NextDay() {
  const engine::DateTime t = engine::Clock::LocalNow();
  // On day 45 of 2024, 03:00 gives 202404504, the same morning, and 04:00 gives 202404604, the
  // next one.
  return t.year * 100000 + t.DayOfYear() * 100 + 4 + (t.hour >= 4 ? 100 : 0);
}

bool DailyData::NeedReset() {
  int d = 0;
  SaveManager::Load("DAY", d);
  // Zero can mean a missing value or unreadable text. The second read only decides whether to
  // warn; both cases renew.
  if (d == 0 && SaveManager::Contain("DAY")) {
    std::string text;
    SaveManager::Load("DAY", text);
    if (text != "0") engine::Log::Warning("daily: saved DAY is not a number; the day starts over");
  }
  if (d != 0 && d > NowDay()) return false;
  Reset();
  return true;
}

void DailyData::Reset() {
  ResetLoot();
  ResetTask();
  // The new stamp must be stored before Save, because Save calls NeedReset, which would find the
  // old stamp and call Reset again without end.
  SaveManager::Save("DAY", int(NextDay()));
  Save();
}

void DailyData::Save() {
  // A renewal has already saved the new day from within Reset. What was about to be saved belonged
  // to the old day and is dropped.
  if (NeedReset()) return;
  SaveLoot();
  SaveTask();
  SaveManager::SaveAsset();
}

void DailyData::Load() {
  // After a renewal the fresh values are already in memory, so there is nothing to read.
  if (NeedReset()) return;
  LoadLoot();
  LoadTask();
}

void DailyData::ResetLoot() {
  LootCount = ConstValue::LOOT_MAX;
  // The present second as opening time makes the first box ready at once.
  NextLootTime = GetSecond();
}

void DailyData::LoadLoot() {
  std::string text;
  SaveManager::Load("LOOT", text);
  if (text.empty()) {
    ResetLoot();
    return;
  }
  auto parts = SavedText::Split(text, ConstValue::SPLIT1);
  int count = 0, next = 0;
  if (parts.size() != 2 || !SaveManager::ParseInt(parts[0], count) || !SaveManager::ParseInt(parts[1], next) ||
      count < 0 || count > ConstValue::LOOT_MAX) {
    // Damaged: today's boxes start over, as for a missing value.
    engine::Log::Warning("daily: saved LOOT is damaged; the boxes start over");
    ResetLoot();
    return;
  }
  LootCount = count;
  NextLootTime = next;
}

void DailyData::SaveLoot() {
  SaveManager::Save("LOOT", SaveManager::ToText(int(LootCount)) + ConstValue::SPLIT1 +
                                SaveManager::ToText(int(NextLootTime)));
}

void DailyData::GetLoot() {
  --LootCount;
  // The 0 stored after the last box makes GetLastTime negative, as for a ready box, so LootCount
  // is needed to tell the two apart.
  NextLootTime = LootCount == 0 ? 0 : GetSecond() + ConstValue::LOOT_LAST;
  Save();
}

std::int32_t DailyData::GetSecond() {
  // Truncated to 32 bits as the saved values always were.
  return static_cast<std::int32_t>(engine::Clock::LocalNow().SecondsSince1970());
}

std::int32_t DailyData::GetLastTime() {
  // The difference of two 32-bit values may not fit in 32 bits: -2000000000 less 1700000000 is
  // -3700000000, which is clamped to the minimum.
  return std::int32_t(std::clamp<std::int64_t>(std::int64_t(NextLootTime) - GetSecond(),
                                               std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

bool DailyData::TaskNew() {
  return std::any_of(taskList.begin(), taskList.end(),
                     [](const std::unique_ptr<TaskEntity>& t) { return t->state == TaskState::Doing; });
}

void DailyData::CheckTask() {
  int k = 0;
  for (auto& t : taskList) {
    if (t->state != TaskState::Complete) continue;
    // Counts completed tasks, not list positions: with Complete, Doing, Complete the payments come
    // after 1 and 2 seconds.
    ++k;
    engine::Routines::Start(FinishLater(engine::Weak<TaskEntity>(t.get()), k));
  }
}

void DailyData::ResetTask() {
  for (auto& t : taskList) t->Remove();
  taskList.clear();
  const std::vector<TaskData*>& defs = Definitions();
  const int n = int(defs.size());
  // Three distinct definitions (fewer only when the data are short of them).
  const int want = std::min(ConstValue::TASK_COUNT, n);
  std::vector<int> drawn;
  // A repeated index is drawn again. want never exceeds n, so enough different ones exist, and
  // with no definitions the loop is skipped before LBRandom could get the range 0 to -1.
  while (int(drawn.size()) < want) {
    int i = GameTool::LBRandom(0, n - 1);
    if (std::find(drawn.begin(), drawn.end(), i) == drawn.end()) drawn.push_back(i);
  }
  for (int i : drawn) taskList.push_back(std::make_unique<TaskEntity>(defs[size_t(i)], 0));
  // Sent after the list is filled, so listeners find the new tasks.
  EventManager::Do(GameEvent::TaskReset);
}

void DailyData::SaveTask() {
  std::vector<std::string> items;
  items.reserve(taskList.size());
  // An item is name, count and state. A name holding either separator could not be split back by
  // LoadTask.
  for (auto& t : taskList)
    items.push_back(t->data->Name + ConstValue::SPLIT2 + SaveManager::ToText(int(t->count)) + ConstValue::SPLIT2 +
                    SaveManager::ToText(int(t->state)));
  SaveManager::Save("TASK", SavedText::Join(items, ConstValue::SPLIT1));
}

void DailyData::LoadTask() {
  std::string text;
  SaveManager::Load("TASK", text);
  if (text.empty()) return;
  std::string dropped;
  for (const std::string& item : SavedText::Split(text, ConstValue::SPLIT1)) {
    auto parts = SavedText::Split(item, ConstValue::SPLIT2);
    int count = 0, state = 0;
    const TaskData* def = nullptr;
    // The state's range is checked before the cast to TaskState below, and def stays null if a
    // check fails, which drops the item but keeps the others.
    if (parts.size() == 3 && SaveManager::ParseInt(parts[1], count) && SaveManager::ParseInt(parts[2], state) &&
        state >= int(TaskState::Doing) && state <= int(TaskState::Finish) && GameControl::Instance)
      def = GameControl::Instance->GetTask(parts[0]);
    if (!def) {
      dropped += (dropped.empty() ? "" : ", ") + item;
      continue;
    }
    // A saved count of 12 against a goal of 10 loads as 10; the saved state is kept as it is.
    count = std::clamp(count, 0, int(def->goal));
    taskList.push_back(std::make_unique<TaskEntity>(def, count, TaskState(state)));
  }
  if (!dropped.empty()) engine::Log::Warning("daily: dropped saved TASK items: %s", dropped.c_str());
}

// Changes memory only: saved values stay and no TaskReset is sent.
void DailyData::Clear() {
  LootCount = 0;
  NextLootTime = 0;
  taskList.clear();
}
