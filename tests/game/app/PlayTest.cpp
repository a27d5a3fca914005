// Runs of the real program as a player meets them: the program's registration, the shipped data
// and its own start-up path, then a run driven by keys and by enemies that climb into the player.
#include <httplib.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "GameFixture.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "src/app/GameDump.h"
#include "src/app/UiDriver.h"
#include "src/core/PlayControl.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"
#include "src/progress/LanguageData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/TaskData.h"
#include "src/screens/GuildCanvas.h"
#include "src/screens/TipPop.h"
#include "src/util/GameTool.h"
#include "engine/ui/View.h"
#include "engine/ui/Text.h"
#include "src/services/ServiceConfig.h"

namespace {

using namespace std::chrono_literals;

// The leaderboard's write end on 127.0.0.1: records the paths it is asked for.
class Leaderboard {
 public:
  Leaderboard() {
    server_.Get(R"(/lb/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      paths_.push_back(req.path);
      res.set_content("OK", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~Leaderboard() {
    server_.stop();
    thread_.join();
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

// Today's tasks, far from the next daily renewal: a score task, a Classic run and E0x strikes.
const std::string TASKS = "DAY,2147483647\nTASK,Task_Score1|0|0&Task_Classic|0|0&Task_Climber|0|0\n";

class PlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // As headless runs do: only captured frames are drawn.
    engine::RenderSystem::SetDrawEveryFrame(false);
  }
  void TearDown() override {
    ServiceConfig::Reset();
    GameTest::TearDown();
  }

  // The program's start on this save, then a run of `mode` straight in the game scene, as
  // --mode does.
  void StartRun(const std::string& mode, const std::string& save) {
    WriteSave(save);
    engine::SceneManager::LoadSceneNow(0);
    Program::StartRunDirectly(mode);
    ASSERT_TRUE(StepUntil([] { return PlayControl::Instance && GameCanvas::Instance; }));
  }
  // Waits for the level, then stops its own spawning: the enemies of the test are the only ones.
  void BeginQuietLevel() {
    ASSERT_TRUE(StepUntil([] { return PlayControl::Instance->isBegin; }));
    ASSERT_NE(LevelEntity::Instance, nullptr);
    LevelEntity::Instance->End();
  }
  // An enemy climbing from below the field at the player's site.
  static void SpawnAtPlayer(const std::string& name) {
    PlayControl::Instance->CreateEnemy(name, 1, PlayerData::site, 0);
  }
  static void HoldDown(bool held) { engine::Input::InjectKey(SDLK_DOWN, held); }

  static const TaskEntity* Task(const std::string& name) {
    for (auto& t : DailyData::taskList)
      if (t->data->Name == name) return t.get();
    return nullptr;
  }
  static const Detail* OwnRankEntry() {
    for (const Detail& d : RankData::Local(GameData::Mode))
      if (d.name.empty()) return &d;
    return nullptr;
  }

  // Every record of the ended run holds `score`: the run, the best, the save file, the local
  // ranking, the upload, the score task and the results line.
  void ExpectRecords(int score, Leaderboard& board, const std::string& modeDigit) {
    EXPECT_EQ(GameData::Score, score);
    EXPECT_EQ(GameData::CacheScore, 0) << "no chain is left open after the run end";
    EXPECT_EQ(GameData::BestScore, score);
    EXPECT_TRUE(FileHas("BESTSCORE" + modeDigit + "," + std::to_string(score))) << FileText();
    const Detail* entry = OwnRankEntry();
    ASSERT_NE(entry, nullptr) << "the run is in the local ranking";
    EXPECT_EQ(entry->score, score);
    ASSERT_TRUE(StepUntilReceived([&] { return !board.Paths().empty(); }));
    EXPECT_NE(board.Paths()[0].find("/add/Tester@7/" + std::to_string(score) + "/"), std::string::npos)
        << board.Paths()[0];
    ASSERT_NE(Task("Task_Score1"), nullptr);
    EXPECT_EQ(Task("Task_Score1")->count, score);
    auto results = GameDump::Results()["results"];
    EXPECT_EQ(results["score"], score);
    EXPECT_EQ(results["bestScore"], score);
  }

  void UseBoard(Leaderboard& board) {
    ServiceSettings s = ServiceConfig::Get();
    s.LB_URL = board.Origin() + "/lb/";
    ServiceConfig::Set(s);
  }
};

TEST_F(PlayTest, AClassicRunThatEndsOnAHurtBanksItsOpenChainIntoEveryRecord) {
  Leaderboard board;
  UseBoard(board);
  StartRun("classic", "SET_L,0\nSET_N,Tester@7\nGUILD0,1\n" + TASKS);
  BeginQuietLevel();
  // Two climbers reach the idle player.
  for (int hp : {2, 1}) {
    SpawnAtPlayer("E01");
    ASSERT_TRUE(StepUntil([hp] { return GameData::Hp == hp; }, 900)) << "hurt down to " << hp;
  }
  // A dive to the bottom strikes a climber: the chain opens.
  HoldDown(true);
  SpawnAtPlayer("E01");
  ASSERT_TRUE(StepUntil([] { return GameData::CacheScore > 0; }, 900));
  ASSERT_EQ(GameData::CacheScore, 10);
  ASSERT_EQ(GameData::Score, 0);
  // Still diving, the player meets a biter, which cannot be struck: the last life goes.
  SpawnAtPlayer("E04");
  ASSERT_TRUE(StepUntil([] { return GameData::Hp == 0; }, 900));
  // In the slow motion of the ending another climber touches the player, who still strikes for
  // a moment after a dive: that strike is too late for the run.
  PlayControl::Instance->CreateEnemy("E01", 1, PlayerData::site, 0);
  engine::Node* late = nullptr;
  for (engine::Node* born : PlayControl::Instance->enemyBornPos)
    for (int i = 0; born && i < born->ChildCount(); ++i)
      if (born->Child(i)->ActiveSelf() && born->Child(i)->Name() == "E01") late = born->Child(i);
  ASSERT_NE(late, nullptr);
  late->SetPosition(PlayControl::Instance->playerRoot->Position());
  ASSERT_TRUE(StepUntil([] { return GameData::State == GameState::GameOver; }, 600));
  HoldDown(false);

  EXPECT_EQ(GameData::Combo, 0) << "the late strike opened no chain";
  ExpectRecords(10, board, "0");
  EXPECT_EQ(Task("Task_Classic")->count, 1);
}

TEST_F(PlayTest, ATimedRunThatRunsOutOfTimeBanksItsOpenChainIntoEveryRecord) {
  Leaderboard board;
  UseBoard(board);
  StartRun("timed", "SET_L,0\nSET_N,Tester@7\n" + TASKS);
  BeginQuietLevel();
  // The last seconds: a dive strikes a climber, and the clock runs out with the chain open.
  ASSERT_TRUE(StepUntil([] { return GameData::LastTime < 5; }, 60 * 70));
  HoldDown(true);
  SpawnAtPlayer("E01");
  ASSERT_TRUE(StepUntil([] { return GameData::CacheScore > 0; }, 300));
  ASSERT_TRUE(StepUntil([] { return GameData::State == GameState::GameOver; }, 900));
  HoldDown(false);

  ExpectRecords(10, board, "1");
}

TEST_F(PlayTest, AStrikeOnAnE0xEnemyCountsForTheTaskThatCountsThem) {
  StartRun("classic", "SET_L,0\nGUILD0,1\n" + TASKS);
  BeginQuietLevel();
  HoldDown(true);
  SpawnAtPlayer("E01");
  ASSERT_TRUE(StepUntil([] { return GameData::CacheScore > 0; }, 900));
  HoldDown(false);
  ASSERT_NE(Task("Task_Climber"), nullptr);
  EXPECT_EQ(Task("Task_Climber")->count, 1);
  EXPECT_EQ(Task("Task_Classic")->count, 0) << "a run end task waits for the run end";
}

// A new player's first Classic run opens with the guide, not the support offer, even with the
// diamonds to pay for one; the guide's end stores that it was seen and begins the level.
TEST_F(PlayTest, AFirstClassicRunOpensTheGuideInsteadOfTheSupportOffer) {
  StartRun("classic", "SET_L,0\nDIAMOND,60\n");
  auto guideShown = [] { return GuildCanvas::Instance && GuildCanvas::Instance->view->IsShown(); };
  ASSERT_TRUE(StepUntil(guideShown, 120)) << "the guide opens";
  EXPECT_FALSE(TipPop::Instance->tipPop->IsShown());
  bool taught = true;
  SaveManager::Load(SaveKey::Guild(), taught);
  EXPECT_FALSE(taught) << "not before the guide has closed";
  GuildCanvas::Instance->view->Hide();
  ASSERT_TRUE(StepUntil([] { return PlayControl::Instance->isBegin; }));
  SaveManager::Load(SaveKey::Guild(), taught);
  EXPECT_TRUE(taught);
  EXPECT_FALSE(TipPop::Instance->tipPop->IsShown()) << "the level begins without the offer";
  EXPECT_EQ(StoreData::Diamond, 60);
}

TEST_F(PlayTest, DamagedSettingsAndAnOverlongRankingStartAsAPlayerExpects) {
  // An edited save: a language past the tables, a sensitivity that is no number, no control
  // scheme, and a Classic ranking of 150 entries in no order.
  std::string rank;
  for (int i = 1; i <= 150; ++i)
    rank += (i > 1 ? "|" : "") + std::string("AI ") + std::to_string(i) + "&P1&2025/1/1 0:00:00&" +
            std::to_string((i * 37) % 150 * 10 + 1000) + "&60";
  WriteSave("SET_L,7\nSET_SEN,fast\nRANK0," + rank + "\n");
  engine::SceneManager::LoadSceneNow(0);
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  engine::App::Step(2);

  ASSERT_NE(GameData::language, nullptr);
  EXPECT_EQ(GameData::language->Name, "English");
  engine::Node* label = engine::SceneManager::Active().Find("Canvas/Menu/Classic/Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::Text>()->GetText(), "Classic") << "a text, not its id";
  EXPECT_FLOAT_EQ(SettingData::Setting_Sensitivity, 0.5f);
  EXPECT_EQ(SettingData::Setting_Handle, 1);

  // The best hundred stay, best first; a run scoring below them all is not ranked.
  const auto& list = RankData::localClassic;
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list.front().score, 2490);
  EXPECT_EQ(list.back().score, 1500);
  RankData::AddRank("P1", 1200, GameMode::Classic, 30);
  EXPECT_EQ(GameData::NowRank, 0);
  EXPECT_EQ(list.size(), 100u);
}

}  // namespace
