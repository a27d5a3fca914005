#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fields of a leaderboard write, checked before anything is stored.
namespace server {

// Undoes percent-encoding once: "%41" gives "A" and "%2541" gives "%41". No value when a '%' is
// not followed by two hexadecimal digits.
std::optional<std::string> PercentDecode(std::string_view text);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The length in UTF-16 code units, as the game's name field counts it (valid UTF-8 only).
std::size_t Utf16Length(std::string_view utf8);

// The characters the game's first-run page removes from a typed name.
constexpr std::string_view NAME_REMOVED = "~!@#$%^&*()`;',/:<>?|";
// The typed part of a name: at most this many UTF-16 code units.
constexpr std::size_t NAME_MAX_UNITS = 10;

// A player name as the game makes it: the typed part (1 to 10 UTF-16 code units, none of the
// removed characters, no control characters), "@", and a 32-bit signed decimal number.
// Returns the empty text when the name holds, else the reason it does not.
std::string CheckName(std::string_view name);

// A decimal number from 0 to 2147483647 (ASCII digits only).
bool ParseCount(std::string_view text, std::int32_t& value);

bool IsRole(std::string_view role);  // "P1", "P2" or "P3"

}  // namespace server
