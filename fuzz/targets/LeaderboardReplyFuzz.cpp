// The online leaderboard's reply, as the rank screen reads it: any bytes give a list of entries.
#include "fuzz/FuzzTarget.h"
#include "src/progress/RankData.h"

namespace {

void Run(std::string_view input) {
  for (const Detail& d : RankData::ParseBoard(input))
    if (d.name.find('\n') != std::string::npos) fuzz::Fail("an entry's name holds a line break");
}

const fuzz::Registration registration{{"leaderboard_reply", &Run, nullptr}};

}  // namespace
