// The one UTF-8 reader and the one colour reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ColorText.h"
#include "engine/core/Utf8.h"

using namespace engine;

namespace {

// A character cut short gives one U+FFFD for all the bytes it had, and the byte after it is read
// afresh, so "\xE9\x97" before a letter gives one replacement and the letter. Bytes that cannot
// form a sequence together count one by one: the surrogate gives three.
TEST(Utf8Test, DecodesCharactersAndReadsEachBrokenSequenceAsOneReplacement) {
  struct Case {
    const char* name;
    std::string in;
    std::u32string out;
    bool valid;
  };
  // Some literals are split, as in "\xFF" "b", because a hex escape would otherwise take the
  // following letter as another digit.
  const Case cases[] = {
      {"ascii", "ab", U"ab", true},
      {"two, three and four bytes", "\xC3\xA9\xE9\x97\xAA\xF0\x9F\x90\xBC", U"é闪🐼", true},
      {"last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
      {"cut three-byte character before a letter", "\xE9\x97" "a", U"\uFFFD" "a", false},
      {"cut at the end", "a\xF0\x9F\x90", U"a\uFFFD", false},
      {"lone continuation bytes", "\x80\xBF", U"\uFFFD\uFFFD", false},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", false},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"not a lead byte", "\xFF" "b", U"\uFFFD" "b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.name;
    EXPECT_EQ(IsValidUtf8(c.in), c.valid) << c.name;
    // Encoding back is checked for valid input only, since a replacement no longer tells which
    // bytes it stood for.
    if (c.valid) {
      EXPECT_EQ(EncodeUtf8(c.out), c.in) << c.name;
    }
  }
}

TEST(ColorTextTest, ReadsTheFourHexFormsAndNothingElse) {
  struct Case {
    const char* in;
    bool ok;
    Color want;
  };
  // Short forms double each digit: in #F80 the 8 becomes 88 hex, which is 136, whereas the 80 in
  // #FF8000 is 128. A fourth digit or pair sets alpha.
  const Case cases[] = {
      {"#FF8000", true, Color::From255(255, 128, 0)},
      {"#ff800080", true, Color::From255(255, 128, 0, 128)},
      {"#F80", true, Color::From255(255, 136, 0)},
      {"#F808", true, Color::From255(255, 136, 0, 136)},
      {"FF8000", false, {}},
      {"#FF800", false, {}},
      {"#GG8000", false, {}},
      {"#", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // Starts from a value that no row asks for, so a failed parse that wrote to its output would
    // be noticed.
    Color got{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(ParseHexColor(c.in, got), c.ok) << c.in;
    Color expect = c.ok ? c.want : Color{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_FLOAT_EQ(got.r, expect.r) << c.in;
    EXPECT_FLOAT_EQ(got.g, expect.g) << c.in;
    EXPECT_FLOAT_EQ(got.b, expect.b) << c.in;
    EXPECT_FLOAT_EQ(got.a, expect.a) << c.in;
  }
}

}  // namespace
