// The real window path: an SDL window with its GPU renderer (or SDL's fallback), its events
// turned into touches. Run under a virtual display.
#include <gtest/gtest.h>

#include "RenderTestUtil.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/ChromaticAberration.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// Opens a real 540 x 960 window around each test and clears app state and assets on both sides, so
// nodes and sprites of one test don't reach the next.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App::Reset();
    AssetDatabase::Clear();
    // Without a display the skip keeps the test body from running, but googletest still calls
    // TearDown, so the cleanup there also runs when no window was opened.
    if (!Graphics::InitWindow(540, 960, "polestrike test")) GTEST_SKIP() << "no display: " << SDL_GetError();
    RegisterInputSystem();
  }
  void TearDown() override {
    // Nodes and assets are cleared before Graphics::Shutdown, while the renderer behind their
    // textures still exists.
    App::Reset();
    AssetDatabase::Clear();
    Graphics::Shutdown();
  }
  // Members are initialised in declaration order and dir reads tmp, so tmp has to stay first.
  testsupport::TempDir tmp{"render_window"};
  std::string dir = tmp.String();
};

TEST_F(WindowTest, DrawsLikeTheSoftwareSurface) {
  ASSERT_NE(Graphics::Window(), nullptr);
  EXPECT_FALSE(Graphics::IsHeadless());
  EXPECT_EQ(Graphics::Width(), 540);  // a virtual display has no high-DPI scale
  EXPECT_EQ(Graphics::Height(), 960);

  rendertest::WritePng(dir + "/w.png", 8, 4, [](int x, int) { return x < 4 ? 0xFF0000FFu : 0x0000FFFFu; });
  // At 4 pixels per unit the 8 x 4 picture is 2 x 1 world units.
  rendertest::WriteFile(dir + "/w.json", R"({ "image": "w.png", "pixelsPerUnit": 4,
      "frames": { "RB": {"x": 0, "y": 0, "w": 8, "h": 4} } })");
  Atlases::LoadAll(dir);
  Node* cam = Node::Create("Camera");
  cam->AddComponent<Camera>()->orthographicSize = 1.2f;  // 400 pixels per unit: RB is 800x400
  Node* n = Node::Create("RB");
  // The negative x scale swaps the halves: the sprite covers x 70 to 470, blue up to 270 and red
  // after it. The samples at 170 and 370 are the middles of those halves.
  n->SetLocalScale({-0.5f, 0.5f, 1});  // 400x200, mirrored
  n->AddComponent<SpriteRenderer>()->sprite = AssetDatabase::Find<Sprite>("RB");
  RenderSystem::RenderFrame();
  // Capture comes before Present, because SDL leaves the back buffer undefined once it has been
  // presented.
  SDL_Surface* shot = Graphics::Capture();
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(rendertest::Near(rendertest::PixelAt(shot, 170, 480), {0, 0, 255})) << rendertest::PixelAt(shot, 170, 480);
  EXPECT_TRUE(rendertest::Near(rendertest::PixelAt(shot, 370, 480), {255, 0, 0})) << rendertest::PixelAt(shot, 370, 480);
  SDL_FreeSurface(shot);
  Graphics::Present();
}

// A white box as world content, and a pass that pulls its colours apart.
class Box : public WorldRenderer {
 public:
  // RenderSystem gets a plain pointer to this object, so the destructor has to take it out again
  // before the memory goes.
  explicit Box(Rect r) : node(Node::Create("Box")), rect(r) { RenderSystem::AddWorldRenderer(this); }
  ~Box() override { RenderSystem::RemoveWorldRenderer(this); }
  int SortingLayer() const override { return 0; }
  int SortingOrder() const override { return 0; }
  const Node* RenderNode() const override { return node; }
  void Draw(const Camera&) override { Graphics::FillRect(rect, Color::White()); }
  Node* node;
  Rect rect;
};
class Aberration : public CameraPass {
 public:
  explicit Aberration(Camera* c) : cam(c) {}
  Camera* PassCamera() const override { return cam; }
  bool PassActive() const override { return true; }
  void ApplyPass(SDL_Texture* frame) override { DrawChromaticAberration(frame, 10); }
  Camera* cam;
};

TEST_F(WindowTest, TheChromaticAberrationPassDrawsOnTheWindowToo) {
  auto* cam = Node::Create("Camera")->AddComponent<Camera>();
  cam->backgroundColor = Color::Black();
  Box box({200, 400, 140, 160});
  Aberration pass(cam);
  RenderSystem::AddCameraPass(&pass);
  RenderSystem::RenderFrame();
  SDL_Surface* shot = Graphics::Capture();
  ASSERT_NE(shot, nullptr);
  // The box covers x 200 to 340. Shifted by 10, its red reaches out to 190 on the left and its
  // blue to 350 on the right, so 195 shows red alone, 344 blue alone and 270 the three channels
  // together as white.
  EXPECT_TRUE(rendertest::Near(rendertest::PixelAt(shot, 195, 480), {255, 0, 0})) << rendertest::PixelAt(shot, 195, 480);
  EXPECT_TRUE(rendertest::Near(rendertest::PixelAt(shot, 270, 480), {255, 255, 255}))
      << rendertest::PixelAt(shot, 270, 480);
  EXPECT_TRUE(rendertest::Near(rendertest::PixelAt(shot, 344, 480), {0, 0, 255})) << rendertest::PixelAt(shot, 344, 480);
  SDL_FreeSurface(shot);
  Graphics::Present();
  // The pass lives on the stack and has no destructor that unregisters it, so it must be removed
  // before the test returns.
  RenderSystem::RemoveCameraPass(&pass);
}

TEST_F(WindowTest, WindowEventsBecomeTouchesKeysAndQuit) {
  // The display's own pointer sends an enter and a motion once the window shows: let them pass.
  for (int i = 0; i < 5; ++i) {
    SDL_Delay(10);
    App::Step();
  }
  // Pumping first moves late display events into the queue, where the flush can drop them;
  // Input::Reset then forgets touches that earlier steps made of such events.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  Input::Reset();
  Uint32 id = SDL_GetWindowID(Graphics::Window());
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 100;
  e.button.y = 200;
  SDL_PushEvent(&e);
  App::Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{100, 760}));  // y up from the bottom

  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = 110;
  e.motion.y = 180;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.windowID = id;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 42;
  // SDL gives finger positions as fractions of the window: 0.5 * 540 = 270, and 0.25 * 960 = 240
  // from the top, which is 720 from the bottom.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = id;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  App::Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The pointer went from (100, 200) to (110, 180) in window pixels; moving up the window is a
  // positive y here, hence +20.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{10, 20}));
  // SDL's finger 42 comes out as id 1, next to the mouse touch still held at index 0.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).position, (Vec2{270, 720}));
  EXPECT_TRUE(Input::GetKeyDown(SDLK_ESCAPE));

  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  App::Step();
  EXPECT_TRUE(App::QuitRequested());
}

}  // namespace
