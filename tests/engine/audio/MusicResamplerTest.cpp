/*
 * Checks the resampler's arithmetic without an audio device. A test builds a short source in
 * memory, renders from it, then compares the output samples and the read position with values
 * worked out by hand. The resampler gets a bare pointer to the samples, so the source vector has
 * to stay alive while it renders.
 */
#include "engine/audio/MusicResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<std::int16_t> Sine(int frames, int channels, double cyclesPerFrame) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s.push_back(std::int16_t(std::lround(10000 * std::sin(2 * M_PI * cyclesPerFrame * i))));
  return s;
}

// Compares the first channel of neighbouring frames. Zero counts as positive, so -1, 0, 1 is one
// crossing and not two.
int Crossings(const std::vector<std::int16_t>& v, int channels) {
  int n = 0;
  for (std::size_t i = std::size_t(channels); i < v.size(); i += std::size_t(channels))
    if ((v[i - std::size_t(channels)] < 0) != (v[i] < 0)) ++n;
  return n;
}

TEST(MusicResampler, RateChangesPitchAndHowFastTheSourceIsConsumed) {
  const auto src = Sine(48000, 2, 0.01);  // 100 frames per cycle
  struct Case {
    double rate;
  } cases[] = {{1.0}, {0.5}, {0.9}, {2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    engine::MusicResampler r{src.data(), 48000, 2, 0.0, true};
    std::vector<std::int16_t> out(4000 * 2);
    EXPECT_TRUE(r.Render(out.data(), 4000, c.rate, 1.0f));
    // Position counts source frames: 4000 output frames at rate 0.5 use up 2000 of them.
    EXPECT_NEAR(r.Position, 4000 * c.rate, 1e-6);
    // 4000 frames of a 100-frame cycle cross zero 80 times at rate 1; pitch scales that.
    EXPECT_NEAR(Crossings(out, 2), 80 * c.rate, 2);
  }
}

TEST(MusicResampler, LoopsOrEndsAtTheEndOfTheSource) {
  const auto src = Sine(100, 1, 0.01);
  engine::MusicResampler looping{src.data(), 100, 1, 90.0, true};
  std::vector<std::int16_t> out(30);
  EXPECT_TRUE(looping.Render(out.data(), 30, 1.0, 1.0f));
  // 90 + 30 = 120, which wraps to 20 in a source of 100 frames.
  EXPECT_NEAR(looping.Position, 20.0, 1e-9);
  EXPECT_EQ(out[15], src[5]);  // frame 105 wrapped to frame 5

  engine::MusicResampler once{src.data(), 100, 1, 90.0, false};
  // Filled with 123 so that the zeros checked below must have been written by Render.
  std::vector<std::int16_t> tail(30, 123);
  EXPECT_FALSE(once.Render(tail.data(), 30, 1.0, 1.0f));
  EXPECT_EQ(tail[9], src[99]);
  for (std::size_t i = 10; i < 30; ++i) EXPECT_EQ(tail[i], 0) << i;
}

TEST(MusicResampler, GainScalesAndClipsInsteadOfWrapping) {
  const std::vector<std::int16_t> src = {10000, -10000, 30000, -30000};
  engine::MusicResampler r{src.data(), 4, 1, 0.0, true};
  std::vector<std::int16_t> out(4);
  r.Render(out.data(), 4, 1.0, 0.5f);
  EXPECT_EQ(out, (std::vector<std::int16_t>{5000, -5000, 15000, -15000}));
  r.Position = 0;
  r.Render(out.data(), 4, 1.0, 2.0f);
  // 30000 doubled is 60000, too big for 16 bits: a plain cast would wrap it to -5536.
  EXPECT_EQ(out, (std::vector<std::int16_t>{20000, -20000, 32767, -32768}));
}

}  // namespace
