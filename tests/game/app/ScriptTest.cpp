/*
 * Checks that script text becomes a list of commands, each with its kind, arguments and source
 * line, or is refused with an exact message. Only text goes in and nothing is run, so no engine is
 * set up. Parse errors begin with the file name and line, while a file that cannot be opened has
 * only its name.
 */
#include <gtest/gtest.h>

#include "src/app/Script.h"

using Kind = ScriptCommand::Kind;

TEST(Script, ParsesCommandsAndComments) {
  std::string err;
  auto s = Script::Parse("# a run\nwait 1.5\nframes 30\ntap 270 480\nswipe -40 0  # left\nkey space\n"
                         "click Canvas/Menu/Classic\nuievent OpenResult\ntype Pan Da\ndump\nscreenshot out.png\n\n",
                         "s.txt", err);
  ASSERT_TRUE(s) << err;
  ASSERT_EQ(s->commands.size(), 10u);
  EXPECT_EQ(s->commands[0].kind, Kind::Wait);
  EXPECT_DOUBLE_EQ(s->commands[0].seconds, 1.5);
  EXPECT_EQ(s->commands[1].count, 30);
  EXPECT_EQ(s->commands[2].kind, Kind::Tap);
  // Kept as written, counted from the top; the turn to the engine's bottom-up y comes when the
  // script is run.
  EXPECT_FLOAT_EQ(s->commands[2].y, 480);
  EXPECT_FLOAT_EQ(s->commands[3].x, -40);
  EXPECT_EQ(s->commands[4].text, "space");
  EXPECT_EQ(s->commands[5].text, "Canvas/Menu/Classic");
  // The text to type keeps its inner space instead of being split into two arguments.
  EXPECT_EQ(s->commands[7].text, "Pan Da");
  EXPECT_EQ(s->commands[9].kind, Kind::Screenshot);
  EXPECT_EQ(s->commands[9].line, 11);
}

TEST(Script, BadLinesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"wait", "s.txt:1: wait needs a number of seconds"},
      {"wait -1", "s.txt:1: wait needs a number of seconds"},
      {"\nframes 1.5", "s.txt:2: frames needs a whole number"},
      {"tap 10", "s.txt:1: tap needs two numbers, X and Y"},
      {"swipe a b", "s.txt:1: swipe needs two numbers, X and Y"},
      {"key jump", "s.txt:1: key needs a key name: left, right, up, down, space, escape, return, a letter or a digit"},
      {"click", "s.txt:1: click needs one argument"},
      {"dance 3", "s.txt:1: unknown command \"dance\""},
      {"dump now", "s.txt:1: dump takes nothing"},
      {"until HUD/Result", "s.txt:1: until needs a view path and the most seconds to wait"},
      {"until HUD/Result 0", "s.txt:1: until needs a view path and the most seconds to wait"},
      // Numbers that would overflow the frame count are refused, not run as 0 frames or 1.
      {"frames 1e19", "s.txt:1: frames 1e19 is more than the most frames, 1000000000"},
      {"frames 9e18\nframes 9e18", "s.txt:1: frames 9e18 is more than the most frames, 1000000000"},
      {"wait 1e300", "s.txt:1: wait 1e300 is longer than the longest wait, 10000000 s"},
      {"until HUD/Result 1e300", "s.txt:1: until 1e300 is longer than the longest wait, 10000000 s"},
      {"tap 1e39 5", "s.txt:1: tap 1e+39 5 is beyond 1000000 pixels"},
      {"await", "s.txt:1: await needs the most seconds of real time to wait"},
      {"await soon", "s.txt:1: await needs the most seconds of real time to wait"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(Script::Parse(c.text, "s.txt", err));
    EXPECT_EQ(err, c.error);
  }
  std::string err;
  EXPECT_FALSE(Script::Load("/nonexistent/s.txt", err));
  EXPECT_EQ(err, "/nonexistent/s.txt: cannot open the script");
}
