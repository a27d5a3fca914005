// atlaspack SOURCE_DIR... OUT_DIR [--padding N] [--max-side N]
// Each SOURCE_DIR holds loose PNGs and a frames.json (see atlas_writer.hpp); the atlas
// <name>.pix + <name>.json lands in OUT_DIR.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "atlas_writer.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  int padding = 2;
  int maxSide = 4096;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--padding" && i + 1 < argc) {
      padding = std::stoi(argv[++i]);
    } else if (a == "--max-side" && i + 1 < argc) {
      maxSide = std::stoi(argv[++i]);
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() < 2) {
    std::fprintf(stderr, "usage: atlaspack SOURCE_DIR... OUT_DIR [--padding N] [--max-side N]\n");
    return 2;
  }
  const std::string outDir = paths.back();
  paths.pop_back();
  try {
    for (const std::string& dir : paths) {
      const auto src = polestrike::atlaspack::readSourceDir(dir);
      const auto layout = polestrike::atlaspack::buildAtlas(src, outDir, padding, maxSide);
      std::printf("%s: %zu frames, %dx%d\n", src.name.c_str(), layout.frames.size(), layout.width, layout.height);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "atlaspack: %s\n", e.what());
    return 1;
  }
  return 0;
}
