/*
 * Turns label text with inline tags into characters and a parallel list of style indices.
 * ParseInto walks the decoded text once and offers each bracketed piece to Parser::Apply, which
 * either changes the current style or refuses, leaving the piece as plain text. Emit stores each
 * character with the index of the style in force, adding a style only when no equal one exists.
 * Runs() later joins neighbouring characters of equal style back into UTF-8 pieces.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/ColorText.h"

namespace engine {
namespace {

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA".
bool ParseHexColor(std::u32string_view v, Color& out) {
  // Nine characters are the # and eight digits, the longest form; longer input is refused before
  // it is converted.
  if (v.size() > 9) return false;
  return engine::ParseHexColor(EncodeUtf8(v), out);
}

bool NamedColor(std::u32string_view name, Color& out) {
  struct Named {
    const char* name;
    int r, g, b;
  };
  static const Named NAMES[] = {{"black", 0, 0, 0},       {"blue", 0, 0, 255},     {"green", 0, 255, 0},
                                {"orange", 255, 128, 0},  {"purple", 160, 32, 240}, {"red", 255, 0, 0},
                                {"white", 255, 255, 255}, {"yellow", 255, 255, 0},  {"grey", 128, 128, 128},
                                {"gray", 128, 128, 128}};
  std::string lower;
  for (char32_t c : name) {
    // Must come before the narrowing to char: U+0172 would otherwise be cut down to the letter r
    // and could match a name.
    if (c > 127) return false;
    lower += char(std::tolower(int(c)));
  }
  for (const Named& n : NAMES)
    if (lower == n.name) {
      out = Color::From255(n.r, n.g, n.b);
      return true;
    }
  return false;
}

// A decimal number, whole or with a fraction, taking the whole view.
bool ParseNumber(std::u32string_view v, float& out) {
  if (v.empty() || v.size() > 16) return false;
  std::string s;
  bool digit = false;
  for (char32_t c : v) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '.') return false;
    s += char(c);
  }
  // A lone dot passes the loop but holds no number.
  if (!digit) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  // strtof stops at a second dot, so 1.2.3 leaves text behind and is refused.
  return end && *end == 0;
}

bool EqualsNoCase(std::u32string_view a, const char* b) {
  size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    char32_t c = a[n];
    if (c > 127 || std::tolower(int(c)) != std::tolower(int(static_cast<unsigned char>(b[n])))) return false;
  }
  // All of b matched; a must also end here, or it merely starts with b.
  return n == a.size();
}

bool StartsNoCase(std::u32string_view a, const char* b) {
  size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    char32_t c = a[n];
    if (c > 127 || std::tolower(int(c)) != std::tolower(int(static_cast<unsigned char>(b[n])))) return false;
  }
  return true;
}

std::u32string_view Unquote(std::u32string_view v) {
  // Both ends must carry the same quote mark. The length check keeps a single quote character from
  // counting as both its own start and end.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// The style state while one text is parsed. Each stack saves whole styles, but a closing tag
// restores only its own fields, so tags may overlap: open colour, open size, close colour, and the
// size stays in force.
struct Parser {
  RichText& out;
  std::vector<RichStyle>& colorStack;  // saved styles for each open colour tag
  std::vector<RichStyle>& sizeStack;
  Parser(RichText& o, std::vector<RichStyle>& c, std::vector<RichStyle>& sz) : out(o), colorStack(c), sizeStack(sz) {}
  int boldDepth = 0;
  RichStyle current;
  int currentIndex = -1;

  std::uint16_t StyleIndex() {
    // Neighbouring characters mostly share a style, so the last index is tried before the search.
    if (currentIndex >= 0 && out.styles[size_t(currentIndex)] == current) return std::uint16_t(currentIndex);
    for (size_t i = 0; i < out.styles.size(); ++i)
      if (out.styles[i] == current) {
        currentIndex = int(i);
        return std::uint16_t(i);
      }
    out.styles.push_back(current);
    currentIndex = int(out.styles.size() - 1);
    return std::uint16_t(currentIndex);
  }
  void Emit(char32_t c) {
    out.chars.push_back(c);
    out.styleOf.push_back(StyleIndex());
  }

  // Applies a tag's content; false leaves it to be written literally.
  bool Apply(std::u32string_view tag) {
    Color c;
    // The short form, a colour without its keyword. It uses the same stack, so the ordinary
    // closing colour tag ends it.
    if (!tag.empty() && tag[0] == '#') {
      if (!ParseHexColor(tag, c)) return false;
      PushColor(c);
      return true;
    }
    if (StartsNoCase(tag, "color=")) {
      auto v = Unquote(tag.substr(6));
      if (!ParseHexColor(v, c) && !NamedColor(v, c)) return false;
      PushColor(c);
      return true;
    }
    if (EqualsNoCase(tag, "/color")) {
      // A closing tag with nothing open changes nothing, yet still counts as applied and is left
      // out of the text.
      if (!colorStack.empty()) {
        RichStyle saved = colorStack.back();
        colorStack.pop_back();
        current.hasColor = saved.hasColor;
        current.color = saved.color;
      }
      return true;
    }
    if (StartsNoCase(tag, "size=")) {
      auto v = Unquote(tag.substr(5));
      RichStyle next = current;
      float num = 0;
      if (!v.empty() && v.back() == '%') {
        if (!ParseNumber(v.substr(0, v.size() - 1), num)) return false;
        // The three size fields are set together: 150% gives a scale of 1.5 and clears the
        // absolute and added sizes.
        next.sizeScale = num / 100.0f;
        next.sizeAbsolute = 0;
        next.sizeAdd = 0;
      } else if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        if (!ParseNumber(v.substr(1), num)) return false;
        next.sizeScale = 1;
        next.sizeAbsolute = 0;
        // The sign was cut off before parsing because ParseNumber refuses it. A nested change
        // replaces the outer one: +4 inside +4 adds 4, not 8.
        next.sizeAdd = v[0] == '+' ? num : -num;
      } else {
        if (!ParseNumber(v, num) || num <= 0) return false;
        next.sizeAbsolute = num;
        next.sizeAdd = 0;
      }
      // Saved only once the value has parsed, so a refused tag leaves no entry for a later closing
      // tag to pop.
      sizeStack.push_back(current);
      current.sizeScale = next.sizeScale;
      current.sizeAbsolute = next.sizeAbsolute;
      current.sizeAdd = next.sizeAdd;
      return true;
    }
    if (EqualsNoCase(tag, "/size")) {
      if (!sizeStack.empty()) {
        RichStyle saved = sizeStack.back();
        sizeStack.pop_back();
        current.sizeScale = saved.sizeScale;
        current.sizeAbsolute = saved.sizeAbsolute;
        current.sizeAdd = saved.sizeAdd;
      }
      return true;
    }
    if (EqualsNoCase(tag, "b")) {
      ++boldDepth;
      current.bold = true;
      return true;
    }
    if (EqualsNoCase(tag, "/b")) {
      // Bold is counted, not stacked: after two opening tags and one closing tag the text is still
      // bold. A surplus closing tag cannot push the count below zero.
      if (boldDepth > 0) --boldDepth;
      current.bold = boldDepth > 0;
      return true;
    }
    return false;
  }
  void PushColor(Color c) {
    colorStack.push_back(current);
    current.hasColor = true;
    current.color = c;
  }
};

}  // namespace

RichText RichText::Parse(std::string_view text, bool markup) {
  RichText out;
  ParseInto(text, markup, out);
  return out;
}

void RichText::ParseInto(std::string_view text, bool markup, RichText& out) {
  // Scratch kept between calls: a label that changes every frame parses without allocating.
  static std::u32string s;
  static std::vector<RichStyle> colors, sizes;
  DecodeUtf8(text, s);
  // Tags left open in the previous text would otherwise remain here and be restored by this one's
  // closing tags.
  colors.clear();
  sizes.clear();
  out.chars.clear();
  out.styleOf.clear();
  out.styles.clear();
  Parser p(out, colors, sizes);
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = s[i];
    // A backslash followed by the letter n, as two typed characters, becomes a line break, with or
    // without markup.
    if (c == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      p.Emit('\n');
      i += 2;
      continue;
    }
    // Dropped so that a Windows line ending gives one break.
    if (c == '\r') {
      ++i;
      continue;
    }
    if (markup && c == '<') {
      size_t close = s.find('>', i + 1);
      size_t nextOpen = s.find('<', i + 1);
      // A tag must close before the next opening bracket. A stray less-than sign ahead of a real
      // tag is therefore written as text, and the real tag is still found.
      if (close != std::u32string::npos && (nextOpen == std::u32string::npos || nextOpen > close)) {
        std::u32string_view tag(s.data() + i + 1, close - i - 1);
        if (p.Apply(tag)) {
          i = close + 1;
          continue;
        }
      }
    }
    // A refused tag also lands here: only its opening bracket is written, and the rest follows as
    // ordinary characters.
    p.Emit(c);
    ++i;
  }
}

std::vector<RichText::Run> RichText::Runs() const {
  std::vector<Run> runs;
  for (size_t i = 0; i < chars.size(); ++i) {
    const RichStyle& st = styles[styleOf[i]];
    // Compares by value with the last run only, so a style that returns after another one starts a
    // new run.
    if (runs.empty() || !(runs.back().style == st)) runs.push_back({"", st});
    AppendUtf8(runs.back().text, chars[i]);
  }
  return runs;
}

bool RichText::UsesColor() const {
  // Styles are stored when a character is emitted, so a colour tag around no text does not count.
  for (const RichStyle& s : styles)
    if (s.hasColor) return true;
  return false;
}

}  // namespace engine
