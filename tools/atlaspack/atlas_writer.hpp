#pragma once
// Turns a folder of loose sprite PNGs (plus its frames.json) into one atlas: the picture in the
// game's pixel file (engine/render/PixelFile.h) and its JSON.
//
// Source frames.json:
//   { "atlas": "game", "pixelsPerUnit": 200,
//     "frames": [ { "name": "P1_idle_0", "file": "P1_idle_0.png", "pivot": [0.8, 0.5],
//                   "border": [l, b, r, t], "extrude": true, "trim": true }, ... ] }
// border, extrude and trim are optional. Trimmed frames lose their transparent margin; the
// pivot is moved so the sprite still lands on the same spot.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "packer.hpp"

namespace polestrike::atlaspack {

struct SourceFrame {
  std::string name;
  std::filesystem::path file;
  double pivotX = 0.5;
  double pivotY = 0.5;
  std::optional<std::array<int, 4>> border;  // left, bottom, right, top
  bool extrude = false;  // repeat edge pixels into the padding (tiles, nine-slices)
  bool trim = false;
};

struct SourceAtlas {
  std::string name;
  int pixelsPerUnit = 100;
  std::vector<SourceFrame> frames;
};

struct PlacedFrame {
  std::string name;
  Rect rect;  // inside the atlas image, without padding
  double pivotX = 0.5;
  double pivotY = 0.5;
  std::optional<std::array<int, 4>> border;
};

struct AtlasLayout {
  int width = 0;
  int height = 0;
  std::vector<PlacedFrame> frames;  // sorted by name
};

SourceAtlas readSourceDir(const std::filesystem::path& dir);

// Packs and writes <outDir>/<name>.pix and <outDir>/<name>.json. Throws std::runtime_error on
// unreadable input or when the frames do not fit in maxSide x maxSide.
AtlasLayout buildAtlas(const SourceAtlas& src, const std::filesystem::path& outDir, int padding = 2,
                       int maxSide = 4096);

// The atlas JSON text for a layout (what buildAtlas writes).
std::string atlasJson(const std::string& imageFile, int pixelsPerUnit, const AtlasLayout& layout);

}  // namespace polestrike::atlaspack
