#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The one UTF-8 reader of the engine and the game (text drawing, input fields, the save file).
// Strict: overlong forms, surrogates and code points past U+10FFFF are not characters.
struct Utf8Char {
  char32_t code = 0;   // U+FFFD when not valid
  size_t length = 1;   // bytes taken; for a broken sequence, its longest valid start (at least 1)
  bool valid = false;
};

// The character starting at byte i of s (i < s.size()).
Utf8Char NextUtf8(std::string_view s, size_t i);
bool IsValidUtf8(std::string_view s);

// Decodes s, each broken sequence read as one U+FFFD.
std::u32string DecodeUtf8(std::string_view s);
void DecodeUtf8(std::string_view s, std::u32string& out);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view s);

}  // namespace engine
