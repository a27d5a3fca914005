// What a player hears: a session in the real window with SDL's disk audio driver, whose output
// file holds exactly what the mixer sent to the device (44.1 kHz, 16-bit stereo).
#include <cmath>
#include <cstdint>
#include <vector>

#include "E2eFixture.h"

namespace {

using namespace e2e;

constexpr int RATE = 44100;
constexpr int WINDOW = RATE / 100;  // 10 ms of frames

// The loudness of each 10 ms of a raw stereo file (root mean square of the left channel).
std::vector<double> Envelope(const std::string& raw) {
  const auto* s = reinterpret_cast<const std::int16_t*>(raw.data());
  const size_t frames = raw.size() / 4;
  std::vector<double> env;
  for (size_t at = 0; at + WINDOW <= frames; at += WINDOW) {
    double sum = 0;
    for (size_t i = at; i < at + WINDOW; ++i) sum += double(s[2 * i]) * double(s[2 * i]);
    env.push_back(std::sqrt(sum / WINDOW));
  }
  return env;
}

// The loudest and the quietest 10 ms between two times (seconds).
std::pair<double, double> Range(const std::vector<double>& env, double from, double to) {
  double hi = 0, lo = 1e9;
  for (size_t i = size_t(std::max(0.0, from * 100)); i < env.size() && double(i) < to * 100; ++i) {
    hi = std::max(hi, env[i]);
    lo = std::min(lo, env[i]);
  }
  return {hi, lo};
}

TEST_F(E2eTest, TheMovesOfAWindowSessionAreHeardAtTheirMoments) {
#ifndef POLESTRIKE_XVFB_RUN
  GTEST_SKIP() << "xvfb-run is not installed";
#else
  fs::create_directories(dir / "save");
  // Music off and sound on, the guide seen: only the run's own cues make a sound.
  std::ofstream(dir / "save" / "save.sav") << "SET_L,0\nSET_N,Mia@1\nGUILD0,1\nSET_M,0\nSET_A,1\n";
  // A step, a jump, a dive and another step, a second and more apart; each dump says where the
  // output had got when the move was made.
  std::ofstream(dir / "play.txt") << "wait 3\nkey left\ndump\nwait 1\nkey space\ndump\nwait 1\nkeydown down\n"
                                     "dump\nwait 0.3\nkeyup down\nwait 1\nkey right\ndump\nwait 1\n";
  Result r = Sh("env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=heard.raw " + std::string(POLESTRIKE_XVFB_RUN) +
                    " -a -s '-screen 0 720x1280x24' " + Quote(POLESTRIKE_BINARY) +
                    " --data-dir save --mode classic --script play.txt",
                "heard");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<double> cues;
  for (const Json& line : r.lines)
    if (line.contains("audioFrames")) cues.push_back(line["audioFrames"].get<double>() / RATE);
  ASSERT_EQ(cues.size(), 4u) << r.out;
  const std::string raw = ReadFile(dir / "heard.raw");
  ASSERT_GT(double(raw.size()) / 4 / RATE, cues.back() + 0.3) << "the output goes on past the last move";

  const std::vector<double> env = Envelope(raw);
  double loudest = 0;
  for (double v : env) loudest = std::max(loudest, v);
  EXPECT_GT(loudest, 1000) << "the session was heard";

  std::string moves;
  for (const Json& line : r.lines)
    if (line.contains("audioFrames"))
      moves += std::to_string(line["audioFrames"].get<double>() / RATE) + " s at site " +
               std::to_string(line["site"].get<int>()) + "; ";
  SCOPED_TRACE("moves: " + moves);
  // Each move is heard where the output was when it was made (the dump comes a frame or two
  // after the key reached the game, and the mix runs a buffer or two ahead of what it says), and
  // the output is quiet again before the next one.
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_GT(Range(env, cues[i] - 0.15, cues[i] + 0.5).first, 1000) << "move " << i + 1;
    if (i + 1 < cues.size()) {
      EXPECT_LT(Range(env, cues[i] + 0.5, cues[i + 1] - 0.15).second, 150) << "after move " << i + 1;
    }
  }
#endif
}

}  // namespace
