// One frame of the engine loop in steady state: nodes whose components do a little Update work,
// and tweens that keep finishing and being replaced, as they do in play.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocCounter.h"
#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// Climbs and sways like an enemy: a few transform reads and writes per frame.
class Climber : public Component {
 public:
  float speed = 1;
  float phase = 0;
  void Update() override {
    Node* n = GetNode();
    Vec3 p = n->LocalPosition();
    p.y += speed * Time::DeltaTime;
    if (p.y > 10) p.y = -10;
    p.x = std::sin(float(Time::TimeSinceStart) + phase);
    n->SetLocalPosition(p);
  }
};

// Starts the next tween of a node when its last one completes: moves, scales, turns, punches,
// value tweens and small sequences in turn, with assorted lengths, so slots are reused all the time.
void NextTween(Node* n, int kind) {
  float d = Random::Float(0.2f, 1.0f);
  auto again = [n, kind] { NextTween(n, (kind + 1) % 6); };
  switch (kind) {
    case 0: Tweens::LocalMoveX(n, Random::Float(-2, 2), d).OnComplete(again); break;
    case 1: Tweens::Scale(n, Random::Float(0.5f, 1.5f), d).SetEase(Ease::OutBack).OnComplete(again); break;
    case 2: Tweens::RotateBy(n, 360, d).SetEase(Ease::Linear).SetId("spin").OnComplete(again); break;
    case 3: Tweens::PunchScale(n, {0.2f, 0.2f, 0.2f}, d, 5, 1).OnComplete(again); break;
    case 4:
      Tweens::Value(0, 1, d, [n](float v) { n->SetLayer(int(v * 4)); }).SetUpdate(true).OnComplete(again);
      break;
    default:
      Tweens::NewSequence()
          .Append(Tweens::LocalMoveY(n, 1, d * 0.5f))
          .AppendInterval(d * 0.25f)
          .AppendCallback(again)
          .SetTarget(n);
      break;
  }
}

void BM_EngineFrame(benchmark::State& state) {
  const int nodes = int(state.range(0));
  const int tweens = int(state.range(1));
  App::Reset();
  Random::Seed(42);
  Tweens::SetCapacity(tweens * 2, tweens / 4);
  for (int i = 0; i < nodes; ++i) {
    auto* c = Node::Create("climber")->AddComponent<Climber>();
    c->speed = Random::Float(0.5f, 2);
    c->phase = float(i);
  }
  for (int i = 0; i < tweens; ++i) NextTween(Node::Create("tweened"), i % 6);
  App::Step(600);  // warm-up: every pool and list reaches its working size

  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) App::Step(1);
  std::uint64_t allocations = bench::AllocationCount() - before;

  state.counters["allocs_per_iter"] = double(allocations) / double(state.iterations());
  state.counters["active_tweens"] = Tweens::ActiveCount();
  state.SetLabel(std::to_string(nodes) + " nodes, " + std::to_string(tweens) + " tweens");
  App::Reset();
}

}  // namespace

BENCHMARK(BM_EngineFrame)->Args({1000, 500})->Args({1000, 0})->Args({0, 500})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
