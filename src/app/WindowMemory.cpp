/*
 * Keeps the window placement as one line of text. Load falls back to a default placement when the
 * line is missing or fails its checks, and Save replaces the whole file.
 */
#include "src/app/WindowMemory.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

engine::WindowPlacement WindowMemory::Load(const std::string& dataDir) {
  engine::WindowPlacement p;
  std::ifstream in(std::filesystem::path(dataDir) / FILE_NAME);
  if (!in) return p;
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line);
  engine::WindowPlacement read;
  int fullscreen = 0;
  std::string rest;
  // The line must hold exactly five fields: "10 20 1280 720 1" passes, while a sixth field or a
  // last field of 2 rejects it. The position has no range check.
  if (!(fields >> read.x >> read.y >> read.width >> read.height >> fullscreen) || (fields >> rest) ||
      read.width < 64 || read.height < 64 || read.width > 16384 || read.height > 16384 ||
      (fullscreen != 0 && fullscreen != 1)) {
    engine::Log::Warning("the window's remembered size is damaged; it opens at %dx%d", p.width, p.height);
    return p;
  }
  read.placed = true;
  read.fullscreen = fullscreen == 1;
  return read;
}

void WindowMemory::Save(const std::string& dataDir, const engine::WindowPlacement& p) {
  const std::filesystem::path file = std::filesystem::path(dataDir) / FILE_NAME;
  const std::filesystem::path temp = file.string() + ".new";
  {
    // The inner block closes the stream before the rename, so the buffered text has left the
    // program by then.
    std::ofstream out(temp, std::ios::trunc);
    out << p.x << ' ' << p.y << ' ' << p.width << ' ' << p.height << ' ' << (p.fullscreen ? 1 : 0) << '\n';
    if (!out) {
      engine::Log::Warning("cannot keep the window's size in %s", file.c_str());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) engine::Log::Warning("cannot keep the window's size in %s: %s", file.c_str(), ec.message().c_str());
}
