/*
 * Builds a playable field without a window and drives it frame by frame for the tests. Assets load
 * once per process and are shared, while SetUp resets the app, the global game state, the random
 * seed and the scene for each test. Component types are registered before the prefabs load, and
 * the prefabs are there before the scene is built. A probe placed on the enemy prefabs appends to
 * the list behind Spawns() whenever an enemy is initialised, and SpawnEnemy reads that list to
 * return the node it asked for.
 */
#include "FieldFixture.h"

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Registry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiModule.h"
#include "src/app/Program.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/HandleControl.h"
#include "src/field/Levels.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"

namespace fieldtest {

std::vector<Spawn>& Spawns() {
  static std::vector<Spawn> spawns;
  return spawns;
}

namespace {

const std::string ASSETS = POLESTRIKE_ASSETS_DIR;

// Rides on every enemy copy and writes down each Init.
class SpawnProbe : public engine::Component {
 public:
  void Awake() override {
    auto* e = GetComponent<EnemyEntity>();
    if (!e) return;
    // Recording happens in the listener and not in Awake, because the column, side and speed
    // belong to an Init and a copy can have more than one.
    e->OnInit.AddListener([e] {
      engine::Node* n = e->GetNode();
      // Columns 0 to 2 become sites 1 to 6, odd on the left and even on the right: column 2 on the
      // right is 2 * 2 + 2 = 6. Depth is the negated local y, so it grows downwards.
      Spawns().push_back({n->Name(), 2 * e->nowSite + (e->isLeft ? 1 : 2), -n->LocalPosition().y, e->speedAdd, n});
    });
  }
};

}  // namespace

void LoadFieldAssets() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  Program::RegisterComponentTypes();
  engine::ComponentRegistry::Register<SpawnProbe>("SpawnProbe");

  engine::AssetLoader::SetRoot(ASSETS);
  engine::Atlases::LoadAll(ASSETS + "/art");
  engine::SoundManager::UseSilentBackend();
  engine::SoundManager::LoadDatabases(ASSETS + "/sounds/databases.json");
  engine::AssetLoader::LoadDataFiles({ASSETS + "/data/clips.json", ASSETS + "/data/animators.json",
                                      ASSETS + "/data/groups.json", ASSETS + "/data/levels.json"});
  for (const char* p : {"player/P1", "player/P2", "player/P3", "enemy/E01", "enemy/E02", "enemy/E03", "enemy/E04",
                        "effect/Hit1", "effect/Hurt", "effect/Bomb", "effect/Burst", "effect/Trail_Leaf", "effect/Trail_Star",
                        "field/Field"})
    engine::AssetLoader::LoadPrefab(ASSETS + "/prefabs/" + p + ".json");
  // Added to the prefab root so that the copies carry it. An enemy outside these four leaves no
  // record, and SpawnEnemy then returns null.
  for (const char* e : {"E01", "E02", "E03", "E04"})
    engine::AssetDatabase::Find<engine::Prefab>(e)->root->AddComponent<SpawnProbe>();
}

void FieldTest::SetUp() {
  LoadFieldAssets();
  engine::App::Reset();
  Spawns().clear();
  engine::Random::Seed(7);

  // These are statics that outlive a test, so they are set again each time.
  SettingData::Setting_Handle = 1;
  SettingData::Setting_Sensitivity = 0.5f;
  StoreData::Role = "P1";
  StoreData::Map = "map_forest";
  GameData::Mode = GameMode::Classic;
  GameData::State = GameState::Game;  // started inside the game: the global controller stays idle
  GameData::PosYMin = Y_MIN;
  GameData::PosYMax = Y_MAX;
  GameData::Hp = 3;

  ASSERT_TRUE(engine::Graphics::InitSoftware(540, 960));
  engine::RenderSystem::SetDrawEveryFrame(false);
  engine::RegisterInputSystem();
  engine::RegisterUiSystem();
  engine::RegisterTweenSystem();
  engine::RegisterPhysics();
  engine::Physics2D::LoadLayerMatrix(ASSETS + "/config/physics.json");

  const std::string scene = std::string(POLESTRIKE_TEST_DIR) + "/fixtures/field_scene.json";
  // The path is captured by value because the build list keeps the callback after this function's
  // local string is gone.
  engine::SceneManager::SetBuildList({{"FieldTest", [scene](engine::Scene& s) { engine::AssetLoader::BuildScene(scene, s); }}});
  engine::SceneManager::LoadSceneNow(0);
  engine::Node::Create("GameControl")->AddComponent<GameControl>();
  GameData::mainCamera = Find("Camera")->GetComponent<engine::Camera>();
  GameData::IsPause = false;  // the run controller holds the game until a run starts; we play at once
  // The singletons are read only after the scene has loaded, since its components are what they
  // point to.
  pc = PlayControl::Instance;
  handle = HandleControl::Instance;
  playerRoot = Find("Field/PlayerRoot");
  ASSERT_NE(pc, nullptr);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(InstanceManager::Instance, nullptr);
}

void FieldTest::TearDown() {
  engine::App::Reset();
  engine::Graphics::Shutdown();
}

void FieldTest::StartRun() {
  pc->GameStart(false);
  // Set again after GameStart, so the run uses the test's extent whatever the start left there.
  GameData::PosYMin = Y_MIN;
  GameData::PosYMax = Y_MAX;
}

engine::Node* FieldTest::Find(const std::string& path) const { return engine::SceneManager::Active().Find(path); }

engine::Node* FieldTest::SpawnEnemy(const std::string& name, int site, float depth, float speed) {
  // The count before the call tells a new placement from an old one; without it a call that placed
  // nothing would return the previous enemy.
  size_t before = Spawns().size();
  pc->CreateEnemy(name, speed, site, depth);
  return Spawns().size() > before ? Spawns().back().node : nullptr;
}

void FieldTest::Press(engine::Vec2 at) {
  // The position is remembered so that MoveBy can work with offsets and Release lifts the finger
  // where it last was.
  finger = at;
  engine::Input::InjectPointerDown(at);
  Step();
}

void FieldTest::MoveBy(engine::Vec2 delta) {
  finger += delta;
  engine::Input::InjectPointerMove(finger);
  Step();
}

void FieldTest::Release() {
  engine::Input::InjectPointerUp(finger);
  Step();
}

}  // namespace fieldtest
