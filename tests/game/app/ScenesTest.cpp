/*
 * Steps a software-drawn app of 200 by 200 frame by frame and checks how the scene scripts treat
 * the camera, the opening wipe and the post effects. The menu and game scripts publish their
 * camera in GameData, from where UIManager hands it to its canvas after each scene load. The Game
 * script drives a PostVolume on a child node, sweeping its aberration with tweens that the
 * game-over and game-start events cut short. GameData, SettingData and the time scale are static,
 * so they have to be put back by hand. Step counts stand for time, 60 to the second.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenTransition.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "src/app/Program.h"
#include "engine/tween/Tweens.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/Scenes.h"
#include "src/progress/SettingData.h"

namespace {

using engine::App;
using engine::Node;

struct Rgb {
  int r, g, b;
};

// Captures the whole frame on each call and reads three bytes per pixel, stepping rows by the
// pitch because they may be padded. A failed capture gives -1 in each channel, which no real
// colour can equal.
Rgb Pixel(int x, int y) {
  SDL_Surface* s = engine::Graphics::Capture();
  if (!s) return {-1, -1, -1};
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
  Rgb c{p[0], p[1], p[2]};
  // The capture belongs to the caller; the colour has been copied out by now.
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
    // The reset destroys the camera, so the static pointer to it has to be cleared too.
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
    // Must be set before the first step, which is when the script applies the effects setting to
    // this node.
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
    // Checked without a step in between: the script takes the camera as soon as it is added.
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
    // That makes 16 frames of a wipe that is over by frame 32, so about half the screen is still
    // covered.
    App::Step(15);
    EXPECT_NEAR(engine::ScreenTransition::Coverage(), 0.5f, 0.05f);
    App::Step(16);
    EXPECT_FALSE(engine::ScreenTransition::IsPlaying());
    EXPECT_EQ(engine::ScreenTransition::Coverage(), 0.0f) << "backwards leaves the scene uncovered";
    // The scale is static; left at 0 it would freeze game time for whatever runs next.
    engine::Time::TimeScale = 1;
  }
  App::Reset();
  EXPECT_EQ(Game::Instance, nullptr) << "cleared with its scene";
}

TEST_F(ScenesTest, PostEffectsFollowTheSettingAndTheAberrationTweensOnGameTime) {
  // Changed before the camera is made, so that the script finds the effects off when it starts.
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
  // With the 16 frames before, this would be more than enough to finish the sweep if it ran on
  // real time.
  App::Step(30);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, halfway) << "game time stands still";
  engine::Time::TimeScale = 1;
  App::Step(20);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, Game::CA_INTENSITY);
  game->ChangeCA(false);
  App::Step(31);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, 0.0f);
}

TEST_F(ScenesTest, SweepsBackComeWhenScheduledAndNoneOutlivesTheRun) {
  Game* game = MakeGameCamera();
  auto* volume = game->volume->GetComponent<PostVolume>();
  App::Step(1);
  // Two hits a second apart: each sweep back comes on its own time, the first is not cancelled.
  game->ChangeCA(true);
  game->ChangeCALater(1.0f);
  App::Step(60);
  game->ChangeCA(true);
  game->ChangeCALater(1.0f);
  App::Step(32);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, Game::CA_INTENSITY);
  App::Step(30);  // the first sweep back, 1 s after the first hit
  EXPECT_LT(volume->chromaticAberration, Game::CA_INTENSITY);
  // The second sweep back falls due 60 frames after the second hit, which is frame 120 counted
  // from the first. This step ends at frame 182, leaving it ample time to reach zero.
  App::Step(60);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, 0.0f);

  // The run ends with a sweep back pending: down from where it is, and nothing left to come.
  game->ChangeCA(true);
  // 5 s is 300 frames, far more than the test steps from here, so this sweep back is still waiting
  // when the run ends.
  game->ChangeCALater(5.0f);
  App::Step(15);
  const float midway = volume->chromaticAberration;
  EventManager::Do(GameEvent::GameOver);
  App::Step(1);
  EXPECT_LT(volume->chromaticAberration, midway) << "no jump back up to full strength";
  App::Step(31);
  EXPECT_FLOAT_EQ(volume->chromaticAberration, 0.0f);
  // The value reads 0 whether or not a sweep is still waiting out its delay, so the tween itself
  // is looked up as well.
  EXPECT_FALSE(engine::Tweens::IsTweening(Game::CA_BACK_TWEEN));

  // A new run starts clear, whatever the last one left.
  game->ChangeCA(true);
  game->ChangeCALater(5.0f);
  App::Step(40);
  EventManager::Do(GameEvent::GameStart);
  // Read without a step, so the start event must clear the value itself and not begin another
  // sweep down.
  EXPECT_FLOAT_EQ(volume->chromaticAberration, 0.0f);
  EXPECT_FALSE(engine::Tweens::IsTweening(Game::CA_BACK_TWEEN));
  EXPECT_FALSE(engine::Tweens::IsTweening(Game::CA_TWEEN));
}

TEST_F(ScenesTest, TheAberrationPullsTheFieldsColoursApartOnlyWhileTheVolumeIsOn) {
  Game* game = MakeGameCamera();
  auto* volume = game->volume->GetComponent<PostVolume>();
  // A white post on the grey background: its edges show where red and blue went.
  Node* post = Node::Create("Post");
  auto* sprite = post->AddComponent<engine::SpriteRenderer>();
  SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
  engine::Sprite frame;
  frame.texture = engine::Graphics::CreateTexture(white);
  // Freed by its creator once the texture is made; the texture must not depend on it afterwards.
  SDL_FreeSurface(white);
  frame.atlasWidth = frame.atlasHeight = 4;
  frame.rect = {0, 0, 4, 4};
  frame.pixelsPerUnit = 4;  // one unit: 20 pixels on this 200-pixel screen
  // The renderer keeps a pointer to this local, so the node must be destroyed before the test
  // returns; the fixture's reset would come too late.
  sprite->sprite = &frame;
  App::Step(40);  // past the opening wipe
  engine::RenderSystem::RenderFrame();
  const Rgb plain = Pixel(85, 100);
  // Written straight to the volume, past the tween, so the next frame is drawn at full strength
  // without stepping.
  volume->chromaticAberration = Game::CA_INTENSITY;
  engine::RenderSystem::RenderFrame();
  // 0.2 pulls red 2 pixels left and blue 2 pixels right (5 % of the width at full strength).
  const Rgb left = Pixel(89, 100), right = Pixel(110, 100);
  // The post covers columns 90 to 109. Red moved 2 left covers 88 to 107 and blue moved 2 right
  // covers 92 to 111, so column 89 gains only red and column 110 only blue.
  EXPECT_GT(left.r, plain.r + 100) << "red of the post spills to its left";
  EXPECT_EQ(left.b, plain.b);
  EXPECT_GT(right.b, plain.b + 100) << "blue of the post spills to its right";
  EXPECT_EQ(right.r, plain.r);
  game->ChangeVFX(false);
  engine::RenderSystem::RenderFrame();
  // The strength is still set and only the volume is off. Column 80 is well clear of the post, so
  // equal reds mean that nothing spilled.
  EXPECT_EQ(Pixel(89, 100).r, Pixel(80, 100).r) << "no aberration with the effects off";
  Node::DestroyImmediate(post);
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
  // Without this the canvas would go with scene A, and the second load would have nothing to
  // rebind.
  ui->DontDestroyOnLoad();
  App::Step(1);
  engine::Camera* first = GameData::mainCamera;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(canvas->camera, first);
  EXPECT_EQ(UIManager::Instance, ui->GetComponent<UIManager>());

  engine::SceneManager::LoadSceneNow(1);
  App::Step(1);
  ASSERT_NE(GameData::mainCamera, nullptr);
  // The first camera is gone by now and a new one could sit at the same address, so the test asks
  // which scene the camera belongs to instead of comparing it with the old pointer.
  EXPECT_EQ(GameData::mainCamera->GetNode()->GetScene(), &engine::SceneManager::Active());
  EXPECT_EQ(canvas->camera, GameData::mainCamera) << "the old camera went with its scene";
}

}  // namespace
