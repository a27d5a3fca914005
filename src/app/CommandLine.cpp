#include "CommandLine.h"

#include <charconv>

#include "src/services/AdProvider.h"

namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}
}  // namespace

const char* CommandLine::Usage() {
  return "usage: polestrike [options]\n"
         "  --headless              run without window or audio on a fixed 1/60 s clock\n"
         "  --script FILE           headless: timed inputs (wait, tap, swipe, key, click, uievent, dump...)\n"
         "  --frames N              headless: number of frames to run\n"
         "  --seed N                fix the random generator\n"
         "  --data-dir DIR          where the save file lives (default $XDG_DATA_HOME/polestrike)\n"
         "  --assets DIR            the assets folder\n"
         "  --screenshot FRAME:FILE headless: save a PNG of that frame (repeatable)\n"
         "  --mode classic|timed    start a run of that mode directly in the game scene\n"
         "  --bot                   headless: let a simple bot play the run\n"
         "  --demo                  the engine demo scene (every kind of widget) instead of the game\n"
         "  --size WxH              window or headless screen size (default 540x960)\n"
         "  --ads KIND              the rewarded videos: house (the window's default), ready, none (the\n"
         "                          headless default), fail, close or delay:SECONDS\n"
         "  --version               print the version and stop\n"
         "  --help                  this text\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      c.headless = true;
    } else if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--version") {
      c.version = true;
    } else if (a == "--bot") {
      c.bot = true;
    } else if (a == "--demo") {
      c.demo = true;
    } else if (a == "--script") {
      if (!value(c.script)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(c.dataDir)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(c.assetsDir)) return std::nullopt;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, c.frames) || c.frames < 0) {
        error = "--frames needs a whole number of frames, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      unsigned long long s = 0;
      if (!ParseNumber(v, s)) {
        error = "--seed needs a non-negative whole number, not \"" + v + "\"";
        return std::nullopt;
      }
      c.seed = s;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      size_t colon = v.find(':');
      Screenshot s;
      if (colon == std::string::npos || colon + 1 >= v.size() || !ParseNumber(v.substr(0, colon), s.frame) ||
          s.frame < 0) {
        error = "--screenshot needs FRAME:FILE, such as 120:shot.png, not \"" + v + "\"";
        return std::nullopt;
      }
      s.file = v.substr(colon + 1);
      c.screenshots.push_back(s);
    } else if (a == "--mode") {
      if (!value(v)) return std::nullopt;
      if (v != "classic" && v != "timed") {
        error = "--mode is classic or timed, not \"" + v + "\"";
        return std::nullopt;
      }
      c.mode = v;
    } else if (a == "--ads") {
      if (!value(v)) return std::nullopt;
      if (!AdChoice::Parse(v, error)) return std::nullopt;
      c.ads = v;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      size_t x = v.find('x');
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), c.width) || !ParseNumber(v.substr(x + 1), c.height) ||
          c.width < 64 || c.height < 64 || c.width > 8192 || c.height > 8192) {
        error = "--size needs WIDTHxHEIGHT between 64 and 8192, such as 540x960, not \"" + v + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  if (!c.headless && (!c.script.empty() || c.frames >= 0 || !c.screenshots.empty() || c.bot)) {
    error = "--script, --frames, --screenshot and --bot need --headless";
    return std::nullopt;
  }
  if (c.demo && (!c.mode.empty() || c.bot)) {
    error = "--demo shows the engine demo scene; it takes neither --mode nor --bot";
    return std::nullopt;
  }
  return c;
}
