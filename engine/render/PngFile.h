#pragma once
#include <SDL2/SDL.h>

#include <string>

namespace engine {

// Reads a PNG file straight into a surface of the format the renderers blend fastest from
// (ARGB8888), without SDL_image: safe to run on several threads at once, and it says what went
// wrong instead of printing it. Null with `error` set when the file cannot be read.
SDL_Surface* DecodePng(const std::string& path, std::string& error);

// Writes a surface as a PNG at zlib's fastest level: screenshots are taken during play, where
// the default level costs several frames for files a few tens of percent smaller.
bool EncodePng(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine
