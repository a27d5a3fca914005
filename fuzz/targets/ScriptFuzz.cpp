// A headless script: it parses, or gives its error, and every number it keeps is one a run can
// use (no frame count, wait or position that would overflow later).
#include <cmath>

#include "fuzz/FuzzTarget.h"
#include "src/app/Script.h"

namespace {

void Run(std::string_view input) {
  std::string error;
  std::optional<Script> s = Script::Parse(std::string(input), "fuzz.txt", error);
  if (!s) {
    if (error.rfind("fuzz.txt:", 0) != 0) fuzz::Fail("an error without its file and line: " + error);
    return;
  }
  long long frames = 0;
  for (const ScriptCommand& c : s->commands) {
    if (c.count < 0 || c.count > 1000000000LL) fuzz::Fail("a frame count out of bounds");
    if (!std::isfinite(c.seconds) || c.seconds < 0 || c.seconds > 1e7) fuzz::Fail("a wait out of bounds");
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) fuzz::Fail("a position that is no number");
    frames += c.count;  // a script's frames add up without overflow
  }
  (void)frames;
}

const fuzz::Registration registration{{"script", &Run, nullptr}};

}  // namespace
