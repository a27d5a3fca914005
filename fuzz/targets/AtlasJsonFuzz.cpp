// An atlas description over a small picture: it loads, or stops with a DataError.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Asset.h"
#include "engine/render/Atlas.h"
#include "fuzz/FuzzTarget.h"

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

void Init() {
  // A 64 x 32 picture under the names the seeds use.
  Folder() = (std::filesystem::temp_directory_path() / ("polestrike-fuzz-atlas-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(Folder());
  // Gone again when the run ends (the suite replays this target on every test run).
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  });
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, 0xFFFFFFFF);
  for (const char* name : {"a.png", "game.png", "maps.png", "ui.png"})
    IMG_SavePNG(s, (std::filesystem::path(Folder()) / name).c_str());
  SDL_FreeSurface(s);
}

void Run(std::string_view input) {
  engine::AssetDatabase::Clear();
  try {
    (void)engine::Atlases::LoadText(input, "fuzz.json", Folder());
  } catch (const engine::DataError&) {
  }
  engine::AssetDatabase::Clear();
}

const fuzz::Registration registration{{"atlas_json", &Run, &Init}};

}  // namespace
