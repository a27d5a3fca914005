/*
 * Opens the tasks screen from the menu on a prepared save and compares its rows with the task list
 * held by DailyData. OpenTasks has to run first: it loads the scene, presses the overlay's button
 * and sets the screen pointer that the row helpers read. The first two tests only read what is
 * drawn. The last two install the test's advert service, press Renew and then report the video's
 * end by hand, once with a reward and once without, to see whether the list changes and the
 * blocking mask goes.
 */
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "src/app/UiDriver.h"
#include "src/core/EventManager.h"
#include "src/progress/DailyData.h"
#include "src/progress/TaskData.h"
#include "src/screens/TaskCanvas.h"
#include "src/util/GameTool.h"

namespace {

using engine::Node;

class TaskCanvasTest : public ScreensTest {
 protected:
  // Today's tasks as saved: one paid, one reached but not paid yet, one in progress.
  static constexpr const char* TODAY =
      "SET_L,0\nDAY,999999999\nLOOT,5&0\nTASK,Task_Classic|2|2&Task_Spider|5|1&Task_Score1|700|0\n";

  // Each entry of the save's TASK line is name|count|state, joined by &, where state 0 is in
  // progress, 1 reached and 2 paid.
  void OpenTasks(const std::string& save = TODAY) {
    StartAtMenu(save);
    Seconds(2.5f);
    ASSERT_EQ(UiDriver::Click("Message/Pieces/Buttons/Task"), "");
    Seconds(1);
    tasks = TaskCanvas::Instance;
    ASSERT_NE(tasks, nullptr);
    ASSERT_TRUE(tasks->isShow);
  }
  Node* Row(int i) const { return tasks->taskGrid->Child(i); }
  // The row must have a child of this name carrying a Text; neither lookup is checked for null.
  static std::string Label(Node* row, const char* child) {
    return row->FindChild(child)->GetComponent<engine::Text>()->GetText();
  }
  static float Alpha(Node* row) { return row->GetComponent<engine::CanvasGroup>()->alpha; }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& t : DailyData::taskList) out.push_back(t->data->Name);
    return out;
  }

  TaskCanvas* tasks = nullptr;
};

TEST_F(TaskCanvasTest, EachRowShowsItsTaskItsCountAgainstTheGoalAndWhetherItWasPaid) {
  OpenTasks();
  EXPECT_EQ(Text(tasks->awardLabel), "30");
  struct Want {
    std::string about, num;
    float alpha;
    bool done;
  };
  // In the order of the saved entries. Num is the count, a slash, then the goal in markup. The
  // done mark depends on reaching the goal, the dimming on having been paid, so the second row is
  // marked but keeps full alpha.
  const Want want[] = {
      {GameTool::GetLanguage(203), "2/<#008080><size=120%>2", 0.2f, true},      // paid: dimmed
      {GameTool::GetLanguage(206), "5/<#008080><size=120%>5", 1.0f, true},      // reached, not paid yet
      {GameTool::GetLanguage(200), "700/<#008080><size=120%>2000", 1.0f, false}, // in progress
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Label(Row(i), "About"), want[i].about);
    EXPECT_EQ(Label(Row(i), "Num"), want[i].num);
    EXPECT_FLOAT_EQ(Alpha(Row(i)), want[i].alpha);
    EXPECT_EQ(Row(i)->FindChild("Done")->ActiveSelf(), want[i].done);
    EXPECT_EQ(Row(i)->FindChild("Reward")->ActiveSelf(), !want[i].done);
  }
  // The bar is count over goal: 700 / 2000 = 0.35.
  EXPECT_NEAR(Row(2)->FindChild("Bar")->FindChild("Fill")->GetComponent<engine::Image>()->GetFillAmount(), 0.35f, 1e-4f);
}

TEST_F(TaskCanvasTest, ATaskWhoseDefinitionIsGoneLeavesItsRowEmptyNotStale) {
  // The middle entry names a task without a definition. The entry after it moves up, so two rows
  // are filled and the third is hidden.
  OpenTasks("SET_L,0\nDAY,999999999\nLOOT,5&0\nTASK,Task_Classic|0|0&Gone|1|0&Task_Timed|1|0\n");
  EXPECT_TRUE(Row(0)->ActiveSelf());
  EXPECT_TRUE(Row(1)->ActiveSelf());
  EXPECT_FALSE(Row(2)->ActiveSelf());
  EXPECT_EQ(Label(Row(1), "About"), GameTool::GetLanguage(204));
}

TEST_F(TaskCanvasTest, TheRenewButtonFollowsTheAdvertAndAVideoRenewsAndSavesThreeNewTasks) {
  OpenTasks();
  EXPECT_TRUE(tasks->adButton->GetNode()->ActiveInHierarchy());
  EXPECT_FALSE(tasks->adButton->IsInteractable()) << "no video ready: shown, not pressable";
  TestAdverts* ads = InstallAdverts(false);
  EventManager::Do(GameEvent::ReadyAD);
  EXPECT_FALSE(tasks->adButton->IsInteractable());
  // Setting the flag only changes what the service answers; the event sent next has the screen ask
  // again.
  ads->ready = true;
  EventManager::Do(GameEvent::ReadyAD);
  ASSERT_TRUE(tasks->adButton->IsInteractable());

  ASSERT_EQ(UiDriver::Click("Canvas/Task/TaskView/Panel/Renew"), "");
  EXPECT_EQ(ads->shown, 1);
  EXPECT_TRUE(tasks->mask->ActiveSelf());
  // The test's service only counts the request, so the video lasts until the test reports its end.
  Seconds(1);
  EXPECT_TRUE(tasks->mask->ActiveSelf()) << "blocked while the video plays";
  EXPECT_NE(UiDriver::Click("Canvas/Task/TaskView/Panel/Close"), "") << "nothing can be pressed under it";
  ads->Reward();
  // The gateway passes the reward on in a later frame, so the result is read after stepping.
  Step(2);
  EXPECT_FALSE(tasks->mask->ActiveSelf());
  ASSERT_EQ(DailyData::taskList.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(DailyData::taskList[size_t(i)]->count, 0);
    EXPECT_EQ(DailyData::taskList[size_t(i)]->state, TaskState::Doing);
    EXPECT_EQ(Label(Row(i), "About"), GameTool::GetLanguage(DailyData::taskList[size_t(i)]->data->about));
    EXPECT_FLOAT_EQ(Alpha(Row(i)), 1);
  }
  // Saved as drawn.
  std::string saved;
  // Rebuilt in list order with count and state at zero, so a save written before the new tasks
  // were drawn would not match.
  for (auto& t : DailyData::taskList) saved += (saved.empty() ? "" : "&") + t->data->Name + "|0|0";
  EXPECT_TRUE(FileHas("TASK," + saved)) << FileText();
}

TEST_F(TaskCanvasTest, AVideoClosedWithoutItsRewardUnblocksTheScreenAndChangesNothing) {
  OpenTasks();
  TestAdverts* ads = InstallAdverts(true);
  EventManager::Do(GameEvent::ReadyAD);
  // Copied by value, because the list itself is what a renewal would change.
  const std::vector<std::string> before = Names();
  ASSERT_EQ(UiDriver::Click("Canvas/Task/TaskView/Panel/Renew"), "");
  Seconds(0.5f);
  ASSERT_TRUE(tasks->mask->ActiveSelf());
  ads->handlers.Closed(SDKManager::REWARDID);  // closed early: no reward, no callback ever
  Step(2);
  EXPECT_FALSE(tasks->mask->ActiveSelf());
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(UiDriver::Click("Canvas/Task/TaskView/Panel/Close"), "") << "usable again";
  Seconds(0.5f);
  EXPECT_FALSE(tasks->isShow);
  // Shown again, it starts unblocked with the same tasks.
  ASSERT_EQ(UiDriver::Click("Message/Pieces/Buttons/Task"), "");
  Seconds(1);
  EXPECT_TRUE(tasks->isShow);
  EXPECT_FALSE(tasks->mask->ActiveSelf());
  EXPECT_EQ(Label(Row(0), "About"), GameTool::GetLanguage(DailyData::taskList[0]->data->about));
}

}  // namespace
