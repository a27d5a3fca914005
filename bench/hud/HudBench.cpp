// The in-game HUD's share of a frame on the software surface: a steady frame of a run in play
// (clock, countdown, a running combo, three state slots counting) and a frame with a strike (combo
// and score animations, a floating score from the pool). Reports time, heap allocations and label
// renders per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "src/app/Program.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/progress/LanguageData.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"

namespace {

using engine::Node;

const std::string ASSETS = POLESTRIKE_ASSETS_DIR;

engine::Prefab* PrefabNamed(const char* name) { return engine::AssetDatabase::Find<engine::Prefab>(name); }

void LoadAssets() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  engine::Graphics::InitSoftware(540, 960);
  Program::RegisterComponentTypes();
  engine::SoundManager::UseSilentBackend();
  Program::LoadContent(ASSETS);
}

// The game scene without its level trees running: camera, pool, field, run controller, HUD.
struct Scene {
  GameCanvas* hud = nullptr;
  EnemyEntity* enemy = nullptr;

  explicit Scene(bool draw) {
    LoadAssets();
    engine::App::Reset();
    engine::Input::Reset();
    EventManager::Clear();
    engine::RegisterInputSystem();
    engine::RegisterUiSystem();
    engine::RegisterTweenSystem();
    engine::RegisterPhysics();
    engine::RegisterRenderSystem();
    engine::RenderSystem::SetDrawEveryFrame(draw);
    GameData::language = engine::AssetDatabase::Find<LanguageData>("English");
    GameData::Mode = GameMode::Timed;
    StoreData::Role = "P1";
    StoreData::Crit = 11;
    SettingData::Setting_Time = true;
    engine::SceneManager::SetBuildList({{"HudBench", [](engine::Scene&) {
      Node* cam = Node::Create("Main Camera");
      cam->SetLocalPosition({0, 0, -10});
      GameData::mainCamera = cam->AddComponent<engine::Camera>();
      auto* pool = Node::Create("Pool")->AddComponent<InstanceManager>();
      pool->resourcePlayer = {PrefabNamed("P1")};
      for (const char* e : {"Score", "Text", "FireBall", "Shield", "Hit2"}) pool->resourceEffect.push_back(PrefabNamed(e));
      Node* field = Node::Clone(PrefabNamed("Field")->root.get());
      // No level: nothing spawns, the run stays as the benchmark sets it.
      field->Find("LevelRoot")->SetActive(false);
      Node* control = Node::Create("PlayControl");
      control->SetActive(false);
      auto* pc = control->AddComponent<PlayControl>();
      pc->playerRoot = field->Find("PlayerRoot");
      pc->aroundRoot = field->Find("AroundRoot");
      pc->mapRoot = field->Find("MapRoot");
      pc->levelRoot = field->Find("LevelRoot");
      control->SetActive(true);
      Node::Clone(PrefabNamed("HUD")->root.get());
    }}});
    engine::SceneManager::LoadSceneNow(0);
    engine::App::Step(2);
    hud = GameCanvas::Instance;
    Node* e = Node::Clone(PrefabNamed("E01")->root.get());
    e->SetPosition({1.5f, 1, 0});
    e->SetActive(true);
    enemy = e->GetComponent<EnemyEntity>();
    // Three states counting and stacking.
    for (const char* s : {"火球", "护盾", "钻石加成"})
      StateEntity::Create(engine::AssetDatabase::Find<StateData>(s))->Add();
    PlayerData::stateList[0]->lastTime = 1e6f;
  }
  ~Scene() {
    engine::App::Reset();
    EventManager::Clear();
    GameData::mainCamera = nullptr;
  }
  void Strike() {
    PlayerData::target = enemy;
    EventManager::Do(GameEvent::Attack);
  }
};

void Report(benchmark::State& state, std::uint64_t allocs, std::int64_t renders) {
  state.counters["allocs_per_iter"] = double(allocs) / double(state.iterations());
  state.counters["label_renders_per_iter"] = double(renders) / double(state.iterations());
}

// Argument 1: the frame is drawn too; 0: the game logic alone.
void BM_HudSteadyFrame(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  scene.Strike();
  engine::App::Step(120);  // warm: layouts, label textures, pools
  std::uint64_t allocs = bench::AllocationCount();
  std::int64_t renders = engine::Text::TotalRenderCount();
  for (auto _ : state) {
    // The chain never runs out and the countdown never ends while measuring.
    scene.hud->comboLastTime = 100;
    GameData::LastTime = 50;
    engine::App::Step(1);
  }
  Report(state, bench::AllocationCount() - allocs, engine::Text::TotalRenderCount() - renders);
}
BENCHMARK(BM_HudSteadyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HudStrikeFrame(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  // Warm: more floating scores in the pool than live at once (1.5 s at one strike a frame).
  for (int i = 0; i < 200; ++i) {
    scene.Strike();
    engine::App::Step(1);
  }
  std::uint64_t allocs = bench::AllocationCount();
  std::int64_t renders = engine::Text::TotalRenderCount();
  for (auto _ : state) {
    GameData::LastTime = 50;
    scene.Strike();
    engine::App::Step(1);
  }
  Report(state, bench::AllocationCount() - allocs, engine::Text::TotalRenderCount() - renders);
}
BENCHMARK(BM_HudStrikeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
