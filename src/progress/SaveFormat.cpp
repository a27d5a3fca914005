/*
 * Converts between the save text and an ordered list of key and value pairs, keeping no state
 * between calls. Parse skips lines it cannot use and reports the damage through counters, so the
 * caller decides what to do with the original. Write is strict with keys, since an altered key
 * would lose its entry, but mends values.
 */
#include "src/progress/SaveFormat.h"

#include <unordered_map>

#include "engine/core/Utf8.h"

#include "src/core/ConstValue.h"

namespace SaveFormat {
namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at s[i], or 0 when there is none.
size_t SequenceAt(std::string_view s, size_t i) {
  engine::Utf8Char c = engine::NextUtf8(s, i);
  return c.valid ? c.length : 0;
}

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

bool KeyReadsBack(const std::string& key) {
  for (char c : key)
    if (c == ConstValue::SPLIT0 || IsLineBreak(c)) return false;
  return IsValidUtf8(key);
}

void AppendValue(std::string& out, std::string_view v) {
  for (size_t i = 0; i < v.size();) {
    size_t len = SequenceAt(v, i);
    if (len == 0) {
      // Stepping one byte finds the next good character right after the damage; a lone 0xFF
      // between two letters becomes one mark and both letters stay.
      out += REPLACEMENT;
      ++i;
    } else if (IsLineBreak(v[i])) {
      out.push_back(' ');  // a line break would split the entry in two
      ++i;
    } else {
      out.append(v.substr(i, len));
      i += len;
    }
  }
}

}  // namespace

bool IsValidUtf8(std::string_view s) { return engine::IsValidUtf8(s); }

Parsed Parse(std::string_view text) {
  Parsed out;
  if (text.starts_with(BOM)) text.remove_prefix(BOM.size());
  // Holds positions in out.entries, which stay right when the vector grows and moves its elements.
  std::unordered_map<std::string, size_t> index;
  int lineNo = 0;
  while (!text.empty()) {
    // "\n", "\r\n" and a lone "\r" each end a line.
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    // Without this step the "\n" of a CRLF would count as an empty line: in "a,1\r\nb" the bad
    // line is 2, not 3.
    if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.remove_prefix(next);
    ++lineNo;
    if (line.empty()) continue;

    const char* reason = nullptr;
    size_t comma = line.find(ConstValue::SPLIT0);
    if (!IsValidUtf8(line))
      reason = "not UTF-8";
    else if (comma == std::string_view::npos)
      reason = "no comma";
    if (reason) {
      if (out.skipped++ == 0) {
        out.firstBadLine = lineNo;
        out.firstBadReason = reason;
      }
      continue;
    }
    std::string key(line.substr(0, comma));
    std::string_view rest = line.substr(comma + 1);
    // The value stops at the next separator, so "a,b,c" gives key "a" and value "b".
    std::string value(rest.substr(0, rest.find(ConstValue::SPLIT0)));
    if (auto it = index.find(key); it != index.end()) {
      ++out.duplicates;
      out.entries[it->second].second = std::move(value);
      continue;
    }
    // Must come before the append: the size is still the new entry's position, and the key has not
    // been moved from yet.
    index.emplace(key, out.entries.size());
    out.entries.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

std::string Write(const std::vector<Entry>& entries, std::vector<std::string>* leftOut) {
  size_t size = 0;
  // The 2 covers separator and line feed. This is only an estimate, as a replaced byte grows to
  // three.
  for (const auto& [key, value] : entries) size += key.size() + value.size() + 2;
  std::string text;
  text.reserve(size + BOM.size());
  bool first = true;
  for (const auto& [key, value] : entries) {
    if (!KeyReadsBack(key)) {
      // The flag "first" stays set here, because the next key may still be the one that opens the
      // text.
      if (leftOut) leftOut->push_back(key);
      continue;
    }
    // Reading drops one leading mark: a first key that begins with one gets another in front.
    if (first && key.starts_with(BOM)) text += BOM;
    first = false;
    text += key;
    text.push_back(ConstValue::SPLIT0);
    AppendValue(text, value);
    text.push_back('\n');
  }
  return text;
}

}  // namespace SaveFormat
