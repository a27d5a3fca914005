/*
 * Builds 16-bit sine clips as wave file bytes for the audio tests. A Tone describes the clip,
 * Bytes turns it into a RIFF stream, and Write saves either a Tone or ready-made bytes, so a test
 * can damage a good file before saving it.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace testwav {

// Lowest byte first, as RIFF needs: 44100 is 0xAC44 and becomes 44 AC 00 00.
inline void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void Put16(std::string& s, std::uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}

struct Tone {
  int rate;
  int channels;
  double seconds;
  double hertz;
  std::string extraChunk;  // inserted between "fmt " and "data" as-is
  bool streamedSize;       // data size left at 0xFFFFFFFF
  Tone(int rate = 8000, int channels = 1, double seconds = 0.5, double hertz = 440, std::string extraChunk = "",
       bool streamedSize = false)
      : rate(rate), channels(channels), seconds(seconds), hertz(hertz), extraChunk(std::move(extraChunk)),
        streamedSize(streamedSize) {}
};

// A 16-bit PCM sine tone as WAV bytes.
inline std::string Bytes(const Tone& t) {
  const auto frames = std::uint32_t(std::lround(t.seconds * t.rate));
  std::string data;
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto v = std::int16_t(std::lround(12000 * std::sin(2 * M_PI * t.hertz * i / t.rate)));
    for (int c = 0; c < t.channels; ++c) Put16(data, std::uint16_t(v));
  }
  std::string fmt;
  Put16(fmt, 1);
  Put16(fmt, std::uint16_t(t.channels));
  Put32(fmt, std::uint32_t(t.rate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  Put32(fmt, std::uint32_t(t.rate * t.channels * 2));
  Put16(fmt, std::uint16_t(t.channels * 2));
  Put16(fmt, 16);
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, std::uint32_t(fmt.size()));
  body += fmt;
  body += t.extraChunk;
  body += "data";
  Put32(body, t.streamedSize ? 0xFFFFFFFFu : std::uint32_t(data.size()));
  body += data;
  std::string out = "RIFF";
  // The RIFF size counts what follows it, "WAVE" included, but not its own 8-byte header.
  Put32(out, std::uint32_t(body.size()));
  return out + body;
}

inline void Write(const std::filesystem::path& path, const std::string& bytes) {
  // Lets a test write "Effect/Hit1.wav" into an empty directory.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
inline void Write(const std::filesystem::path& path, const Tone& t) { Write(path, Bytes(t)); }

}  // namespace testwav
