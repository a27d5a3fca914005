#pragma once
#include <string>

#include "src/core/GameData.h"

// Per-mode keys of the run results: a fixed word followed by the number of the current mode.
struct SaveKey {
  static std::string BestScore() { return "BESTSCORE" + ModeSuffix(); }
  static std::string LongTime() { return "LONGTIME" + ModeSuffix(); }
  static std::string PlayCount() { return "PLAYCOUNT" + ModeSuffix(); }
  static std::string PlayCount(GameMode mode) { return "PLAYCOUNT" + std::to_string(static_cast<int>(mode)); }
  static std::string Guild() { return "GUILD" + ModeSuffix(); }

 private:
  static std::string ModeSuffix() { return std::to_string(static_cast<int>(GameData::Mode)); }
};
