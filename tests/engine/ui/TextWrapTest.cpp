// Word wrap on advances alone: no fonts needed.
#include "engine/ui/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf8.h"

namespace {

using engine::LayoutChar;

// Every character 10 pixels wide; the result is the text with its lines joined by "|".
std::string Wrap(const std::string& text, int width) {
  std::vector<LayoutChar> chars;
  // A line break gets no width, so it cannot push a word over the limit.
  for (char32_t c : engine::DecodeUtf8(text)) chars.push_back({c, c == '\n' ? 0 : 10});
  int lines = engine::WrapText(chars, width);
  std::vector<std::u32string> out(static_cast<size_t>(lines));
  for (const LayoutChar& ch : chars) {
    if (ch.c == '\n') continue;
    std::u32string& line = out[size_t(ch.line)];
    // x starts again at 0 on each line and counts the spaces too, so three characters into a line
    // it must be 30.
    EXPECT_EQ(ch.x, int(line.size()) * 10) << "x follows the characters before it on the line: " << text;
    line += ch.c;
  }
  std::string joined;
  for (size_t i = 0; i < out.size(); ++i) joined += (i ? "|" : "") + engine::EncodeUtf8(out[i]);
  return joined;
}

TEST(TextWrapTest, BreaksAfterSpacesNextToCjkKeepingPunctuationAndInsideWordsTooLongForTheLine) {
  struct Case {
    const char* text;
    int width;
    const char* lines;
  };
  // Width 0 turns wrapping off, though line breaks still split. Spaces may hang past the edge: at
  // 60 the six letters of spaces fit and the space after them makes 70. In 好的，好 at 20 the first
  // two characters fill the line, but the comma may not start the next, so 的 goes down with it.
  const Case cases[] = {
      {"no wrap at all", 0, "no wrap at all"},
      {"fits", 40, "fits"},
      {"two words", 50, "two |words"},
      {"the spaces hang   over", 60, "the |spaces |hang   |over"},
      {"abcdefghij", 40, "abcd|efgh|ij"},
      {"a longword", 40, "a |long|word"},
      {"line\nbreak", 0, "line|break"},
      {"x\n\ny", 100, "x||y"},
      {"闪耀的熊猫", 30, "闪耀的|熊猫"},
      {"ab闪耀", 30, "ab闪|耀"},
      {"abc闪耀", 20, "ab|c闪|耀"},
      // Closing punctuation never starts a line, opening punctuation never ends one.
      {"即可复活。", 40, "即可复|活。"},
      {"看（视频）", 20, "看|（视|频）"},
      {"好的，好", 20, "好|的，|好"},
      {"耀abc", 30, "耀|abc"},
      {"", 30, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

}  // namespace
