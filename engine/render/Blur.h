#pragma once
#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace engine {

// A picture in memory for the blur: RGBA, 8 bits a channel, packed as SDL_PIXELFORMAT_ABGR8888
// (bytes R, G, B, A in memory on a little-endian machine), rows without padding.
struct BlurImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The capture for a blurred backdrop, made on the CPU so that the window and the headless
// software renderer give the same picture.
class Blur {
 public:
  // `frame` (any surface format) shrunk by 2^downRes on each side, each output pixel the average
  // of the block it covers: width and height are the frame's shifted right by downRes bits
  // (at least 1). Opaque.
  static void Downscale(const SDL_Surface* frame, int downRes, BlurImage& out);
  // One pass is a separable Gaussian (7 taps, 1 6 15 20 15 6 1) across and then down; pass i
  // spreads its taps i + 1 pixels apart, so each pass widens the blur. Edges repeat their pixel.
  // 0 passes leave the picture as it is.
  static void Gaussian(BlurImage& image, int passes);
  // A surface of the picture (caller frees), for a texture.
  static SDL_Surface* ToSurface(const BlurImage& image);
};

}  // namespace engine
