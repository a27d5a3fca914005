#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text of the save file: one "key,value" line per entry, UTF-8. Reading takes what an editor
// may have written (a leading byte-order mark, CRLF or CR line ends, no final line feed); writing
// never produces a line whose key would read back as another.
namespace SaveFormat {

using Entry = std::pair<std::string, std::string>;

// What a file's text holds: its entries in file order (a key met twice keeps its first place and
// takes its last value, as if each line were a Save in file order), and the damage met on the way.
struct Parsed {
  std::vector<Entry> entries;
  int skipped = 0;     // damaged lines left out
  int duplicates = 0;  // lines of a key already met
  int firstBadLine = 0;
  const char* firstBadReason = "";
  bool Damaged() const { return skipped > 0 || duplicates > 0; }
};

Parsed Parse(std::string_view text);

// The file's text for `entries`. Line breaks inside a value become spaces and bytes that are not
// UTF-8 become U+FFFD, so the line still reads back under its key; an entry whose key cannot be
// written as it is (a comma, a line break, not UTF-8) is left out and named in `leftOut`.
std::string Write(const std::vector<Entry>& entries, std::vector<std::string>* leftOut = nullptr);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s);

}  // namespace SaveFormat
