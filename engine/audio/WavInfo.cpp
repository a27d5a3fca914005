/*
 * Walks the chunks of a WAVE file for its format and the size of its sound data, without reading
 * the samples. ReadWavInfo checks the 12-byte header, fills the format from "fmt " and returns at
 * the first "data" chunk. Failures go through Fail, which pairs an optional message with an empty
 * result.
 */
#include "WavInfo.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace engine {
namespace {
// The top byte is widened first, since 0x80 or more shifted by 24 does not fit an int.
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::optional<WavInfo> Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return std::nullopt;
}
}  // namespace

std::optional<WavInfo> ReadWavInfo(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open file");
  in.seekg(0, std::ios::end);
  const std::uint64_t fileSize = std::uint64_t(in.tellg());
  in.seekg(0);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return Fail(error, "file too short for a WAVE header");
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");

  WavInfo info;
  bool haveFormat = false;
  std::uint64_t offset = 12;
  // Room for a whole chunk header keeps body within fileSize, so the subtraction for DataBytes
  // cannot wrap.
  while (offset + 8 <= fileSize) {
    unsigned char chunk[8];
    in.seekg(std::streamoff(offset));
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
    const std::uint64_t size = U32(chunk + 4);
    const std::uint64_t body = offset + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // A longer chunk is fine: the rest is skipped by its size.
      if (size < 16) return Fail(error, "format chunk too short");
      unsigned char f[16];
      if (!in.read(reinterpret_cast<char*>(f), 16)) return Fail(error, "format chunk cut short");
      info.Format = U16(f);
      info.Channels = U16(f + 2);
      info.SampleRate = int(U32(f + 4));
      info.BlockAlign = U16(f + 12);
      info.BitsPerSample = U16(f + 14);
      if (info.Channels == 0 || info.SampleRate == 0 || info.BlockAlign == 0)
        return Fail(error, "format chunk has zero channels, rate or block size");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Fail(error, "data chunk before the format chunk");
      // Streamed files may leave the size at its maximum; the file's end is the truth.
      info.DataBytes = std::min(size, fileSize - body);
      return info;
    }
    // A 5-byte chunk at offset 12 puts the next header at 20 + 5 + 1 = 26.
    offset = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace engine
