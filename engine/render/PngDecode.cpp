/*
 * Loads a PNG into a new surface owned by the caller, in two libpng steps: the first reads the
 * dimensions the surface is made from, the second writes the pixels straight into it.
 */
#include "engine/render/PngDecode.h"

#include <png.h>

#include <cstdlib>

namespace engine {

SDL_Surface* DecodePng(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return nullptr;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: ARGB8888 in a little-endian word
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = SDL_GetError();
    // Needed on this path alone: libpng's simplified calls release the image themselves when they
    // fail or finish.
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
    error = image.message;
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

}  // namespace engine
