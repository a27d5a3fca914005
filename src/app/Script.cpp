/*
 * Reads a script into a list of commands that the runner can carry out without checking the
 * numbers again. Load reads the whole file and hands its text to Parse, which takes each line
 * apart into words, checks the arguments against the command's rules and fills one ScriptCommand.
 * The first bad line ends the parse with a message naming file and line, and no partial script is
 * returned.
 */
#include "Script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Bounds far beyond any run, small enough that a script's frames add up without overflow and
// every position converts to a float and to pixels.
constexpr double MAX_FRAMES = 1e9;
// At 60 frames a second this is 6e8 frames, below the most that a frames command may ask for.
constexpr double MAX_SECONDS = 1e7;
constexpr double MAX_PIXELS = 1e6;
// A window's size: what a recording accepts.
constexpr double MIN_WINDOW = 64, MAX_WINDOW = 16384;

// Prints 16384 rather than 16384.000000, which is what std::to_string makes of a double.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The whole word must be a number, so "1.5s" is refused. from_chars ignores the locale, so the
// decimal sign is always a point, but it does read "inf" and "nan", hence the last test.
bool ToFloat(const std::string& s, double& v) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  return ec == std::errc() && p == end && std::isfinite(v);
}

}  // namespace

// Single characters count only as lower-case letters or digits. The longer names must each have a
// branch in the runner's KeyOf.
bool Script::IsKnownKey(const std::string& n) {
  static const char* keys[] = {"left", "right", "up", "down", "space", "escape", "return", "backspace", "tab"};
  for (auto* k : keys)
    if (n == k) return true;
  return n.size() == 1 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= '0' && n[0] <= '9'));
}

// A text with only blank lines and comments is valid and gives a script without commands.
std::optional<Script> Script::Parse(const std::string& text, const std::string& file, std::string& error) {
  Script s;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so messages match the file as an editor shows it.
    ++number;
    // Cuts at the first '#' wherever it stands, so a typed text, a path or a file name cannot
    // contain one.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = file + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    ScriptCommand c;
    c.line = number;
    const std::string& op = w[0];
    // The command itself is w[0], hence the extra one. Test this before reading w[1] or w[2], as
    // the conditions below do, or a short line would be read past its end.
    auto args = [&](size_t n) { return w.size() == n + 1; };
    auto point = [&](const char* name) -> bool {
      // Unlike fail, this sets error itself and returns false, so its caller only has to return
      // nothing.
      double x, y;
      if (!args(2) || !ToFloat(w[1], x) || !ToFloat(w[2], y)) {
        error = file + ":" + std::to_string(number) + ": " + name + " needs two numbers, X and Y";
        return false;
      }
      if (std::fabs(x) > MAX_PIXELS || std::fabs(y) > MAX_PIXELS) {
        error = file + ":" + std::to_string(number) + ": " + name + " " + Number(x) + " " + Number(y) +
                " is beyond " + std::to_string((long long)MAX_PIXELS) + " pixels";
        return false;
      }
      c.x = float(x);
      c.y = float(y);
      return true;
    };
    if (op == "wait") {
      // Zero is allowed here, while until and await need more than zero because their seconds are
      // a limit.
      if (!args(1) || !ToFloat(w[1], c.seconds) || c.seconds < 0) return fail("wait needs a number of seconds");
      if (c.seconds > MAX_SECONDS) return fail("wait " + w[1] + " is longer than the longest wait, " + std::to_string((long long)MAX_SECONDS) + " s");
      c.kind = ScriptCommand::Kind::Wait;
    } else if (op == "frames") {
      double f;
      // Read as a double and then tested for a fraction, so 30 and 3e1 pass and 2.5 does not. The
      // cast below comes after the upper bound, so the value fits.
      if (!args(1) || !ToFloat(w[1], f) || f < 0 || f != std::floor(f)) return fail("frames needs a whole number");
      if (f > MAX_FRAMES) return fail("frames " + w[1] + " is more than the most frames, " + std::to_string((long long)MAX_FRAMES));
      c.kind = ScriptCommand::Kind::Frames;
      c.count = (long long)f;
    } else if (op == "tap" || op == "press" || op == "move" || op == "swipe") {
      if (!point(op.c_str())) return std::nullopt;
      c.kind = op == "tap" ? ScriptCommand::Kind::Tap
               : op == "press" ? ScriptCommand::Kind::Press
               : op == "move" ? ScriptCommand::Kind::Move
                              : ScriptCommand::Kind::Swipe;
    } else if (op == "resize") {
      double w1, h1;
      if (!args(2) || !ToFloat(w[1], w1) || !ToFloat(w[2], h1) || w1 != std::floor(w1) || h1 != std::floor(h1) ||
          w1 < MIN_WINDOW || h1 < MIN_WINDOW || w1 > MAX_WINDOW || h1 > MAX_WINDOW)
        return fail("resize needs a width and a height, whole numbers from " + Number(MIN_WINDOW) + " to " +
                    Number(MAX_WINDOW));
      c.kind = ScriptCommand::Kind::Resize;
      c.x = float(w1);
      c.y = float(h1);
    } else if (op == "release") {
      if (!args(0)) return fail("release takes nothing");
      c.kind = ScriptCommand::Kind::Release;
    } else if (op == "key" || op == "keydown" || op == "keyup") {
      if (!args(1) || !IsKnownKey(w[1])) return fail(op + " needs a key name: left, right, up, down, space, escape, return, a letter or a digit");
      c.kind = op == "key" ? ScriptCommand::Kind::Key : op == "keydown" ? ScriptCommand::Kind::KeyDown : ScriptCommand::Kind::KeyUp;
      c.text = w[1];
    } else if (op == "click" || op == "uievent" || op == "screenshot") {
      if (!args(1)) return fail(op + " needs one argument");
      c.kind = op == "click" ? ScriptCommand::Kind::Click
               : op == "uievent" ? ScriptCommand::Kind::UiEvent
                                 : ScriptCommand::Kind::Screenshot;
      c.text = w[1];
    } else if (op == "until") {
      if (!args(2) || !ToFloat(w[2], c.seconds) || c.seconds <= 0)
        return fail("until needs a view path and the most seconds to wait");
      if (c.seconds > MAX_SECONDS) return fail("until " + w[2] + " is longer than the longest wait, " + std::to_string((long long)MAX_SECONDS) + " s");
      c.kind = ScriptCommand::Kind::Until;
      c.text = w[1];
    } else if (op == "await") {
      if (!args(1) || !ToFloat(w[1], c.seconds) || c.seconds <= 0)
        return fail("await needs the most seconds of real time to wait");
      if (c.seconds > MAX_SECONDS) return fail("await " + w[1] + " is longer than the longest wait, " + std::to_string((long long)MAX_SECONDS) + " s");
      c.kind = ScriptCommand::Kind::Await;
    } else if (op == "type") {
      // Taken from the raw line, since splitting into words would lose the spacing: "type  a  b"
      // types "a  b". The first "type" found is the command, as only blanks can stand before it.
      size_t at = line.find("type") + 4;
      while (at < line.size() && line[at] == ' ') ++at;
      c.kind = ScriptCommand::Kind::Type;
      // With nothing after the command, at equals the line's length, for which substr gives an
      // empty string instead of throwing.
      c.text = line.substr(at);
      if (c.text.empty()) return fail("type needs some text");
    } else if (op == "dump" || op == "check") {
      if (!args(0)) return fail(op + " takes nothing");
      c.kind = op == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Check;
    } else {
      return fail("unknown command \"" + op + "\"");
    }
    s.commands.push_back(std::move(c));
  }
  return s;
}

// The path doubles as the file label in Parse's messages.
std::optional<Script> Script::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the script";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), path, error);
}
