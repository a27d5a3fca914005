#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::pixelfile {

// The atlases' picture format: the pixels themselves, compressed with zstd, so that a start-up
// spends a few milliseconds on each atlas where a PNG of the same picture costs a hundred (zlib's
// inflate and the PNG row filters are most of a start).
//   bytes 0..7    "PSPIXEL1"
//   bytes 8..15   width, height: unsigned 32-bit little-endian, each 1..16384
//   bytes 16..    one zstd frame (content size and checksum included) of height rows of width
//                 pixels, each pixel the bytes B, G, R, A, colour not multiplied by alpha: what
//                 a PNG of the same picture decodes to as ARGB8888 on a little-endian machine
// An atlas names its picture file; the loader tells this format from a PNG by the first bytes.
constexpr std::string_view MAGIC = "PSPIXEL1";
constexpr int MAX_SIDE = 16384;

struct Size {
  int width = 0, height = 0;
};

// The picture's size from its first bytes; false with `error` set when they are not a pixel file.
bool ReadSize(std::string_view file, Size& size, std::string& error);

// Unpacks the whole file into `out` (rows `pitch` bytes apart, at least width * 4). False with
// `error` set when the file is damaged or its size is not the one its header gives.
bool Decode(std::string_view file, std::uint8_t* out, std::size_t pitch, std::string& error);

// Packs width x height pixels (B, G, R, A each, rows tightly packed) at zstd's `level`.
std::string Encode(const std::uint8_t* bgra, int width, int height, int level = 19);

}  // namespace engine::pixelfile
