#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// The format and length of a RIFF/WAVE file, read from its headers only.
struct WavInfo {
  int Format = 0;  // 1 = PCM, 3 = float, 0xFFFE = extensible
  int Channels = 0;
  int SampleRate = 0;
  int BitsPerSample = 0;
  int BlockAlign = 0;
  std::uint64_t DataBytes = 0;  // of the "data" chunk, clipped to what the file holds
  double Seconds() const { return BlockAlign > 0 && SampleRate > 0 ? double(DataBytes / BlockAlign) / SampleRate : 0.0; }
};

// Returns nullopt and fills `error` (when given) for files that are not readable WAVE files.
std::optional<WavInfo> ReadWavInfo(const std::string& path, std::string* error = nullptr);

}  // namespace engine
