/*
 * Formats durations for display and wraps the engine's random draws. The float formatters clamp
 * their input and then peel off whole units with int casts, so surplus digits are cut off, not
 * rounded.
 */
#include "src/util/GameTool.h"

#include <cmath>

#include "engine/core/Random.h"

namespace {

// Negative (and not-a-number) durations show as zero; absurdly long ones are capped so the whole
// seconds always fit an int.
float ClampDuration(float v) {
  // The negated test also catches not-a-number, for which every ordered comparison is false.
  if (!(v > 0)) return 0;
  return std::fmin(v, 2.0e9f);
}

void AppendTwoDigits(std::string& out, int v) {
  if (v < 10) out += '0';
  out += std::to_string(v);
}

}  // namespace

// Every step stays in single precision, as the displays always did: 9.99 shows as "09.98".
std::string GameTool::GetFormatTime1(float v) {
  v = ClampDuration(v);
  std::string out;
  int s = static_cast<int>(v);
  bool hours = s >= 3600;
  if (hours) {
    int h = s / 3600;
    if (s < 36000) out += '0';
    out += std::to_string(h);
    out += ':';
    v -= static_cast<float>(h * 3600);
  }
  // 3725.5 loses its hour and leaves 125.5, then loses two minutes and leaves 5.5, giving
  // "01:02:05.50". Once hours are written, minutes follow even when they are zero.
  int r = static_cast<int>(v);
  if (r >= 60 || hours) {
    if (r < 600) out += '0';
    out += std::to_string(r / 60);
    out += ':';
    v -= static_cast<float>(60 * (r / 60));
  }
  int whole = static_cast<int>(v);
  AppendTwoDigits(out, whole);
  out += '.';
  float fraction = v - static_cast<float>(whole);
  AppendTwoDigits(out, static_cast<int>(fraction * 100.0f));
  return out;
}

std::string GameTool::GetFormatTime2(float v) {
  v = ClampDuration(v);
  int whole = static_cast<int>(v);
  float fraction = v - static_cast<float>(whole);
  // 3.19 gives "3.1", as the cast drops the rest.
  return std::to_string(whole) + "." + std::to_string(static_cast<int>(fraction * 10.0f));
}

std::string GameTool::GetFormatTime3(int v) {
  if (v < 0) v = 0;
  std::string out;
  if (v < 60) {
    out = "00:";
  } else {
    if (v < 600) out += '0';
    out += std::to_string(v / 60);
    out += ':';
  }
  AppendTwoDigits(out, v % 60);
  return out;
}

int GameTool::LBRandom(int min, int max) { return engine::Random::Int(min, max); }

float GameTool::LBRandom(float min, float max) { return engine::Random::Float(min, max); }

// With v = 30 the draws 1 to 29 succeed; 1 or less never does, 101 or more always does.
bool GameTool::LBRandom(int v) { return engine::Random::Int(1, 100) < v; }
