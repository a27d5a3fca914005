/*
 * Drives the daily boxes and daily tasks through renewal, counting, payment and saving, against a
 * clock and a save file that the tests control. The tests reach the state under test through
 * statics such as `DailyData::taskList`, `StoreData::Diamond` and `GameData::Score`, so what one
 * step leaves behind is seen by the next. Control mostly runs one way: a raised event changes a
 * task's count, reaching the goal completes the task, and `CheckTask` then pays completed tasks
 * over later frames. A day stamp under the key DAY decides whether a load renews or reads back,
 * which is why several tests call `NeedReset` first.
 */
#include "ProgressFixture.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "src/field/EnemyEntity.h"

namespace {

using engine::DateTime;

// Holds five task definitions, more than the three a renewal draws, and counts the renewals that
// were announced.
class DailyDataTest : public ProgressTest {
 protected:
  // The goals are 100, 2, 2, 3 and 2 in this order. The last argument of `AddTask` is the text id,
  // so 200 and 202 are the entries the payment test fills in for Score and Timed.
  TaskData *score, *classic, *timed, *strike0, *strikeBig;
  int resets = 0;
  // The listener is a static function without access to the fixture, so it reaches the current
  // test's `resets` through this pointer. `SetUp` must set it before the listener is added.
  static inline int* counter = nullptr;
  static void CountReset() { ++*counter; }

  void SetUp() override {
    ProgressTest::SetUp();
    score = AddTask("Score", "BT_1", 100, 200);
    classic = AddTask("Classic", "BT_2", 2, 201);
    timed = AddTask("Timed", "BT_3", 2, 202);
    strike0 = AddTask("Strike0", "BT_4", 3, 203);
    strikeBig = AddTask("StrikeBig", "BT_7", 2, 204);
    counter = &resets;
    EventManager::Add(GameEvent::TaskReset, &DailyDataTest::CountReset);
  }

  // Adds a task straight to the list, past the random draw. The list owns it; the returned pointer
  // survives further additions, because only the `unique_ptr` moves, but not a clear or a renewal.
  // A task made in the Doing state listens for its event from then on.
  TaskEntity* Give(TaskData* def, int count = 0, TaskState state = TaskState::Doing) {
    DailyData::taskList.push_back(std::make_unique<TaskEntity>(def, count, state));
    return DailyData::taskList.back().get();
  }

  static void SetClock(int y, int mo, int d, int h, int mi = 0) { engine::Clock::SetForTests({y, mo, d, h, mi, 0}); }
};

TEST_F(DailyDataTest, TheDayTurnsAtFourInTheMorning) {
  struct Case {
    const char* what;
    DateTime reset, check;
    bool resets;
  };
  // A check at 10:00 on 10 March, day 70, stores the next stamp 202407104. At 03:59 the day after,
  // the current stamp is 202407103, still below it; at 04:00 the two are equal, and equal is
  // enough to renew. A clock moved back gives a smaller stamp and so renews nothing.
  const Case cases[] = {
      {"10:00, then 03:59 next day", {2024, 3, 10, 10, 0, 0}, {2024, 3, 11, 3, 59, 59}, false},
      {"10:00, then 04:00 next day", {2024, 3, 10, 10, 0, 0}, {2024, 3, 11, 4, 0, 0}, true},
      {"02:00, then 03:59 same day", {2024, 3, 10, 2, 0, 0}, {2024, 3, 10, 3, 59, 0}, false},
      {"02:00, then 04:00 same day", {2024, 3, 10, 2, 0, 0}, {2024, 3, 10, 4, 0, 0}, true},
      {"04:30, then later that hour", {2024, 3, 10, 4, 30, 0}, {2024, 3, 10, 4, 59, 0}, false},
      {"04:30, then 23:59", {2024, 3, 10, 4, 30, 0}, {2024, 3, 10, 23, 59, 0}, false},
      {"04:30, then 04:00 next day", {2024, 3, 10, 4, 30, 0}, {2024, 3, 11, 4, 0, 0}, true},
      {"31 December 05:00, then 1 January 00:00", {2023, 12, 31, 5, 0, 0}, {2024, 1, 1, 0, 0, 0}, true},
      {"31 December (leap year) 23:00, then 1 January 03:00", {2024, 12, 31, 23, 0, 0}, {2025, 1, 1, 3, 0, 0}, true},
      {"31 December 02:00, then 31 December 03:00", {2023, 12, 31, 2, 0, 0}, {2023, 12, 31, 3, 0, 0}, false},
      {"clock moved back a day", {2024, 3, 10, 10, 0, 0}, {2024, 3, 9, 12, 0, 0}, false},
      {"clock moved back, then reaching the stamp", {2024, 3, 10, 10, 0, 0}, {2024, 3, 11, 4, 0, 0}, true},
      {"clock moved forward a month", {2024, 3, 10, 10, 0, 0}, {2024, 4, 10, 1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh save the stamp of the previous case would still be there, and the first
    // check below would not find an empty one.
    std::filesystem::remove(SaveManager::FilePath());
    SaveManager::Reset();
    SaveManager::LoadAsset();
    engine::Clock::SetForTests(c.reset);
    EXPECT_TRUE(DailyData::NeedReset());  // no stamp yet: the first check renews
    engine::Clock::SetForTests(c.check);
    EXPECT_EQ(DailyData::NeedReset(), c.resets);
  }
}

TEST_F(DailyDataTest, StampsOfTheLastDayOfTheYear) {
  struct Case {
    DateTime now;
    int nowDay, nextDay;
  };
  // A stamp is year, three-digit day of the year and two-digit hour, so stamps compare as plain
  // numbers. After 04:00 the next stamp is the day plus one, with no carry into the new year:
  // 202336604 exceeds any hour of 2023, yet 202400100 is already above it. The first renewal of a
  // year can therefore come at midnight instead of four.
  const Case cases[] = {
      {{2023, 12, 31, 3, 0, 0}, 202336503, 202336504},
      {{2023, 12, 31, 4, 0, 0}, 202336504, 202336604},  // day 366 of a year of 365
      {{2024, 12, 31, 22, 0, 0}, 202436622, 202436704},
      {{2024, 1, 1, 0, 0, 0}, 202400100, 202400104},
  };
  for (const Case& c : cases) {
    engine::Clock::SetForTests(c.now);
    EXPECT_EQ(DailyData::NowDay(), c.nowDay);
    EXPECT_EQ(DailyData::NextDay(), c.nextDay);
  }
}

TEST_F(DailyDataTest, FirstLoadRenewsBoxesAndTasksAndSavesTheNextStamp) {
  // A fixed seed makes the draw of three out of five tasks the same on each run.
  engine::Random::Seed(7);
  DailyData::Load();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(DailyData::LootCount, 5);
  EXPECT_EQ(DailyData::NextLootTime, DailyData::GetSecond());
  EXPECT_EQ(DailyData::GetLastTime(), 0);  // ready once a second has passed
  // `NextLootTime` equals the current second after a renewal, so the remaining time is 0 at first
  // and turns negative one second later.
  engine::Clock::AdvanceForTests(1);
  EXPECT_EQ(DailyData::GetLastTime(), -1);
  ASSERT_EQ(DailyData::taskList.size(), 3u);
  std::set<const TaskData*> distinct;
  for (auto& t : DailyData::taskList) {
    distinct.insert(t->data);
    EXPECT_EQ(t->count, 0);
    EXPECT_EQ(t->state, TaskState::Doing);
  }
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_TRUE(DailyData::TaskNew());
  EXPECT_EQ(Saved("DAY"), "202407104");
  EXPECT_EQ(Saved("LOOT"), "5&" + std::to_string(DailyData::NextLootTime));
  EXPECT_NE(FileText().find("TASK,"), std::string::npos);

  // Later that day a load reads what was saved and renews nothing.
  DailyData::taskList.clear();
  // Both values are wiped in memory only, so the five boxes and three tasks expected below can
  // come from nowhere but the save. The unchanged `resets` rules out a second renewal.
  DailyData::LootCount = 0;
  DailyData::Load();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(DailyData::LootCount, 5);
  EXPECT_EQ(DailyData::taskList.size(), 3u);
}

TEST_F(DailyDataTest, OpeningBoxes) {
  // With no stamp saved yet this load renews, which gives the five boxes the loop opens.
  DailyData::Load();
  const int now = DailyData::GetSecond();
  for (int opened = 1; opened <= 5; ++opened) {
    SCOPED_TRACE(opened);
    DailyData::GetLoot();
    EXPECT_EQ(DailyData::LootCount, 5 - opened);
    // The wait is 240 seconds from the moment of opening and does not add up over several boxes,
    // since the clock stands still in this loop. Opening the last box leaves no next one to wait
    // for, so the time becomes 0.
    EXPECT_EQ(DailyData::NextLootTime, opened < 5 ? now + 240 : 0);
    EXPECT_EQ(Saved("LOOT"), std::to_string(5 - opened) + "&" + std::to_string(DailyData::NextLootTime));
  }
}

TEST_F(DailyDataTest, SavedBoxes) {
  DailyData::NeedReset();  // today's stamp, so that loads read the values
  const int now = DailyData::GetSecond();
  struct Case {
    const char* stored;
    int count, next;
    bool logged;
  };
  // The stored form is count&time. Anything else falls back to five boxes that are ready now: a
  // wrong number of parts, text in place of a number, a count above five, or one too large for a
  // 32-bit int. Damage is logged once, while an empty value counts as nothing saved and stays
  // silent.
  const Case cases[] = {
      {"3&1710064800", 3, 1710064800, false},
      {"0&0", 0, 0, false},
      {"", 5, now, false},  // renews the boxes, not the tasks
      {"x&1", 5, now, true},
      {"3", 5, now, true},
      {"3&4&5", 5, now, true},
      {"9&0", 5, now, true},
      {"99999999999&1", 5, now, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    log.Clear();
    SaveManager::Save("LOOT", std::string(c.stored));
    resets = 0;
    DailyData::LoadLoot();
    EXPECT_EQ(DailyData::LootCount, c.count);
    EXPECT_EQ(DailyData::NextLootTime, c.next);
    EXPECT_EQ(LogCount("LOOT"), c.logged ? 1 : 0);
    EXPECT_EQ(resets, 0);
  }
}

TEST_F(DailyDataTest, TasksCountTheirEvents) {
  std::vector<std::string> toasts;
  ProgressNotices::OnShowTaskProgress = [&](TaskEntity* t) {
    toasts.push_back(t->data->Name + " " + std::to_string(t->count));
  };
  // Static, so that the reader below can return it without a capture while the loop changes it
  // from step to step.
  static std::string enemy;
  TaskTarget::NameOf = [](const EnemyEntity*) { return enemy; };
  auto enemyNode = engine::Node::CreateDetached("Enemy");
  PlayerData::target = enemyNode->AddComponent<EnemyEntity>();  // only passed to the reader

  TaskEntity* s = Give(score);
  TaskEntity* c = Give(classic);
  TaskEntity* t = Give(timed);
  TaskEntity* e0 = Give(strike0);
  TaskEntity* big = Give(strikeBig);

  // The last five numbers are the totals expected after the step, not what the step adds.
  struct Step {
    GameEvent event;
    int score;
    GameMode mode;
    const char* enemy;
    int s, c, t, e0, big;
  };
  // Score goes from 70 to 100 because 70 + 45 = 115 passes its goal, and it takes points from both
  // modes, whereas Classic and Timed count only games of their own mode. E41 moves neither strike
  // task although it contains a 4.
  const Step steps[] = {
      {GameEvent::GameOver, 70, GameMode::Classic, "", 70, 1, 0, 0, 0},
      {GameEvent::GameOver, 45, GameMode::Timed, "", 100, 1, 1, 0, 0},  // clamped at the goal
      {GameEvent::GameOver, 45, GameMode::Classic, "", 100, 2, 1, 0, 0},
      {GameEvent::Attack, 0, GameMode::Classic, "E04_a", 100, 2, 1, 1, 1},  // counts for both
      {GameEvent::Attack, 0, GameMode::Classic, "E41", 100, 2, 1, 1, 1},
      {GameEvent::Attack, 0, GameMode::Classic, "e01", 100, 2, 1, 1, 1},  // case matters
      {GameEvent::Attack, 0, GameMode::Classic, "E01", 100, 2, 1, 2, 1},
      {GameEvent::Attack, 0, GameMode::Classic, "E52", 100, 2, 1, 2, 2},
      {GameEvent::Attack, 0, GameMode::Classic, "E02", 100, 2, 1, 3, 2},
      {GameEvent::Attack, 0, GameMode::Classic, "E03", 100, 2, 1, 3, 2},  // complete: no longer counts
  };
  for (const Step& st : steps) {
    // The tasks read score, mode and enemy name while the event is being handled, so these must be
    // set before it is raised.
    GameData::Score = st.score;
    GameData::Mode = st.mode;
    enemy = st.enemy;
    EventManager::Do(st.event);
    SCOPED_TRACE(std::string(st.enemy) + " score " + std::to_string(st.score));
    EXPECT_EQ(s->count, st.s);
    EXPECT_EQ(c->count, st.c);
    EXPECT_EQ(t->count, st.t);
    EXPECT_EQ(e0->count, st.e0);
    EXPECT_EQ(big->count, st.big);
  }
  EXPECT_EQ(s->state, TaskState::Complete);
  EXPECT_EQ(c->state, TaskState::Complete);
  EXPECT_EQ(t->state, TaskState::Doing);
  EXPECT_EQ(e0->state, TaskState::Complete);
  EXPECT_EQ(big->state, TaskState::Complete);
  // Every change shows the toast, the completing one too; a completed task shows none.
  EXPECT_EQ(toasts, (std::vector<std::string>{"Score 70", "Classic 1", "Score 100", "Timed 1", "Classic 2",
                                              "Strike0 1", "StrikeBig 1", "Strike0 2", "StrikeBig 2", "Strike0 3"}));
  // Reaching the goal also ends a task's listening, so the number of listeners shows which tasks
  // are still open.
  EXPECT_EQ(EventManager::Count(GameEvent::GameOver), 1);  // only the Timed task still listens
  EXPECT_EQ(EventManager::Count(GameEvent::Attack), 0);

  // A negative step never takes the count below 0.
  t->AddCount(-5);
  EXPECT_EQ(t->count, 0);
}

// Payment is spread over frames: one completed task per second, in list order, skipping those in
// progress or already paid.
TEST_F(DailyDataTest, CompletedTasksArePaidOnePerSecondOfRealTime) {
  DailyData::NeedReset();
  DailyData::taskList.clear();
  std::vector<std::string> tips;
  ProgressNotices::OnShowTip = [&](const std::string& about, const std::string& sprite, float) {
    tips.push_back(about + "|" + sprite);
  };
  // 205 entries cover the ids up to 204 used by the fixture's definitions. Entry 72 is the heading
  // of the tip; 200 and 202 are the names of the two tasks that get paid.
  std::vector<std::string> texts(205, "");
  texts[72] = "Done!";
  texts[200] = "Score";
  texts[202] = "Timed";
  UseTable(texts);

  TaskEntity* a = Give(score, 100, TaskState::Complete);
  Give(classic, 1, TaskState::Doing);
  TaskEntity* b = Give(timed, 2, TaskState::Complete);
  Give(strike0, 3, TaskState::Finish);
  StoreData::Diamond = 10;

  engine::Time::TimeScale = 0;  // a paused game does not hold the payment up
  DailyData::CheckTask();
  // 55 frames stay just short of a second and the next 10 go past it. The first payment of 30
  // takes the diamonds from 10 to 40, and 60 more frames bring the second, to 70.
  engine::App::Step(55);
  EXPECT_EQ(StoreData::Diamond, 10);
  engine::App::Step(10);
  EXPECT_EQ(StoreData::Diamond, 40);
  EXPECT_EQ(a->state, TaskState::Finish);
  EXPECT_EQ(b->state, TaskState::Complete);
  engine::App::Step(60);
  EXPECT_EQ(StoreData::Diamond, 70);
  EXPECT_EQ(b->state, TaskState::Finish);
  EXPECT_EQ(tips, (std::vector<std::string>{"Done!\nScore|任务_图标", "Done!\nTimed|任务_图标"}));
  // Fields are name, count and state, where 0 is in progress, 1 complete and 2 paid. Saving the
  // paid state is what keeps a task from being paid again after a reload.
  EXPECT_EQ(Saved("TASK"), "Score|100|2&Classic|1|0&Timed|2|2&Strike0|3|2");

  // Settling again pays nothing more.
  DailyData::CheckTask();
  engine::App::Step(200);
  EXPECT_EQ(StoreData::Diamond, 70);
}

TEST_F(DailyDataTest, APaymentDueAfterTheTasksWereRenewedIsLost) {
  DailyData::NeedReset();
  DailyData::taskList.clear();
  Give(score, 100, TaskState::Complete);
  StoreData::Diamond = 0;
  DailyData::CheckTask();
  // The renewal replaces the list while a payment is pending, so the task that was due no longer
  // exists when its second is up.
  DailyData::ResetTask();
  engine::App::Step(120);
  EXPECT_EQ(StoreData::Diamond, 0);
}

TEST_F(DailyDataTest, SavedTasksReadBackAndOnlyTasksInProgressCount) {
  DailyData::NeedReset();
  DailyData::taskList.clear();
  Give(classic, 1, TaskState::Doing);
  Give(timed, 2, TaskState::Complete);
  Give(score, 100, TaskState::Finish);
  DailyData::SaveTask();
  EXPECT_EQ(Saved("TASK"), "Classic|1|0&Timed|2|1&Score|100|2");

  DailyData::ResetTask();  // unregisters the tasks above
  DailyData::taskList.clear();
  // Taken after the clear as a baseline, so the check below measures only what loading adds: one
  // listener, for the single task still in progress.
  const int listening = EventManager::Count(GameEvent::GameOver) + EventManager::Count(GameEvent::Attack);
  DailyData::LoadTask();
  ASSERT_EQ(DailyData::taskList.size(), 3u);
  EXPECT_EQ(EventManager::Count(GameEvent::GameOver) + EventManager::Count(GameEvent::Attack), listening + 1);
  const char* names[] = {"Classic", "Timed", "Score"};
  const int counts[] = {1, 2, 100};
  const TaskState states[] = {TaskState::Doing, TaskState::Complete, TaskState::Finish};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(DailyData::taskList[size_t(i)]->data->Name, names[i]);
    EXPECT_EQ(DailyData::taskList[size_t(i)]->count, counts[i]);
    EXPECT_EQ(DailyData::taskList[size_t(i)]->state, states[i]);
  }
  GameData::Mode = GameMode::Timed;
  GameData::Score = 50;
  // This event suits both the paid Score task and the completed Timed task, yet neither count may
  // move.
  EventManager::Do(GameEvent::GameOver);
  EXPECT_EQ(DailyData::taskList[1]->count, 2);
  EXPECT_EQ(DailyData::taskList[2]->count, 100);
  GameData::Mode = GameMode::Classic;
  EventManager::Do(GameEvent::GameOver);
  EXPECT_EQ(DailyData::taskList[0]->count, 2);
  EXPECT_EQ(DailyData::taskList[0]->state, TaskState::Complete);
}

TEST_F(DailyDataTest, DamagedSavedTasksAreDroppedOneByOne) {
  // In order: an unknown name, a count that is no number, a missing field, a state out of range, a
  // good entry, a count above the goal, empty fields and one field too many. Only Score and the
  // second Timed survive, and the whole string gives a single log line.
  SaveManager::Save("TASK", "Gone|1|0&Classic|x|0&Classic|1&Timed|1|7&Score|50|0&Timed|9|0&|&Classic|1|0|4");
  DailyData::LoadTask();
  ASSERT_EQ(DailyData::taskList.size(), 2u);
  EXPECT_EQ(DailyData::taskList[0]->data->Name, "Score");
  EXPECT_EQ(DailyData::taskList[0]->count, 50);
  EXPECT_EQ(DailyData::taskList[1]->data->Name, "Timed");
  EXPECT_EQ(DailyData::taskList[1]->count, 2);  // clamped to its goal
  EXPECT_EQ(LogCount("TASK"), 1);
}

TEST_F(DailyDataTest, RenewingDropsTheOldTasksAndTheirListeners) {
  engine::Random::Seed(3);
  DailyData::ResetTask();
  DailyData::ResetTask();
  EXPECT_EQ(resets, 2);
  ASSERT_EQ(DailyData::taskList.size(), 3u);
  // Three listeners and not six: the second renewal has unregistered the tasks drawn by the first.
  EXPECT_EQ(EventManager::Count(GameEvent::GameOver) + EventManager::Count(GameEvent::Attack), 3);

  // Tasks dropped without a renewal leave nothing that a raise could reach.
  DailyData::taskList.clear();
  GameData::Score = 10;
  EventManager::Do(GameEvent::GameOver);
  EventManager::Do(GameEvent::Attack);
  DailyData::ResetTask();
  EXPECT_EQ(DailyData::taskList.size(), 3u);
}

}  // namespace
