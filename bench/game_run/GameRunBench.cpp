// One frame of a busy run of the real game, started as the program starts it: the first-start
// scene, then a Classic run in the game scene, played by the bot. Thirty-odd enemies climb at
// once, strikes throw hit effects and floating scores, the combo and the HUD count. Reports the
// time (mean, p50, p99) and the heap allocations per frame of the whole process, with and without
// drawing (headless runs draw only the frames they capture; a window draws every frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
int gWidth = 540, gHeight = 960;  // --size WxH

struct BusyRun {
  std::filesystem::path dir;
  std::vector<EnemyEntity*> live;
  int next = 0;

  explicit BusyRun(bool draw) {
    static bool loaded = false;
    if (!loaded) {
      loaded = true;
      engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
      engine::Graphics::InitSoftware(gWidth, gHeight);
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
  std::vector<double> ms;
  ms.reserve(200000);
  const std::uint64_t before = bench::AllocationCount();
  const int score = GameData::Score + GameData::CacheScore;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    run.Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - before) / double(state.iterations());
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  GameDump::LiveEnemies(run.live);
  state.counters["enemies"] = double(run.live.size());
  state.counters["points_per_iter"] = double(GameData::Score + GameData::CacheScore - score) / double(state.iterations());
}
BENCHMARK(BM_BusyRunFrame)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A screenshot of that frame, as --screenshot takes it: read the screen back and write the PNG.
void BM_Screenshot(benchmark::State& state) {
  BusyRun run(true);
  const std::string path = (run.dir / "shot.png").string();
  for (auto _ : state) {
    SDL_Surface* shot = engine::Graphics::Capture(false);
    engine::Graphics::SavePNG(shot, path);
    SDL_FreeSurface(shot);
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

}  // namespace

// --size WxH: the screen drawn on (540x960 unless given); the other flags are Google Benchmark's.
int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &gWidth, &gHeight) == 2) {
      ++i;
      continue;
    }
    rest.push_back(argv[i]);
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  std::printf("screen %dx%d\n", gWidth, gHeight);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
