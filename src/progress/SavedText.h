#pragma once
#include <string>
#include <string_view>
#include <vector>

// Splitting and joining of the compound saved values (lists inside one save-store value).
namespace SavedText {

// Every piece between separators, empty ones included ("a&&b" gives "a", "", "b").
inline std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

inline std::string Join(const std::vector<std::string>& items, char sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

}  // namespace SavedText
