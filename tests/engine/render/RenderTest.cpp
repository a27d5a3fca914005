#include <gtest/gtest.h>

#include <vector>

#include "RenderTestUtil.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/ChromaticAberration.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteDraw.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using rendertest::Rgb;
using rendertest::ScreenPixel;

namespace {

const Rgb RED{255, 0, 0}, BLUE{0, 0, 255}, GREEN{0, 255, 0}, WHITE{255, 255, 255}, BLACK{0, 0, 0},
    YELLOW{255, 255, 0}, CYAN{0, 255, 255}, GREY{64, 64, 64};

// A 20x4 atlas at 4 pixels per unit:
//   "RB" 8x4, left half red, right half blue;  "G" 4x4 green;
//   "W" 4x4, a white ring around black with a 1-pixel border;  "TB" 4x4, top yellow, bottom cyan.
void MakeAtlas(const std::string& dir) {
  rendertest::WritePng(dir + "/test.png", 20, 4, [](int x, int y) -> std::uint32_t {
    if (x < 4) return 0xFF0000FF;
    if (x < 8) return 0x0000FFFF;
    if (x < 12) return 0x00FF00FF;
    if (x < 16) {
      int lx = x - 12;
      return (lx == 0 || lx == 3 || y == 0 || y == 3) ? 0xFFFFFFFF : 0x000000FF;
    }
    return y < 2 ? 0xFFFF00FF : 0x00FFFFFF;
  });
  rendertest::WriteFile(dir + "/test.json", R"({ "image": "test.png", "pixelsPerUnit": 4, "frames": {
    "RB": {"x": 0, "y": 0, "w": 8, "h": 4},
    "G":  {"x": 8, "y": 0, "w": 4, "h": 4},
    "W":  {"x": 12, "y": 0, "w": 4, "h": 4, "border": [1, 1, 1, 1]},
    "TB": {"x": 16, "y": 0, "w": 4, "h": 4} } })");
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App::Reset();
    AssetDatabase::Clear();
    ASSERT_TRUE(Graphics::InitSoftware(200, 200));
    MakeAtlas(atlasDir.String());
    Atlases::LoadAll(atlasDir.String());
    camNode = Node::Create("Camera");
    camNode->SetPosition({0, 0, -10});
    cam = camNode->AddComponent<Camera>();
    cam->orthographicSize = 1;  // 100 pixels per unit
    cam->backgroundColor = Color::From255(64, 64, 64);
  }
  void TearDown() override {
    App::Reset();
    AssetDatabase::Clear();
    Graphics::Shutdown();
  }
  SpriteRenderer* AddSprite(const char* sprite, Vec3 pos = {}) {
    Node* n = Node::Create(sprite);
    n->SetPosition(pos);
    auto* r = n->AddComponent<SpriteRenderer>();
    r->sprite = AssetDatabase::Find<Sprite>(sprite);
    EXPECT_NE(r->sprite, nullptr) << sprite;
    return r;
  }
  void Frame() { RenderSystem::RenderFrame(); }

  testsupport::TempDir atlasDir{"render_atlas"};
  Node* camNode = nullptr;
  Camera* cam = nullptr;
};

TEST_F(RenderTest, SpriteSitsOnItsPivotAndMirrors) {
  // "RB" is 2x1 units: 200x100 pixels around the centre of the screen.
  SpriteRenderer* r = AddSprite("RB");
  struct Case {
    const char* what;
    float scaleX;
    bool flipX;
    Rgb left, right;
  };
  const Case cases[] = {
      {"as drawn", 1, false, RED, BLUE},
      {"negative scale", -1, false, BLUE, RED},
      {"flipX", 1, true, BLUE, RED},
      {"both cancel out", -1, true, RED, BLUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r->GetNode()->SetLocalScale({c.scaleX, 1, 1});
    r->flipX = c.flipX;
    Frame();
    EXPECT_EQ(ScreenPixel(50, 100), c.left);
    EXPECT_EQ(ScreenPixel(150, 100), c.right);
    EXPECT_EQ(ScreenPixel(100, 30), GREY);  // above the sprite: background
    EXPECT_EQ(ScreenPixel(100, 170), GREY);
  }
}

TEST_F(RenderTest, PivotColourAndAlpha) {
  SpriteRenderer* r = AddSprite("G", {0.5f, 0.5f, 0});
  Sprite* g = r->sprite;
  g->pivot = {0, 0};  // bottom-left on the node: covers world [0.5, 1.5] x [0.5, 1.5]
  r->color = {1, 1, 1, 1};
  Frame();
  EXPECT_EQ(ScreenPixel(160, 40), GREEN);
  EXPECT_EQ(ScreenPixel(140, 60), GREY);  // below-left of the node
  r->color = {1, 0, 1, 0.5f};               // tint removes green; half alpha over grey
  Frame();
  EXPECT_TRUE(rendertest::Near(ScreenPixel(160, 40), {32, 32, 32})) << ScreenPixel(160, 40);
  r->color.a = 0;
  Frame();
  EXPECT_EQ(ScreenPixel(160, 40), GREY);
}

TEST_F(RenderTest, CullingMaskHidesLayers) {
  SpriteRenderer* r = AddSprite("G");
  r->GetNode()->SetLayer(LAYER_UI);
  Frame();
  EXPECT_EQ(ScreenPixel(100, 100), GREEN);
  EXPECT_EQ(RenderSystem::LastDrawCount(), 1);
  cam->cullingMask &= ~(1 << LAYER_UI);
  Frame();
  EXPECT_EQ(ScreenPixel(100, 100), GREY);
  EXPECT_EQ(RenderSystem::LastDrawCount(), 0);
  r->GetNode()->SetLayer(0);
  Frame();
  EXPECT_EQ(ScreenPixel(100, 100), GREEN);
}

TEST_F(RenderTest, SortingLayerThenOrderThenDepthThenInsertion) {
  SpriteRenderer* g = AddSprite("G");
  SpriteRenderer* w = AddSprite("W");  // black in the middle
  struct Case {
    const char* what;
    int gLayer, gOrder;
    float gZ;
    int wLayer, wOrder;
    float wZ;
    Rgb centre;
  };
  const Case cases[] = {
      {"same everything: added later on top", 0, 0, 0, 0, 0, 0, BLACK},
      {"higher order in layer on top", 0, 1, 0, 0, 0, 0, GREEN},
      {"layer beats order", 0, 5, 0, 1, 0, 0, BLACK},
      {"nearer z on top", 0, 0, -1, 0, 0, 0, GREEN},
      {"order beats z", 0, 0, -1, 0, 1, 0, BLACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->sortingLayer = c.gLayer;
    g->sortingOrder = c.gOrder;
    g->GetNode()->SetPosition({0, 0, c.gZ});
    w->sortingLayer = c.wLayer;
    w->sortingOrder = c.wOrder;
    w->GetNode()->SetPosition({0, 0, c.wZ});
    Frame();
    EXPECT_EQ(ScreenPixel(100, 100), c.centre);
  }
}

TEST_F(RenderTest, SlicedKeepsBordersAndTiledCropsTheLastTile) {
  cam->orthographicSize = 2;  // 50 pixels per unit
  SpriteRenderer* w = AddSprite("W", {-1, 0, 0});
  w->drawMode = SpriteRenderer::DrawMode::Sliced;
  w->size = {1.5f, 3};  // the 1-pixel border is 0.25 units: 12.5 screen pixels
  SpriteRenderer* t = AddSprite("TB", {1, 0, 0});
  t->drawMode = SpriteRenderer::DrawMode::Tiled;
  t->size = {1, 2.5f};  // two whole tiles and the bottom half of a third
  Frame();
  // Sliced: world x in [-1.75, -0.25] -> pixels [12.5, 87.5]; y in [-1.5, 1.5] -> [25, 175].
  EXPECT_EQ(ScreenPixel(16, 100), WHITE);
  EXPECT_EQ(ScreenPixel(30, 100), BLACK);
  EXPECT_EQ(ScreenPixel(84, 100), WHITE);
  EXPECT_EQ(ScreenPixel(50, 28), WHITE);
  EXPECT_EQ(ScreenPixel(50, 40), BLACK);
  EXPECT_EQ(ScreenPixel(50, 172), WHITE);
  // Tiled: world y from -1.25 (pixel 162.5) up to 1.25 (pixel 37.5), one tile per 50 pixels.
  EXPECT_EQ(ScreenPixel(150, 150), CYAN);    // tile 0, bottom half
  EXPECT_EQ(ScreenPixel(150, 120), YELLOW);  // tile 0, top half
  EXPECT_EQ(ScreenPixel(150, 100), CYAN);    // tile 1, bottom half
  EXPECT_EQ(ScreenPixel(150, 75), YELLOW);
  EXPECT_EQ(ScreenPixel(150, 42), CYAN);     // the cropped third tile shows its bottom half only
  EXPECT_EQ(ScreenPixel(150, 30), GREY);
}

// Fills a rect in screen space; records the cameras it was drawn for.
class Filler : public ScreenDrawer {
 public:
  Filler(Camera* c, int order, int layer, Rect r, Color col) : cam(c), order(order), layer(layer), rect(r), color(col) {}
  int DrawOrder() const override { return order; }
  int DrawLayer() const override { return layer; }
  Camera* DrawCamera() const override { return cam; }
  void DrawScreen(Camera*) override {
    ++draws;
    Graphics::FillRect(rect, color);
  }
  Camera* cam;
  int order, layer;
  Rect rect;
  Color color;
  int draws = 0;
};

TEST_F(RenderTest, ScreenDrawersFollowTheirCameraThenOverlays) {
  AddSprite("G");  // world content of the first camera
  Filler late(cam, 2, 0, {0, 0, 100, 200}, Color::From255(255, 0, 0));
  Filler early(cam, 1, 0, {0, 0, 200, 200}, Color::From255(0, 0, 255));
  Filler ui(cam, 3, LAYER_UI, {0, 150, 200, 50}, Color::From255(255, 255, 0));
  Filler overlay(nullptr, -100, 0, {150, 0, 50, 200}, Color::From255(255, 255, 255));
  for (Filler* f : {&late, &early, &ui, &overlay}) RenderSystem::AddScreenDrawer(f);

  Frame();
  EXPECT_EQ(ScreenPixel(50, 100), RED);    // order 2 over order 1
  EXPECT_EQ(ScreenPixel(120, 100), BLUE);  // screen drawers over the world sprite
  EXPECT_EQ(ScreenPixel(50, 180), YELLOW);
  EXPECT_EQ(ScreenPixel(180, 100), WHITE);  // overlay after every camera, whatever its order

  // Screenshots without the interface: the UI layer bit cleared.
  cam->cullingMask &= ~(1 << LAYER_UI);
  Frame();
  EXPECT_EQ(ScreenPixel(50, 180), RED);
  EXPECT_EQ(ui.draws, 1);

  // A second camera that clears covers the first camera's drawers, not the overlay.
  Camera* second = Node::Create("Second")->AddComponent<Camera>();
  second->depth = 1;
  second->backgroundColor = Color::Black();
  Frame();
  EXPECT_EQ(ScreenPixel(50, 100), BLACK);
  EXPECT_EQ(ScreenPixel(180, 100), WHITE);
  second->clear = false;
  Frame();
  EXPECT_EQ(ScreenPixel(50, 100), RED);
  for (Filler* f : {&late, &early, &ui, &overlay}) RenderSystem::RemoveScreenDrawer(f);
  Frame();
  EXPECT_EQ(ScreenPixel(100, 100), GREEN);
}

// World content that is a plain rectangle of screen pixels.
class BoxRenderer : public WorldRenderer {
 public:
  BoxRenderer(Rect r, Color c) : node(Node::Create("Box")), rect(r), color(c) { RenderSystem::AddWorldRenderer(this); }
  ~BoxRenderer() override { RenderSystem::RemoveWorldRenderer(this); }
  int SortingLayer() const override { return 0; }
  int SortingOrder() const override { return 0; }
  const Node* RenderNode() const override { return node; }
  void Draw(const Camera&) override { Graphics::FillRect(rect, color); }
  Node* node;
  Rect rect;
  Color color;
};

// A camera pass drawing the chromatic aberration of its camera's world.
class AberrationPass : public CameraPass {
 public:
  explicit AberrationPass(Camera* c) : cam(c) {}
  Camera* PassCamera() const override { return cam; }
  bool PassActive() const override { return offset > 0; }
  void ApplyPass(SDL_Texture* frame) override {
    ++applied;
    DrawChromaticAberration(frame, offset);
  }
  Camera* cam;
  float offset = 0;
  int applied = 0;
};

TEST_F(RenderTest, ChromaticAberrationPullsRedLeftAndBlueRightUnderTheScreenDrawers) {
  // A white box with a black middle, 100 pixels wide, over grey.
  BoxRenderer box({50, 50, 100, 100}, Color::White());
  BoxRenderer middle({75, 75, 50, 50}, Color::Black());
  Filler ui(cam, 1, LAYER_UI, {0, 0, 20, 20}, Color::White());
  RenderSystem::AddScreenDrawer(&ui);
  AberrationPass pass(cam);
  RenderSystem::AddCameraPass(&pass);
  Frame();
  EXPECT_EQ(pass.applied, 0) << "an idle pass leaves the camera drawing straight to the screen";
  const Rgb plainLeft = ScreenPixel(45, 100), plainRight = ScreenPixel(155, 100);
  EXPECT_EQ(plainLeft, GREY);
  EXPECT_EQ(plainRight, GREY);

  pass.offset = 10;
  Frame();
  EXPECT_EQ(pass.applied, 1);
  struct Case {
    int x;
    Rgb want;
    const char* why;
  };
  const Case cases[] = {
      {45, {255, 64, 64}, "red of the ring's left edge, pulled out to the left"},
      {55, {255, 255, 64}, "inside the left edge: the blue of the grey beside it"},
      {145, {64, 255, 255}, "inside the right edge: the red of the grey beside it"},
      {155, {64, 64, 255}, "blue of the ring's right edge, pushed out to the right"},
      {100, {0, 0, 0}, "the black middle keeps its colour"},
      {2, GREY, "the left edge repeats: no column without blue"},
      {197, GREY, "the right edge repeats: no column without red"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenPixel(c.x, 100), c.want) << c.x << ": " << c.why;
  EXPECT_EQ(ScreenPixel(10, 10), WHITE) << "screen drawers come after the pass";
  EXPECT_EQ(ScreenPixel(22, 10), GREY) << "and are not pulled apart";

  pass.offset = 0;
  Frame();
  EXPECT_EQ(ScreenPixel(45, 100), plainLeft);
  EXPECT_EQ(ScreenPixel(155, 100), plainRight);
  RenderSystem::RemoveCameraPass(&pass);
  RenderSystem::RemoveScreenDrawer(&ui);
}

TEST_F(RenderTest, FramesDrawInTheRenderPhaseUnlessTurnedOff) {
  RegisterRenderSystem();
  RegisterRenderSystem();  // again: still one draw per frame
  SpriteRenderer* g = AddSprite("G");
  Filler counter(nullptr, 0, 0, {0, 0, 1, 1}, Color::Black());
  RenderSystem::AddScreenDrawer(&counter);
  App::Step();
  EXPECT_EQ(counter.draws, 1);
  EXPECT_EQ(ScreenPixel(100, 100), GREEN);
  RenderSystem::SetDrawEveryFrame(false);
  g->GetNode()->SetActive(false);
  App::Step();
  EXPECT_EQ(ScreenPixel(100, 100), GREEN);  // the last drawn frame stays
  RenderSystem::RenderFrame();              // drawn on demand (a screenshot)
  EXPECT_EQ(ScreenPixel(100, 100), GREY);
  EXPECT_EQ(counter.draws, 2);
  RenderSystem::RemoveScreenDrawer(&counter);
  App::Reset();
  EXPECT_TRUE(RenderSystem::DrawsEveryFrame());
}

TEST_F(RenderTest, NestedClipsIntersect) {
  Graphics::Clear(Color::Black());
  Graphics::PushClip({0, 0, 120, 200});
  Graphics::PushClip({80, 0, 120, 100});
  Graphics::FillRect({0, 0, 200, 200}, Color::White());
  Graphics::PopClip();
  Graphics::FillRect({0, 150, 200, 50}, Color::From255(255, 0, 0));
  Graphics::PopClip();
  Graphics::Present();
  EXPECT_EQ(ScreenPixel(100, 50), WHITE);
  EXPECT_EQ(ScreenPixel(60, 50), BLACK);   // outside the inner clip
  EXPECT_EQ(ScreenPixel(140, 50), BLACK);  // outside the outer clip
  EXPECT_EQ(ScreenPixel(100, 120), BLACK);
  EXPECT_EQ(ScreenPixel(60, 180), RED);    // the outer clip again after the pop
  EXPECT_EQ(ScreenPixel(160, 180), BLACK);
}

TEST_F(RenderTest, ScreenHelpersDrawSlicedAndFlipped) {
  Graphics::Clear(Color::From255(64, 64, 64));
  const Sprite& w = *AssetDatabase::Find<Sprite>("W");
  DrawSliced(w, {0, 0, 200, 100}, Color::White(), 10);  // borders 10 pixels wide
  DrawSprite(*AssetDatabase::Find<Sprite>("RB"), {0, 100, 200, 50}, Color::White(), true);
  DrawSprite(*AssetDatabase::Find<Sprite>("TB"), {0, 150, 200, 50}, Color::White(), false, true);
  EXPECT_EQ(ScreenPixel(5, 50), WHITE);
  EXPECT_EQ(ScreenPixel(15, 50), BLACK);
  EXPECT_EQ(ScreenPixel(100, 5), WHITE);
  EXPECT_EQ(ScreenPixel(100, 95), WHITE);
  EXPECT_EQ(ScreenPixel(100, 85), BLACK);
  EXPECT_EQ(ScreenPixel(50, 125), BLUE);    // flipped: blue on the left
  EXPECT_EQ(ScreenPixel(150, 125), RED);
  EXPECT_EQ(ScreenPixel(100, 160), CYAN);   // flipped vertically: cyan on top
  EXPECT_EQ(ScreenPixel(100, 190), YELLOW);
}

TEST_F(RenderTest, FrameSavedAsPngReadsBack) {
  AddSprite("RB", {0, 0.5f, 0});
  AddSprite("TB", {0, -0.5f, 0});
  Frame();
  SDL_Surface* shot = Graphics::Capture();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 200);
  EXPECT_EQ(shot->h, 200);
  testsupport::TempDir pngDir("render_png");
  std::string path = (pngDir / "frame.png").string();
  ASSERT_TRUE(Graphics::SavePNG(shot, path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  for (auto [x, y] : {std::pair{50, 25}, {150, 25}, {100, 120}, {100, 170}, {5, 5}})
    EXPECT_EQ(rendertest::PixelAt(rgb, x, y), rendertest::PixelAt(shot, x, y)) << x << "," << y;
  EXPECT_EQ(rendertest::PixelAt(rgb, 50, 25), RED);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(shot);
  EXPECT_FALSE(Graphics::SavePNG(nullptr, path));
}

TEST_F(RenderTest, TexturesOfAnEarlierRendererAreSkippedNotUsed) {
  SpriteRenderer* r = AddSprite("G");
  ASSERT_TRUE(Graphics::IsLive(r->sprite->texture.get()));
  ASSERT_TRUE(Graphics::InitSoftware(200, 200));  // the old renderer and its textures are gone
  EXPECT_FALSE(Graphics::IsLive(r->sprite->texture.get()));
  Frame();
  EXPECT_EQ(ScreenPixel(100, 100), GREY);
  r->sprite->texture.reset();  // must not free what the old renderer freed
}

// The memory of the old renderer's textures is reused by the new one's: a texture still held from
// before must not pass for the new texture that landed at its address.
TEST_F(RenderTest, NewTexturesNeverPassForOnesOfAnEarlierRenderer) {
  SpriteRenderer* r = AddSprite("G");
  ASSERT_TRUE(Graphics::IsLive(r->sprite->texture.get()));  // made by the first renderer
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
  std::vector<TexturePtr> old, fresh;
  for (int i = 0; i < 64; ++i) old.push_back(Graphics::CreateTexture(red));
  ASSERT_TRUE(Graphics::InitSoftware(200, 200));
  for (int i = 0; i < 128; ++i) fresh.push_back(Graphics::CreateTexture(red));
  SDL_FreeSurface(red);
  int passing = 0;
  for (auto& t : old) passing += Graphics::IsLive(t.get());
  EXPECT_EQ(passing, 0);
  Frame();
  EXPECT_EQ(ScreenPixel(100, 100), GREY) << "the old green sprite draws nothing, not a new red texture";
  old.clear();
  r->sprite->texture.reset();
  for (auto& t : fresh) EXPECT_TRUE(Graphics::IsLive(t.get()));
}

}  // namespace
