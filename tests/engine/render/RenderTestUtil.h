#pragma once
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Asset.h"
#include "engine/render/Graphics.h"
#include "tests/support/TempDir.h"

namespace rendertest {

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A PNG whose pixels come from `rgba(x, y)` (0xRRGGBBAA, y from the top).
inline void WritePng(const std::string& path, int w, int h, const std::function<std::uint32_t(int, int)>& rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = rgba(x, y);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A pixel of an RGB24 capture, y from the top.
inline Rgb PixelAt(SDL_Surface* rgb24, int x, int y) {
  const auto* p = static_cast<const std::uint8_t*>(rgb24->pixels) + y * rgb24->pitch + x * 3;
  return {p[0], p[1], p[2]};
}

// Captures the current frame and reads one pixel (y from the top).
inline Rgb ScreenPixel(int x, int y) {
  SDL_Surface* s = engine::Graphics::Capture();
  if (!s) return {-1, -1, -1};
  Rgb c = PixelAt(s, x, y);
  SDL_FreeSurface(s);
  return c;
}

inline bool Near(Rgb a, Rgb b, int tol = 8) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace rendertest
