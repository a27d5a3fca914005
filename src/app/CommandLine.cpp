/*
 * Turns the program's arguments into a CommandLine value or one error text. OPTIONS says which
 * names exist and whether a value follows; Parse looks names up there, fills in the fields, and
 * checks combinations once everything is read, so the order of two options does not decide whether
 * they may go together. Usage lays the same table out as help. An option added to OPTIONS also
 * needs its own branch in Parse, or it is accepted and does nothing.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "src/services/AdProvider.h"

namespace {

// Accepts text that is a number from its first character to its last: from_chars tells where it
// stopped, and anything left over is a refusal. "12" gives 12, while "12x", " 12", "+12" and an
// empty string fail, as does a number too large for T.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

using Option = CommandLine::Option;

// The one list of options: the parser refuses any other, and --help and the manual are written
// from it.
constexpr std::array OPTIONS{
    Option{"--headless", "", "run without window or audio on a fixed 1/60 s clock"},
    Option{"--script", "FILE", "timed inputs (wait, tap, swipe, key, click, until, dump...); in a window\n"
                               "they arrive as the desktop's own events"},
    Option{"--frames", "N", "frames to run (default: as long as the script; headless 600 without one)"},
    Option{"--seed", "N", "fix the random generator"},
    Option{"--data-dir", "DIR", "where the save file lives (default $XDG_DATA_HOME/polestrike)"},
    Option{"--assets", "DIR", "the assets folder (default: the installed one, else the source tree's)"},
    Option{"--screenshot", "FRAME:FILE", "save a PNG of the screen after that frame (repeatable)"},
    Option{"--mode", "classic|timed", "start a run of that mode directly in the game scene"},
    Option{"--bot", "", "headless: let a simple bot play"},
    Option{"--demo", "", "the engine demo scene (every kind of widget) instead of the game"},
    Option{"--size", "WxH", "headless screen size, or the window's size this time (default 540x960)"},
    Option{"--fullscreen", "", "open the window fullscreen this time"},
    Option{"--windowed", "", "open the window as a window this time"},
    Option{"--clock", "YYYY-MM-DDTHH:MM", "headless: the local date and time stand still there (pictures, tests)"},
    Option{"--ads", "KIND", "the rewarded videos: house (the window's default), ready, none (the\n"
                            "headless default), fail, close or delay:SECONDS"},
    Option{"--record", "FILE", "record this window session into FILE (every session is also kept as\n"
                               "last.replay in the data folder)"},
    Option{"--replay", "FILE", "play a recorded session back exactly, in a window or with --headless;\n"
                               "it ends with the recorded session's results line"},
    Option{"--version", "", "print the version and stop"},
    Option{"--help", "", "this text"},
};

// The result points into OPTIONS, which lasts as long as the program; null means the name is
// unknown.
const Option* Find(const std::string& name) {
  for (const Option& o : OPTIONS)
    if (name == o.name) return &o;
  return nullptr;
}

// Lines the help texts up at column 26. A head that leaves fewer than two spaces before it sends
// its help to the next line: "  --mode classic|timed" is 22 characters long and gets 4 spaces, "
// --screenshot FRAME:FILE" is 25 and wraps.
std::string BuildUsage() {
  std::string out = "usage: polestrike [options]\n";
  for (const Option& o : OPTIONS) {
    std::string head = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "");
    const size_t column = 26;
    std::string help = o.help;
    size_t start = 0;
    bool first = true;
    // Takes the help text line by line; the first shares its line with the head, later ones get
    // the indent alone. The <= lets an option with an empty help text still print its head.
    while (start <= help.size()) {
      size_t nl = help.find('\n', start);
      std::string line = help.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (first) {
        out += head;
        out += head.size() + 1 < column ? std::string(column - head.size(), ' ') : "\n" + std::string(column, ' ');
      } else {
        out += std::string(column, ' ');
      }
      out += line + "\n";
      first = false;
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  return out;
}

}  // namespace

std::span<const CommandLine::Option> CommandLine::Options() { return OPTIONS; }

const char* CommandLine::Usage() {
  // Built on the first call and kept, so the returned pointer stays valid.
  static const std::string usage = BuildUsage();
  return usage.c_str();
}

// Stops at the first problem, with error set and no value returned. A repeated option replaces its
// earlier value, except that screenshots add up. --help and --version do not end the reading, so a
// mistake after them is still reported.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  CommandLine c;
  std::vector<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string a = args[i] == "-h" ? "--help" : args[i];
    const Option* o = Find(a);
    if (!o) {
      error = "unknown option \"" + args[i] + "\"";
      return std::nullopt;
    }
    given.push_back(a);
    std::string v;
    // An empty value name marks a plain switch. Otherwise the next argument is taken whatever it
    // looks like, and ++i keeps it from being read as an option itself.
    if (*o->value) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      v = args[++i];
    }
    if (a == "--headless") {
      c.headless = true;
    } else if (a == "--help") {
      c.help = true;
    } else if (a == "--version") {
      c.version = true;
    } else if (a == "--bot") {
      c.bot = true;
    } else if (a == "--demo") {
      c.demo = true;
    } else if (a == "--fullscreen" || a == "--windowed") {
      // The later of the two wins here; given keeps both names, so the check after the loop can
      // still see the conflict.
      c.fullscreen = a == "--fullscreen";
    } else if (a == "--script") {
      c.script = v;
    } else if (a == "--data-dir") {
      c.dataDir = v;
    } else if (a == "--assets") {
      c.assetsDir = v;
    } else if (a == "--record") {
      c.record = v;
    } else if (a == "--replay") {
      c.replay = v;
    } else if (a == "--frames") {
      if (!ParseNumber(v, c.frames) || c.frames < 0) {
        error = "--frames needs a whole number of frames, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      unsigned long long s = 0;
      // Read as unsigned, so a minus sign is refused instead of wrapping round to a huge seed.
      if (!ParseNumber(v, s)) {
        error = "--seed needs a non-negative whole number, not \"" + v + "\"";
        return std::nullopt;
      }
      c.seed = s;
    } else if (a == "--screenshot") {
      // The first colon parts frame from file, so the file name may hold colons itself:
      // "120:shot.png" gives frame 120 and "shot.png", while "120:" is refused for its empty name.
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
      if (v != "classic" && v != "timed") {
        error = "--mode is classic or timed, not \"" + v + "\"";
        return std::nullopt;
      }
      c.mode = v;
    } else if (a == "--ads") {
      // Used as a yes or no; c.ads keeps the text as it was given.
      if (!AdChoice::Parse(v, error)) return std::nullopt;
      c.ads = v;
    } else if (a == "--clock") {
      engine::DateTime t;
      // The length is tested first, so the fixed positions after it exist: in "2026-03-01T12:00"
      // the dashes are at 4 and 7, the T at 10 and the colon at 13.
      if (v.size() != 16 || v[4] != '-' || v[7] != '-' || v[10] != 'T' || v[13] != ':' ||
          !ParseNumber(v.substr(0, 4), t.year) || !ParseNumber(v.substr(5, 2), t.month) ||
          !ParseNumber(v.substr(8, 2), t.day) || !ParseNumber(v.substr(11, 2), t.hour) ||
          !ParseNumber(v.substr(14, 2), t.minute) || t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 ||
          t.day > 31 || t.hour > 23 || t.minute > 59) {
        error = "--clock needs a local date and time as YYYY-MM-DDTHH:MM, such as 2026-03-01T12:00, not \"" + v + "\"";
        return std::nullopt;
      }
      c.clock = t;
    } else if (a == "--size") {
      size_t x = v.find('x');
      // "540x960" splits at index 3 into 540 and 960; 64 and 8192 themselves are accepted.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), c.width) || !ParseNumber(v.substr(x + 1), c.height) ||
          c.width < 64 || c.height < 64 || c.width > 8192 || c.height > 8192) {
        error = "--size needs WIDTHxHEIGHT between 64 and 8192, such as 540x960, not \"" + v + "\"";
        return std::nullopt;
      }
      // Kept apart, because the numbers alone cannot show whether a size was asked for.
      c.sizeGiven = true;
    }
  }
  auto has = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
  if (c.bot && !c.headless) {
    error = "--bot needs --headless";
    return std::nullopt;
  }
  if (c.clock && !c.headless) {
    error = "--clock needs --headless";
    return std::nullopt;
  }
  // An empty mode means --mode was not given, since its branch accepts two non-empty words and
  // nothing else.
  if (c.demo && (!c.mode.empty() || c.bot)) {
    error = "--demo shows the engine demo scene; it takes neither --mode nor --bot";
    return std::nullopt;
  }
  if (c.fullscreen && c.headless) {
    error = "--fullscreen and --windowed are for the window; a headless run has none";
    return std::nullopt;
  }
  if (has("--fullscreen") && has("--windowed")) {
    error = "--fullscreen and --windowed ask for opposite things";
    return std::nullopt;
  }
  if (!c.record.empty() && (c.headless || c.demo)) {
    error = "--record records a window session of the game; a headless run plays the same again from its seed "
            "and script";
    return std::nullopt;
  }
  // Tested by name rather than by field, so an option that merely repeats a default is refused
  // too. --headless, --frames, --assets and --screenshot are not in the list and may go with a
  // replay.
  if (!c.replay.empty()) {
    // The recording decides everything that shapes the session.
    for (const char* other : {"--script", "--bot", "--mode", "--seed", "--ads", "--size", "--data-dir", "--record",
                              "--demo", "--fullscreen", "--windowed", "--clock"})
      if (has(other)) {
        error = std::string("--replay plays the session as it was recorded; it takes no ") + other;
        return std::nullopt;
      }
  }
  return c;
}
