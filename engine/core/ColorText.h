#pragma once
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// The one reader of written colours (data files, text mark-up): "#RGB", "#RGBA", "#RRGGBB" and
// "#RRGGBBAA", hex digits in either case. False (and `out` untouched) for anything else.
bool ParseHexColor(std::string_view text, Color& out);

}  // namespace engine
