#pragma once
#include <string>

#include "../screens/ScreensFixture.h"
#include "engine/audio/SoundManager.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiNavigation.h"
#include "src/app/UiDriver.h"

// The first-run screen, the menu and the settings screen in the real program. Links are caught
// instead of opened.
class MenusTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    opened.clear();
    engine::Platform::SetOpenerForTests([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    engine::Platform::SetOpenerForTests(nullptr);
    ScreensTest::TearDown();
  }

  // The save of a player who has chosen English and a name, with the settings as given.
  static std::string Save(const std::string& more = "") {
    return "SET_N,Mia@1\nSET_M,1\nSET_A,1\nSET_T,0\nSET_V,1\nSET_H,1\nSET_S,1\nSET_L,0\nSET_SEN,0.5\n" + more;
  }
  static engine::Button* ButtonAt(const std::string& path) {
    engine::Node* n = Find(path);
    return n ? n->GetComponent<engine::Button>() : nullptr;
  }
  static float Mixer(const char* name) { return engine::SoundManager::GetParameter(name); }
  // As a new start of the program on the same save folder: every scene and holder gone, a fresh
  // mixer.
  void Restart() {
    engine::App::Reset();
    engine::SoundManager::SetParameter("MusicVolume", 0);
    engine::SoundManager::SetParameter("AudioVolume", 0);
    engine::AssetLoader::LoadBuildList(engine::AssetLoader::Path("scenes/build.json"));
    engine::RenderSystem::SetDrawEveryFrame(false);
  }

  std::vector<std::string> opened;
};
