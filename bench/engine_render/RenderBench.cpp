// Frame costs of the drawing path on the software surface (the headless runs), of animators
// and particle trails, and of the input step, with heap allocations per frame.
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AllocCounter.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/ChromaticAberration.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// A 256x128 atlas of two 128x128 frames, written once to a temp folder.
void LoadBenchAtlas() {
  // Google Benchmark may call a benchmark function several times while it settles the iteration
  // count, so Setup comes here often. The atlas is made only while bench_a cannot be found in the
  // database.
  if (AssetDatabase::Find<Sprite>("bench_a")) return;
  // The process id in the folder name keeps two runs at the same time from writing and deleting
  // each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("render_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 128, 32, SDL_PIXELFORMAT_RGBA8888);
  // The checker has 16-pixel squares, and the low byte of an RGBA8888 value is its alpha. Pixel
  // (16, 0) gives 1 and is opaque, while pixel (0, 0) gives 0 and has alpha 0x80, so the sprites
  // need blending. The pitch is in bytes, hence the division by 4.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = ((x / 16 + y / 16) % 2) ? 0xE0A040FF : 0x4080E080;
  IMG_SavePNG(s, (dir / "bench.png").c_str());
  SDL_FreeSurface(s);
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the JSON
  // is complete on disk before LoadAll reads the folder.
  std::ofstream(dir / "bench.json") << R"({ "image": "bench.png", "pixelsPerUnit": 100, "frames": {
      "bench_a": {"x": 0, "y": 0, "w": 128, "h": 128},
      "bench_b": {"x": 128, "y": 0, "w": 128, "h": 128, "border": [20, 20, 20, 20]} } })";
  Atlases::LoadAll(dir.string());
  std::filesystem::remove_all(dir);
}

void Setup() {
  App::Reset();
  if (!Graphics::IsReady()) Graphics::InitSoftware(540, 960);
  LoadBenchAtlas();
  Node* cam = Node::Create("Camera");
  cam->SetPosition({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize = 4.8f;
}

// The argument is the number of sprites. With 0 only the fixed cost of a frame is timed, which can
// be set against the runs with 50 and 200.
void BM_RenderFrameSprites(benchmark::State& state) {
  Setup();
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) {
    Node* node = Node::Create("S");
    // The positions repeat every 45 sprites, so larger counts pile up and overdraw. For i = 7 the
    // position is (0, 3, 1).
    node->SetPosition({float(i % 5) - 2, float(i % 9) - 4, float(i % 3)});
    node->SetLocalScale({(i % 2) ? -1.0f : 1.0f, 1, 1});
    auto* r = node->AddComponent<SpriteRenderer>();
    r->sprite = AssetDatabase::Find<Sprite>(i % 4 == 0 ? "bench_b" : "bench_a");
    // Every fourth sprite is sliced and uses bench_b, the frame with a border. Its 2x1 size
    // differs from the natural 1.28x1.28 (128 pixels at 100 per unit), so the slices really
    // stretch.
    if (i % 4 == 0) {
      r->drawMode = SpriteRenderer::DrawMode::Sliced;
      r->size = {2, 1};
    }
    // Orders cycle through 0 to 6, so creation order is not sorting order.
    r->sortingOrder = i % 7;
  }
  // One frame runs before the counter is read, which keeps first-frame allocations out of the
  // figure.
  RenderSystem::RenderFrame();
  auto a0 = bench::AllocationCount();
  for (auto _ : state) {
    RenderSystem::RenderFrame();
    Graphics::Present();
  }
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - a0) / double(state.iterations());
  App::Reset();
}
BENCHMARK(BM_RenderFrameSprites)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Animators with looping clips and events, and trails emitting by distance: the frame step
// without drawing.
// The chromatic-aberration pass of a camera (its world drawn offscreen, then four additive quads
// per channel to the screen): the same 50 sprites as above, pass off (0) and on (1).
class BenchAberration : public CameraPass {
 public:
  // Not owned: it points at the camera that Setup creates, so it is set after Setup and is of no
  // use after App::Reset.
  Camera* cam = nullptr;
  bool on = false;
  Camera* PassCamera() const override { return cam; }
  bool PassActive() const override { return on; }
  void ApplyPass(SDL_Texture* frame) override { DrawChromaticAberration(frame, 5.4f); }
};

void BM_ChromaticAberrationPass(benchmark::State& state) {
  Setup();
  for (int i = 0; i < 50; ++i) {
    Node* node = Node::Create("S");
    node->SetPosition({float(i % 5) - 2, float(i % 9) - 4, 0});
    node->AddComponent<SpriteRenderer>()->sprite = AssetDatabase::Find<Sprite>("bench_a");
  }
  BenchAberration pass;
  pass.cam = Camera::Main();
  pass.on = state.range(0) != 0;
  // The pass is registered for both arguments and only its on flag differs, so the two timings
  // compare the pass itself. The render system is given the address of a local, which is why the
  // pass is removed before the function returns.
  RenderSystem::AddCameraPass(&pass);
  RenderSystem::RenderFrame();
  auto a0 = bench::AllocationCount();
  for (auto _ : state) {
    RenderSystem::RenderFrame();
    Graphics::Present();
  }
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - a0) / double(state.iterations());
  RenderSystem::RemoveCameraPass(&pass);
  App::Reset();
}
BENCHMARK(BM_ChromaticAberrationPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AnimatorsAndTrails(benchmark::State& state) {
  Setup();
  // The clip and the controller are owned by this function, and the animators refer to them by raw
  // pointer. Both must outlive the nodes, so App::Reset runs before they go out of scope.
  auto clip = std::make_unique<AnimationClip>();
  clip->Name = "bench_clip";
  clip->length = 0.5f;
  clip->loop = true;
  clip->sprites = {AssetDatabase::Find<Sprite>("bench_a"), AssetDatabase::Find<Sprite>("bench_b")};
  // Times pair with the sprites above: bench_a from 0 and bench_b from 0.25, so each shows for
  // half of the 0.5 s loop.
  clip->spriteTimes = {0, 0.25f};
  // The curve starts and ends at 0, so the loop closes without a jump.
  clip->positionY = {{{0, 0, 0, 0}, {0.25f, 0.2f, 0, 0}, {0.5f, 0, 0, 0}}};
  auto ctl = std::make_unique<AnimatorController>();
  ctl->Name = "bench_ctl";
  ctl->states = {"Idle", "Move"};
  ctl->clips = {clip.get(), clip.get()};
  ctl->bools = {"Move"};
  ctl->transitions = {"Idle -> Move: Move", "Move -> Idle: !Move"};
  const int n = int(state.range(0));
  std::vector<Node*> trails;
  for (int i = 0; i < n; ++i) {
    Node* node = Node::Create("A");
    node->AddComponent<SpriteRenderer>();
    node->AddComponent<Animator>()->controller = ctl.get();
    if (i % 10 == 0) {
      Node* t = Node::Create("Trail");
      auto* p = t->AddComponent<ParticleSystem>();
      // With no emission over time, particles come from movement alone: a step of 0.15 units at 20
      // per unit is 3 particles a frame.
      p->rateOverTime = 0;
      p->rateOverDistance = 20;
      p->lifetime = 0.5f;
      trails.push_back(t);
    }
  }
  App::Step(120);  // particle pools reach their steady size
  float y = 0;
  auto a0 = bench::AllocationCount();
  for (auto _ : state) {
    // The trails climb by 0.15 until y has passed 4, then start again from -4.
    y = y > 4 ? -4 : y + 0.15f;
    for (Node* t : trails) t->SetPosition({0, y, 0});
    App::Step();
  }
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - a0) / double(state.iterations());
  App::Reset();
}
BENCHMARK(BM_AnimatorsAndTrails)->Arg(100)->Unit(benchmark::kMicrosecond);

// The pointer is pressed once and stays down, so each iteration is a drag. One move is processed
// before the counter is read, to leave out what the first move allocates.
void BM_InputStep(benchmark::State& state) {
  App::Reset();
  Input::Reset();
  Input::InjectPointerDown({100, 100});
  Input::Update();
  float x = 100;
  Input::InjectPointerMove({x, 100});
  Input::Update();
  auto a0 = bench::AllocationCount();
  for (auto _ : state) {
    x += 1;
    Input::InjectPointerMove({x, 100});
    Input::Update();
    benchmark::DoNotOptimize(Input::GetTouch(0));
  }
  state.counters["allocs_per_iter"] = double(bench::AllocationCount() - a0) / double(state.iterations());
}
BENCHMARK(BM_InputStep);

}  // namespace

BENCHMARK_MAIN();
