// Ten minutes of the built program's bot in each mode: the level trees bring every special kind
// into ordinary play, and the daily tasks that count spiders and jumpers complete.
#include <map>
#include <set>

#include "E2eFixture.h"

namespace {

using namespace e2e;

// The saved tasks: name -> (count, state).
std::map<std::string, std::pair<int, int>> SavedTasks(const std::string& save) {
  std::map<std::string, std::pair<int, int>> tasks;
  std::istringstream lines(save);
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("TASK,", 0) != 0) continue;
    std::istringstream items(l.substr(5));
    for (std::string item; std::getline(items, item, '&');) {
      const size_t a = item.find('|'), b = item.rfind('|');
      if (a == std::string::npos || a == b) continue;
      tasks[item.substr(0, a)] = {std::stoi(item.substr(a + 1, b - a - 1)), std::stoi(item.substr(b + 1))};
    }
  }
  return tasks;
}

class TenMinutesTest : public E2eTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TenMinutesTest, TheBotMeetsEveryKindAndCompletesTheSpiderAndJumperTasks) {
  // Today's tasks, drawn already: the day stamp lies far ahead, so nothing renews them.
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "save.sav") << "SET_L,0\nGUILD0,1\nDAY,2147483647\nLOOT,5&0\n"
                                           << "TASK,Task_Spider|0|0&Task_Jumper|0|0&Task_Classic|0|0\n";
  {
    std::ofstream script(dir / "dumps.txt");
    for (int i = 0; i < 1200; ++i) script << "frames 30\ndump\n";
  }
  Result r = Game({"--headless", "--mode", GetParam(), "--bot", "--seed", "7", "--frames", "36000", "--script",
                   "dumps.txt", "--data-dir", "save"},
                  "run");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::set<std::string> met;
  for (const Json& d : r.lines)
    if (d.contains("enemies"))
      for (auto& [name, count] : d["enemies"].items()) met.insert(name);
  for (const char* kind : {"E05", "E11", "E12", "E21", "E22", "E31", "E32", "E41", "E42", "E51", "E52", "E71", "E72"})
    EXPECT_TRUE(met.count(kind)) << kind << " never came";

  auto tasks = SavedTasks(ReadFile(dir / "save" / "save.sav"));
  ASSERT_EQ(tasks.size(), 3u) << ReadFile(dir / "save" / "save.sav");
  for (const char* t : {"Task_Spider", "Task_Jumper"}) {
    SCOPED_TRACE(t);
    EXPECT_NE(tasks[t].second, 0) << "still counting at " << tasks[t].first;
  }
  EXPECT_EQ(tasks["Task_Spider"].first, 5);
  EXPECT_EQ(tasks["Task_Jumper"].first, 8);
}

INSTANTIATE_TEST_SUITE_P(Modes, TenMinutesTest, ::testing::Values("classic", "timed"));

}  // namespace
