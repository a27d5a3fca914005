#include "src/screens/TaskCanvas.h"

#include <algorithm>
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/progress/DailyData.h"
#include "src/progress/TaskData.h"
#include "src/screens/OverlayCover.h"
#include "src/services/SDKManager.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

using engine::Node;

namespace {

template <class C>
C* Child(Node* parent, const char* name) {
  Node* n = parent ? parent->FindChild(name) : nullptr;
  return n ? n->GetComponent<C>() : nullptr;
}

bool AdReady() { return SDKManager::Instance && SDKManager::Instance->IsReadyAD(); }

}  // namespace

void TaskCanvas::Fields(engine::FieldVisitor& f) {
  f("view", view);
  f("awardLabel", awardLabel);
  f("taskGrid", taskGrid);
  f("adButton", adButton);
  f("mask", mask);
}

void TaskCanvas::Awake() {
  Instance = this;
  Own(EventManager::Subscribe(GameEvent::ReadyAD, this, &TaskCanvas::Refresh));
  // A new day or a renewal elsewhere redraws the rows too.
  Own(EventManager::Subscribe(GameEvent::TaskReset, this, &TaskCanvas::Refresh));
  if (view) {
    Own(view->Subscribe(engine::View::Event::ShowStarted, [this] { Show(); }));
    Own(view->Subscribe(engine::View::Event::HideStarted, [this] { Hide(); }));
  }
  if (adButton) Own(adButton->OnClick([this] { ResetTask(); }));
}

void TaskCanvas::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TaskCanvas::Show() {
  isShow = true;
  OverlayCover::Cover(this);
  ScriptHelper::SetActive(mask, false);
  if (awardLabel) awardLabel->SetText(std::to_string(ConstValue::TASK_AWARD));
  Refresh();
}

void TaskCanvas::Hide() {
  isShow = false;
  OverlayCover::Uncover(this);
}

void TaskCanvas::Refresh() {
  if (!isShow) return;
  if (adButton) adButton->SetInteractable(AdReady());
  if (!taskGrid) return;
  const auto& tasks = DailyData::taskList;
  for (int i = 0; i < taskGrid->ChildCount(); ++i) {
    Node* row = taskGrid->Child(i);
    // A stored task whose definition is gone leaves fewer than three until the next day.
    const bool has = size_t(i) < tasks.size() && tasks[size_t(i)] && tasks[size_t(i)]->data;
    row->SetActive(has);
    if (has) RefreshOne(row, tasks[size_t(i)].get());
  }
}

void TaskCanvas::RefreshOne(Node* row, const TaskEntity* taskE) {
  if (!row || !taskE || !taskE->data) return;
  if (auto* group = row->GetComponent<engine::CanvasGroup>())
    group->SetAlpha(taskE->state == TaskState::Finish ? 0.2f : 1.0f);
  const int goal = taskE->data->goal;
  if (auto* about = Child<engine::Text>(row, "About")) about->SetText(GameTool::GetLanguage(taskE->data->about));
  if (auto* num = Child<engine::Text>(row, "Num"))
    num->SetText(std::to_string(taskE->count) + "/<#008080><size=120%>" + std::to_string(goal));
  // The row's own extras: a progress bar, and the done mark of a task whose goal is reached.
  if (Node* bar = row->FindChild("Bar"))
    if (auto* fill = Child<engine::Image>(bar, "Fill"))
      fill->SetFillAmount(goal > 0 ? std::clamp(float(taskE->count) / float(goal), 0.0f, 1.0f) : 1.0f);
  // Its reward while in progress; the done mark once the goal is reached.
  ScriptHelper::SetActive(row->FindChild("Reward"), taskE->state == TaskState::Doing);
  ScriptHelper::SetActive(row->FindChild("Done"), taskE->state != TaskState::Doing);
}

void TaskCanvas::ResetTask() {
  ScriptHelper::SetActive(mask, true);
  SDKManager* ads = SDKManager::Instance;
  if (!ads) {
    ScriptHelper::SetActive(mask, false);
    return;
  }
  engine::Weak<TaskCanvas> self(this);
  // Whatever the video reports, once it calls back the tasks are renewed.
  ads->ShowAD(ADTiming::Task, [self](bool) {
    DailyData::ResetTask();
    DailyData::Save();
    if (TaskCanvas* t = self.Get()) {
      t->Refresh();
      ScriptHelper::SetActive(t->mask, false);
    }
  });
}

void TaskCanvas::Update() {
  // A video that ended without its reward never calls back: the screen is not left blocked.
  if (!mask || !mask->ActiveSelf()) return;
  SDKManager* ads = SDKManager::Instance;
  if (!ads || (!ads->IsShowingAD() && !ads->IsCallBack.load())) mask->SetActive(false);
}
