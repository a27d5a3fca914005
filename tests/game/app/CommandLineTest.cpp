#include <gtest/gtest.h>

#include "src/app/CommandLine.h"

TEST(CommandLine, ReadsEveryOption) {
  std::string err;
  auto c = CommandLine::Parse({"--headless", "--script", "s.txt", "--frames", "600", "--seed", "7", "--data-dir", "/tmp/d",
                               "--screenshot", "120:a.png", "--screenshot", "240:b.png", "--mode", "timed", "--bot",
                               "--size", "720x1280"},
                              err);
  ASSERT_TRUE(c) << err;
  EXPECT_TRUE(c->headless);
  EXPECT_EQ(c->script, "s.txt");
  EXPECT_EQ(c->frames, 600);
  EXPECT_EQ(*c->seed, 7u);
  EXPECT_EQ(c->dataDir, "/tmp/d");
  ASSERT_EQ(c->screenshots.size(), 2u);
  EXPECT_EQ(c->screenshots[1].frame, 240);
  EXPECT_EQ(c->screenshots[1].file, "b.png");
  EXPECT_EQ(c->mode, "timed");
  EXPECT_TRUE(c->bot);
  EXPECT_EQ(c->width, 720);
  EXPECT_EQ(c->height, 1280);
}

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
      {{"--frames", "10"}, "--script, --frames, --screenshot and --bot need --headless"},
      {{"--demo", "--mode", "timed"}, "--demo shows the engine demo scene; it takes neither --mode nor --bot"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(CommandLine::Parse(c.args, err));
    EXPECT_EQ(err, c.error);
  }
}
