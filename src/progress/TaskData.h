#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "src/core/EventManager.h"

class EnemyEntity;
class TaskEntity;

// A daily task's progress; the number is saved.
enum class TaskState : std::int32_t { Doing = 0, Complete = 1, Finish = 2 };

// A daily task definition. Its asset name identifies it in saved values.
class TaskData : public engine::Asset {
 public:
  std::int32_t about = 0;  // text id
  std::int32_t goal = 1;   // count at which the task is complete
  std::string behavior;    // class name of the behaviour that counts: BT_1 .. BT_7

  void Fields(engine::FieldVisitor& f) override {
    f("about", about);
    f("goal", goal);
    f("behavior", behavior);
  }
  engine::AssetProblem Check() const override;
};

// What a task counts: registers for one event while its task is in progress.
class TaskInterface : public engine::Object {
 public:
  ~TaskInterface() override = default;
  virtual void AddListener(TaskEntity* taskE) = 0;
  virtual void RemoveListener() = 0;
  virtual void OnTrigger() = 0;

  // The behaviour of that class name (BT_1 .. BT_7), or null.
  static std::unique_ptr<TaskInterface> Create(const std::string& name);
  static const std::vector<std::string>& Names();
};

// The struck enemy's name, as the strike tasks read it: its pool resource name. The enemy type
// belongs to the play field, which binds this reader when it registers its types; unbound, no
// strike counts.
struct TaskTarget {
  static inline std::string (*NameOf)(const EnemyEntity* enemy) = nullptr;
  // PlayerData::target's name, or "" when there is none.
  static std::string Current();
};

// Registration shared by the behaviours: one event, counted through OnTrigger.
template <GameEvent E>
class TaskOnEvent : public TaskInterface {
 public:
  TaskEntity* taskE = nullptr;
  void AddListener(TaskEntity* t) override {
    taskE = t;
    listening_ = EventManager::Subscribe(E, this, &TaskOnEvent::Trigger);
  }
  void RemoveListener() override { listening_.Cancel(); }

 private:
  void Trigger() { OnTrigger(); }
  engine::Subscription listening_;
};

// Run end: adds the run's score.
class BT_1 : public TaskOnEvent<GameEvent::GameOver> {
 public:
  void OnTrigger() override;
};
// Run end: one Classic run.
class BT_2 : public TaskOnEvent<GameEvent::GameOver> {
 public:
  void OnTrigger() override;
};
// Run end: one Timed run.
class BT_3 : public TaskOnEvent<GameEvent::GameOver> {
 public:
  void OnTrigger() override;
};
// Strike on an enemy whose name holds "E0".
class BT_4 : public TaskOnEvent<GameEvent::Attack> {
 public:
  void OnTrigger() override;
};
// Strike on an enemy whose name holds "E5".
class BT_5 : public TaskOnEvent<GameEvent::Attack> {
 public:
  void OnTrigger() override;
};
// Strike on an enemy whose name holds "E4".
class BT_6 : public TaskOnEvent<GameEvent::Attack> {
 public:
  void OnTrigger() override;
};
// Strike on an enemy whose name holds any of "E04", "E22", "E32", "E42", "E52".
class BT_7 : public TaskOnEvent<GameEvent::Attack> {
 public:
  void OnTrigger() override;
};

// One of today's tasks.
class TaskEntity : public engine::Object {
 public:
  const TaskData* data = nullptr;
  std::unique_ptr<TaskInterface> behavior;
  std::int32_t count = 0;
  TaskState state = TaskState::Doing;

  // A new task in progress: counts from `count`.
  TaskEntity(const TaskData* data, int count);
  // A task read back from the save store: it counts only when `state` is Doing.
  TaskEntity(const TaskData* data, int count, TaskState state);
  ~TaskEntity() override;

  // While Doing: creates the behaviour and registers it.
  void AddEvent();
  // While Doing: unregisters the behaviour.
  void Remove();
  void Complete();
  // Pays the reward, shows the finish tip and saves the daily data.
  void Finish();
  // Adds to the count, clamped to 0..goal; reaching the goal completes the task.
  void AddCount(int num);
};
