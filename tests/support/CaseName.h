#pragma once
#include <string>
#include <string_view>

namespace testsupport {

// A parameterised case's description as a test name: letters and digits kept, the rest '_'
// ("49 diamonds: no offer" gives "49_diamonds__no_offer").
inline std::string CaseName(std::string_view description) {
  std::string out;
  for (char c : description)
    out.push_back((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_');
  return out.empty() ? "_" : out;
}

}  // namespace testsupport
