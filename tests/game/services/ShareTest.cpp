// Sharing in the real program: the screen captured to "shared img.png" in the cache folder, and
// the desktop's share panel with its three ways out.
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/app/UiDriver.h"
#include "src/services/SDKManager.h"
#include "src/services/SharePanel.h"
#include "tests/game/app/GameFixture.h"

namespace {

namespace fs = std::filesystem;

class ShareTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The old values are noted before anything is changed, with nullopt for a variable that was
    // not set, so that TearDown can tell "unset" from "set to nothing" and restore either.
    for (const char* v : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    // Without it the XDG default applies, .config under HOME, which now lies in the test's
    // directory, so the folder settings of whoever runs the test play no part.
    unsetenv("XDG_CONFIG_HOME");
    engine::Platform::SetOpenerForTests([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    WriteSave("SET_L,0\n");
    engine::SceneManager::LoadSceneNow(0);
    ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
    ASSERT_NE(SDKManager::Instance, nullptr) << "the first scene carries the gateway";
  }
  void TearDown() override {
    // The opener captures this fixture, so it has to go before the fixture does.
    engine::Platform::SetOpenerForTests(nullptr);
    for (auto& [k, v] : saved) {
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
    GameTest::TearDown();
  }
  // Waits out the entry animation as well: a panel that is still moving in does not count as
  // shown, so the clicks that follow meet a settled panel.
  static bool PanelShown() {
    SharePanel* p = SharePanel::Current();
    return p && p->popup && p->popup->IsShown() && !p->popup->IsAnimating();
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  std::vector<std::string> opened;
};

TEST_F(ShareTest, SharingCapturesTheScreenToOneFileAndOpensThePanel) {
  const fs::path shared = dir / "cache" / "polestrike" / "shared img.png";
  EXPECT_EQ(SDKManager::SharedImagePath(), shared.string());

  SDKManager::Instance->Share();
  EXPECT_FALSE(fs::exists(shared)) << "taken at the end of the frame, once everything is drawn";
  ASSERT_TRUE(StepUntil(PanelShown));
  ASSERT_TRUE(fs::exists(shared));
  // Reading the file back as a picture shows that it was written completely, which its mere
  // existence would not. The surface belongs to the test and is freed below.
  SDL_Surface* png = IMG_Load(shared.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, engine::Graphics::Width());
  EXPECT_EQ(png->h, engine::Graphics::Height());
  SDL_FreeSurface(png);
  SharePanel* first = SharePanel::Current();
  EXPECT_EQ(first->Picture(), shared.string());

  // Again while the panel is up: the same file is replaced, the same panel shows it.
  const auto firstWrite = fs::last_write_time(shared);
  // Started as the result screen starts it.
  SDKManager::Instance->StartRoutine(SDKManager::Instance->TakeScreenshotAndShare());
  engine::App::Step(2);
  // Not strictly later: file times can be coarse, and two quick writes may carry the same one.
  EXPECT_GE(fs::last_write_time(shared), firstWrite);
  EXPECT_EQ(SharePanel::Current(), first);
  std::vector<std::string> files;
  // Lists the whole folder rather than asking for one name, so a numbered second picture or a
  // temporary file would show up.
  for (auto& e : fs::directory_iterator(shared.parent_path())) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"shared img.png"}) << "no second picture, no leftovers";
}

TEST_F(ShareTest, ThePanelOpensThePictureOrItsFolderOrSavesACopyToThePictures) {
  SDKManager::Instance->Share();
  ASSERT_TRUE(StepUntil(PanelShown));
  const std::string root = "SharePanel/ShareSheet/";

  ASSERT_EQ(UiDriver::Click(root + "Open"), "");
  ASSERT_EQ(UiDriver::Click(root + "Folder"), "");
  const std::string folder = "file://" + (dir / "cache" / "polestrike").string();
  // In the order of the clicks: first the picture, then its folder. The space in the file name
  // becomes %20 while the slashes stay.
  EXPECT_EQ(opened, (std::vector<std::string>{folder + "/shared%20img.png", folder})) << "a file address, encoded";

  // Saves twice with a frame after each; two files in the end mean that the second save found a
  // name of its own.
  for (int copy = 1; copy <= 2; ++copy) {
    ASSERT_EQ(UiDriver::Click(root + "Save"), "");
    engine::App::Step(1);
  }
  std::vector<fs::path> copies;
  for (auto& e : fs::directory_iterator(dir / "home" / "Pictures")) copies.push_back(e.path());
  ASSERT_EQ(copies.size(), 2u) << "a second copy never overwrites the first";
  for (const fs::path& c : copies) {
    EXPECT_EQ(c.extension(), ".png");
    EXPECT_EQ(fs::file_size(c), fs::file_size(SDKManager::SharedImagePath()));
  }
  // A directory is listed in no fixed order, so back() may be either copy. The status text is
  // searched for just the first ten characters of its name.
  EXPECT_NE(SharePanel::Current()->status->GetText().find(copies.back().filename().string().substr(0, 10)),
            std::string::npos);

  // Closed by its button (the back key would do the same): gone, and the menu is usable again.
  ASSERT_EQ(UiDriver::Click(root + "Close"), "");
  // Closing takes some frames, and Current() turning null is the sign that the panel is gone and
  // no longer covers the menu.
  ASSERT_TRUE(StepUntil([] { return SharePanel::Current() == nullptr; }));
  engine::App::Step(60);  // the menu's intro has brought its buttons in
  EXPECT_EQ(UiDriver::Click("Canvas/Menu/Classic"), "");
}

}  // namespace
