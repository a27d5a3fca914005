/*
 * Puts a game run into a known state for each test, drives it frame by frame and takes it down
 * again. SetUp resets the engine, points the saves at the test's own folder and fills the static
 * game data with fixed values; Load then applies the mode and balance, builds the scene and steps
 * one frame; TearDown shuts the engine parts down and clears the static callbacks. The game state
 * is static, so Load must follow SetUp, and the helpers that look at the pop-up must follow Load,
 * which sets the pointer they read.
 */
#include "RunFixture.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/app/Program.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"
#include "src/progress/DailyData.h"
#include "src/progress/LanguageData.h"
#include "src/progress/ProgressNotices.h"
#include "src/progress/RankData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"
#include "src/screens/TipPop.h"
#include "src/services/ServiceConfig.h"

namespace runtest {

namespace {
const std::string ASSETS = POLESTRIKE_ASSETS_DIR;
}

void LoadGameAssets() {
  // Lives as long as the process, so the types are registered and the content loaded for the first
  // test and later SetUp calls pass straight through.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  Program::RegisterComponentTypes();

  engine::SoundManager::UseSilentBackend();
  Program::LoadContent(ASSETS);
}

void RunTest::SetUp() {
  LoadGameAssets();
  engine::App::Reset();
  // A fixed seed makes random choices repeat; a test may seed again between SetUp and Load.
  engine::Random::Seed(7);
  // A test may call TearDown and SetUp again on the same object, so the folder can still hold an
  // earlier save.
  dir.Clear();
  SaveManager::SetDirectory(dir.String());
  SaveManager::LoadAsset();
  log.Clear();

  GameData::language = engine::AssetDatabase::Find<LanguageData>("English");
  GameData::State = GameState::Login;
  GameData::IsPause = false;
  GameData::IsComboFull = false;
  GameData::NowRank = 0;
  SettingData::Setting_Handle = 1;
  SettingData::Setting_Name = "Tester@7";
  StoreData::Role = "P1";
  StoreData::Map = "map_forest";

  ASSERT_TRUE(engine::Graphics::InitSoftware(540, 960));
  engine::RenderSystem::SetDrawEveryFrame(false);
  engine::RegisterInputSystem();
  engine::RegisterUiSystem();
  engine::RegisterTweenSystem();
  engine::RegisterPhysics();
  engine::Physics2D::LoadLayerMatrix(ASSETS + "/config/physics.json");
}

void RunTest::Load(GameMode mode, bool guildSeen, int diamonds) {
  GameData::Mode = mode;
  // The flag's key follows GameData::Mode (GUILD0 for Classic, GUILD1 for Timed), so the mode has
  // to be set first.
  if (guildSeen) SaveManager::Save(SaveKey::Guild(), true);
  StoreData::Diamond = diamonds;
  const std::string scene = std::string(POLESTRIKE_TEST_DIR) + "/fixtures/run_scene.json";
  engine::SceneManager::SetBuildList(
      {{"RunTest", [scene](engine::Scene& s) { engine::AssetLoader::BuildScene(scene, s); }}});
  engine::SceneManager::LoadSceneNow(0);
  engine::Node::Create("GameControl")->AddComponent<GameControl>();
  GameData::mainCamera = Find("Camera")->GetComponent<engine::Camera>();
  hud = GameCanvas::Instance;
  pc = PlayControl::Instance;
  pop = TipPop::Instance;
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(pc, nullptr);
  ASSERT_NE(pop, nullptr);
  Step(1);
}

void RunTest::TearDown() {
  engine::App::Reset();
  engine::Http::Shutdown();
  engine::Graphics::Shutdown();
  // These callbacks are static and would otherwise stay set for the next test.
  ProgressNotices::OnShowTip = nullptr;
  TipPop::ShowResTemp = nullptr;
  ServiceConfig::Reset();
  SaveManager::SetDirectory("");
}

engine::Node* RunTest::Find(const std::string& path) const { return engine::SceneManager::Active().Find(path); }

LevelEntity* RunTest::ModeLevel() const {
  // Relies on the scene naming each level node after the text of its mode.
  return Find(std::string("Field/LevelRoot/") + ToString(GameData::Mode))->GetComponent<LevelEntity>();
}

bool RunTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
  // The condition is tested before each frame and once after the last. At 2 ms a frame, 600 frames
  // leave at least 1.2 seconds for replies.
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

engine::Button* RunTest::PopButton(const std::string& name) const {
  // Null when the root, the child or its Button is missing, so callers can assert on it.
  engine::Node* n = pop->buttonRoot ? pop->buttonRoot->FindChild(name) : nullptr;
  return n ? n->GetComponent<engine::Button>() : nullptr;
}

bool RunTest::PopShown() const { return pop->tipPop && pop->tipPop->IsShown(); }

bool RunTest::Sent(const std::string& uiEvent) const {
  // Searches the whole history, so an event sent earlier counts too.
  for (const auto& e : engine::UiEvents::History())
    if (e == uiEvent) return true;
  return false;
}

int RunTest::LogCount(const std::string& part) const { return log.Count(part); }

void RunTest::LoseRun() {
  // Hits are sent until the lives or the time run out; a pause ends the loop early, and a game
  // already paused gets no hit.
  if (GameData::Mode == GameMode::Classic) {
    while (GameData::Hp > 0 && !GameData::IsPause) EventManager::Do(GameEvent::Hurt);
    return;
  }
  while (GameData::LastTime > 0 && !GameData::IsPause) EventManager::Do(GameEvent::Hurt);
}

}  // namespace runtest
