/*
 * Counts the progress of daily tasks from game events and pays their reward. A TaskEntity in
 * progress creates the behaviour its TaskData names and registers it for one event. When the event
 * comes, OnTrigger decides whether it counts and calls AddCount on the entity. Reaching the goal
 * unregisters the behaviour and makes the task Complete; paying is a separate step, Finish.
 */
#include "src/progress/TaskData.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "src/core/ConstValue.h"
#include "src/core/GameData.h"
#include "src/core/PlayerData.h"
#include "src/progress/DailyData.h"
#include "src/progress/ProgressNotices.h"
#include "src/progress/StoreData.h"
#include "src/util/GameTool.h"

namespace {

// With no target the name is "", which holds none of the parts, so nothing is counted.
bool NameHas(const char* part) { return TaskTarget::Current().find(part) != std::string::npos; }

template <class T>
std::unique_ptr<TaskInterface> Make() {
  return std::make_unique<T>();
}

struct Kind {
  const char* name;
  std::unique_ptr<TaskInterface> (*make)();
};
// The one list behind Create, Names and the behaviour test in Check. A new behaviour needs a row
// here, or its tasks fail the check.
const Kind KINDS[] = {
    {"BT_1", Make<BT_1>}, {"BT_2", Make<BT_2>}, {"BT_3", Make<BT_3>}, {"BT_4", Make<BT_4>},
    {"BT_5", Make<BT_5>}, {"BT_6", Make<BT_6>}, {"BT_7", Make<BT_7>},
};

}  // namespace

engine::AssetProblem TaskData::Check() const {
  if (goal < 1) return {"goal", "must be 1 or more"};
  // The object made here is discarded at once; creating a behaviour does not register it.
  if (!TaskInterface::Create(behavior)) return {"behavior", "\"" + behavior + "\" is none of BT_1 .. BT_7"};
  if (Name.find_first_of("&|,\n\r") != std::string::npos) return {"name", "must not hold & | , or a line break"};
  return {};
}

std::unique_ptr<TaskInterface> TaskInterface::Create(const std::string& name) {
  for (const Kind& k : KINDS)
    if (name == k.name) return k.make();
  return nullptr;
}

const std::vector<std::string>& TaskInterface::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Kind& k : KINDS) v.emplace_back(k.name);
    return v;
  }();
  return names;
}

std::string TaskTarget::Current() {
  if (!PlayerData::target) return "";
  if (!NameOf) {
    engine::Log::Debug("tasks: no reader of enemy names is bound; the strike is not counted");
    return "";
  }
  return NameOf(PlayerData::target);
}

void BT_1::OnTrigger() { taskE->AddCount(GameData::Score); }
void BT_2::OnTrigger() {
  if (GameData::Mode == GameMode::Classic) taskE->AddCount(1);
}
void BT_3::OnTrigger() {
  if (GameData::Mode == GameMode::Timed) taskE->AddCount(1);
}
void BT_4::OnTrigger() {
  if (NameHas("E0")) taskE->AddCount(1);
}
void BT_5::OnTrigger() {
  if (NameHas("E5")) taskE->AddCount(1);
}
void BT_6::OnTrigger() {
  if (NameHas("E4")) taskE->AddCount(1);
}
void BT_7::OnTrigger() {
  const std::string name = TaskTarget::Current();
  // Returns at the first match, so one strike adds at most 1. A name with "E04" also holds "E0"
  // and counts for BT_4 too.
  for (const char* part : {"E04", "E22", "E32", "E42", "E52"})
    if (name.find(part) != std::string::npos) {
      taskE->AddCount(1);
      return;
    }
}

// ---- TaskEntity ----

TaskEntity::TaskEntity(const TaskData* d, int c) : data(d), count(c), state(TaskState::Doing) { AddEvent(); }

TaskEntity::TaskEntity(const TaskData* d, int c, TaskState s) : data(d), count(c), state(s) { AddEvent(); }

// No unregistering here: the bus may already be gone when the process ends. A behaviour that is
// destroyed while registered is skipped by every raise (its callback carries its life token), and
// renewals unregister first.
TaskEntity::~TaskEntity() = default;

void TaskEntity::AddEvent() {
  // A task read back as Complete or Finish gets no behaviour, so later events cannot reach it.
  if (state != TaskState::Doing) return;
  behavior = TaskInterface::Create(data->behavior);
  if (!behavior) {
    engine::Log::Warning("task %s: unknown behaviour %s", data->Name.c_str(), data->behavior.c_str());
    return;
  }
  behavior->AddListener(this);
}

void TaskEntity::Remove() {
  if (state != TaskState::Doing || !behavior) return;
  // The behaviour is unregistered but not destroyed: AddCount gets here from inside that
  // behaviour's own OnTrigger.
  behavior->RemoveListener();
}

void TaskEntity::Complete() {
  // Has to precede the state change, since Remove does nothing once the task is no longer Doing.
  Remove();
  state = TaskState::Complete;
}

void TaskEntity::Finish() {
  // The state is not tested here, so callers must call this once per completed task. It is set
  // before DailyData::Save runs.
  state = TaskState::Finish;
  StoreData::ChangeDiamond(ConstValue::TASK_AWARD);
  ProgressNotices::ShowTip(GameTool::GetLanguage(72) + "\n" + GameTool::GetLanguage(data->about), "任务_图标", 3);
  DailyData::Save();
}

void TaskEntity::AddCount(int num) {
  if (state != TaskState::Doing) return;
  // With a goal of 500, two runs of 300 points give 300, then 500 and not 600, so the equality
  // test below catches every overshoot.
  count = std::int32_t(std::clamp<std::int64_t>(std::int64_t(count) + num, 0, data->goal));
  if (count == data->goal) {
    Remove();
    state = TaskState::Complete;
  }
  ProgressNotices::ShowTaskProgress(this);
}
