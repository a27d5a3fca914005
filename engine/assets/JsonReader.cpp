/*
 * Turns JSON text into a tree and single values of that tree into plain C++ types, reporting bad
 * input as a DataError. ReadFile hands the text from ReadText to Parse, and callers then pass
 * values of the resulting tree to the typed readers. Int relies on Whole to reject fractions and
 * oversized numbers, and the type complaints take their wording from KindOf. No state is kept
 * between calls.
 */
#include "engine/assets/JsonReader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

using Kind = DataError::Kind;

void ThrowDataError(Kind kind, const std::string& where, const std::string& what) {
  throw DataError(kind, where + ": " + what);
}

Json JsonReader::Parse(std::string_view text, const std::string& label, Quote quote) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // The library's own message can contain a piece of the input, so this branch builds its text
    // from the byte offset alone and leaves e.what() out.
    if (quote == Quote::OffsetOnly)
      ThrowDataError(Kind::Syntax, label, "not valid JSON (stopped at byte " + std::to_string(e.byte) + ")");
    ThrowDataError(Kind::Syntax, label, std::string("not valid JSON: ") + e.what());
  } catch (const Json::exception&) {
    // The parser refuses numbers beyond the range of doubles (1e400) with an error of its own.
    ThrowDataError(Kind::Syntax, label, "not valid JSON: a number is too large");
  }
}

std::string JsonReader::ReadText(const std::string& path, const std::string& label) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowDataError(Kind::Unreadable, label.empty() ? path : label, "cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) ThrowDataError(Kind::Unreadable, label.empty() ? path : label, "cannot read the file");
  return ss.str();
}

Json JsonReader::ReadFile(const std::string& path, const std::string& label, Quote quote) {
  return Parse(ReadText(path, label), label.empty() ? path : label, quote);
}

const char* JsonReader::KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    // The parser stores 5 as unsigned and -5 as signed; a message calls both an integer.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unknown value";
  }
}

std::optional<long long> JsonReader::Whole(const Json& j) {
  // Tested first because is_number_integer() is also true for unsigned values; read as signed
  // there, 9223372036854775808 would not come out as none.
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (j.is_number_integer()) return j.get<long long>();
  if (j.is_number_float()) {
    double d = j.get<double>();
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
      return static_cast<long long>(d);
  }
  return std::nullopt;
}

int JsonReader::Int(const Json& j, const std::string& where) {
  if (!j.is_number()) ThrowDataError(Kind::WrongType, where, std::string("expected an integer, found ") + KindOf(j));
  std::optional<long long> v = Whole(j);
  if (!v) {
    // Whole gives none for two reasons, told apart here: 2.5 is the wrong type, while 1e19 or an
    // unsigned value above LLONG_MAX is out of range.
    if (j.is_number_float() && std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) < 9.2e18)
      ThrowDataError(Kind::WrongType, where, std::string("expected an integer, found ") + KindOf(j));
    ThrowDataError(Kind::OutOfRange, where, "integer out of range");
  }
  // Compared as long long before narrowing: 2147483648 passes Whole but does not fit an int.
  if (*v < INT_MIN || *v > INT_MAX) ThrowDataError(Kind::OutOfRange, where, "integer out of range");
  return int(*v);
}

float JsonReader::Float(const Json& j, const std::string& where) {
  if (!j.is_number()) ThrowDataError(Kind::WrongType, where, std::string("expected a number, found ") + KindOf(j));
  double d = j.get<double>();
  // Checked while still a double, since casting a value beyond float's range is undefined: 1e39
  // stops here, while 0.1 passes and is rounded to a float.
  if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) ThrowDataError(Kind::OutOfRange, where, "number out of range");
  return float(d);
}

bool JsonReader::Bool(const Json& j, const std::string& where) {
  if (!j.is_boolean()) ThrowDataError(Kind::WrongType, where, std::string("expected true or false, found ") + KindOf(j));
  return j.get<bool>();
}

std::string JsonReader::String(const Json& j, const std::string& where) {
  if (!j.is_string()) ThrowDataError(Kind::WrongType, where, std::string("expected a string, found ") + KindOf(j));
  return j.get<std::string>();
}

// Stops at the first unknown key in file order. `obj` must already be known to be an object: key()
// on an array element throws the library's own exception, not a DataError.
void JsonReader::OnlyKeys(const Json& obj, std::initializer_list<std::string_view> known, const std::string& where) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (std::string_view k : known) ok = ok || it.key() == k;
    if (!ok) ThrowDataError(Kind::UnknownField, where, "unknown field \"" + it.key() + "\"");
  }
}

}  // namespace engine
