// Reading a leaderboard reply on the main thread: the rank screen must never stall a frame, so a
// reply as large as the client accepts (16 MiB) is read in well under a frame whatever it holds.
#include <benchmark/benchmark.h>

#include <string>

#include "src/progress/RankData.h"

namespace {

constexpr size_t REPLY_LIMIT = 16u << 20;

std::string Reply(bool valid) {
  std::string body;
  for (int i = 0; body.size() < REPLY_LIMIT - 64; ++i)
    body += valid ? "Player" + std::to_string(i) + "@1234|" + std::to_string(900000 - i) + "|1234|P2|6/21/2021 3:04:05 PM\n"
                  : "Player" + std::to_string(i) + "@1234|not a score|1234|P2|6/21/2021 3:04:05 PM\n";
  return body;
}

// Arguments: whether the lines hold entries (else every line is skipped and the whole body read).
void BM_RankReply(benchmark::State& state) {
  const std::string body = Reply(state.range(0) != 0);
  for (auto _ : state) {
    RankData::ParseReply(GameMode::Classic, body);
    benchmark::DoNotOptimize(RankData::globalClassic.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_RankReply)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
