/*
 * Checks the rules for a player's name as plain functions, with no scene or save file. A typed
 * text passes through the filter and then the cut, CanConfirm decides whether the result will do,
 * and MakeName appends '@' and a number. The order matters: the filter runs first, so removed
 * characters use up none of the ten units and the '@' added later is the only one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/RichText.h"
#include "src/screens/LogoCanvas.h"

namespace {

// What the name page keeps of a typed or pasted text: the filter, then the cut to ten UTF-16
// units of whole characters.
std::string Accepted(const std::string& typed) { return LogoCanvas::CutName(LogoCanvas::GetSafeValue(typed)); }

// Text that decodes and encodes back to the same bytes is well formed. The second test looks for
// the bytes of U+FFFD, the replacement character that decoders put in place of broken input.
bool ValidUtf8(const std::string& s) {
  return engine::EncodeUtf8(engine::DecodeUtf8(s)) == s && s.find("\xEF\xBF\xBD") == std::string::npos;
}

// `what` names the case in failure messages, and `kept` is the exact text expected after both the
// filter and the cut.
struct NameCase {
  const char* what;
  std::string typed;
  std::string kept;
};

class NameRulesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameRulesTest, KeepsWhatANameMayHoldAndCutsItToTenWholeCharacters) {
  const NameCase& c = GetParam();
  const std::string kept = Accepted(c.typed);
  EXPECT_EQ(kept, c.kept) << c.what;
  EXPECT_TRUE(ValidUtf8(kept)) << c.what << ": the stored name is always valid text";
  EXPECT_EQ(kept.find('@'), std::string::npos) << c.what;
  EXPECT_EQ(kept.find(','), std::string::npos) << c.what << ": the save file's separator";
}

// The emoji needs two units: after eight digits it makes ten and stays, after nine it would make
// eleven and is dropped, leaving nine. ED A0 80 is a lone surrogate written as bytes. Some
// literals are split in two because a hex escape takes in every hex digit that follows, so "\x01c"
// would be one character.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameRulesTest,
    ::testing::Values(
        NameCase{"the ranking's '@' and the file's ',' go, nothing else", "Bo@b,by", "Bobby"},
        NameCase{"every removed mark", "~!@#$%^&*()`;',/:<>?|", ""},
        NameCase{"spaces and - _ . + = stay", "a b-c_.+=", "a b-c_.+="},
        NameCase{"twelve letters are cut to ten", "abcdefghijkl", "abcdefghij"},
        NameCase{"the cut counts what is kept, not what was typed", "a@b@c@d@e@f@g@h@i@j@k", "abcdefghij"},
        NameCase{"Chinese letters count one each", "王小明王小明王小明王小明", "王小明王小明王小明王"},
        NameCase{"an emoji that fits stays whole", "12345678\xF0\x9F\x90\xBC", "12345678\xF0\x9F\x90\xBC"},
        NameCase{"an emoji that would be split goes whole", "123456789\xF0\x9F\x90\xBC", "123456789"},
        NameCase{"control characters go", "a\tb\x01" "c\x7F" "d", "abcd"},
        NameCase{"halves of UTF-16 pairs are not text", "ab\xED\xA0\x80" "c", "abc"},
        NameCase{"thousands of pasted letters keep the first ten", std::string(5000, 'x') + "y",
                 std::string(10, 'x')}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

TEST(NameRules, OnlyANameWithSomethingBesidesSpacesCanBeConfirmed) {
  EXPECT_FALSE(LogoCanvas::CanConfirm(""));
  EXPECT_FALSE(LogoCanvas::CanConfirm("   "));
  // The filter removes all six characters, so this is the empty name again.
  EXPECT_FALSE(LogoCanvas::CanConfirm(Accepted("@@,,||")));
  EXPECT_TRUE(LogoCanvas::CanConfirm(" a "));
  EXPECT_TRUE(LogoCanvas::CanConfirm("王"));
}

TEST(NameRules, TheStoredNameIsTheNameAnAtAndTheClockPlusTheDrawInWrapping32BitArithmetic) {
  // Small enough to fit a signed 32-bit integer, with room for draws up to 4474 before the sum
  // passes 2147483647.
  const std::int64_t now = 1700000000;
  EXPECT_EQ(LogoCanvas::MakeName("Mia", now, 0), "Mia@1700000000");
  // 4 * 100000 is added to the seconds.
  EXPECT_EQ(LogoCanvas::MakeName("Mia", now, 4), "Mia@1700400000");
  // 1700000000 + 7999 * 100000 passes the top of a 32-bit integer and is kept negative.
  EXPECT_EQ(LogoCanvas::MakeName("Mia", now, 7999), "Mia@-1795067296");
  // The same second and draw give the same number; another draw gives another.
  EXPECT_EQ(LogoCanvas::MakeName("a", now, 17), LogoCanvas::MakeName("a", now, 17));
  EXPECT_NE(LogoCanvas::MakeName("a", now, 17), LogoCanvas::MakeName("a", now, 18));
  // Whatever was typed, the stored name holds exactly the one '@' added here.
  const std::string stored = LogoCanvas::MakeName(Accepted("@a@b@"), now, 3);
  // The filter turns the typed text into "ab", so the stored name is "ab@1700300000".
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '@'), 1) << stored;
}

}  // namespace
