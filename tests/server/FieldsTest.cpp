// The pieces a leaderboard write is checked with, and the text a board is answered in.
#include <gtest/gtest.h>

#include <set>

#include "server/BoardText.h"
#include "server/Codes.h"
#include "server/Fields.h"

using namespace server;

TEST(PercentDecode, UndoesOneLayerOnly) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"Ann%404821", "Ann@4821"},
      {"%E5%B0%8F%E6%98%8E%40-12", "\xE5\xB0\x8F\xE6\x98\x8E@-12"},
      {"%2540", "%40"},  // a name sent encoded twice keeps one layer, it is not decoded again
      {"a+b", "a+b"},    // a path is not a query: '+' stays
      {"%4", std::nullopt},
      {"%", std::nullopt},
      {"%G0", std::nullopt},
      {"ab%", std::nullopt},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
}

TEST(Utf8, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xE5\xB0\x8F", true},          // CJK
      {"\xF0\x9F\x90\xBC", true},      // outside the BMP
      {"\xC3", false},                 // cut short
      {"\x80", false},                 // a lone continuation byte
      {"\xC0\xAF", false},             // overlong '/'
      {"\xE0\x80\xAF", false},         // overlong again
      {"\xED\xA0\x80", false},         // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\xE5\xB0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
  EXPECT_EQ(Utf16Length("ab\xE5\xB0\x8F\xF0\x9F\x90\xBC"), 5u);  // 2 + 1 + a surrogate pair
}

TEST(CheckName, TakesWhatTheFirstRunPageMakesAndNothingElse) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"Ann@4821", true},
      {"Ann Lee@-2147483648", true},
      {"a-b_c.d+e=@0", true},
      {"0123456789@1", true},                                  // ten characters
      {"\xE5\xB0\x8F\xE6\x98\x8E@2147483647", true},           // Chinese
      {"\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC@1", true},  // 10 UTF-16 units
      {"\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC" "a@1", false},  // 11
      {"01234567890@1", false},                                // eleven
      {"Ann", false},                                          // no number
      {"@5", false},                                           // nothing typed
      {"Ann@", false},
      {"Ann@12a", false},
      {"Ann@007", false},
      {"Ann@-0", false},
      {"Ann@2147483648", false},
      {"Ann@-2147483649", false},
      {"A@nn@5", false},
      {"Ann\n@5", false},
      {"Ann\t@5", false},
      {"Ann\x7F@5", false},
      {"Ann\xC2\x85@5", false},                                // a C1 control (NEL)
      {"Ann\xC3@5", false},                                    // broken UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(CheckName(c.name).empty(), c.ok) << testing::PrintToString(c.name) << ": " << CheckName(c.name);
  // Each of the characters the first-run page removes is refused, the separators of the board
  // line and the save file among them.
  for (char removed : NAME_REMOVED) {
    if (removed == '@') continue;
    std::string name = std::string("An") + removed + "n@5";
    EXPECT_FALSE(CheckName(name).empty()) << name;
  }
}

TEST(ParseCount, NonNegative32BitDecimals) {
  std::int32_t v = -1;
  EXPECT_TRUE(ParseCount("0", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ParseCount("2147483647", v));
  EXPECT_EQ(v, 2147483647);
  for (const char* bad : {"", "-1", "2147483648", "99999999999", "1e3", " 1", "0x10", "+1", "1.5"})
    EXPECT_FALSE(ParseCount(bad, v)) << bad;
}

TEST(BoardText, DatesInTheTwelveHourFormOfTheReply) {
  struct Case {
    std::int64_t t;
    const char* text;
  } cases[] = {
      {1624287845, "6/21/2021 3:04:05 PM"},
      {1624233600, "6/21/2021 12:00:00 AM"},  // midnight
      {1624276800, "6/21/2021 12:00:00 PM"},  // noon
      {1624237199, "6/21/2021 12:59:59 AM"},
      {1624320000 - 1, "6/21/2021 11:59:59 PM"},
      {1640995200, "1/1/2022 12:00:00 AM"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatBoardDate(c.t), c.text) << c.t;
  RunRecord r{"classic", "Ann@4821", 1520, 734, "P2", 1624287845};
  EXPECT_EQ(FormatBoard({r, r}), "Ann@4821|1520|734|P2|6/21/2021 3:04:05 PM\nAnn@4821|1520|734|P2|6/21/2021 3:04:05 PM\n");
}

TEST(Codes, FreshCodesHaveTheirShapesAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string w = NewWriteCode(), r = NewReadCode();
    EXPECT_TRUE(IsWriteCode(w)) << w;
    EXPECT_TRUE(IsReadCode(r)) << r;
    EXPECT_TRUE(seen.insert(w).second);
    EXPECT_TRUE(seen.insert(r).second);
  }
  EXPECT_FALSE(IsWriteCode(std::string(43, 'a')));
  EXPECT_FALSE(IsWriteCode(std::string(43, 'a') + "/"));
  EXPECT_FALSE(IsReadCode("225FD9EA091A76892C347B67"));  // lowercase only
  EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
}
