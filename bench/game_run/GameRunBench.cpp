// One frame of a busy run of the real game, started as the program starts it: the first-start
// scene, then a Classic run in the game scene, played by the bot. Thirty-odd enemies climb at
// once, strikes throw hit effects and floating scores, the combo and the HUD count. Reports the
// time and the heap allocations per frame, with and without drawing (headless runs draw only the
// frames they capture; a window draws every frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "src/app/Bot.h"
#include "src/app/GameDump.h"
#include "src/app/Program.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/progress/DailyData.h"
#include "src/progress/RankData.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"

namespace {

constexpr int BUSY = 32;  // enemies alive at every measured frame

struct BusyRun {
  std::filesystem::path dir;
  std::vector<EnemyEntity*> live;
  int next = 0;

  explicit BusyRun(bool draw) {
    static bool loaded = false;
    if (!loaded) {
      loaded = true;
      engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
      engine::Graphics::InitSoftware(540, 960);
      engine::SoundManager::UseSilentBackend();
      Program::RegisterTypes();
      Program::LoadAssets(POLESTRIKE_ASSETS_DIR);
    }
    engine::App::Reset();
    SaveManager::Reset();
    EventManager::Clear();
    SettingData::Reset();
    StoreData::Reset();
    DailyData::Clear();
    RankData::Reset();
    GameData::State = GameState::Logo;
    engine::Random::Seed(11);
    dir = std::filesystem::temp_directory_path() / ("polestrike_bench_run_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Program::SetDataDir(dir.string());
    engine::AssetLoader::LoadBuildList(engine::AssetLoader::Path("scenes/build.json"));
    engine::RenderSystem::SetDrawEveryFrame(draw);

    engine::SceneManager::LoadSceneNow(0);
    Program::StartRunDirectly("classic");
    engine::Node* bot = engine::Node::Create("Bot");
    bot->AddComponent<Bot>();
    bot->DontDestroyOnLoad();
    engine::App::Step(150);  // into the game scene; the level begins
    // Every touch strikes: the run never ends while it is measured.
    StateEntity* shine = StateEntity::Create(engine::AssetDatabase::Find<StateData>(ConstValue::STATE_SHINE));
    shine->Add();
    shine->lastTime = 1e9f;
    for (int i = 0; i < 900; ++i) Frame();  // warm: pools, label textures, tween slots
  }
  ~BusyRun() {
    engine::App::Reset();
    Program::SetDataDir("");
    std::filesystem::remove_all(dir);
  }

  // Tops the field up to BUSY enemies, as a dense level would, then runs one frame.
  void Frame() {
    GameDump::LiveEnemies(live);
    static const char* const NAMES[] = {"E01", "E02", "E03", "E01", "E02", "E04"};
    for (size_t n = live.size(); n < size_t(BUSY); ++n, ++next)
      PlayControl::Instance->CreateEnemy(NAMES[next % 6], 0.2f * float(next % 4), 1 + next % 6, 0.7f * float(n % 5));
    GameData::Hp = 3;
    engine::App::Step(1);
  }
};

void BM_BusyRunFrame(benchmark::State& state) {
  BusyRun run(state.range(0) != 0);
  const std::uint64_t before = bench::AllocationCount();
  const int score = GameData::Score + GameData::CacheScore;
  for (auto _ : state) run.Frame();
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - before) / double(state.iterations());
  GameDump::LiveEnemies(run.live);
  state.counters["enemies"] = double(run.live.size());
  state.counters["points_per_iter"] = double(GameData::Score + GameData::CacheScore - score) / double(state.iterations());
}
BENCHMARK(BM_BusyRunFrame)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
