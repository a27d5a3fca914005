/*
 * Decodes and encodes UTF-8 one character at a time. Checking and decoding both walk the text by
 * the length NextUtf8 returns, which is at least 1 even for a broken sequence, so the walk cannot
 * stall. Encoding is separate and picks the byte count from the size of the code point alone.
 */
#include "engine/core/Utf8.h"

namespace engine {

Utf8Char NextUtf8(std::string_view s, size_t i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  Utf8Char bad{U'\uFFFD', 1, false};
  // The lead byte tells the length and, for a few leads, a narrower range of the second byte
  // (what keeps out overlong forms, surrogates and code points past U+10FFFF).
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t code;
  if (b0 < 0xC2) return bad;  // a continuation byte, or an overlong two-byte lead
  if (b0 < 0xE0) {
    need = 1;
    code = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    need = 2;
    code = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 < 0xF5) {
    need = 3;
    code = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return bad;
  }
  // Each further byte adds six bits. For E2 82 AC the code goes 0x2, 0x82, 0x20AC.
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return {U'\uFFFD', k, false};
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    // The offending byte is left out of the length, so it is read again as a possible start: E2 82
    // 41 gives one U+FFFD of length 2, then the letter A.
    if (b < lo || b > hi) return {U'\uFFFD', k, false};
    // The narrower range holds for the second byte only; later ones may be anything from 80 to BF.
    lo = 0x80;
    hi = 0xBF;
    code = (code << 6) | (b & 0x3F);
  }
  return {code, need + 1, true};
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    Utf8Char c = NextUtf8(s, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

void DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    Utf8Char c = NextUtf8(s, i);
    out += c.code;
    i += c.length;
  }
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  DecodeUtf8(s, out);
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

}  // namespace engine
