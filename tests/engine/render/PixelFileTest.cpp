/*
 * Checks that four-byte pixels survive being encoded into a string and decoded again, and that bad
 * input is refused with a reason. ReadSize comes first, since the caller needs the size to provide
 * a buffer; Decode then writes the rows at the pitch it is given. Both report failure by returning
 * false and filling the same error string.
 */
#include "engine/render/PixelFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace engine;

std::vector<std::uint8_t> Gradient(int w, int h) {
  std::vector<std::uint8_t> p(size_t(w) * size_t(h) * 4);
  // The i / 13 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is 19.
  // Misplaced rows therefore show up.
  for (size_t i = 0; i < p.size(); ++i) p[i] = std::uint8_t(i * 7 + i / 13);
  return p;
}

TEST(PixelFile, PixelsComeBackExactlyWhateverTheRowPitch) {
  const std::vector<std::uint8_t> pixels = Gradient(37, 11);
  const std::string file = pixelfile::Encode(pixels.data(), 37, 11);
  pixelfile::Size size;
  std::string error;
  ASSERT_TRUE(pixelfile::ReadSize(file, size, error)) << error;
  EXPECT_EQ(size.width, 37);
  EXPECT_EQ(size.height, 11);
  // A row is 148 bytes; the second pitch, 160, leaves 12 bytes of padding after each.
  for (size_t pitch : {size_t(37 * 4), size_t(37 * 4 + 12)}) {
    std::vector<std::uint8_t> out(pitch * 11, 0xEE);
    ASSERT_TRUE(pixelfile::Decode(file, out.data(), pitch, error)) << error;
    for (int y = 0; y < 11; ++y)
      ASSERT_EQ(0, std::memcmp(out.data() + size_t(y) * pitch, pixels.data() + size_t(y) * 37 * 4, 37 * 4))
          << "row " << y << " at pitch " << pitch;
  }
}

// A file a player's copy may hold: each is refused with what is wrong, never read past its end.
TEST(PixelFile, DamagedOrForeignFilesAreRefusedWithTheReason) {
  const std::vector<std::uint8_t> pixels = Gradient(64, 64);
  const std::string good = pixelfile::Encode(pixels.data(), 64, 64);
  // Rewrites only the width at byte 8 and the height at byte 12, low byte first, and leaves the
  // compressed 64x64 pixels alone. 100000 is 0x186A0, stored as A0 86 01 00.
  auto withSize = [&](std::uint32_t w, std::uint32_t h) {
    std::string f = good;
    for (int i = 0; i < 4; ++i) {
      f[size_t(8 + i)] = char((w >> (8 * i)) & 0xFF);
      f[size_t(12 + i)] = char((h >> (8 * i)) & 0xFF);
    }
    return f;
  };
  std::string flipped = good;
  // XOR with a nonzero value changes each of the eight bytes while the length stays the same.
  for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 8; ++i) flipped[i] = char(flipped[i] ^ 0x5a);
  struct Case {
    const char* what;
    std::string file;
    const char* says;
  } cases[] = {
      {"empty", "", "not a pixel file"},
      {"a PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a pixel file"},
      {"no pixels at all", good.substr(0, 16), "no zstd frame"},
      {"cut short", good.substr(0, good.size() - 40), "damaged"},
      {"bytes flipped", flipped, "damaged"},
      {"a size of nothing", withSize(0, 64), "0x64 pixels"},
      {"a side past the limit", withSize(64, 100000), "64x100000 pixels"},
      {"another size than its pixels", withSize(32, 64), "needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> out(64 * 64 * 4);
    std::string error;
    pixelfile::Size size;
    const bool sized = pixelfile::ReadSize(c.file, size, error);
    // A file may be refused at either step. If the size is accepted, Decode must be the one to
    // fail.
    if (sized) {
      // Keeps Decode within the 16384 bytes of out, should a bad size ever be accepted.
      ASSERT_LE(size_t(size.width) * size_t(size.height) * 4, out.size());
      EXPECT_FALSE(pixelfile::Decode(c.file, out.data(), size_t(size.width) * 4, error));
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
