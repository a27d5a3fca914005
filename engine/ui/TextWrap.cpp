#include "engine/ui/TextWrap.h"

namespace engine {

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
    bool space = it.c == ' ' || it.c == '\t' || it.c == 0x3000;
    if (IsCjk(it.c) && k > lineStart) lastBreak = k;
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
