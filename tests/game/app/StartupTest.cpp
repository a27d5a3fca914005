#include "GameFixture.h"

#include <set>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "src/app/UiDriver.h"
#include "src/core/GameControl.h"
#include "src/core/InstanceManager.h"
#include "src/progress/GoodData.h"
#include "src/progress/LanguageData.h"
#include "src/progress/TaskData.h"

namespace {

using engine::SceneManager;

class StartupTest : public GameTest {
 protected:
  static std::string Label(const std::string& path) {
    engine::Node* n = engine::SceneManager::Active().Find(path);
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    return t ? t->GetText() : "<no label at " + path + ">";
  }
  static int RootsNamed(engine::Scene& s, const std::string& name) {
    int n = 0;
    for (int i = 0; i < s.RootCount(); ++i) n += s.Root(i)->Name() == name && !s.Root(i)->IsDestroying();
    return n;
  }
};

TEST_F(StartupTest, FirstStartWritesTheDefaultsAndAsksForTheLanguage) {
  ASSERT_FALSE(std::filesystem::exists(SaveManager::FilePath()));
  SceneManager::LoadSceneNow(0);
  engine::App::Step(3);

  EXPECT_EQ(ActiveScene(), "FirstStart");
  EXPECT_FALSE(SceneManager::LoadPending());
  EXPECT_EQ(GameData::State, GameState::Logo);
  EXPECT_EQ(GameData::language, nullptr);
  EXPECT_EQ(engine::Time::TargetFrameRate, 60);
  EXPECT_EQ(GameData::loadTexture, engine::AssetDatabase::Find<engine::Sprite>("transition"));
  // Defaults on disk at once: language not chosen, the ten made-up entries of each ranking.
  EXPECT_TRUE(FileHas("SET_L,-1")) << FileText();
  EXPECT_EQ(RankData::localClassic.size(), 10u);
  EXPECT_EQ(RankData::localTimed.size(), 10u);
  // The controller and the pool outlive the first scene.
  ASSERT_NE(GameControl::Instance, nullptr);
  ASSERT_NE(InstanceManager::Instance, nullptr);
  EXPECT_EQ(GameControl::Instance->GetNode()->GetScene(), &SceneManager::Persistent());
  EXPECT_EQ(InstanceManager::Instance->GetNode()->GetScene(), &SceneManager::Persistent());

  // The screen offers the tables by their own names; the second is chosen, then a name.
  EXPECT_EQ(Label("Canvas/FirstRun/Language/Panel/List/Language0/Label"), "English");
  ASSERT_EQ(UiDriver::Click("Canvas/FirstRun/Language/Panel/List/Language1"), "");
  engine::App::Step(1);
  ASSERT_EQ(UiDriver::Type("Mia"), "");
  engine::App::Step(1);
  ASSERT_EQ(UiDriver::Click("Canvas/FirstRun/Name/Panel/OK"), "");
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  engine::App::Step(2);
  EXPECT_EQ(GameData::State, GameState::Login);
  ASSERT_NE(GameData::language, nullptr);
  EXPECT_EQ(GameData::language->Name, "Chinese");
  EXPECT_EQ(Label("Canvas/Menu/Classic/Label"), GameData::language->language[400]);
  EXPECT_TRUE(FileHas("SET_L,1")) << "the choice is kept for the next start";
  // The controller moved on with the program, not a second time.
  EXPECT_EQ(RootsNamed(SceneManager::Persistent(), "GameControl"), 1);
}

TEST_F(StartupTest, AStartWithAChosenLanguageGoesStraightToTheMenu) {
  WriteSave("SET_L,0\nBESTSCORE0,77\nDIAMOND,120\n");
  SceneManager::LoadSceneNow(0);
  engine::App::Step(1);
  EXPECT_EQ(ActiveScene(), "Menu");
  engine::App::Step(1);
  ASSERT_NE(GameData::language, nullptr);
  EXPECT_EQ(GameData::language->Name, "English");
  EXPECT_EQ(Label("Canvas/Menu/Classic/Label"), "Classic");
  EXPECT_EQ(Label("Canvas/Menu/Timed/Label"), "Timed");
  // A save that holds something is no first start: nothing of it is replaced by defaults.
  EXPECT_EQ(StoreData::Diamond, 120);
  EXPECT_TRUE(FileHas("BESTSCORE0,77")) << FileText();
  EXPECT_TRUE(RankData::localClassic.empty()) << "no made-up entries without a first start";
}

TEST_F(StartupTest, ASecondControllerDestroysItselfAndTheFirstKeepsItsState) {
  WriteSave("SET_L,0\n");
  SceneManager::LoadSceneNow(0);
  engine::App::Step(2);
  GameControl* first = GameControl::Instance;
  ASSERT_NE(first, nullptr);
  auto music = first->AudioPlay("Music", "Menu", true);

  // The first scene again, as a button's navigation could load it.
  SceneManager::LoadSceneNow(0);
  auto kept = first->AudioPlay("Music", "Game", true);  // the new scene's sound is tracked
  engine::App::Step(2);
  EXPECT_EQ(GameControl::Instance, first);
  EXPECT_EQ(first->audioList, (std::vector<std::shared_ptr<engine::SoundController>>{kept}));
  EXPECT_EQ(RootsNamed(SceneManager::Persistent(), "GameControl"), 1);
  EXPECT_EQ(RootsNamed(SceneManager::Active(), "GameControl"), 0);
  // The copy ran none of the start-up: no second jump to the menu.
  EXPECT_EQ(ActiveScene(), "FirstStart");
  EXPECT_FALSE(SceneManager::LoadPending());
  EXPECT_EQ(GameData::language->Name, "English");
  music->Stop();
  kept->Stop();
}

TEST_F(StartupTest, AProgramStartedInTheMenuSkipsTheStartUp) {
  SceneManager::LoadSceneNow(1);
  EXPECT_EQ(GameData::State, GameState::Login);
  ASSERT_NE(GameData::mainCamera, nullptr);
  // A controller that wakes after that is a tester's: Test state, nothing read or written.
  engine::Node* n = engine::Node::Create("GameControl");
  auto* gc = n->AddComponent<GameControl>();
  engine::App::Step(2);
  EXPECT_EQ(GameControl::Instance, gc);
  EXPECT_EQ(GameData::State, GameState::Test);
  EXPECT_FALSE(SaveManager::IsLoad());
  EXPECT_FALSE(std::filesystem::exists(SaveManager::FilePath()));
  EXPECT_EQ(n->GetScene(), &SceneManager::Active());
  EXPECT_FALSE(SceneManager::LoadPending());
}

TEST_F(StartupTest, TrackedSoundsArePausedAndStoppedTogetherAndForgottenWithTheirScene) {
  WriteSave("SET_L,0\n");
  SceneManager::LoadSceneNow(0);
  engine::App::Step(2);
  ASSERT_EQ(ActiveScene(), "Menu");
  GameControl* gc = GameControl::Instance;
  // Sound effects: several play at once (a new music replaces the old one).
  auto tracked = gc->AudioPlay("Effect", "Countdown", true);
  auto loose = gc->AudioPlay("Effect", "TimeEnd", false);

  gc->AudioPauseAll(true);
  EXPECT_TRUE(tracked->IsPaused());
  EXPECT_FALSE(loose->IsPaused());
  gc->AudioPauseAll(false);
  gc->AudioKillAll();
  EXPECT_FALSE(tracked->IsPlaying());
  EXPECT_TRUE(loose->IsPlaying());

  auto older = gc->AudioPlay("Effect", "Countdown", true);
  SceneManager::LoadSceneNow(1);
  EXPECT_TRUE(gc->audioList.empty());
  EXPECT_TRUE(older->IsPlaying()) << "forgotten, not stopped";
  gc->AudioKillAll();
  EXPECT_TRUE(older->IsPlaying());
  older->Stop();
  loose->Stop();
}

TEST_F(StartupTest, ADirectRunUsesTheFirstLanguageWithoutKeepingIt) {
  SceneManager::LoadSceneNow(0);
  engine::App::Step(1);
  Program::StartRunDirectly("timed");
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Game"; }, 5));
  engine::App::Step(2);
  EXPECT_EQ(GameData::Mode, GameMode::Timed);
  EXPECT_EQ(GameData::State, GameState::Game);
  ASSERT_NE(GameData::language, nullptr);
  EXPECT_EQ(GameData::language->Name, "English");
  EXPECT_TRUE(FileHas("SET_L,-1")) << "the next start still asks";
}

TEST_F(StartupTest, TheFirstSceneListsEveryPoolPrefabAndEveryAuthoredTable) {
  SceneManager::LoadSceneNow(0);
  engine::App::Step(1);
  InstanceManager* pool = InstanceManager::Instance;
  ASSERT_NE(pool, nullptr);
  auto names = [](const auto& list) {
    std::set<std::string> out;
    for (auto* a : list) out.insert(a ? a->Name : "<none>");
    return out;
  };
  // Every prefab of a family's folder can be handed out by the pool.
  const std::pair<const char*, std::set<std::string>> families[] = {
      {"player", names(pool->resourcePlayer)}, {"enemy", names(pool->resourceEnemy)}, {"effect", names(pool->resourceEffect)}};
  for (const auto& [folder, listed] : families) {
    std::set<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(engine::AssetLoader::Path(std::string("prefabs/") + folder)))
      if (e.path().extension() == ".json") files.insert(e.path().stem().string());
    EXPECT_EQ(listed, files) << folder;
  }
  // The controller's tables hold every authored good, task and language table.
  GameControl* gc = GameControl::Instance;
  EXPECT_EQ(names(gc->goods), names(engine::AssetDatabase::All<GoodData>()));
  EXPECT_EQ(names(gc->tasks), names(engine::AssetDatabase::All<TaskData>()));
  EXPECT_EQ(names(gc->language), names(engine::AssetDatabase::All<LanguageData>()));
}

}  // namespace
