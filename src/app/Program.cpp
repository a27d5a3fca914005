#include "src/app/Program.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include <unistd.h>

#include "AppVersion.h"

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Stage.h"
#include "engine/input/Gamepads.h"
#include "engine/input/Input.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "engine/platform/Clock.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/render/Atlas.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/StageBars.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Font.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiModule.h"
#include "src/app/Bot.h"
#include "src/app/GameDump.h"
#include "src/app/Menus.h"
#include "engine/platform/Clock.h"
#include "src/app/LabelCheck.h"
#include "src/app/Runner.h"
#include "src/app/ScreenDump.h"
#include "src/app/Replay.h"
#include "src/app/UiDriver.h"
#include "src/app/WindowMemory.h"
#include "src/core/CoreTypes.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/Scenes.h"
#include "src/field/FieldTypes.h"
#include "src/field/behaviours/BehaviourTypes.h"
#include "src/field/HudTypes.h"
#include "src/progress/ProgressTypes.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/screens/ScreenTypes.h"
#include "src/services/SDKManager.h"
#include "src/services/ServiceConfig.h"
#include "src/services/ServiceTypes.h"
#include "src/util/VisualTypes.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& Scenes() {
  static std::vector<std::string> s;
  return s;
}

// Prefabs may be made of other prefabs: files whose parts are not loaded yet wait for a later
// pass, until a pass loads nothing more.
void LoadPrefabs(const std::string& dir) {
  std::vector<std::string> pending;
  std::vector<fs::path> entries;
  for (auto& e : fs::directory_iterator(dir)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  for (auto& p : entries) {
    if (fs::is_directory(p)) {
      std::vector<fs::path> files;
      for (auto& f : fs::directory_iterator(p))
        if (f.is_regular_file() && f.path().extension() == ".json") files.push_back(f.path());
      std::sort(files.begin(), files.end());
      for (auto& f : files) pending.push_back(f.string());
    } else if (p.extension() == ".json") {
      pending.push_back(p.string());
    }
  }
  while (!pending.empty()) {
    std::vector<std::string> waiting;
    std::string firstError, missingPart;
    for (auto& p : pending) {
      try {
        engine::AssetLoader::LoadPrefab(p);
      } catch (const engine::DataError& e) {
        std::string& slot = e.kind() == engine::DataError::Kind::MissingPrefab ? missingPart : firstError;
        if (slot.empty()) slot = e.what();
        waiting.push_back(p);
      }
    }
    if (waiting.size() == pending.size()) throw StartupError(firstError.empty() ? missingPart : firstError);
    pending.swap(waiting);
  }
}

void CheckAnimators() {
  for (auto* c : engine::AssetDatabase::All<engine::AnimatorController>())
    if (std::string p = c->Problems(); !p.empty()) throw StartupError("animator controller " + c->Name + ": " + p);
  for (auto* c : engine::AssetDatabase::All<engine::AnimationClip>())
    if (std::string p = c->Problems(); !p.empty()) throw StartupError("animation clip " + c->Name + ": " + p);
}

std::optional<Script> LoadScript(const CommandLine& cl) {
  if (cl.script.empty()) return Script{};
  std::string error;
  auto s = Script::Load(cl.script, error);
  if (!s) std::fprintf(stderr, "polestrike: %s\n", error.c_str());
  return s;
}

void Shutdown() {
  engine::Http::Shutdown();
  // Every scene goes while the devices still stand, so components let go of their sounds and
  // textures first.
  engine::App::Reset();
  engine::Fonts::Shutdown();
  engine::SoundManager::Shutdown();
  engine::Graphics::Shutdown();
}

}  // namespace

std::string Program::DefaultAssetsDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = (exe.parent_path() / POLESTRIKE_ASSETS_FROM_BIN).lexically_normal();
    if (fs::is_directory(installed / "scenes", ec)) return installed.string();
  }
  return POLESTRIKE_ASSETS_DIR;
}

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "polestrike: cannot start: %s\n", what.c_str());
  return 1;
}

}  // namespace

void Program::RegisterComponentTypes() {
  engine::RegisterRenderComponents();
  engine::RegisterRenderAssetTypes<engine::AssetTypeRegistry>();
  engine::RegisterUiComponents();
  engine::RegisterPhysicsComponents();
  RegisterProgressTypes();
  RegisterCoreTypes();
  RegisterSceneTypes();
  RegisterFieldTypes();
  RegisterVisualTypes();
  RegisterBehaviourTypes();
  RegisterHudTypes();
  RegisterScreenTypes();
  RegisterServiceTypes();
  RegisterMenuTypes();
  RegisterBotTypes();
}

void Program::RegisterTypes() {
  RegisterComponentTypes();
  // The menus' focus: the store's focus frame, the pad's A and a key cap.
  engine::UiFocus::SetLook("focus_frame", "pad_a", "key_cap");
  engine::RegisterInputSystem();
  engine::RegisterUiSystem();
  engine::RegisterPhysics();
  engine::RegisterTweenSystem();
  engine::RegisterRenderSystem();
}

void Program::LoadContent(const std::string& assetsDir) {
  using engine::AssetLoader;
  try {
    if (!fs::is_directory(assetsDir)) throw StartupError("the assets folder " + assetsDir + " does not exist");
    AssetLoader::SetRoot(assetsDir);
    // The atlas pictures decode on threads while the rest loads.
    engine::Atlases::BeginLoadAll(AssetLoader::Path("art"));
    engine::SoundManager::LoadDatabases(AssetLoader::Path("sounds/databases.json"));
    // Every button clicks.
    engine::Button::OnAnyClick = [] {
      if (const engine::SoundData* click = engine::SoundManager::Find("UI", "Click")) engine::SoundManager::Play(*click);
    };
    AssetLoader::LoadDataDir(AssetLoader::Path("data"));
    LoadPrefabs(AssetLoader::Path("prefabs"));
    engine::Atlases::FinishLoading();
  } catch (const StartupError&) {
    engine::Atlases::Abandon();
    throw;
  } catch (const std::exception& e) {
    engine::Atlases::Abandon();
    throw StartupError(e.what());
  }
}

void Program::LoadAssets(const std::string& assetsDir) {
  using engine::AssetLoader;
  LoadContent(assetsDir);
  try {
    engine::Physics2D::LoadLayerMatrix(AssetLoader::Path("config/physics.json"));
    ServiceConfig::Load(AssetLoader::Path("config/services.json"));
    Scenes() = AssetLoader::LoadBuildList(AssetLoader::Path("scenes/build.json"));
    if (Scenes().size() <= size_t(GAME_SCENE))
      throw StartupError(AssetLoader::Path("scenes/build.json") +
                         ": the build list needs the first-start scene, the menu and the game scene");
    for (auto& s : Scenes()) AssetLoader::ValidateScene(s);
    CheckAnimators();
    // The label faces come from the system: a missing or cut font stops the start here, not when
    // text is first drawn.
    if (std::string p = engine::Fonts::Problem(); !p.empty()) throw StartupError(p);
  } catch (const StartupError&) {
    throw;
  } catch (const std::exception& e) {
    throw StartupError(e.what());
  }
}

const std::vector<std::string>& Program::SceneFiles() { return Scenes(); }

void Program::SetDataDir(const std::string& dir) {
  std::string abs = dir.empty() ? "" : fs::absolute(dir).lexically_normal().string();
  SaveManager::SetDirectory(abs);
  engine::Platform::SetDataDir(abs);
}

void Program::StartRunDirectly(const std::string& mode) {
  GameData::Mode = mode == "timed" ? GameMode::Timed : GameMode::Classic;
  // The texts need a table; the choice stays unsaved, so a later start still asks for it.
  if (SettingData::Setting_Langage == -1 && GameControl::Instance) GameControl::Instance->ChooseLanguage(0);
  engine::SceneManager::LoadScene(GAME_SCENE);
}

namespace {

std::string ReadWhole(const fs::path& p, bool& found) {
  std::ifstream in(p, std::ios::binary);
  found = bool(in);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A replay plays in a folder of its own: the player's save is never touched.
struct ReplayFolder {
  fs::path path;
  ~ReplayFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// F11 switches the window between fullscreen and a window, wherever the game is.
void AddFullscreenKey() {
  engine::App::AddHook(engine::FramePhase::Input, 50, [] {
    if (engine::Input::GetKeyDown(SDLK_F11)) engine::Graphics::SetFullscreen(!engine::Graphics::IsFullscreen());
  });
}

}  // namespace

int Program::Run(const CommandLine& given) {
  CommandLine cl = given;
  std::optional<ReplayPlayer> replay;
  ReplayFolder replayFolder;
  if (!cl.replay.empty()) {
    replay.emplace();
    std::string error;
    if (!replay->Load(cl.replay, APP_VERSION, error)) {
      std::fprintf(stderr, "polestrike: %s\n", error.c_str());
      return 2;
    }
    const ReplayHeader& h = replay->Header();
    cl.seed = h.seed;
    cl.width = h.width;
    cl.height = h.height;
    cl.ads = h.ads;
    cl.mode = h.mode;
    std::error_code ec;
    replayFolder.path = fs::temp_directory_path(ec) / ("polestrike-replay-" + std::to_string(::getpid()));
    fs::remove_all(replayFolder.path, ec);
    fs::create_directories(replayFolder.path, ec);
    if (ec) return Fail("cannot make a folder for the replay: " + ec.message());
    if (h.hadSave) std::ofstream(replayFolder.path / "save.sav", std::ios::binary) << h.save;
    cl.dataDir = replayFolder.path.string();
    engine::Clock::FollowSession(h.clockLocal, h.clockOffset, [] { return engine::Time::RealtimeSinceStartup; });
    // Replies come from the recording; nothing goes out (no score is sent twice).
    engine::Http::SetOffline(true);
    engine::Input::SetDesktopInput(false);
    engine::Platform::SetOpenerForTests([](const std::string& url) {
      engine::Log::Info("replay: the player opened %s", url.c_str());
      return true;
    });
  }
  const bool recorded = !cl.headless && !replay;
  // A window session gets a seed of its own, which its recording keeps.
  if (recorded && !cl.seed) cl.seed = (std::uint64_t(std::random_device{}()) << 32) ^ std::uint64_t(std::time(nullptr));
  if (cl.seed) engine::Random::Seed(*cl.seed);
  std::optional<Script> script = LoadScript(cl);
  if (!script) return 2;
  if (!cl.headless)
    if (std::string problem = HeadlessRunner::WindowProblem(*script); !problem.empty()) {
      std::fprintf(stderr, "polestrike: %s: %s\n", cl.script.c_str(), problem.c_str());
      return 2;
    }
  try {
    SetDataDir(cl.dataDir);
  } catch (const std::exception& e) {
    return Fail(std::string("--data-dir: ") + e.what());
  }
  RegisterTypes();
  // The advert service: the house adverts in a window, none in a headless run unless asked for.
  std::string adsError;
  const std::string ads = !cl.ads.empty() ? cl.ads : cl.headless ? "none" : "house";
  SDKManager::UseAds(*AdChoice::Parse(ads, adsError));
  const std::string assets = cl.assetsDir.empty() ? DefaultAssetsDir() : cl.assetsDir;
  // Decoding the atlases is most of a start: it begins before anything else, the window's
  // opening included (the loading below picks the pictures up).
  engine::Atlases::Prefetch(assets + "/art", cl.headless ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888);

  std::string dataDir;
  try {
    dataDir = engine::Platform::DataDir();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (cl.clock) engine::Clock::SetForTests(*cl.clock);
  // A portrait game: on a wider screen it plays in the middle, its scene blurred beside it.
  engine::Stage::SetMaxAspect(9.0f / 16.0f);
  engine::StageBars::Install();
  if (cl.headless) {
    // A replay's surface holds the largest size it had; the recorded size is drawn in its corner.
    const int w = replay ? replay->MaxWidth() : cl.width, h = replay ? replay->MaxHeight() : cl.height;
    if (!engine::Graphics::InitSoftware(w, h)) return Fail("no software drawing surface");
    if (replay) engine::Graphics::ForceSize(cl.width, cl.height);
    engine::SoundManager::UseSilentBackend();
    // Drawing in software costs milliseconds a frame: only the frames that are captured are drawn
    // (the script's screenshots, and the picture of the field the run end keeps).
    engine::RenderSystem::SetDrawEveryFrame(false);
    engine::Graphics::SetBeforeCapture([] { engine::RenderSystem::RenderFrame(); });
    // No desktop to hand links to (a headless run is a test's, a bench's or a bot's): the run says
    // which one a player would have opened.
    if (!replay)
      engine::Platform::SetOpenerForTests([](const std::string& url) {
        engine::Log::Info("headless: would open the link %s", url.c_str());
        return true;
      });
  } else {
    engine::WindowPlacement placement = replay ? engine::WindowPlacement{} : WindowMemory::Load(dataDir);
    if (replay || cl.sizeGiven) {
      placement.width = cl.width;
      placement.height = cl.height;
    }
    if (cl.fullscreen) placement.fullscreen = *cl.fullscreen;
    if (replay) placement.fullscreen = false;
    if (!engine::Graphics::InitWindow(placement, "polestrike")) return Fail("no window could be opened");
    engine::Graphics::SetWindowIcon((fs::path(assets) / "icons/polestrike-64.png").string());
    // A replay draws at the recorded size, scaled into whatever window it got.
    if (replay && (engine::Graphics::OutputWidth() != cl.width || engine::Graphics::OutputHeight() != cl.height))
      engine::Graphics::ForceSize(cl.width, cl.height);
    engine::Gamepads::Init();
    // The audio device opens while the assets load (it is waited for before the first scene).
    engine::SoundManager::BeginInitDevice();
    if (!replay) AddFullscreenKey();
  }

  // Every window session is recorded: the last one stays in the data folder (and the one before).
  std::optional<ReplayRecorder> recorder;
  if (recorded) {
    ReplayHeader h;
    h.version = APP_VERSION;
    h.seed = *cl.seed;
    h.width = engine::Graphics::OutputWidth();
    h.height = engine::Graphics::OutputHeight();
    h.ads = ads;
    h.mode = cl.mode;
    h.clockLocal = engine::Clock::LocalNow().SecondsSince1970();
    h.clockOffset = int(h.clockLocal - engine::Clock::UtcNow().SecondsSince1970());
    h.save = ReadWhole(SaveManager::FilePath(), h.hadSave);
    engine::Clock::FollowSession(h.clockLocal, h.clockOffset, [] { return engine::Time::RealtimeSinceStartup; });
    fs::path file = cl.record;
    if (file.empty()) {
      file = fs::path(dataDir) / "last.replay";
      std::error_code ec;
      if (fs::exists(file, ec)) fs::rename(file, fs::path(dataDir) / "previous.replay", ec);
    }
    std::string error;
    recorder.emplace();
    if (!recorder->Open(file.string(), h, error)) {
      if (!cl.record.empty()) return Fail(error);
      engine::Log::Warning("%s; this session is not recorded", error.c_str());
      recorder.reset();
    }
  }

  int rc = 0;
  try {
    LoadAssets(assets);
    GameDump::AddSections();
    ScreenDump::AddSections();
    if (cl.headless) {
      HeadlessRunner::SetUiDriver(UiDriver::Make());
      HeadlessRunner::SetChecker([] { return LabelCheck::Run(); });
    }
    // The sound manager says once why there is no sound; the game then runs silent.
    if (!cl.headless && !engine::SoundManager::FinishInitDevice()) engine::SoundManager::UseSilentBackend();
    engine::SceneManager::LoadSceneNow(0);
    if (!cl.mode.empty()) StartRunDirectly(cl.mode);
    if (cl.headless) {
      if (cl.bot) {
        engine::Node* bot = engine::Node::Create("Bot");
        bot->AddComponent<Bot>();
        bot->DontDestroyOnLoad();
      }
      HeadlessRunner runner(cl, std::move(*script));
      if (replay) runner.SetFrameSource([&](double& dt) { return replay->NextFrame(dt); });
      rc = runner.Run();
      std::cout << GameDump::Results().dump() << std::endl;
    } else {
      HeadlessRunner runner(cl, std::move(*script));
      rc = runner.RunInWindow([&](double measured) {
        if (replay) {
          double dt = -1;
          return replay->NextFrame(dt) ? dt : -1.0;
        }
        return recorder ? recorder->Frame(measured) : measured;
      });
      if (recorder) recorder->Close();
      if (!replay) WindowMemory::Save(dataDir, engine::Graphics::Placement());
      // The same last line as a headless run: a replay of this session ends with it too.
      std::cout << GameDump::Results().dump() << std::endl;
    }
  } catch (const StartupError& e) {
    rc = Fail(e.what());
  } catch (const engine::DataError& e) {
    rc = Fail(e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polestrike: stopped: %s\n", e.what());
    rc = 1;
  }
  Shutdown();
  return rc;
}
