/*
 * Decodes and checks the text fields of a leaderboard write before it reaches the store. A name is
 * percent-decoded first, then CheckName tests it in a fixed order: length, UTF-8 form, the split
 * at "@", the typed part, the number. The order matters because NextCodePoint reads ahead without
 * bounds checks, so it may run only on text that IsValidUtf8 has accepted. Nothing here keeps
 * state between calls.
 */
#include "server/Fields.h"

#include <limits>

namespace server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one code point at `i` (valid UTF-8 assumed) and moves past it.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte alone tells how many bytes follow. For "é" (C3 A9) extra is 1, C3 & 1F gives 3,
  // and (3 << 6) | 29 hex gives E9, which is U+00E9.
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += std::size_t(extra) + 1;
  return cp;
}

// "0", "-17", "2147483647": the decimal text of a 32-bit signed number, as the game prints it.
bool IsCanonicalInt32(std::string_view s) {
  bool negative = !s.empty() && s[0] == '-';
  std::string_view digits = negative ? s.substr(1) : s;
  // At most ten digits, so std::stoll below cannot go out of range.
  if (digits.empty() || digits.size() > 10) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  // One spelling for each number: "007" is refused here and "-0" on the next line, so the same
  // number cannot appear in two forms.
  if (digits.size() > 1 && digits[0] == '0') return false;
  if (negative && digits == "0") return false;
  long long v = std::stoll(std::string(digits));
  return negative ? v <= 2147483648LL : v <= 2147483647LL;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" passes with i + 2 = 2 and size 3, "%4" does not.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    char32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      min = 0x10000;
    } else {
      return false;  // a continuation byte out of place, an overlong lead (C0, C1) or beyond F4
    }
    if (i + std::size_t(extra) >= s.size()) return false;
    char32_t cp = c & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // min catches overlong forms: E0 80 AF decodes to 2F, below the 800 hex that a three-byte form
    // must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += std::size_t(extra) + 1;
  }
  return true;
}

std::size_t Utf16Length(std::string_view s) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();) units += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
  return units;
}

std::string CheckName(std::string_view name) {
  // No valid name is lost here: ten UTF-16 units take at most 30 bytes, and "@" with the number at
  // most 12 more.
  if (name.size() > 64) return "name: too long";
  if (!IsValidUtf8(name)) return "name: not valid UTF-8";
  std::size_t at = name.find('@');
  if (at == std::string_view::npos || name.find('@', at + 1) != std::string_view::npos)
    return "name: expected NAME@NUMBER, with one \"@\"";
  std::string_view typed = name.substr(0, at), number = name.substr(at + 1);
  if (typed.empty()) return "name: the part before \"@\" is empty";
  if (Utf16Length(typed) > NAME_MAX_UNITS)
    return "name: the part before \"@\" is longer than " + std::to_string(NAME_MAX_UNITS) + " characters";
  for (std::size_t i = 0; i < typed.size();) {
    char32_t cp = NextCodePoint(typed, i);
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return "name: holds a control character";
    if (cp < 0x80 && NAME_REMOVED.find(char(cp)) != std::string_view::npos)
      return std::string("name: holds \"") + char(cp) + "\", which names never hold";
  }
  if (!IsCanonicalInt32(number)) return "name: expected a 32-bit decimal number after \"@\"";
  return "";
}

bool ParseCount(std::string_view text, std::int32_t& value) {
  // Leading zeros are accepted, unlike in a name's number: "007" gives 7. value is written only on
  // success.
  if (text.empty() || text.size() > 10) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  value = std::int32_t(v);
  return true;
}

bool IsRole(std::string_view role) { return role == "P1" || role == "P2" || role == "P3"; }

}  // namespace server
