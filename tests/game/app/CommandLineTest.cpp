/*
 * Checks the command line parser in three ways: one long line whose every option must land in its
 * field, a table of bad lines with their exact error messages, and a walk over the parser's own
 * option list against the usage text and the manual page. Parse gives back a result that tests as
 * false when it refuses the arguments, with the reason in the string passed to it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/app/CommandLine.h"

TEST(CommandLine, ReadsEveryOption) {
  std::string err;
  auto c = CommandLine::Parse({"--headless", "--script", "s.txt", "--frames", "600", "--seed", "7", "--data-dir", "/tmp/d",
                               "--screenshot", "120:a.png", "--screenshot", "240:b.png", "--mode", "timed", "--bot",
                               "--size", "720x1280", "--clock", "2026-03-01T09:05"},
                              err);
  ASSERT_TRUE(c) << err;
  EXPECT_TRUE(c->headless);
  EXPECT_EQ(c->script, "s.txt");
  EXPECT_EQ(c->frames, 600);
  EXPECT_EQ(*c->seed, 7u);
  EXPECT_EQ(c->dataDir, "/tmp/d");
  // Fatal, because the lines below index the second entry. A repeated --screenshot adds to the
  // list in the order given instead of replacing the first.
  ASSERT_EQ(c->screenshots.size(), 2u);
  EXPECT_EQ(c->screenshots[1].frame, 240);
  EXPECT_EQ(c->screenshots[1].file, "b.png");
  EXPECT_EQ(c->mode, "timed");
  EXPECT_TRUE(c->bot);
  EXPECT_EQ(c->width, 720);
  EXPECT_EQ(c->height, 1280);
  ASSERT_TRUE(c->clock);
  // The option carries no seconds, and they are read as 0.
  EXPECT_EQ(c->clock->SecondsSince1970(), (engine::DateTime{2026, 3, 1, 9, 5, 0}).SecondsSince1970());
}

// The whole message is compared, so a change of wording in the parser needs the same change here.
// Some rows fail on one value, such as 10x10, which has the right form but is below 64; others
// hold options that are valid alone but not together.
TEST(CommandLine, BadInputGivesAClearError) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--headless", "--frames", "ten"}, "--frames needs a whole number of frames, not \"ten\""},
      {{"--headless", "--frames", "-3"}, "--frames needs a whole number of frames, not \"-3\""},
      {{"--seed", "x1"}, "--seed needs a non-negative whole number, not \"x1\""},
      {{"--headless", "--screenshot", "12"}, "--screenshot needs FRAME:FILE, such as 120:shot.png, not \"12\""},
      {{"--headless", "--screenshot", "a:b.png"}, "--screenshot needs FRAME:FILE, such as 120:shot.png, not \"a:b.png\""},
      {{"--mode", "arcade"}, "--mode is classic or timed, not \"arcade\""},
      {{"--size", "10x10"}, "--size needs WIDTHxHEIGHT between 64 and 8192, such as 540x960, not \"10x10\""},
      {{"--fly"}, "unknown option \"--fly\""},
      {{"--bot"}, "--bot needs --headless"},
      {{"--clock", "2026-03-01T09:05"}, "--clock needs --headless"},
      {{"--headless", "--clock", "2026-13-01T09:05"},
       "--clock needs a local date and time as YYYY-MM-DDTHH:MM, such as 2026-03-01T12:00, not \"2026-13-01T09:05\""},
      {{"--headless", "--fullscreen"}, "--fullscreen and --windowed are for the window; a headless run has none"},
      {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed ask for opposite things"},
      {{"--headless", "--record", "r.replay"},
       "--record records a window session of the game; a headless run plays the same again from its seed and script"},
      {{"--replay", "r.replay", "--seed", "3"}, "--replay plays the session as it was recorded; it takes no --seed"},
      {{"--replay", "r.replay", "--data-dir", "d"},
       "--replay plays the session as it was recorded; it takes no --data-dir"},
      {{"--demo", "--mode", "timed"}, "--demo shows the engine demo scene; it takes neither --mode nor --bot"},
  };
  for (auto& c : cases) {
    // Fresh for each row, so a message left by the row before cannot pass for this one.
    std::string err;
    EXPECT_FALSE(CommandLine::Parse(c.args, err));
    EXPECT_EQ(err, c.error);
  }
}

// --help and the manual are both written for the same list the parser takes: an option added to
// one and forgotten in the other is caught here.
TEST(CommandLine, HelpAndTheManualListEveryOptionTheParserTakes) {
  std::ifstream in(std::string(POLESTRIKE_TEST_DIR) + "/../../../packaging/man/polestrike.6");
  ASSERT_TRUE(in) << "the manual page is missing";
  std::stringstream ss;
  ss << in.rdbuf();
  std::string manual = ss.str();
  // roff writes a dash as "\-".
  for (size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.replace(at, 2, "-");
  const std::string usage = CommandLine::Usage();
  for (const CommandLine::Option& o : CommandLine::Options()) {
    // Adds the option's name to any failure in this round of the loop.
    SCOPED_TRACE(o.name);
    // Usage must hold two spaces, the name and, for an option that takes one, its value's
    // placeholder. An option without a value has an empty string there, not null, since its first
    // character is read.
    EXPECT_NE(usage.find(std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "")), std::string::npos)
        << usage;
    EXPECT_NE(manual.find(o.name), std::string::npos) << "not in the manual";
    std::vector<std::string> args = {o.name};
    const std::string name = o.name;
    // A sample value the parser accepts. A new option falls through to "file", so one that checks
    // its value needs a branch of its own here.
    if (*o.value) args.push_back(name == "--frames" || name == "--seed" ? "5"
                                 : name == "--screenshot"                 ? "5:a.png"
                                 : name == "--mode"                       ? "timed"
                                 : name == "--ads"                        ? "ready"
                                 : name == "--size"                       ? "720x1280"
                                 : name == "--clock"                      ? "2026-03-01T12:00"
                                                                          : "file");
    // These two are refused without --headless, as the table above shows. A new option that
    // depends on another has to be added here, or its valid sample fails.
    if (name == "--bot" || name == "--clock") args.insert(args.begin(), "--headless");
    std::string err;
    EXPECT_TRUE(CommandLine::Parse(args, err)) << err;
  }
}
