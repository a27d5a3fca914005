#pragma once
#include <string>
#include <string_view>

namespace server {

// Board codes. A write code is 44 characters of A-Z a-z 0-9 - _ and is a secret: whoever holds it
// can post runs. A read code is 24 lowercase hexadecimal digits and is public.
constexpr std::size_t WRITE_CODE_LENGTH = 44;
constexpr std::size_t READ_CODE_LENGTH = 24;

bool IsWriteCode(std::string_view s);
bool IsReadCode(std::string_view s);

// Fresh codes from the system's random source (getrandom).
std::string NewWriteCode();
std::string NewReadCode();

// Compares in time that depends only on the lengths, never on where the texts first differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace server
