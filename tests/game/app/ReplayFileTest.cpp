// Reading a session's recording: a damaged line is refused at load, naming the line, so that
// playing back never meets a value it cannot use (a mouse button past the three, a frame length
// or a position beyond what converts, a value of the wrong kind).
#include <gtest/gtest.h>

#include "src/app/Replay.h"

namespace {

const std::string HEAD =
    R"({"replay":1,"version":"1.0","seed":7,"size":[540,960],"ads":"house","mode":"classic",)"
    R"("clock":1766620800,"utcOffset":3600,"save":"SET_L,0\n"})"
    "\n";

TEST(ReplayFile, AWholeRecordingLoadsFrameByFrame) {
  ReplayPlayer p;
  std::string error;
  // The size entry inside the first frame, 720 by 1280, is larger than the header's 540 by 960, so
  // the maxima below must take in size changes as well as the starting size. One line ends in \r\n
  // to show that a carriage return does no harm.
  const std::string text = HEAD + "[\"f\",16667]\n[\"s\",720,1280]\n[\"i\",0,0,0,10.5,20,0,true,0,0,\"\"]\r\n"
                                  "[\"f\",16666]\n[\"i\",5,0,0,1,2,0,true,2,0,\"\"]\n[\"h\",\"GET x /a\",5,404,\"\",\"no\"]\n";
  ASSERT_TRUE(p.LoadText(text, "s.replay", "1.0", error)) << error;
  EXPECT_EQ(p.FrameCount(), 2);
  EXPECT_EQ(p.MaxWidth(), 720);
  EXPECT_EQ(p.MaxHeight(), 1280);
  EXPECT_EQ(p.Header().seed, 7u);
  EXPECT_EQ(p.Header().clockOffset, 3600);
  EXPECT_EQ(p.Header().save, "SET_L,0\n");
}

TEST(ReplayFile, DamagedLinesAreRefusedNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    // Text the error must contain. Damage in the header has no line number of its own, so those
    // cases look for "first line" or "not a replay" instead.
    const char* says;
  } cases[] = {
      {"a mouse button past the three", HEAD + "[\"f\",1]\n[\"i\",5,0,0,1,2,0,true,99,0,\"\"]\n", "line 3"},
      {"a pad button past the last", HEAD + "[\"f\",1]\n[\"i\",9,0,0,0,0,0,true,21,0,\"\"]\n", "line 3"},
      {"an input kind unknown", HEAD + "[\"f\",1]\n[\"i\",11,0,0,0,0,0,true,0,0,\"\"]\n", "line 3"},
      {"a frame length beyond whole numbers", HEAD + "[\"f\",1e300]\n", "line 2"},
      {"a negative frame length", HEAD + "[\"f\",-5]\n", "line 2"},
      {"a position beyond floats", HEAD + "[\"f\",1]\n[\"i\",0,0,0,1e300,0,0,true,0,0,\"\"]\n", "line 3"},
      {"a size of the wrong kind", HEAD + "[\"f\",1]\n[\"s\",\"720\",1280]\n", "line 3"},
      {"a reply short of its body", HEAD + "[\"f\",1]\n[\"h\",\"GET x /a\",0,200,\"\"]\n", "line 3"},
      {"a line before the first frame", HEAD + "[\"s\",720,1280]\n", "line 2"},
      {"a clock beyond whole numbers",
       R"({"replay":1,"version":"1.0","seed":7,"size":[540,960],"ads":"","mode":"","clock":1e300,"utcOffset":0,"save":null})",
       "first line"},
      {"a replay mark of the wrong kind", R"({"replay":"1","version":"1.0"})", "not a replay"},
  };
  for (const Case& c : cases) {
    ReplayPlayer p;
    std::string error;
    EXPECT_FALSE(p.LoadText(c.text, "s.replay", "1.0", error)) << c.name;
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // error begins with the file's name.
    EXPECT_EQ(error.rfind("s.replay", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
