/*
 * Runs the wave header reader on good and damaged files made with the test helpers, and checks
 * either the format and length it returns or the error text it leaves. The cases in a table share
 * one path, so each is written, read and then overwritten by the next.
 */
#include "engine/audio/WavInfo.h"

#include <gtest/gtest.h>

#include "TestWav.h"
#include "tests/support/TempDir.h"

namespace {

using testwav::Tone;

TEST(WavInfo, ReadsLengthAndFormatOfWellFormedFiles) {
  std::string list = "LIST";
  // A reader that skipped 5 bytes instead of 6 would look for the next chunk one byte early.
  testwav::Put32(list, 5);  // odd size: the chunk is padded to 6 bytes
  list += std::string("abcde") + '\0';
  struct Case {
    const char* name;
    Tone tone;
    double seconds;
  } cases[] = {
      {"mono", {8000, 1, 0.5, 440, "", false}, 0.5},
      {"stereo", {44100, 2, 1.25, 440, "", false}, 1.25},
      {"extra chunk before data", {22050, 1, 0.2, 440, list, false}, 0.2},
      {"streamed size", {8000, 2, 0.75, 440, "", true}, 0.75},
  };
  testsupport::TempDir dir("wavinfo");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.Path() / "clip.wav";
    testwav::Write(path, c.tone);
    std::string error;
    auto info = engine::ReadWavInfo(path.string(), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->Channels, c.tone.channels);
    EXPECT_EQ(info->SampleRate, c.tone.rate);
    EXPECT_EQ(info->BitsPerSample, 16);
    // The streamed clip's size field is no use, so its length has to come from the bytes present:
    // 24000 bytes at 4 per frame and 8000 frames per second is 0.75 s.
    EXPECT_NEAR(info->Seconds(), c.seconds, 1e-3);
  }
}

TEST(WavInfo, RejectsFilesThatAreNotWave) {
  const std::string good = testwav::Bytes({8000, 1, 0.1, 440, "", false});
  // 12 bytes of RIFF header, 8 of chunk header and 16 of format make 36.
  std::string noData = good.substr(0, 36);  // RIFF header and fmt chunk only
  std::string zeroChannels = good;
  // Offset 22 is the low byte of the channel count, 2 bytes into the format data that starts at
  // 20. The high byte is already 0 for mono.
  zeroChannels[22] = 0;
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "too short"},
      {"ogg", "OggS" + std::string(40, '\0'), "not a RIFF/WAVE"},
      {"no data chunk", noData, "no data chunk"},
      {"zero channels", zeroChannels, "zero channels"},
      {"data before format", "RIFF" + std::string("\x10\0\0\0", 4) + "WAVEdata" + std::string(8, '\0'), "before the format"},
  };
  testsupport::TempDir dir("wavinfo-bad");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.Path() / "clip.wav";
    testwav::Write(path, c.bytes);
    std::string error;
    EXPECT_FALSE(engine::ReadWavInfo(path.string(), &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(engine::ReadWavInfo((dir.Path() / "missing.wav").string(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
