// The bus is raised many times per frame (every strike, hurt and move); the save store is
// written at run ends and menu actions.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "src/core/EventManager.h"
#include "src/progress/SaveManager.h"

namespace {

// The handler does next to nothing, so the time measured is that of the bus.
struct Listener {
  int hits = 0;
  void OnAttack() { ++hits; }
};

void BM_EventManagerDo(benchmark::State& state) {
  EventManager::Clear();
  // The vector gets its full size before the addresses of its elements are registered. Growing it
  // later would move the listeners and leave the bus with dangling pointers.
  std::vector<Listener> listeners(10);
  for (Listener& l : listeners) EventManager::Add(GameEvent::Attack, &l, &Listener::OnAttack);
  EventManager::Do(GameEvent::Attack);  // warm
  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) EventManager::Do(GameEvent::Attack);
  state.counters["allocs_per_iter"] =
      double(bench::AllocationCount() - before) / double(state.iterations());
  benchmark::DoNotOptimize(listeners[0].hits);
  // The bus is shared by the whole process and holds pointers to these locals, so it is emptied
  // before they are destroyed.
  EventManager::Clear();
}
BENCHMARK(BM_EventManagerDo);

// Pooled enemies register when they are handed out and unregister when they go back.
void BM_EventManagerAddRemove(benchmark::State& state) {
  EventManager::Clear();
  std::vector<Listener> listeners(30);
  for (Listener& l : listeners) EventManager::Add(GameEvent::GameStart, &l, &Listener::OnAttack);
  Listener extra;
  EventManager::Add(GameEvent::GameStart, &extra, &Listener::OnAttack);  // warm: room for one more
  EventManager::Remove(GameEvent::GameStart, &extra, &Listener::OnAttack);
  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    // Each iteration removes what it added, so the list is back at 30 listeners and its size does
    // not drift with the iteration count.
    EventManager::Add(GameEvent::GameStart, &extra, &Listener::OnAttack);
    EventManager::Remove(GameEvent::GameStart, &extra, &Listener::OnAttack);
  }
  state.counters["allocs_per_iter"] =
      double(bench::AllocationCount() - before) / double(state.iterations());
  EventManager::Clear();
}
BENCHMARK(BM_EventManagerAddRemove);

void BM_SaveAsset60Keys(benchmark::State& state) {
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/polestrike-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  // The directory is set before the load, so loading and saving both use the temporary folder.
  SaveManager::SetDirectory(tmpl);
  SaveManager::Reset();
  SaveManager::LoadAsset();
  // Twenty keys of each type: key 3 holds the integer 51, key 4 the float 1.48 and key 5 a string
  // with separators.
  for (int i = 0; i < 60; ++i) {
    std::string key = "KEY" + std::to_string(i);
    if (i % 3 == 0)
      SaveManager::Save(key, i * 17);
    else if (i % 3 == 1)
      SaveManager::Save(key, i * 0.37f);
    else
      SaveManager::Save(key, "name&12&34|other&56&78");
  }
  SaveManager::SaveAsset();  // warm: directory made
  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(SaveManager::SaveAsset());
  state.counters["allocs_per_iter"] =
      double(bench::AllocationCount() - before) / double(state.iterations());
  SaveManager::Reset();
  SaveManager::SetDirectory("");
  // With an error code remove_all does not throw if the cleanup fails.
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
}
BENCHMARK(BM_SaveAsset60Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
