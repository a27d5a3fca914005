#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/DataError.h"

namespace engine {

// Keys keep their file order, so messages name the first bad key as the author sees it.
using Json = nlohmann::ordered_json;

// The one JSON reader of every loader: parsing with its errors made DataErrors, and readers of
// single values that check type and range before any arithmetic. `where` is what a message names
// ("file: node/path: Component.field"); messages read "<where>: <what>".
class JsonReader {
 public:
  // Whether a message may quote the text where parsing stopped (not for files holding secrets:
  // those get only the byte offset).
  enum class Quote { Text, OffsetOnly };

  static Json Parse(std::string_view text, const std::string& label, Quote quote = Quote::Text);
  // The whole file; Unreadable when it cannot be opened. `label` names it in messages ("" is the path).
  static Json ReadFile(const std::string& path, const std::string& label = "", Quote quote = Quote::Text);
  static std::string ReadText(const std::string& path, const std::string& label = "");

  // "an integer", "a number", "a string"... for messages.
  static const char* KindOf(const Json& j);

  // A whole number (an integer, or a number without fraction such as 3.0) that fits a long long;
  // none otherwise.
  static std::optional<long long> Whole(const Json& j);

  // Readers that throw a DataError naming `where`:
  static int Int(const Json& j, const std::string& where);      // whole, within int
  static float Float(const Json& j, const std::string& where);  // finite, within float
  static bool Bool(const Json& j, const std::string& where);
  static std::string String(const Json& j, const std::string& where);
  // Each key of `obj` is one of `known`; else UnknownField "unknown field \"key\"".
  static void OnlyKeys(const Json& obj, std::initializer_list<std::string_view> known, const std::string& where);
};

}  // namespace engine
