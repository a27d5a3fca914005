// The blurred backdrop of a pop-up: shrinking a captured frame and blurring it on the CPU, at the
// game's two reference sizes. Done once as a pop-up opens, it must fit in one frame (16 ms).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/render/Blur.h"

using engine::Blur;
using engine::BlurImage;

namespace {

SDL_Surface* Frame(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) base[y * s->pitch + x] = std::uint8_t((x * 7 + y * 13) & 0xFF);
  return s;
}

// Arguments: screen width, height, DownRes, iterations.
void BM_BlurBackdrop(benchmark::State& state) {
  SDL_Surface* frame = Frame(int(state.range(0)), int(state.range(1)));
  BlurImage image;
  for (auto _ : state) {
    Blur::Downscale(frame, int(state.range(2)), image);
    Blur::Gaussian(image, int(state.range(3)));
    SDL_Surface* s = Blur::ToSurface(image);
    SDL_FreeSurface(s);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  SDL_FreeSurface(frame);
}
BENCHMARK(BM_BlurBackdrop)
    ->Args({540, 960, 2, 2})
    ->Args({1080, 1920, 2, 2})
    ->Args({1080, 1920, 1, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The two halves apart: shrinking the full frame, and the passes over the shrunk picture.
void BM_BlurDownscale(benchmark::State& state) {
  SDL_Surface* frame = Frame(1080, 1920);
  BlurImage image;
  for (auto _ : state) Blur::Downscale(frame, int(state.range(0)), image);
  SDL_FreeSurface(frame);
}
BENCHMARK(BM_BlurDownscale)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BlurPasses(benchmark::State& state) {
  SDL_Surface* frame = Frame(1080, 1920);
  BlurImage shrunk, image;
  Blur::Downscale(frame, int(state.range(0)), shrunk);
  SDL_FreeSurface(frame);
  for (auto _ : state) {
    image = shrunk;
    Blur::Gaussian(image, 2);
  }
}
BENCHMARK(BM_BlurPasses)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
