#pragma once
#include <string>
#include <vector>

#include "src/util/ScriptHelper.h"

// Formatting of durations, random draws and the text lookup.
class GameTool {
 public:
  // "hh:mm:ss.cc" with leading fields left out ("05.25", "01:15.50", "01:02:05.50").
  static std::string GetFormatTime1(float v);
  // Whole seconds and tenths ("3.1").
  static std::string GetFormatTime2(float v);
  // Minutes and seconds of whole seconds ("04:00", "100:00").
  static std::string GetFormatTime3(int v);

  // Uniform integer from min to max, both included.
  static int LBRandom(int min, int max);
  // Uniform real number between min and max.
  static float LBRandom(float min, float max);
  // True when an integer drawn from 1 to 100 is below v: the chance is (v - 1) %.
  static bool LBRandom(int v);

  // Text `id` of the chosen language, its numbered places filled with `args` (the id itself
  // when there is no such text). Implemented with the language tables, in src/progress.
  static std::string GetLanguage(int id, const std::vector<std::string>& args = {});
  // "{0}s" in the language's own words: a number of seconds as the player reads it.
  static constexpr int SECONDS_TEXT = 93;
};
