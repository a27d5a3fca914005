#include <gtest/gtest.h>

#include <string>

#include "engine/ui/RichText.h"

using namespace engine;

namespace {

// Runs written as [text]{style}: style lists the colour as #RRGGBBAA, a size as N% or N or +N,
// and b for bold; a plain run is [text]{}.
std::string Describe(const RichText& rt) {
  std::string out;
  char buf[64];
  for (const auto& r : rt.Runs()) {
    out += "[" + r.text + "]{";
    std::string parts;
    auto add = [&](const std::string& p) { parts += (parts.empty() ? "" : ",") + p; };
    if (r.style.hasColor) {
      auto b = [](float v) { return int(v * 255.0f + 0.5f); };
      std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(r.style.color.r), b(r.style.color.g), b(r.style.color.b),
                    b(r.style.color.a));
      add(buf);
    }
    if (r.style.sizeAbsolute > 0) {
      std::snprintf(buf, sizeof buf, "%g", double(r.style.sizeAbsolute));
      add(buf);
    } else if (r.style.sizeScale != 1) {
      std::snprintf(buf, sizeof buf, "%g%%", double(r.style.sizeScale * 100));
      add(buf);
    }
    if (r.style.sizeAdd != 0) {
      std::snprintf(buf, sizeof buf, "%+g", double(r.style.sizeAdd));
      add(buf);
    }
    if (r.style.bold) add("b");
    out += parts + "}";
  }
  return out;
}

struct Case {
  const char* input;
  const char* runs;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.input; }

class RichTextParse : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextParse, GivesRuns) {
  EXPECT_EQ(Describe(RichText::Parse(GetParam().input)), GetParam().runs) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextParse,
    ::testing::Values(
        // The game's own strings.
        Case{"2/<#008080><size=120%>5", "[2/]{}[5]{#008080FF,120%}"},
        Case{"1234\n<size=80%><#00DDFD>12.5s", "[1234\n]{}[12.5s]{#00DDFDFF,80%}"},
        Case{"<#640027>150", "[150]{#640027FF}"},
        // Colour forms; a closing tag returns to the colour outside.
        Case{"<#11223344>a</color>b", "[a]{#11223344}[b]{}"},
        Case{"<color=#ff0000>r</color>", "[r]{#FF0000FF}"},
        Case{"<color=\"#0F0\">g</color>", "[g]{#00FF00FF}"},
        Case{"<color=yellow>y</color>", "[y]{#FFFF00FF}"},
        Case{"<COLOR=Red>x</COLOR>", "[x]{#FF0000FF}"},
        // Nesting: the inner closing tag ends the inner one only.
        Case{"<#FF0000>a<#0000FF>b</color>c</color>d", "[a]{#FF0000FF}[b]{#0000FFFF}[c]{#FF0000FF}[d]{}"},
        Case{"<size=50%>a<size=200%>b</size>c</size>d", "[a]{50%}[b]{200%}[c]{50%}[d]{}"},
        Case{"<size=40>a</size><size=+10>b", "[a]{40}[b]{+10}"},
        Case{"<b>a<b>b</b>c</b>d", "[abc]{b}[d]{}"},
        Case{"<#FF0000><size=120%>a</color>b</size>c", "[a]{#FF0000FF,120%}[b]{120%}[c]{}"},
        // Unknown tags stay as written.
        Case{"<i>x</i>", "[<i>x</i>]{}"},
        Case{"a<br>b", "[a<br>b]{}"},
        Case{"3 < 5 > 2", "[3 < 5 > 2]{}"},
        // Broken tags stay as written, the rest still parses.
        Case{"<size=120%", "[<size=120%]{}"},
        Case{"<size=abc>x", "[<size=abc>x]{}"},
        Case{"<size=>x", "[<size=>x]{}"},
        Case{"<#12>x", "[<#12>x]{}"},
        Case{"<#GG0000>x", "[<#GG0000>x]{}"},
        Case{"<color=nosuch>x", "[<color=nosuch>x]{}"},
        Case{"<<#FF0000>a", "[<]{}[a]{#FF0000FF}"},
        Case{"<>", "[<>]{}"},
        // Closing tags with nothing open are dropped.
        Case{"a</color></size></b>b", "[ab]{}"},
        // Line breaks, real or written as \n; Chinese passes through.
        Case{"a\\nb", "[a\nb]{}"},
        Case{"分数<#FF0000>十</color>", "[分数]{}[十]{#FF0000FF}"},
        Case{"", ""}));

TEST(RichText, MarkupOffKeepsEverything) {
  EXPECT_EQ(Describe(RichText::Parse("<b>x</b>", false)), "[<b>x</b>]{}");
}

TEST(RichText, Utf8RoundTripsAndReplacesBrokenBytes) {
  std::string mixed = "Ab中文\xF0\x9F\x98\x80";
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(mixed)), mixed);
  EXPECT_EQ(DecodeUtf8("a\xE4\xB8").size(), 2u);  // cut in the middle of a character
  EXPECT_EQ(DecodeUtf8("a\xE4\xB8")[1], U'\uFFFD');
  EXPECT_EQ(DecodeUtf8("\xFF" "b"), U"\uFFFDb");
}

}  // namespace
