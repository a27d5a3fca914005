#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Utf8.h"

namespace engine {

// The look of a stretch of rich text.
struct RichStyle {
  bool hasColor = false;  // false: the label's own colour
  Color color;
  float sizeScale = 1;    // times the label's font size ...
  float sizeAbsolute = 0; // ... or this size when above 0
  float sizeAdd = 0;      // then plus this
  bool bold = false;
  bool operator==(const RichStyle&) const = default;
  float SizeFor(float baseSize) const { return (sizeAbsolute > 0 ? sizeAbsolute : baseSize * sizeScale) + sizeAdd; }
};

// Rich text after mark-up: one entry per character, each with its style.
//   <#RRGGBB> <#RRGGBBAA> <#RGB> <color=#...> <color=name> ... </color>
//   <size=120%> <size=40> <size=+10> ... </size>     <b> ... </b>
// Tags nest; a closing tag ends the innermost open one of its kind (and is dropped when none is
// open). Anything else between angle brackets, and broken tags, stay as written. "\n" written as
// two characters is a line break, like a real one.
struct RichText {
  std::vector<char32_t> chars;
  std::vector<std::uint16_t> styleOf;  // index into styles, per character
  std::vector<RichStyle> styles;

  static RichText Parse(std::string_view text, bool markup = true);
  // The same into an existing value, reusing its storage.
  static void ParseInto(std::string_view text, bool markup, RichText& out);
  // Adjacent characters of the same style joined (tests, debugging).
  struct Run {
    std::string text;  // UTF-8
    RichStyle style;
  };
  std::vector<Run> Runs() const;
  bool UsesColor() const;
};

}  // namespace engine
