/*
 * Converts between raw four-byte pixels and a 16-byte header followed by one zstd frame. Decode
 * goes through ReadSize first, so the side limits hold before any buffer size is computed from the
 * header. It then requires both the size the frame states and the bytes it really yields to equal
 * width * height * 4. Encode writes the same layout and turns on the content size that Decode
 * depends on. Reading reports failure through false and a message, while encoding throws.
 */
#include "engine/render/PixelFile.h"

#include <zstd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace engine::pixelfile {
namespace {

constexpr std::size_t HEADER = 16;

// Works the same whatever the machine's byte order or the alignment of p, which must have four
// readable bytes. The cast to an unsigned byte stops values from 0x80 up being sign-extended over
// the higher bytes. Bytes 00 04 00 00 give 1024.
std::uint32_t ReadU32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
  return v;
}
void WriteU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool ReadSize(std::string_view file, Size& size, std::string& error) {
  // The length test comes first: it keeps the reads at offsets 8 and 12 inside the file.
  if (file.size() < HEADER || file.substr(0, MAGIC.size()) != MAGIC) {
    error = "not a pixel file";
    return false;
  }
  const std::uint32_t w = ReadU32(file.data() + 8), h = ReadU32(file.data() + 12);
  // Compared while still unsigned: 0xFFFFFFFF turned into an int first would pass the upper limit
  // as -1.
  if (w < 1 || h < 1 || w > std::uint32_t(MAX_SIDE) || h > std::uint32_t(MAX_SIDE)) {
    error = "a pixel file of " + std::to_string(w) + "x" + std::to_string(h) + " pixels (each side 1.." +
            std::to_string(MAX_SIDE) + ")";
    return false;
  }
  size = {int(w), int(h)};
  return true;
}

bool Decode(std::string_view file, std::uint8_t* out, std::size_t pitch, std::string& error) {
  Size size;
  if (!ReadSize(file, size, error)) return false;
  // At the largest size this is 16384 * 4 * 16384 = 2^30 bytes, which fits even a 32-bit size_t.
  const std::size_t row = std::size_t(size.width) * 4, total = row * std::size_t(size.height);
  const std::string_view packed = file.substr(HEADER);
  const unsigned long long content = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (content == ZSTD_CONTENTSIZE_ERROR || content == ZSTD_CONTENTSIZE_UNKNOWN) {
    error = "damaged: no zstd frame of known size after the header";
    return false;
  }
  if (content != total) {
    error = "damaged: " + std::to_string(content) + " bytes of pixels where " + std::to_string(size.width) + "x" +
            std::to_string(size.height) + " needs " + std::to_string(total);
    return false;
  }
  // Rows packed tightly land in place; others go through one buffer.
  std::vector<std::uint8_t> staging;
  std::uint8_t* target = out;
  // A width of 3 gives rows of 12 bytes, so a pitch of 16 takes the staging path.
  if (pitch != row) {
    staging.resize(total);
    target = staging.data();
  }
  // The capacity passed is total, so zstd fails rather than write past it. After a failure `out`
  // may be partly written when it is the direct target, but is untouched when staging is used.
  const std::size_t got = ZSTD_decompress(target, total, packed.data(), packed.size());
  if (ZSTD_isError(got) || got != total) {
    error = std::string("damaged: zstd: ") + (ZSTD_isError(got) ? ZSTD_getErrorName(got) : "the pixels end early");
    return false;
  }
  if (target != out)
    for (int y = 0; y < size.height; ++y) std::memcpy(out + std::size_t(y) * pitch, target + std::size_t(y) * row, row);
  return true;
}

std::string Encode(const std::uint8_t* bgra, int width, int height, int level) {
  if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
    throw std::invalid_argument("a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  const std::size_t total = std::size_t(width) * std::size_t(height) * 4;
  std::string out(MAGIC);
  WriteU32(out, std::uint32_t(width));
  WriteU32(out, std::uint32_t(height));
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
  // The checksum lets ZSTD_decompress notice altered pixels even when their count is right.
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, 4);  // ignored by a library built without threads
  // The bound covers incompressible input, so one call is enough and cannot run out of room.
  std::string packed(ZSTD_compressBound(total), '\0');
  const std::size_t n = ZSTD_compress2(cctx, packed.data(), packed.size(), bgra, total);
  ZSTD_freeCCtx(cctx);
  if (ZSTD_isError(n)) throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(n));
  out.append(packed.data(), n);
  return out;
}

}  // namespace engine::pixelfile
