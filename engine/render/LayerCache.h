#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

// Big pictures (map layers, full-screen backdrops) drawn stretched on a software renderer, kept
// already stretched to the size they are drawn at. Stretching a blended picture costs SDL a
// temporary surface and a filtered pass every frame; a 1:1 copy of the kept one costs a plain
// blit, and none at all when it is opaque and covers what was drawn before.
class LayerCache {
 public:
  struct Layer {
    SDL_Texture* texture = nullptr;  // the stretched picture, w x h
    bool opaque = false;             // every pixel fully opaque
  };

  // The picture of `source`'s `src` rectangle stretched (and mirrored) to w x h and tinted, built
  // when it is not kept yet. The tint is baked in: SDL blends a plain picture several times faster
  // than a modulated one. Null when the picture keeps changing size (a zoom in progress), so building it
  // would cost more than drawing it stretched.
  const Layer* Get(SDL_Renderer* renderer, SDL_Texture* source, const SDL_Rect& src, int w, int h,
                   SDL_RendererFlip flip, SDL_Color tint);
  // Drops what was built from this texture (it is being destroyed).
  void Forget(SDL_Texture* source);
  // Frees everything (before the renderer goes).
  void Clear();
  void NextFrame() { ++frame_; }

 private:
  struct Entry {
    SDL_Texture* source = nullptr;
    SDL_Rect src{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color tint{255, 255, 255, 255};
    int w = 0, h = 0;
    Layer layer;
    std::uint64_t built = 0, used = 0;
  };
  static bool Build(SDL_Renderer* renderer, Entry& e);
  std::vector<Entry> entries_;
  std::uint64_t frame_ = 1000;  // far from the "built" of a new entry
};

}  // namespace engine
