/*
 * Turns hex colour text into a Color, reading all digits before it writes the result.
 */
#include "engine/core/ColorText.h"

namespace engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseHexColor(std::string_view v, Color& out) {
  if (v.empty() || v[0] != '#') return false;
  v.remove_prefix(1);
  if (v.size() != 3 && v.size() != 4 && v.size() != 6 && v.size() != 8) return false;
  int d[8] = {};
  for (size_t i = 0; i < v.size(); ++i)
    if ((d[i] = HexDigit(v[i])) < 0) return false;
  // Without alpha digits the colour is opaque.
  int r, g, b, a = 255;
  if (v.size() <= 4) {
    // One digit stands for itself written twice: "f" is 15 * 17 = 255, the same as "ff", 15 * 16 +
    // 15.
    r = d[0] * 17, g = d[1] * 17, b = d[2] * 17;
    if (v.size() == 4) a = d[3] * 17;
  } else {
    r = d[0] * 16 + d[1], g = d[2] * 16 + d[3], b = d[4] * 16 + d[5];
    if (v.size() == 8) a = d[6] * 16 + d[7];
  }
  out = Color::From255(r, g, b, a);
  return true;
}

}  // namespace engine
