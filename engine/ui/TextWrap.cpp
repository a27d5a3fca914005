#include "engine/ui/TextWrap.h"

namespace engine {

bool IsClosingPunctuation(char32_t c) {
  switch (c) {
    case U',': case U'.': case U';': case U':': case U'!': case U'?': case U')': case U']': case U'}':
    case U'%': case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011:
    case 0x3015: case 0x3017: case 0x301E: case 0x2019: case 0x201D: case 0x2026: case 0x30FB: case 0xFF01:
    case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3D: case 0xFF5D:
    case 0xFF05: case 0x30FC: case 0x3005:
      return true;
    default:
      return false;
  }
}

bool IsOpeningPunctuation(char32_t c) {
  switch (c) {
    case U'(': case U'[': case U'{': case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010:
    case 0x3014: case 0x3016: case 0x301D: case 0x2018: case 0x201C: case 0xFF08: case 0xFF3B: case 0xFF5B:
      return true;
    default:
      return false;
  }
}

namespace {

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Whether a line may end before character k without a space: next to a CJK character, but never
// with closing punctuation starting the new line or opening punctuation ending the old one.
bool MayBreakBefore(const std::vector<LayoutChar>& chars, std::size_t k) {
  char32_t c = chars[k].c, prev = chars[k - 1].c;
  if (IsSpace(c) || IsSpace(prev)) return false;  // spaces have their own rule
  if (!IsCjk(c) && !IsCjk(prev)) return false;
  return !IsClosingPunctuation(c) && !IsOpeningPunctuation(prev);
}

}  // namespace

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

int WrapText(std::vector<LayoutChar>& chars, int wrapPx) {
  int line = 0, x = 0;
  std::size_t lineStart = 0, lastBreak = 0;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    LayoutChar& it = chars[k];
    if (it.c == '\n') {
      it.line = line;
      it.x = x;
      ++line;
      x = 0;
      lineStart = lastBreak = k + 1;
      continue;
    }
    bool space = IsSpace(it.c);
    if (k > lineStart && MayBreakBefore(chars, k)) lastBreak = k;
    if (wrapPx > 0 && !space && k > lineStart && x + it.adv > wrapPx) {
      // The line ends at the last break, or here when the word fills the whole line.
      std::size_t start = lastBreak > lineStart ? lastBreak : k;
      ++line;
      x = 0;
      for (std::size_t j = start; j < k; ++j) {
        chars[j].line = line;
        chars[j].x = x;
        x += chars[j].adv;
      }
      lineStart = lastBreak = start;
    }
    it.line = line;
    it.x = x;
    x += it.adv;
    if (space) lastBreak = k + 1;
  }
  return line + 1;
}

}  // namespace engine
