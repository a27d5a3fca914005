/*
 * Runs the HUD in a test scene with real game content, a software drawing surface and silent
 * audio. SetUp loads the content once per process, then resets the engine and registers its
 * systems for each test; Load must follow it, since it builds the scene and fills in the pointers
 * the tests use. Enemy and Strike then stand in for the field by naming a target and raising the
 * attack event. TearDown resets the engine and clears the static hooks.
 */
#include "HudFixture.h"

#include <memory>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiModule.h"
#include "src/app/Program.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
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

namespace hudtest {

namespace {
const std::string ASSETS = POLESTRIKE_ASSETS_DIR;
}

void LoadHudAssets() {
  // Loaded content stays in memory for later tests, so only the first one pays for it.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  Program::RegisterComponentTypes();

  // One drawing surface for the whole process, made before the atlases so that their sprites get
  // textures (screenshots of the HUD draw them).
  engine::Graphics::InitSoftware(540, 960);
  engine::SoundManager::UseSilentBackend();
  Program::LoadContent(ASSETS);
}

void HudTest::SetUp() {
  LoadHudAssets();
  engine::App::Reset();
  // The fixed seed gives each test the same run of random numbers, whatever ran before it.
  engine::Random::Seed(7);
  errors.clear();
  // Only error lines are kept. The sink points at this fixture, so TearDown puts the old one back.
  oldSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) errors.emplace_back(line);
  });

  GameData::language = engine::AssetDatabase::Find<LanguageData>("English");
  GameData::State = GameState::Login;
  StoreData::Role = "P1";

  ASSERT_TRUE(engine::Graphics::IsReady());
  engine::RenderSystem::SetDrawEveryFrame(false);
  engine::RegisterInputSystem();
  engine::RegisterUiSystem();
  engine::RegisterTweenSystem();
  engine::RegisterPhysics();
  engine::Physics2D::LoadLayerMatrix(ASSETS + "/config/physics.json");
}

void HudTest::Load(GameMode mode) {
  // Set before the scene is built, so its components find the right mode when they start.
  GameData::Mode = mode;
  // The tutorial is behind us: the run goes straight to the support offer.
  SaveManager::Save(SaveKey::Guild(), true);
  const std::string scene = std::string(POLESTRIKE_TEST_DIR) + "/fixtures/hud_scene.json";
  engine::SceneManager::SetBuildList({
      {"HudTest", [scene](engine::Scene& s) { engine::AssetLoader::BuildScene(scene, s); }},
      {"Menu", [](engine::Scene&) { engine::Node::Create("Menu"); }},
  });
  engine::SceneManager::LoadSceneNow(0);
  // GameControl is created in code, after the scene that will hold its node has been loaded.
  engine::Node::Create("GameControl")->AddComponent<GameControl>();
  GameData::mainCamera = Find("Camera")->GetComponent<engine::Camera>();
  hud = GameCanvas::Instance;
  pc = PlayControl::Instance;
  pop = TipPop::Instance;
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(pc, nullptr);
  ASSERT_NE(pop, nullptr);
  // One frame lets the new components start before the test acts on them.
  Step(1);
}

void HudTest::TearDown() {
  engine::App::Reset();
  ProgressNotices::OnShowTip = nullptr;
  TipPop::ShowResTemp = nullptr;
  engine::Log::SetSink(oldSink);
}

engine::Node* HudTest::Find(const std::string& path) const { return engine::SceneManager::Active().Find(path); }

EnemyEntity* HudTest::Enemy(const std::string& name, engine::Vec3 at) {
  // The prefab is used without a null check, so the name must belong to loaded content.
  engine::Node* n = engine::Node::Clone(engine::AssetDatabase::Find<engine::Prefab>(name)->root.get());
  // Placed before it is activated, so it never becomes active at the prefab's own position.
  n->SetPosition(at);
  n->SetActive(true);
  return n->GetComponent<EnemyEntity>();
}

void HudTest::Strike(EnemyEntity* target) {
  // The target must be set first, because listeners of the attack event read it from the player
  // data.
  PlayerData::target = target;
  EventManager::Do(GameEvent::Attack);
}

int HudTest::Shown(const std::string& name) const {
  int n = 0;
  engine::Node* root = hud->showScoreRoot;
  for (int i = 0; i < root->ChildCount(); ++i)
    if (root->Child(i)->Name() == name && root->Child(i)->ActiveSelf()) ++n;
  return n;
}

StateData* HudTest::Def(const std::string& name, float lastTime, int languageID, int aboutID) {
  // Each definition is held by its own pointer, so addresses returned earlier stay valid when the
  // list grows. The fixture owns them.
  defs.push_back(std::make_unique<StateData>());
  StateData* d = defs.back().get();
  d->Name = name;
  d->lastTime = lastTime;
  d->languageID = languageID;
  d->aboutID = aboutID;
  d->icon = "state_shine";
  d->textColor = engine::Color(1, 0.5f, 0, 1);
  return d;
}

}  // namespace hudtest
