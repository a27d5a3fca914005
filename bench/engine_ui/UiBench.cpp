// A full UI frame on the software surface (the headless runs): 500 images and 100 labels on one
// canvas, with the event system, layout and drawing, reporting heap allocations and label
// renders per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AllocCounter.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"

using namespace engine;

namespace {

// A 64x64 checker with a 16-pixel border for nine-slicing.
Sprite* BenchSprite() {
  // BuildScreen clears the database first, so the sprite is built anew for each screen. The lookup
  // only matters for a second call without a clear.
  if (auto* s = AssetDatabase::Find<Sprite>("ui_bench")) return s;
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      static_cast<Uint32*>(surf->pixels)[y * (surf->pitch / 4) + x] = ((x / 8 + y / 8) % 2) ? 0xE0A040FF : 0x4080E0C0;
  auto sp = std::make_unique<Sprite>();
  sp->Name = "ui_bench";
  sp->texture = Graphics::CreateTexture(surf);
  SDL_FreeSurface(surf);
  sp->atlasWidth = sp->atlasHeight = 64;
  sp->rect = {0, 0, 64, 64};
  // A border of 16 on all sides leaves a 32x32 centre to stretch.
  for (float& b : sp->border) b = 16;
  // The database takes ownership. The returned pointer is borrowed and must not be used after
  // AssetDatabase::Clear.
  return static_cast<Sprite*>(AssetDatabase::Add(std::move(sp)));
}

RectTransform* Place(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
  Node* n = Node::Create(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return rt;
}

// Starts from an empty app, database and input state, so repeated calls build the same screen,
// while the software surface is made once and kept. The returned labels belong to their nodes and
// are valid until the next App::Reset.
std::vector<Text*> BuildScreen() {
  App::Reset();
  AssetDatabase::Clear();
  Input::Reset();
  RegisterInputSystem();
  RegisterRenderSystem();
  RegisterUiSystem();
  if (!Graphics::IsReady()) Graphics::InitSoftware(540, 960);
  Sprite* sprite = BenchSprite();
  Node* root = Node::Create("Canvas");
  root->SetLayer(5);
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  for (int i = 0; i < 500; ++i) {
    // Twenty columns run from -494 to 494 and 25 rows from -860 to 820. For i = 21 the position is
    // (-442, -790). The 52-unit step leaves 4 units between images 48 wide.
    Vec2 pos{float(i % 20) * 52 - 494, float(i / 20) * 70 - 860};
    auto* img = Place(root, "Image", pos, {48, 48})->GetNode()->AddComponent<Image>();
    img->sprite = sprite;
    // The images split evenly into four kinds, 125 each: default type, sliced, radially filled to
    // 70%, and a plain colour without a sprite.
    switch (i % 4) {
      case 1: img->type = Image::Type::Sliced; break;
      case 2:
        img->type = Image::Type::Filled;
        img->fillMethod = Image::FillMethod::Radial360;
        img->fillAmount = 0.7f;
        break;
      case 3: img->sprite = nullptr; img->color = {0.2f, 0.8f, 0.4f, 0.8f}; break;
      default: break;
    }
  }
  std::vector<Text*> labels;
  for (int i = 0; i < 100; ++i) {
    // Four columns from -390 to 390 share the row spacing of the images, so the labels lie over
    // them.
    Vec2 pos{float(i % 4) * 260 - 390, float(i / 4) * 70 - 860};
    auto* t = Place(root, "Label", pos, {250, 60})->GetNode()->AddComponent<Text>();
    t->fontSize = 32;
    // The texts cover plain digits, colour and size tags, and Chinese characters. The labels with
    // i divisible by 3 hold the scores, which BM_UiFrame relies on when it changes them.
    switch (i % 3) {
      case 0: t->SetText("Score " + std::to_string(1000 + i)); break;
      case 1: t->SetText("2/<#008080><size=120%>5"); break;
      default: t->SetText("分数 " + std::to_string(i)); break;
    }
    if (i % 10 == 0) t->SetGradient(true);
    labels.push_back(t);
  }
  return labels;
}

// Arg: labels whose text changes every frame (a running score).
void BM_UiFrame(benchmark::State& state) {
  std::vector<Text*> labels = BuildScreen();
  const int changing = int(state.range(0));
  int tick = 0;
  auto change = [&] {
    ++tick;
    // Steps of 3 pick the score labels: 10 changing labels are indices 0 to 27. With 100 labels
    // the argument can be at most 34, as index 99 is the last. Each tick adds 7 to the number, so
    // the text differs from the frame before.
    for (int i = 0; i < changing; ++i) labels[size_t(i * 3)]->SetText("Score " + std::to_string(tick * 7 + i));
  };
  for (int i = 0; i < 30; ++i) {
    change();
    App::Step();
  }
  auto a0 = bench::AllocationCount();
  // The render count is a running total, so the warm-up renders are subtracted below.
  auto r0 = Text::TotalRenderCount();
  for (auto _ : state) {
    if (changing) change();
    App::Step();
  }
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - a0) / double(state.iterations());
  state.counters["label_renders_per_iter"] = double(Text::TotalRenderCount() - r0) / double(state.iterations());
  App::Reset();
}
BENCHMARK(BM_UiFrame)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

// A finger dragging over the screen: every frame hits the pointer against all 600 elements. The
// pointer goes straight to the event system, so the figures are the UI's own.
void BM_UiFrameWithPointer(benchmark::State& state) {
  BuildScreen();
  // The press comes before the moves, so they count as a drag, and pointer 1 is released again
  // after the loop.
  EventSystem::PointerDown(1, {20, 480});
  float x = 20;
  auto frame = [&] {
    // A sweep visits 70 positions, from 20 to 503 in steps of 7, and then returns to 20, inside
    // the 540-pixel width.
    x = x > 500 ? 20 : x + 7;
    EventSystem::PointerMove(1, {x, 480});
    App::Step();
  };
  for (int i = 0; i < 30; ++i) frame();
  auto a0 = bench::AllocationCount();
  for (auto _ : state) frame();
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - a0) / double(state.iterations());
  EventSystem::PointerUp(1, {x, 480});
  App::Reset();
}
BENCHMARK(BM_UiFrameWithPointer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
