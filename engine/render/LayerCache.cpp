/*
 * Looks up a picture by source texture, source rectangle and flip, then compares size and tint to
 * decide whether the kept copy still fits. A copy that no longer fits is rendered again in its own
 * entry by drawing into a target texture, unless it was built too recently. The frame counter
 * drives both that wait and the choice of which entry to evict. Entries own their textures through
 * raw pointers, so every path that drops one destroys its texture first.
 */
#include "engine/render/LayerCache.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// A few full-screen layers are drawn at once (two map layers and the vignette in a run).
constexpr size_t MAX_LAYERS = 4;
// A layer whose size changed again this soon is being zoomed: it is drawn stretched meanwhile.
constexpr std::uint64_t MIN_FRAMES_BETWEEN_BUILDS = 30;

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

// The returned pointer aims into the entries vector, so use it before the next call that may add,
// erase or rebuild an entry.
const LayerCache::Layer* LayerCache::Get(SDL_Renderer* renderer, SDL_Texture* source, const SDL_Rect& src, int w,
                                         int h, SDL_RendererFlip flip, SDL_Color tint) {
  Entry* e = nullptr;
  for (Entry& x : entries_)
    if (x.source == source && x.flip == flip && SameRect(x.src, src)) e = &x;
  if (e && e->w == w && e->h == h && SameColor(e->tint, tint) && e->layer.texture) {
    e->used = frame_;
    return &e->layer;
  }
  // A changed tint waits here just like a changed size. Built at frame 1000 and asked for a new
  // size at 1010, the entry gives null; at 1030 it is rebuilt. Marking it used keeps it from being
  // evicted meanwhile.
  if (e && frame_ - e->built < MIN_FRAMES_BETWEEN_BUILDS) {
    e->used = frame_;
    return nullptr;
  }
  if (!e) {
    if (entries_.size() >= MAX_LAYERS) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                     [](const Entry& a, const Entry& b) { return a.used < b.used; });
      if (oldest->layer.texture) SDL_DestroyTexture(oldest->layer.texture);
      entries_.erase(oldest);
    }
    entries_.push_back({});
    entries_.back().source = source;
    entries_.back().src = src;
    entries_.back().flip = flip;
    e = &entries_.back();
  }
  if (e->layer.texture) SDL_DestroyTexture(e->layer.texture);
  e->layer = {};
  e->w = w;
  e->h = h;
  e->tint = tint;
  // Stamped before the build, so a failed one is also not tried again until the wait has passed.
  e->built = e->used = frame_;
  if (!Build(renderer, *e)) return nullptr;
  return &e->layer;
}

bool LayerCache::Build(SDL_Renderer* r, Entry& e) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, e.w, e.h);
  if (!t) return false;
  // The caller may itself be drawing into a texture, so its target is put back at the end.
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  if (SDL_SetRenderTarget(r, t) != 0) {
    SDL_DestroyTexture(t);
    return false;
  }
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 cr = 255, cg = 255, cb = 255, ca = 255;
  // Blend mode and modulation belong to the shared source texture, so they are saved here and
  // restored after the copy.
  SDL_GetTextureBlendMode(e.source, &blend);
  SDL_GetTextureColorMod(e.source, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(e.source, &ca);
  SDL_SetTextureBlendMode(e.source, SDL_BLENDMODE_NONE);  // the picture's own alpha, not blended
  SDL_SetTextureColorMod(e.source, e.tint.r, e.tint.g, e.tint.b);
  SDL_SetTextureAlphaMod(e.source, e.tint.a);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderClear(r);
  const SDL_Rect dst{0, 0, e.w, e.h};
  SDL_RenderCopyEx(r, e.source, &e.src, &dst, 0, nullptr, e.flip);
  std::vector<Uint32> pixels(size_t(e.w) * size_t(e.h));
  bool opaque = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), e.w * 4) == 0;
  // Alpha is the top byte of an ARGB8888 pixel. One pixel below 255, or a failed read, leaves the
  // layer marked as not opaque.
  for (size_t i = 0; opaque && i < pixels.size(); ++i) opaque = (pixels[i] >> 24) == 0xFF;
  SDL_SetTextureBlendMode(e.source, blend);
  SDL_SetTextureColorMod(e.source, cr, cg, cb);
  SDL_SetTextureAlphaMod(e.source, ca);
  SDL_SetRenderTarget(r, previous);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  e.layer = {t, opaque};
  return true;
}

void LayerCache::Forget(SDL_Texture* source) {
  std::erase_if(entries_, [source](Entry& e) {
    if (e.source != source) return false;
    if (e.layer.texture) SDL_DestroyTexture(e.layer.texture);
    return true;
  });
}

void LayerCache::Clear() {
  for (Entry& e : entries_)
    if (e.layer.texture) SDL_DestroyTexture(e.layer.texture);
  entries_.clear();
}

}  // namespace engine
