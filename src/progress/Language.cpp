/*
 * Finds a text by id in the current language table and fills in its arguments. FormatText makes
 * one pass and does not scan inserted arguments again, so braces inside them stay as they are.
 */
#include <string>
#include <vector>

#include "src/core/GameData.h"
#include "src/progress/LanguageData.h"
#include "src/util/GameTool.h"

engine::AssetProblem LanguageData::Check() const {
  if (showName.empty()) return {"showName", "a language needs its own name"};
  if (language.empty()) return {"language", "a table needs texts"};
  return {};
}

std::string FormatText(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size() + 16);
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '{' && i + 1 < n && text[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    if (c == '}' && i + 1 < n && text[i + 1] == '}') {
      out += '}';
      i += 2;
      continue;
    }
    if (c == '{') {
      // "{" digits [",..." | ":..."] "}"
      size_t j = i + 1;
      size_t index = 0;
      bool digits = false;
      // The limit keeps index from overflowing: "{12345678}" stops after seven digits, the next
      // character is neither a close nor a separator, and the place stays as written.
      while (j < n && text[j] >= '0' && text[j] <= '9' && index < 1000000) {
        index = index * 10 + size_t(text[j] - '0');
        digits = true;
        ++j;
      }
      size_t close = digits ? text.find('}', j) : std::string::npos;
      // A further opening brace before the close spoils the place: "{0,{1}" with arguments A and B
      // becomes "{0,B".
      bool shaped = close != std::string::npos && (j == close || text[j] == ',' || text[j] == ':') &&
                    text.find('{', j) > close;
      if (shaped && index < args.size()) {
        out += args[index];
        i = close + 1;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::string GameTool::GetLanguage(int id, const std::vector<std::string>& args) {
  const LanguageData* table = GameData::language;
  if (table && id >= 0 && size_t(id) < table->language.size()) {
    const std::string& text = table->language[size_t(id)];
    // Without arguments the text skips FormatText, so doubled braces stay doubled.
    return args.empty() ? text : FormatText(text, args);
  }
  // With no table or an id outside it, the number itself is shown, as "42" for 42.
  return std::to_string(id);
}
