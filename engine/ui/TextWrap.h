#pragma once
#include <cstddef>
#include <vector>

namespace engine {

// One character of a label to lay out: its code and advance in pixels; the wrap gives it its line
// and its x from the line's start.
struct LayoutChar {
  char32_t c = 0;
  int adv = 0;
  int line = 0;
  int x = 0;
};

// Greedy word wrap: lines end at '\n' and, when wrapPixels > 0, before the character that would
// pass it; a line breaks after a space or next to a CJK character (closing punctuation stays with
// the text before it, opening punctuation with the text after it), and a word longer than the line
// breaks where it must. Spaces may hang past the edge. Returns the number of lines.
int WrapText(std::vector<LayoutChar>& chars, int wrapPixels);

// Characters a line may break next to without a space (Chinese, Japanese, Korean and their marks).
bool IsCjk(char32_t c);
// Punctuation that may not start a line ("。", "，", ")"...) or end one ("（", "「"...).
bool IsClosingPunctuation(char32_t c);
bool IsOpeningPunctuation(char32_t c);

}  // namespace engine
