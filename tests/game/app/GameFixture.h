#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Clock.h"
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
#include "tests/support/LogCapture.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TempDir.h"

// The real game as the program starts it: every module registered, the shipped assets loaded once
// per test program, a save folder of the test's own, silent audio and a software screen. The date
// and time stand still at a fixed moment (tests move them with Clock::AdvanceForTests), so loot
// countdowns and daily tasks never depend on when or how fast the test runs.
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
    engine::Clock::SetForTests(FIXED_NOW);
    Program::SetDataDir(dir.String());
    // A reset forgets the build list.
    engine::AssetLoader::LoadBuildList(engine::AssetLoader::Path("scenes/build.json"));
  }
  void TearDown() override {
    engine::App::Reset();
    engine::Clock::UseSystemClock();
    Program::SetDataDir("");
  }
  static constexpr engine::DateTime FIXED_NOW{2026, 6, 15, 12, 0, 0};

  std::string FileText() const { return testsupport::SaveFile().Text(); }
  void WriteSave(const std::string& text) const { testsupport::SaveFile().Write(text); }
  bool FileHas(const std::string& line) const { return testsupport::SaveFile().HasLine(line); }

  // Steps until `done` holds, at most `frames` frames; returns whether it held.
  template <class F>
  bool StepUntil(F done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) engine::App::Step(1);
    return done();
  }
  // Like StepUntil, for what a service on its own thread receives: the request leaves within the
  // frames, but reaches the service in real time, which a busy machine makes longer than any
  // number of headless frames; after the frames it waits up to `seconds` without stepping.
  template <class F>
  bool StepUntilReceived(F done, int frames = 600, double seconds = 30) {
    for (int i = 0; i < frames && !done(); ++i) engine::App::Step(1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
  }
  static std::string ActiveScene() { return engine::SceneManager::Active().Name(); }

  testsupport::TempDir dir{"polestrike_app"};
  testsupport::LogCapture log;
};
