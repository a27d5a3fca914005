#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "server/store/Records.h"

namespace server {

// "6/21/2021 3:04:05 PM": month/day/year without leading zeros and a 12-hour clock, in UTC.
std::string FormatBoardDate(std::int64_t unixSeconds);

// The board as the game reads it, best first: "name|score|tenths|role|date", each line ended
// by a line feed.
std::string FormatBoard(const std::vector<RunRecord>& runs);

}  // namespace server
