#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Asset.h"
#include "engine/render/Graphics.h"

namespace engine {

// A picture an atlas decoded, made into a texture the first time one of its sprites is drawn:
// a start makes only the textures its first frames draw, and a headless run that captures no
// frame makes none. Owns the surface until then.
class PendingPicture {
 public:
  explicit PendingPicture(SDL_Surface* surface) : surface_(surface) {}
  ~PendingPicture();
  PendingPicture(const PendingPicture&) = delete;
  PendingPicture& operator=(const PendingPicture&) = delete;
  // The texture, made now if it was not yet (null without a renderer, then made later).
  const TexturePtr& Texture();

 private:
  SDL_Surface* surface_;
  TexturePtr texture_;
};

// A sprite's texture: one given at once, or its atlas's pending picture.
class SpriteTexture {
 public:
  SpriteTexture() = default;
  SpriteTexture(std::nullptr_t) {}
  SpriteTexture(TexturePtr texture) : texture_(std::move(texture)) {}
  explicit SpriteTexture(std::shared_ptr<PendingPicture> picture) : picture_(std::move(picture)) {}

  SDL_Texture* get() const {
    if (!texture_ && picture_) {
      texture_ = picture_->Texture();
      if (texture_) picture_.reset();
    }
    return texture_.get();
  }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    texture_.reset();
    picture_.reset();
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const SpriteTexture& other) const { return get() == other.get(); }

 private:
  mutable TexturePtr texture_;
  mutable std::shared_ptr<PendingPicture> picture_;
};

// One frame of a sprite atlas, found by name (names may be Chinese text).
class Sprite : public Asset {
 public:
  SpriteTexture texture;
  int atlasWidth = 0, atlasHeight = 0;
  SDL_Rect rect{};                // pixels in the atlas, origin top-left
  Vec2 pivot{0.5f, 0.5f};         // fraction of the frame, origin bottom-left
  float pixelsPerUnit = 100;
  float border[4] = {0, 0, 0, 0}; // nine-slice: left, bottom, right, top, in pixels
  bool HasBorder() const { return border[0] + border[1] + border[2] + border[3] > 0; }
  Vec2 SizeInUnits() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

}  // namespace engine
