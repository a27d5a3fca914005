// A session's recording (--replay): any text loads, or is refused with a message naming the
// file; what loads is checked whole, so playing it back never meets a value it cannot use.
#include "AppVersion.h"
#include "fuzz/FuzzTarget.h"
#include "src/app/Replay.h"

namespace {

void Run(std::string_view input) {
  ReplayPlayer player;
  std::string error;
  if (!player.LoadText(std::string(input), "fuzz.replay", APP_VERSION, error) && error.rfind("fuzz.replay", 0) != 0)
    fuzz::Fail("an error that does not name the file: " + error);
}

const fuzz::Registration registration{{"recording", &Run, nullptr}};

}  // namespace
