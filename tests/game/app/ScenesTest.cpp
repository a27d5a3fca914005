#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenTransition.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "src/app/Program.h"
#include "src/core/GameData.h"
#include "src/core/Scenes.h"
#include "src/progress/SettingData.h"

namespace {

using engine::App;
using engine::Node;

struct Rgb {
  int r, g, b;
};

Rgb Pixel(int x, int y) {
  SDL_Surface* s = engine::Graphics::Capture();
  if (!s) return {-1, -1, -1};
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
  Rgb c{p[0], p[1], p[2]};
  SDL_FreeSurface(s);
  return c;
}

class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App::Reset();
    ASSERT_TRUE(engine::Graphics::InitSoftware(200, 200));
    Program::RegisterTypes();
    GameData::State = GameState::Logo;
    GameData::mainCamera = nullptr;
    GameData::loadTexture = nullptr;
    SettingData::Reset();
  }
  void TearDown() override {
    App::Reset();
    GameData::mainCamera = nullptr;
    SettingData::Reset();
    engine::Graphics::Shutdown();
  }

  // A game scene's camera: the Game script on it, the post effects on a child.
  static Game* MakeGameCamera(Node* parent = nullptr) {
    Node* cam = Node::Create("Main Camera", parent);
    cam->SetPosition({0, 0, -10});
    auto* c = cam->AddComponent<engine::Camera>();
    c->backgroundColor = engine::Color::From255(100, 100, 100);
    Node* volume = Node::Create("Volume", cam);
    volume->AddComponent<PostVolume>();
    auto* game = cam->AddComponent<Game>();
    game->volume = volume;
    return game;
  }
};

TEST_F(ScenesTest, TheMenuAndGameScriptsTakeTheCameraAndOpenBehindTheWipeOnRealTime) {
  for (bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "menu" : "game");
    App::Reset();
    Node* cam = Node::Create("Main Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    if (menu)
      cam->AddComponent<Login>();
    else
      cam->AddComponent<Game>();
    EXPECT_EQ(GameData::mainCamera, camera);
    if (menu) {
      EXPECT_EQ(GameData::State, GameState::Login);
    } else {
      EXPECT_EQ(Game::Instance, cam->GetComponent<Game>());
    }
    // The wipe opens even while the game stands still.
    engine::Time::TimeScale = 0;
    App::Step(1);
    EXPECT_TRUE(engine::ScreenTransition::IsPlaying());
    EXPECT_GT(engine::ScreenTransition::Coverage(), 0.9f);
    App::Step(15);
    EXPECT_NEAR(engine::ScreenTransition::Coverage(), 0.5f, 0.05f);
    App::Step(16);
    EXPECT_FALSE(engine::ScreenTransition::IsPlaying());
    EXPECT_EQ(engine::ScreenTransition::Coverage(), 0.0f) << "backwards leaves the scene uncovered";
    engine::Time::TimeScale = 1;
  }
  App::Reset();
  EXPECT_EQ(Game::Instance, nullptr) << "cleared with its scene";
}

TEST_F(ScenesTest, PostEffectsFollowTheSettingAndTheAberrationTweensOnGameTime) {
  SettingData::Setting_VFX = false;
  Game* game = MakeGameCamera();
  auto* volume = game->volume->GetComponent<PostVolume>();
  App::Step(1);
  EXPECT_FALSE(game->volume->ActiveSelf()) << "effects off in the settings";
  game->ChangeVFX(true);
  EXPECT_TRUE(game->volume->ActiveSelf());

  game->ChangeCA(true);
  App::Step(16);
  const float halfway = volume->chromaticAberration;
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, Game::CA_INTENSITY);
  engine::Time::TimeScale = 0;
  App::Step(30);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, halfway) << "game time stands still";
  engine::Time::TimeScale = 1;
  App::Step(20);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, Game::CA_INTENSITY);
  game->ChangeCA(false);
  App::Step(31);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, 0.0f);
}

TEST_F(ScenesTest, TheAberrationShowsOnScreenAndOnlyWhileTheVolumeIsOn) {
  Game* game = MakeGameCamera();
  auto* volume = game->volume->GetComponent<PostVolume>();
  App::Step(40);  // past the opening wipe
  engine::RenderSystem::RenderFrame();
  Rgb plain = Pixel(2, 100);
  volume->chromaticAberration = Game::CA_INTENSITY;
  engine::RenderSystem::RenderFrame();
  Rgb left = Pixel(2, 100), right = Pixel(197, 100);
  EXPECT_GT(left.r - left.b, plain.r - plain.b + 40) << "a warm fringe on the left";
  EXPECT_GT(right.b - right.r, plain.b - plain.r + 40) << "a cold fringe on the right";
  game->ChangeVFX(false);
  engine::RenderSystem::RenderFrame();
  Rgb off = Pixel(2, 100);
  EXPECT_EQ(off.r, plain.r);
  EXPECT_EQ(off.b, plain.b);
}

TEST_F(ScenesTest, UIManagerGivesACanvasTheCameraOfEachNewScene) {
  engine::SceneManager::SetBuildList({{"A", [](engine::Scene&) { MakeGameCamera(); }},
                                      {"B", [](engine::Scene&) { MakeGameCamera(); }}});
  engine::SceneManager::LoadSceneNow(0);
  // A canvas kept across loads, as an overlay screen of the first scene would be.
  Node* ui = Node::Create("Overlay");
  ui->AddComponent<engine::RectTransform>();
  auto* canvas = ui->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::Canvas::RenderMode::Camera;
  ui->AddComponent<UIManager>()->canvas = canvas;
  ui->DontDestroyOnLoad();
  App::Step(1);
  engine::Camera* first = GameData::mainCamera;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(canvas->camera, first);
  EXPECT_EQ(UIManager::Instance, ui->GetComponent<UIManager>());

  engine::SceneManager::LoadSceneNow(1);
  App::Step(1);
  ASSERT_NE(GameData::mainCamera, nullptr);
  EXPECT_EQ(GameData::mainCamera->GetNode()->GetScene(), &engine::SceneManager::Active());
  EXPECT_EQ(canvas->camera, GameData::mainCamera) << "the old camera went with its scene";
}

}  // namespace
