/*
 * Tests the save store: key and text pairs that SaveManager holds in memory, reads from save.sav
 * and writes back. Each fixture test works in a temporary directory with the log captured, changes
 * the store through Save, and compares entries, file bytes, file names and the number of log
 * lines. LoadAsset has to succeed before SaveAsset will write, which protects a file nobody has
 * read yet. Where a test calls Reset between writing and loading, it does so to make the values
 * come from the file and not from memory. The later tests cover damaged and oversized files,
 * failed writes, the default path and the process locale.
 */
#include "src/progress/SaveManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "src/core/GameData.h"
#include "src/progress/SaveFormat.h"
#include "src/progress/SaveKey.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// The store and the log sink are static, so SetUp and TearDown both reset them; otherwise one
// test's entries or directory would reach the next.
class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::App::Reset();
    SaveManager::SetDirectory(dir.String());
    GameData::Mode = GameMode::Classic;  // the run values are not linked in: no reset of theirs
    // Set after the reset, so lines logged by the reset itself are not counted.
    engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { logs.emplace_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it is removed before anything else and cannot be called
    // once the fixture is gone.
    engine::Log::SetSink(nullptr);
    engine::App::Reset();
    SaveManager::SetDirectory("");
  }

  fs::path File() const { return dir / "save.sav"; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before tests compare them
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Finds the files set aside by a load; the prefix is fixed while the rest of the name varies, so
  // tests look up the name instead of building it.
  std::vector<fs::path> BadFiles() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir.Path()))
      if (e.path().filename().string().starts_with("save.sav.bad-")) out.push_back(e.path());
    return out;
  }
  // Loads `content` as the save file, freshly.
  void LoadText(const std::string& content) {
    // Cases run one after another in the same directory: the reset drops the entries of the last
    // case, and removing its set-aside files lets a test count those of this load alone.
    SaveManager::Reset();
    for (auto& p : BadFiles()) fs::remove(p);
    WriteFile(File(), content);
    logs.clear();
    SaveManager::LoadAsset();
  }
  testsupport::TempDir dir{"polestrike_save"};
  std::vector<std::string> logs;
};

TEST_F(SaveStoreTest, FirstStartGivesDefaultsAndWritesOnlyAfterLoading) {
  // Start values that differ from the defaults show that loading a missing key overwrites its
  // target instead of leaving it alone.
  std::string s = "x";
  int i = 9;
  float f = 9;
  bool b = true;
  SaveManager::Load("SET_N", s);
  SaveManager::Load("DIAMOND", i);
  SaveManager::Load("SET_SEN", f);
  SaveManager::Load("SET_M", b);
  EXPECT_EQ(s, "");
  EXPECT_EQ(i, 0);
  EXPECT_EQ(f, 0);
  EXPECT_FALSE(b);

  // Before the file was read, a write would replace it with an empty store: nothing happens.
  WriteFile(File(), "DIAMOND,500\n");
  SaveManager::Save("DIAMOND", 1);
  EXPECT_FALSE(SaveManager::SaveAsset());
  EXPECT_EQ(ReadFile(File()), "DIAMOND,500\n");

  // With no file there is nothing to protect: the load counts as done with an empty store, and
  // from then on writing is allowed.
  fs::remove(File());
  SaveManager::Reset();
  SaveManager::LoadAsset();
  EXPECT_TRUE(SaveManager::IsLoad());
  EXPECT_FALSE(fs::exists(File())) << "loading never writes";
  EXPECT_TRUE(SaveManager::SaveAsset());
  EXPECT_EQ(ReadFile(File()), "") << "an empty store gives an empty file";
}

// Floats are written with at most seven significant digits and no trailing zeros: 60.0f becomes
// "60" and one third becomes "0.3333333". A float therefore need not read back bit for bit.
TEST_F(SaveStoreTest, ValuesAreStoredInTheirTextForms) {
  struct Case {
    const char* key;
    std::string text;
  };
  SaveManager::Save("int", -5);
  SaveManager::Save("big", 2147483647);
  SaveManager::Save("f1", 63.42001f);
  SaveManager::Save("f2", 0.5f);
  SaveManager::Save("f3", 60.0f);
  SaveManager::Save("f4", 1.0f / 3.0f);
  SaveManager::Save("f5", -0.25f);
  SaveManager::Save("t", true);
  SaveManager::Save("n", false);
  SaveManager::Save("s", "Li Lei@12");
  SaveManager::Save("empty", std::string());
  const Case cases[] = {{"int", "-5"}, {"big", "2147483647"}, {"f1", "63.42001"}, {"f2", "0.5"},
                        {"f3", "60"},  {"f4", "0.3333333"},   {"f5", "-0.25"},    {"t", "1"},
                        {"n", "0"},    {"s", "Li Lei@12"},    {"empty", ""}};
  for (const Case& c : cases) {
    std::string text;
    // Loading into a string returns the stored text unparsed, so the exact form can be compared.
    SaveManager::Load(c.key, text);
    EXPECT_EQ(text, c.text) << c.key;
  }
}

// The whole text has to parse, with nothing before or after the number: "12abc" and " 5" both give
// 0. "63.42001" is no int, and "99999999999" is too large for one but fine as a float. A bool is
// true for "1" and false even for "2" or "true".
TEST_F(SaveStoreTest, LoadsParseTheStoredText) {
  struct Case {
    std::string text;
    int asInt;
    float asFloat;
    bool asBool;
  };
  // Text that does not read as the asked type gives that type's default.
  const Case cases[] = {
      {"1", 1, 1, true},         {"0", 0, 0, false},        {"2", 2, 2, false},
      {"true", 0, 0, false},     {"-17", -17, -17, false},  {"63.42001", 0, 63.42001f, false},
      {"1e+07", 0, 1e7f, false}, {"12abc", 0, 0, false},    {"", 0, 0, false},
      {" 5", 0, 0, false},       {"99999999999", 0, 1e11f, false},
      {"nan", 0, 0, false},      {"inf", 0, 0, false},      {"1,5", 0, 0, false},
  };
  for (const Case& c : cases) {
    SaveManager::Save("k", c.text);
    int i = 42;
    float f = 42;
    // Starts as the opposite of the expected value, as 42 does for the numbers, so a Load that
    // leaves its target untouched fails the test.
    bool b = !c.asBool;
    SaveManager::Load("k", i);
    SaveManager::Load("k", f);
    SaveManager::Load("k", b);
    EXPECT_EQ(i, c.asInt) << '"' << c.text << '"';
    EXPECT_EQ(f, c.asFloat) << '"' << c.text << '"';
    EXPECT_EQ(b, c.asBool) << '"' << c.text << '"';
  }
}

TEST_F(SaveStoreTest, SaveAddCountsFromTheStoredNumber) {
  // The key does not exist yet, so the count starts from 0.
  SaveManager::SaveAdd("PLAYCOUNT0", 1);
  int v = 0;
  SaveManager::Load("PLAYCOUNT0", v);
  EXPECT_EQ(v, 1);
  SaveManager::Save("PLAYCOUNT0", 7);
  SaveManager::SaveAdd("PLAYCOUNT0", 1);
  SaveManager::Load("PLAYCOUNT0", v);
  EXPECT_EQ(v, 8);
  // Text that is no number counts as 0, so adding 3 gives 3. The literal must also be stored as
  // text: taken as a bool it would become "1" and the sum would be 4.
  SaveManager::Save("PLAYCOUNT0", "junk");
  SaveManager::SaveAdd("PLAYCOUNT0", 3);
  SaveManager::Load("PLAYCOUNT0", v);
  EXPECT_EQ(v, 3);
  // An edited count at the limit stays there rather than wrapping round.
  SaveManager::Save("PLAYCOUNT0", "2147483647");
  SaveManager::SaveAdd("PLAYCOUNT0", 1);
  SaveManager::Load("PLAYCOUNT0", v);
  EXPECT_EQ(v, 2147483647);
}

// Entries keep the order in which their keys were first saved, and saving a key again changes its
// value in place: DIAMOND goes from 50 to 80 and stays second.
TEST_F(SaveStoreTest, FileRoundTripKeepsOrderAndValues) {
  SaveManager::LoadAsset();
  SaveManager::Save("SET_N", "小明@4821");
  SaveManager::Save("DIAMOND", 50);
  SaveManager::Save("SET_SEN", 0.75f);
  SaveManager::Save("SET_M", true);
  SaveManager::Save("DIAMOND", 80);  // keeps its first place
  SaveManager::Save("RANK0", "a&1&2|b&3&4");
  ASSERT_TRUE(SaveManager::SaveAsset());
  EXPECT_EQ(ReadFile(File()), "SET_N,小明@4821\nDIAMOND,80\nSET_SEN,0.75\nSET_M,1\nRANK0,a&1&2|b&3&4\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"save.sav"}) << "no temporary file is left";

  auto before = SaveManager::Entries();
  // Empties the memory, so entries equal to the earlier copy can only have come from the file.
  SaveManager::Reset();
  SaveManager::LoadAsset();
  EXPECT_EQ(SaveManager::Entries(), before);
  SaveManager::Save("NEW", 1);
  EXPECT_EQ(SaveManager::Entries().back().first, "NEW") << "new keys go at the end";
  EXPECT_TRUE(logs.empty());
}

// A line ends at CR, LF or both, blank lines are skipped and one leading byte-order mark is
// dropped. The first comma ends the key and a second one ends the value, so "N,Tom,Jr" loads as
// key N with value Tom.
TEST_F(SaveStoreTest, FileFormsThatReadTheSame) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<SaveManager::Entry> entries;
  };
  const Case cases[] = {
      {"no final line feed", "A,1\nB,2", {{"A", "1"}, {"B", "2"}}},
      {"carriage returns", "A,1\r\nB,2\r\n", {{"A", "1"}, {"B", "2"}}},
      {"comma in a value cuts it", "N,Tom,Jr\n", {{"N", "Tom"}}},
      {"empty value", "N,\n", {{"N", ""}}},
      {"empty lines", "\nA,1\n\n\nB,2\n\n", {{"A", "1"}, {"B", "2"}}},
      {"byte-order mark", "\xEF\xBB\xBF" "A,1\n", {{"A", "1"}}},
      {"CR line ends of old editors", "A,1\rB,2\r", {{"A", "1"}, {"B", "2"}}},
      {"mixed line ends", "A,1\r\nB,2\rC,3\n", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
  };
  for (const Case& c : cases) {
    LoadText(c.content);
    EXPECT_EQ(SaveManager::Entries(), c.entries) << c.name;
    // None of these forms counts as damage: nothing is logged and no file is set aside.
    EXPECT_TRUE(logs.empty()) << c.name;
    EXPECT_TRUE(BadFiles().empty()) << c.name;
  }

  // A value written with a comma reads back cut before it.
  SaveManager::Save("SET_N", "a,b");
  ASSERT_TRUE(SaveManager::SaveAsset());
  SaveManager::Reset();
  SaveManager::LoadAsset();
  std::string name;
  SaveManager::Load("SET_N", name);
  EXPECT_EQ(name, "a");
}

// Whatever the store holds, the file it writes reads back under the same keys: a key that cannot
// be written as it is stays out (with one error line), a value keeps its key.
TEST_F(SaveStoreTest, EveryWrittenKeyReadsBackAsItWasSaved) {
  SaveManager::LoadAsset();
  // Saved first so that it stands at the head of the file. Loading drops one mark there, so the
  // key comes back whole only if the file has another mark in front of it.
  SaveManager::Save("\xEF\xBB\xBF" "FIRST", 1);  // a key that begins with a byte-order mark
  SaveManager::Save("A", 2);
  SaveManager::Save("B\rC", 3);                   // would read as two lines
  SaveManager::Save("A B", 4);
  SaveManager::Save("D,E", 5);                     // would read as key "D"
  SaveManager::Save("\xff", 6);                   // not UTF-8
  SaveManager::Save("NAME", std::string("Li\nLei\xe4\xb8"));  // a break and a cut character
  logs.clear();
  ASSERT_TRUE(SaveManager::SaveAsset());
  // The three are "B\rC", "D,E" and the key that is not UTF-8; the space in "A B" does no harm.
  EXPECT_EQ(logs.size(), 3u) << "one line for each key left out";

  SaveManager::Reset();
  SaveManager::LoadAsset();
  const std::vector<SaveManager::Entry> expected = {
      {"\xEF\xBB\xBF" "FIRST", "1"}, {"A", "2"}, {"A B", "4"}, {"NAME", "Li Lei\xEF\xBF\xBD\xEF\xBF\xBD"}};
  // A value is repaired where a key would be left out: the line feed in NAME became a space, and
  // each of the two bytes of the cut character became a replacement character.
  EXPECT_EQ(SaveManager::Entries(), expected);
  EXPECT_TRUE(BadFiles().empty()) << "the file read back without damage";
}

// Loading any text and writing it again gives a file that loads to the same entries.
TEST(SaveFormat, WhatLoadsWritesBackTheSame) {
  // The last text passes its length because it holds a zero byte, where a plain C string would
  // end.
  const std::string texts[] = {
      "\xEF\xBB\xBF\xEF\xBB\xBF" "K,1\n",  // two marks: the key keeps the second
      "a\rb,1\na b,2\n",
      "K,v,w\r\n,empty key\n\n",
      std::string("Z,\0\x01,\n", 7),
  };
  for (const std::string& text : texts) {
    // The first parse may well drop lines, as it does with the "a" before the carriage return,
    // which has no comma. What it keeps must then survive a write and a second parse unchanged.
    const auto once = SaveFormat::Parse(text).entries;
    const auto twice = SaveFormat::Parse(SaveFormat::Write(once));
    EXPECT_EQ(twice.entries, once) << text;
    EXPECT_FALSE(twice.Damaged()) << text;
  }
}

// Damage costs the line it is on and no more: with bad bytes in the values of N and C, both keys
// are lost while A and B around them load. A repeated key loses no line but still counts as
// damage, so that file is kept aside as well.
TEST_F(SaveStoreTest, DamagedFilesKeepTheGoodKeysAndTheOriginal) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<SaveManager::Entry> entries;
  };
  // A repeated key keeps its first place and its last value, as if each line were a Save.
  const Case cases[] = {
      {"line without comma", "A,1\ngarbage\nB,2\n", {{"A", "1"}, {"B", "2"}}},
      {"repeated key", "A,1\nB,2\nA,3\n", {{"A", "3"}, {"B", "2"}}},
      {"invalid UTF-8", "A,1\nN,\xff\xfe\x41\nC,\xe4\xb8\nB,2\n", {{"A", "1"}, {"B", "2"}}},
      {"overlong UTF-8", "A,\xc0\xaf\nB,2\n", {{"B", "2"}}},
      {"binary junk", std::string("A,1\n\0\x01\x02\n", 8), {{"A", "1"}}},
  };
  for (const Case& c : cases) {
    LoadText(c.content);
    EXPECT_TRUE(SaveManager::IsLoad()) << c.name;
    EXPECT_EQ(SaveManager::Entries(), c.entries) << c.name;
    EXPECT_EQ(logs.size(), 1u) << c.name;
    auto bad = BadFiles();
    // Has to stop the test on failure, because bad[0] is read next.
    ASSERT_EQ(bad.size(), 1u) << c.name;
    EXPECT_EQ(ReadFile(bad[0]), c.content) << c.name << ": the original is kept aside";
    // The count check above lets the test go on after a failure, so logs[0] is read only when it
    // exists.
    if (!logs.empty()) {
      EXPECT_NE(logs[0].find(bad[0].filename().string()), std::string::npos) << logs[0];
    }
  }

  // The next write stores the good keys; the kept original stays.
  ASSERT_TRUE(SaveManager::SaveAsset());
  // The store still holds the last case, the binary junk, of which only A was good.
  EXPECT_EQ(ReadFile(File()), "A,1\n");
  EXPECT_EQ(BadFiles().size(), 1u);
}

// Inside a WriteTogether scope SaveAsset returns false and the request is remembered. Scopes nest,
// and the write happens when the outermost one ends, so it also includes C, which was saved after
// the last request.
TEST_F(SaveStoreTest, WritesAskedForTogetherReachTheFileInOneWriteAtTheEnd) {
  SaveManager::LoadAsset();
  {
    SaveManager::WriteTogether outer;
    SaveManager::Save("A", 1);
    EXPECT_FALSE(SaveManager::SaveAsset()) << "not written yet";
    {
      SaveManager::WriteTogether inner;
      SaveManager::Save("B", 2);
      SaveManager::SaveAsset();
    }
    EXPECT_FALSE(fs::exists(File())) << "the outer scope still holds the write";
    SaveManager::Save("C", 3);
  }
  EXPECT_EQ(ReadFile(File()), "A,1\nB,2\nC,3\n");
  {
    // Save changes the memory alone; with no SaveAsset call in the scope, its end writes nothing
    // and D stays out of the file.
    SaveManager::WriteTogether nothingAsked;
    SaveManager::Save("D", 4);
  }
  EXPECT_EQ(ReadFile(File()), "A,1\nB,2\nC,3\n") << "no write was asked for";
}

// A write goes to a temporary file that is then renamed over the save, so a kill in between leaves
// the old save complete. Loading ignores the leftover and deletes it: a balance of 5 here would
// mean the cut file had been read.
TEST_F(SaveStoreTest, AWriteKilledBeforeItsRenameLeavesTheSaveWhole) {
  WriteFile(File(), "DIAMOND,50\n");
  WriteFile(dir / "save.sav.tmp-a1B2c3", "DIAMOND,5");  // cut short by the kill
  SaveManager::LoadAsset();
  int diamonds = 0;
  SaveManager::Load("DIAMOND", diamonds);
  EXPECT_EQ(diamonds, 50);
  EXPECT_EQ(Names(), std::vector<std::string>{"save.sav"}) << "the leftover is cleaned up";
  EXPECT_TRUE(logs.empty());
}

TEST_F(SaveStoreTest, AnOversizedFileIsRefusedAndKeptAside) {
  // One byte over the limit.
  std::string huge(SaveManager::MAX_FILE_SIZE + 1, 'x');
  LoadText(huge);
  EXPECT_TRUE(SaveManager::IsLoad());
  EXPECT_TRUE(SaveManager::Entries().empty());
  EXPECT_EQ(logs.size(), 1u);
  // The file was moved aside, not copied, so its name is free. Unlike with an unreadable file, the
  // load counts as done and the next write starts a fresh save.
  EXPECT_FALSE(fs::exists(File()));
  auto bad = BadFiles();
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(fs::file_size(bad[0]), huge.size());

  SaveManager::Save("DIAMOND", 5);
  ASSERT_TRUE(SaveManager::SaveAsset());
  EXPECT_EQ(ReadFile(File()), "DIAMOND,5\n");

  // Nor is a store that big ever written: it could not be read back.
  SaveManager::Save("HUGE", huge);
  logs.clear();
  EXPECT_FALSE(SaveManager::SaveAsset());
  // The size is refused before the existing save is touched, so the last good file stays.
  EXPECT_EQ(ReadFile(File()), "DIAMOND,5\n");
  EXPECT_EQ(logs.size(), 1u);
}

TEST_F(SaveStoreTest, AnUnreadableFileIsNeverOverwritten) {
  fs::create_directory(File());  // something that exists but cannot be read as a file
  SaveManager::LoadAsset();
  // A file that exists but cannot be read leaves the store unloaded, and that state is what makes
  // SaveAsset refuse below.
  EXPECT_FALSE(SaveManager::IsLoad());
  EXPECT_EQ(logs.size(), 1u);
  SaveManager::Save("DIAMOND", 1);
  EXPECT_FALSE(SaveManager::SaveAsset());
  EXPECT_TRUE(fs::is_directory(File()));
}

// Writes with the process's file-size limit lowered, as when the disk is full.
bool SaveWithSizeLimit(rlim_t limit) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, the signal
  // lets the write call fail with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit low = old;
  // Only the soft limit is lowered: an ordinary process may raise it again up to the hard limit,
  // but could not raise a lowered hard limit.
  low.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &low);
  bool ok = SaveManager::SaveAsset();
  // Limit and handler belong to the whole process, so both are put back before returning;
  // otherwise later writes in the test program would fail too.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  return ok;
}

TEST_F(SaveStoreTest, AFailedWriteKeepsThePreviousFileAndLogsOncePerStreak) {
  SaveManager::LoadAsset();
  SaveManager::Save("DIAMOND", 50);
  ASSERT_TRUE(SaveManager::SaveAsset());
  const std::string good = ReadFile(File());

  SaveManager::Save("SET_N", std::string(200, 'n'));
  logs.clear();
  // The store now needs 218 bytes (11 for the DIAMOND line, 207 for SET_N), well over the limit of
  // 64. Three failures in a row give a single log line.
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(SaveWithSizeLimit(64));
  EXPECT_EQ(ReadFile(File()), good);
  EXPECT_EQ(Names(), std::vector<std::string>{"save.sav"}) << "the temporary file is removed";
  EXPECT_EQ(logs.size(), 1u);

  ASSERT_TRUE(SaveManager::SaveAsset());
  EXPECT_EQ(logs.size(), 2u) << "recovery is told once";
  EXPECT_NE(ReadFile(File()), good);

  // Nothing has changed since the last good write, yet SaveAsset writes again, so it can fail
  // again.
  EXPECT_FALSE(SaveWithSizeLimit(64));
  EXPECT_EQ(logs.size(), 3u) << "a new streak logs again";
}

TEST_F(SaveStoreTest, AMissingDirectoryIsCreatedAndAnImpossibleOneFailsCleanly) {
  // Neither "a" nor "b" exists, so both levels have to be created.
  SaveManager::SetDirectory((dir / "a" / "b").string());
  SaveManager::LoadAsset();
  SaveManager::Save("DIAMOND", 3);
  ASSERT_TRUE(SaveManager::SaveAsset());
  EXPECT_EQ(ReadFile(dir / "a" / "b" / "save.sav"), "DIAMOND,3\n");

  // A plain file stands where a parent directory is needed, so the path cannot be created,
  // whatever rights the process has.
  WriteFile(dir / "plain", "x");
  SaveManager::SetDirectory((dir / "plain" / "sub").string());
  logs.clear();
  EXPECT_FALSE(SaveManager::SaveAsset());
  EXPECT_FALSE(SaveManager::SaveAsset());
  EXPECT_EQ(logs.size(), 1u);
}

TEST_F(SaveStoreTest, DefaultDirectoryFollowsXdgDataHome) {
  SaveManager::SetDirectory("");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied because the text getenv points to may change once setenv is called.
  std::string keep = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(SaveManager::FilePath(), "/srv/data/polestrike/save.sav");
  // A relative path in this variable is ignored, and the default below the home directory is used
  // instead.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  if (!home.empty()) {
    EXPECT_EQ(SaveManager::FilePath(), home + "/.local/share/polestrike/save.sav");
  }
  // A variable that was unset is removed again rather than left empty, so later tests see the
  // environment they started with.
  if (oldXdg)
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

// The keys end in the number of the current mode, 0 for Classic and 1 for Timed, and are worked
// out at each call, so changing GameData::Mode changes which entry is meant.
TEST_F(SaveStoreTest, ModeKeysKeepEachModeApart) {
  struct Case {
    GameMode mode;
    std::string best, longest, count, guild;
  };
  const Case cases[] = {
      {GameMode::Classic, "BESTSCORE0", "LONGTIME0", "PLAYCOUNT0", "GUILD0"},
      {GameMode::Timed, "BESTSCORE1", "LONGTIME1", "PLAYCOUNT1", "GUILD1"},
  };
  for (const Case& c : cases) {
    GameData::Mode = c.mode;
    EXPECT_EQ(SaveKey::BestScore(), c.best);
    EXPECT_EQ(SaveKey::LongTime(), c.longest);
    EXPECT_EQ(SaveKey::PlayCount(), c.count);
    EXPECT_EQ(SaveKey::Guild(), c.guild);
    SaveManager::Save(SaveKey::BestScore(), c.mode == GameMode::Classic ? 10 : 20);
  }
  // Both are read after both were saved: if the modes shared a key, the second save would have
  // replaced the 10 with 20.
  int classic = 0, timed = 0;
  SaveManager::Load("BESTSCORE0", classic);
  SaveManager::Load("BESTSCORE1", timed);
  EXPECT_EQ(classic, 10);
  EXPECT_EQ(timed, 20);
}

// A process running with a decimal comma must still write and read "0.5".
class SaveLocaleTest : public SaveStoreTest {
 protected:
  // Looks for an installed locale with a decimal comma and otherwise builds one in a temporary
  // directory. On each way out without success commaLocale stays empty, and SetUp then skips the
  // tests.
  static void SetUpTestSuite() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
      if (HasCommaLocale(name)) {
        commaLocale = name;
        return;
      }
    // Build one for the test when the system has none installed.
    char tmpl[] = "/tmp/polestrike-locale-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the template is a writable array.
    if (!mkdtemp(tmpl)) return;
    localeDir = tmpl;
    std::string cmd = "localedef -i de_DE -f UTF-8 " + localeDir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    // The C library looks in this directory for locales, so setlocale can find the new one by
    // name.
    setenv("LOCPATH", localeDir.c_str(), 1);
    if (HasCommaLocale("de_DE.UTF-8")) commaLocale = "de_DE.UTF-8";
  }
  static void TearDownTestSuite() {
    std::setlocale(LC_ALL, "C");
    if (!localeDir.empty()) {
      unsetenv("LOCPATH");
      // With an error code remove_all does not throw for file errors, so a directory that cannot
      // be removed does not fail the suite.
      std::error_code ec;
      fs::remove_all(localeDir, ec);
    }
  }
  // Tries the locale and goes back to "C" at once, so the search itself leaves the process locale
  // unchanged. An unknown name gives null, and the comma is then not looked at.
  static bool HasCommaLocale(const char* name) {
    bool comma = std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',';
    std::setlocale(LC_ALL, "C");
    return comma;
  }
  void SetUp() override {
    SaveStoreTest::SetUp();
    if (commaLocale.empty())
      GTEST_SKIP() << "no decimal-comma locale installed and localedef could not build de_DE.UTF-8";
    ASSERT_NE(std::setlocale(LC_ALL, commaLocale.c_str()), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale must really use a decimal comma";
  }
  void TearDown() override {
    // The locale applies to the whole process, so it is put back before the base class cleans up
    // and other tests run.
    std::setlocale(LC_ALL, "C");
    SaveStoreTest::TearDown();
  }
  // Static because the suite setup, which fills both once for all tests of the class, has no
  // fixture object.
  static inline std::string commaLocale;
  static inline std::string localeDir;
};

// The comma also separates key from value, so a float written as "0,5" would load back as "0". The
// integer would show a thousands separator if the locale reached it.
TEST_F(SaveLocaleTest, NumbersIgnoreTheProcessLocale) {
  SaveManager::LoadAsset();
  SaveManager::Save("SET_SEN", 0.5f);
  SaveManager::Save("LONGTIME0", 63.42001f);
  SaveManager::Save("DIAMOND", -1234567);
  ASSERT_TRUE(SaveManager::SaveAsset());
  EXPECT_EQ(ReadFile(File()), "SET_SEN,0.5\nLONGTIME0,63.42001\nDIAMOND,-1234567\n");

  SaveManager::Reset();
  // The exponent form must be read as well: 1.5e+02 is 150.
  WriteFile(File(), "SET_SEN,0.25\nLONGTIME0,1.5e+02\n");
  SaveManager::LoadAsset();
  float sen = 0, longest = 0;
  SaveManager::Load("SET_SEN", sen);
  SaveManager::Load("LONGTIME0", longest);
  EXPECT_EQ(sen, 0.25f);
  EXPECT_EQ(longest, 150.0f);
}

}  // namespace
