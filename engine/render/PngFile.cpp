/*
 * Reads PNG files into ARGB8888 surfaces and writes surfaces as 8-bit RGB PNGs. Reading uses
 * libpng's simplified interface, which reports failure by return value. Writing uses the
 * lower-level one, whose errors go through OnPngError and jump back into EncodePng, where a shared
 * tail releases everything.
 */
#include "engine/render/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine {

SDL_Surface* DecodePng(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = std::string("libpng: ") + image.message;
    return nullptr;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: ARGB8888 in a little-endian word
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = SDL_GetError();
    png_image_free(&image);
    return nullptr;
  }
  // The surface's own pitch is passed because SDL may pad rows. No background colour is needed,
  // since the output format keeps alpha.
  if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
    error = std::string("libpng: ") + image.message;
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

namespace {

// libpng requires an error handler not to return, hence the jump. The error pointer is the
// caller's string, handed over in png_create_write_struct.
void OnPngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool EncodePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (!surface) return false;
  // RGB24 has no alpha, so transparency is dropped. A converted copy belongs to this function and
  // is freed on each exit after this point; the caller's surface never is.
  SDL_Surface* rgb = surface->format->format == SDL_PIXELFORMAT_RGB24
                         ? surface
                         : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) {
    error = SDL_GetError();
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot open the file";
    if (rgb != surface) SDL_FreeSurface(rgb);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Built before setjmp, so an error jump does not skip the vector's destructor.
  std::vector<png_bytep> rows(size_t(rgb->h));
  bool ok = png && info;
  // setjmp returns 0 at first and 1 after an error, which lands in the else branch with the
  // message already stored.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(rgb->w), png_uint_32(rgb->h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < rgb->h; ++y) rows[size_t(y)] = static_cast<png_bytep>(rgb->pixels) + y * rgb->pitch;
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
  } else {
    ok = false;
    if (error.empty()) error = "out of memory";
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here. An earlier
  // error keeps its own message.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = "cannot write the file";
  }
  if (rgb != surface) SDL_FreeSurface(rgb);
  return ok;
}

}  // namespace engine
