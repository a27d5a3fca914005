#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/ScreenTransition.h"
#include "src/app/Program.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/PlayerData.h"
#include "src/progress/DailyData.h"
#include "src/progress/RankData.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"

// The real game as the program starts it: every module registered, the shipped assets loaded once
// per test program, a save folder of the test's own, silent audio and a software screen.
class GameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(engine::Graphics::InitSoftware(540, 960));
    engine::SoundManager::UseSilentBackend();
    Program::RegisterTypes();
    Program::LoadAssets(POLESTRIKE_ASSETS_DIR);
  }
  static void TearDownTestSuite() {
    engine::App::Reset();
    engine::AssetDatabase::Clear();
    engine::SoundManager::Shutdown();
    engine::Graphics::Shutdown();
  }

  void SetUp() override {
    engine::App::Reset();
    ResetHolders();
    dir = std::filesystem::temp_directory_path() /
          ("polestrike_app_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Program::SetDataDir(dir.string());
    // A reset forgets the build list.
    engine::AssetLoader::LoadBuildList(engine::AssetLoader::Path("scenes/build.json"));
    oldSink = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  }
  void TearDown() override {
    engine::App::Reset();
    ResetHolders();
    engine::Log::SetSink(oldSink);
    Program::SetDataDir("");
    std::filesystem::remove_all(dir);
  }

  static void ResetHolders() {
    SaveManager::Reset();
    EventManager::Clear();
    SettingData::Reset();
    StoreData::Reset();
    DailyData::Clear();
    RankData::Reset();
    GameData::State = GameState::Logo;
    GameData::Mode = GameMode::Classic;
    GameData::language = nullptr;
    GameData::mainCamera = nullptr;
    GameData::loadTexture = nullptr;
    PlayerData::InitData();
  }

  std::string FileText() const {
    std::ifstream in(SaveManager::FilePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void WriteSave(const std::string& text) const { std::ofstream(SaveManager::FilePath(), std::ios::binary) << text; }
  bool FileHas(const std::string& line) const { return ("\n" + FileText()).find("\n" + line + "\n") != std::string::npos; }

  // Steps until `done` holds, at most `frames` frames; returns whether it held.
  template <class F>
  bool StepUntil(F done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) engine::App::Step(1);
    return done();
  }
  static std::string ActiveScene() { return engine::SceneManager::Active().Name(); }

  std::filesystem::path dir;
  engine::Log::Sink oldSink;
};
