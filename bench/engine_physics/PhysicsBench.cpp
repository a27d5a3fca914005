// One physics step of a busy field: 200 kinematic triggers moved by their transforms every step
// and 50 dynamic bodies (half climbing by transform with gravity off, half falling), trigger
// contacts delivered to a handler. Reports time and heap allocations per step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "AllocCounter.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace engine;

constexpr float DT = 0.02f;
constexpr int TRIGGERS = 200;
constexpr int BODIES = 50;

class Counter : public Component {
 public:
  static inline long hits = 0;
  void OnTriggerEnter2D(Collider2D*) override { ++hits; }
};

struct Field {
  std::vector<Node*> triggers;
  std::vector<Node*> climbers;
  std::vector<Node*> fallers;
  float t = 0;

  Field() {
    App::Reset();
    RegisterPhysics();
    // As in the game: skill objects strike enemies, enemies pass through each other.
    Physics2D::LoadLayerMatrixFromString(R"({"meetOnly": {"7": [9]}, "ignore": [[9, 9]]})", "bench");
    for (int i = 0; i < TRIGGERS; ++i) {
      Node* n = Node::Create("skill");
      n->SetLayer(7);
      auto* rb = n->AddComponent<Rigidbody2D>();
      rb->SetBodyType(RigidbodyType2D::Kinematic);
      auto* box = n->AddComponent<BoxCollider2D>();
      box->SetSize({0.4f, 0.4f});
      box->SetIsTrigger(true);
      n->AddComponent<Counter>();
      triggers.push_back(n);
    }
    for (int i = 0; i < BODIES; ++i) {
      Node* n = Node::Create("enemy");
      n->SetLayer(9);
      n->SetPosition({-6.0f + 12.0f * float(i % 10) / 9.0f, -8.0f + 16.0f * float(i / 10) / 4.0f, 0});
      if (i % 2) n->SetLocalScale({-1, 1, 1});
      auto* rb = n->AddComponent<Rigidbody2D>();
      rb->SetGravityScale(i % 2 ? 0.0f : 1.0f);
      auto* box = n->AddComponent<BoxCollider2D>();
      box->SetSize({0.8f, 1.0f});
      box->SetOffset({0.1f, 0});
      n->AddComponent<Counter>();
      (i % 2 ? climbers : fallers).push_back(n);
    }
    MoveAll();
  }
  ~Field() { App::Reset(); }

  void MoveAll() {
    t += DT;
    for (size_t i = 0; i < triggers.size(); ++i) {
      float phase = float(i) * 0.37f;
      float r = 1.0f + float(i % 7);
      triggers[i]->SetPosition({r * std::cos(t * 1.3f + phase), r * std::sin(t * 1.7f + phase), 0});
      triggers[i]->SetLocalRotation(t * 90.0f + float(i));
    }
    for (Node* n : climbers) {
      Vec3 p = n->Position();
      p.y += 2.0f * DT;
      if (p.y > 9) p.y = -9;
      n->SetPosition(p);
    }
    for (Node* n : fallers) {
      Vec3 p = n->Position();
      if (p.y < -9) {
        n->SetPosition({p.x, 9, 0});
        n->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
      }
    }
  }
  void Step() {
    MoveAll();
    Physics2D::Simulate(DT);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Field field;
  for (int i = 0; i < 500; ++i) field.Step();  // pools and buffers reach their working size
  // Read inside the loop, so that the benchmark framework's own start and stop are not counted.
  // The counter sees Box2D's own mallocs (b2Alloc) too.
  std::uint64_t allocs0 = 0, allocs1 = 0;
  long hits0 = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    if (steps == 0) {
      allocs0 = bench::AllocationCount();
      hits0 = Counter::hits;
    }
    field.Step();
    ++steps;
    allocs1 = bench::AllocationCount();
  }
  double n = double(steps);
  state.counters["allocs_per_iter"] = double(allocs1 - allocs0) / n;
  state.counters["trigger_calls_per_step"] = double(Counter::hits - hits0) / n;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
