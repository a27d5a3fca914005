/*
 * Loads, shrinks, compares and saves pictures held as tightly packed RGB bytes, with SDL surfaces
 * used just to get to and from PNG files. The visual test reduces a screenshot and hands it to
 * Compare with the stored reference, which must have the reduced size. Compare only measures; how
 * much change is too much is left to the caller.
 */
#include "Picture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>

namespace visual {

Picture Picture::Load(const std::string& pngFile) {
  Picture p;
  SDL_Surface* s = IMG_Load(pngFile.c_str());
  if (!s) return p;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  if (!rgb) return p;
  p.width = rgb->w;
  p.height = rgb->h;
  p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
  SDL_LockSurface(rgb);
  // Rows are copied one at a time because SDL may pad them: 135 pixels take 405 bytes, but the
  // pitch can be 408.
  for (int y = 0; y < p.height; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch, size_t(p.width) * 3,
                p.rgb.begin() + std::ptrdiff_t(size_t(y) * size_t(p.width) * 3));
  SDL_UnlockSurface(rgb);
  SDL_FreeSurface(rgb);
  return p;
}

bool Picture::Save(const std::string& pngFile) const {
  if (Empty()) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return false;
  SDL_LockSurface(s);
  for (int y = 0; y < height; ++y)
    std::copy_n(rgb.begin() + std::ptrdiff_t(size_t(y) * size_t(width) * 3), size_t(width) * 3,
                static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
  SDL_UnlockSurface(s);
  bool ok = IMG_SavePNG(s, pngFile.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

Picture Picture::Reduced(int factor) const {
  if (factor <= 1) return *this;
  Picture r;
  // The division drops the remainder: a width of 10 with factor 4 gives 2, and the last two
  // columns are never read.
  r.width = width / factor;
  r.height = height / factor;
  r.rgb.resize(size_t(r.width) * size_t(r.height) * 3);
  const int n = factor * factor;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += rgb[(size_t(y * factor + dy) * size_t(width) + size_t(x * factor + dx)) * 3 + size_t(c)];
        // Adding n / 2 rounds to the nearest value: with n = 16, a sum of 40 gives 48 / 16 = 3
        // instead of 2.
        r.rgb[(size_t(y) * size_t(r.width) + size_t(x)) * 3 + size_t(c)] = std::uint8_t((sum + n / 2) / n);
      }
  return r;
}

Difference Compare(const Picture& reference, const Picture& now, int pixelTolerance) {
  Difference d;
  // Two empty pictures do not count as the same size, which also keeps `pixels` from being zero in
  // the divisions below.
  d.sameSize = reference.width == now.width && reference.height == now.height && !now.Empty();
  if (!d.sameSize) return d;
  d.picture = reference;
  long long changed = 0, total = 0;
  const size_t pixels = size_t(now.width) * size_t(now.height);
  for (size_t i = 0; i < pixels; ++i) {
    // The largest channel move decides: with a tolerance of 24, moves of 0, 25, 0 mark the pixel
    // as changed, while 24, 24, 24 do not.
    int most = 0;
    for (size_t c = 0; c < 3; ++c) {
      int move = std::abs(int(reference.rgb[i * 3 + c]) - int(now.rgb[i * 3 + c]));
      most = std::max(most, move);
      total += move;
    }
    const int grey = (reference.rgb[i * 3] + reference.rgb[i * 3 + 1] + reference.rgb[i * 3 + 2]) / 3;
    std::uint8_t* out = &d.picture.rgb[i * 3];
    if (most > pixelTolerance) {
      ++changed;
      out[0] = 255, out[1] = 0, out[2] = 0;
    } else {
      // Grey 0..255 lands in 128..191, pale and without colour, so the red pixels stand out.
      out[0] = out[1] = out[2] = std::uint8_t(128 + grey / 4);
    }
  }
  d.changedShare = double(changed) / double(pixels);
  d.meanChange = double(total) / double(pixels * 3);
  return d;
}

}  // namespace visual
