#include "src/app/Program.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/render/Atlas.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiModule.h"
#include "src/app/Bot.h"
#include "src/app/GameDump.h"
#include "src/app/Menus.h"
#include "src/app/Runner.h"
#include "src/app/ScreenDump.h"
#include "src/app/UiDriver.h"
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
    engine::Atlases::LoadAll(AssetLoader::Path("art"));
    engine::SoundManager::LoadDatabases(AssetLoader::Path("sounds/databases.json"));
    AssetLoader::LoadDataDir(AssetLoader::Path("data"));
    LoadPrefabs(AssetLoader::Path("prefabs"));
  } catch (const StartupError&) {
    throw;
  } catch (const std::exception& e) {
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

int Program::Run(const CommandLine& cl) {
  if (cl.seed) engine::Random::Seed(*cl.seed);
  std::optional<Script> script = LoadScript(cl);
  if (!script) return 2;
  try {
    SetDataDir(cl.dataDir);
  } catch (const std::exception& e) {
    return Fail(std::string("--data-dir: ") + e.what());
  }
  RegisterTypes();
  // The advert service: the house adverts in a window, none in a headless run unless asked for.
  std::string adsError;
  SDKManager::UseAds(cl.ads.empty() ? AdChoice{cl.headless ? AdChoice::Kind::None : AdChoice::Kind::House}
                                    : *AdChoice::Parse(cl.ads, adsError));
  const std::string assets = cl.assetsDir.empty() ? DefaultAssetsDir() : cl.assetsDir;

  if (cl.headless) {
    if (!engine::Graphics::InitSoftware(cl.width, cl.height)) return Fail("no software drawing surface");
    engine::SoundManager::UseSilentBackend();
    // Drawing in software costs milliseconds a frame: only the frames that are captured are drawn
    // (the script's screenshots, and the picture of the field the run end keeps).
    engine::RenderSystem::SetDrawEveryFrame(false);
    engine::Graphics::SetBeforeCapture([] { engine::RenderSystem::RenderFrame(); });
    // No desktop to hand links to (a headless run is a test's, a bench's or a bot's): the run says
    // which one a player would have opened.
    engine::Platform::SetOpenerForTests([](const std::string& url) {
      engine::Log::Info("headless: would open the link %s", url.c_str());
      return true;
    });
  } else {
    if (!engine::Graphics::InitWindow(cl.width, cl.height, "polestrike")) return Fail("no window could be opened");
    // The sound manager says once why there is no sound; the game then runs silent.
    if (!engine::SoundManager::InitDevice()) engine::SoundManager::UseSilentBackend();
  }

  int rc = 0;
  try {
    LoadAssets(assets);
    if (cl.headless) {
      GameDump::AddSections();
      ScreenDump::AddSections();
      HeadlessRunner::SetUiDriver(UiDriver::Make());
    }
    engine::SceneManager::LoadSceneNow(0);
    if (!cl.mode.empty()) StartRunDirectly(cl.mode);
    if (cl.headless) {
      if (cl.bot) {
        engine::Node* bot = engine::Node::Create("Bot");
        bot->AddComponent<Bot>();
        bot->DontDestroyOnLoad();
      }
      HeadlessRunner runner(cl, std::move(*script));
      rc = runner.Run();
      std::cout << GameDump::Results().dump() << std::endl;
    } else {
      engine::App::RunRealtime();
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
