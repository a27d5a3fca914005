#pragma once
#include <string>

#include "engine/render/Graphics.h"

// The window's size, place and fullscreen state between starts: one line in the data folder,
// "x y width height fullscreen", read before the window opens and written when the game ends.
class WindowMemory {
 public:
  // The placement left last time, else the default size in the middle; a damaged file counts as
  // none.
  static engine::WindowPlacement Load(const std::string& dataDir);
  static void Save(const std::string& dataDir, const engine::WindowPlacement& p);
  static constexpr const char* FILE_NAME = "window.txt";
};
