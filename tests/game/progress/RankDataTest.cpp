/*
 * Exercises the score boards: the local lists kept in the save file, and the online boards reached
 * through request URLs and text replies. Local runs go through AddRank, which places the entry,
 * sets NowRank and saves the list; replies go through ParseReply, which replaces the global list
 * of one mode. Both sides use Detail, but their texts differ: saved times are in seconds and dates
 * start with the year, while replies carry tenths of a second and dates that start with the month.
 */
#include "ProgressFixture.h"

#include "engine/core/Random.h"

namespace {

// The keys end in a slash because the URL is made by joining the base, the key and the command
// directly.
const char* CLASSIC_WRITE = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA/";
const char* TIMED_WRITE = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB-_/";

class RankDataTest : public ProgressTest {
 protected:
  // The base set-up comes first because it sets a clock of its own, which the last line here
  // replaces. The two-hour offset makes local time differ from UTC, so a date written in local
  // time would read 17:04:05 and fail.
  void SetUp() override {
    ProgressTest::SetUp();
    ServiceSettings s;
    s.LB_URL = "http://lb.example:8642/lb/";
    s.LB_CLASSIC_PRIVATE = CLASSIC_WRITE;
    s.LB_TIMED_PRIVATE = TIMED_WRITE;
    s.LB_CLASSIC_PUBLIC = "0123456789abcdef01234567/";
    s.LB_TIMED_PUBLIC = "fedcba9876543210fedcba98/";
    ServiceConfig::Set(s);
    engine::Clock::SetForTests({2024, 6, 21, 17, 4, 5}, 2 * 3600);  // UTC 15:04:05
  }
  void TearDown() override {
    ServiceConfig::Reset();
    ProgressTest::TearDown();
  }
};

TEST_F(RankDataTest, ANewPlayerSeesTenMadeUpEntriesInEachMode) {
  engine::Random::Seed(11);
  RankData::Init();
  for (GameMode mode : {GameMode::Classic, GameMode::Timed}) {
    SCOPED_TRACE(ToString(mode));
    const auto& list = RankData::Local(mode);
    ASSERT_EQ(list.size(), 10u);
    for (int i = 1; i <= 10; ++i) {
      const Detail& d = list[size_t(i - 1)];
      EXPECT_EQ(d.name, "AI " + std::to_string(i));
      EXPECT_TRUE(d.role == "P1" || d.role == "P2" || d.role == "P3") << d.role;
      // Scores lie within 5 percent of 200 * (11 - i): entry 1 falls in 1900 to 2100 and entry 2
      // in 1710 to 1890. Neighbouring ranges never overlap, so the strict order checked below
      // holds for any seed.
      EXPECT_GE(d.score, int(0.95f * 200 * (11 - i)));
      EXPECT_LE(d.score, int(1.05f * 200 * (11 - i)));
      EXPECT_GE(d.time, 0.95f * 25 * (11 - i));
      EXPECT_LE(d.time, 1.05f * 25 * (11 - i));
      EXPECT_EQ(d.date, "2024/6/21 15:04:05");
      if (i > 1) {
        EXPECT_GT(list[size_t(i - 2)].score, d.score);
      }
    }
  }
  EXPECT_EQ(RankData::localClassic, RankData::localTimed);

  // Both keys read back entry by entry.
  Restart();
  // Restart clears only the save store, so the lists in RankData are still the ones made by Init
  // and can be compared with what is read from the file.
  std::vector<Detail> classic, timed;
  RankData::LoadOne(GameMode::Classic, classic);
  RankData::LoadOne(GameMode::Timed, timed);
  EXPECT_EQ(classic, RankData::localClassic);
  EXPECT_EQ(timed, RankData::localTimed);
}

TEST_F(RankDataTest, SavedListFormatAndDamagedEntries) {
  // The time needs enough digits to give the same float when read back, while a whole number is
  // written without a decimal point.
  RankData::Save(GameMode::Classic, {{"", "P2", "2024/6/21 15:04:05", 1200, 63.42001f}, {"AI 1", "P1", "d", 5, 60}});
  EXPECT_EQ(Saved("RANK0"), "&P2&2024/6/21 15:04:05&1200&63.42001|AI 1&P1&d&5&60");
  EXPECT_EQ(Saved("RANK1"), "");

  // Only the first and fourth entries are sound. The others have too few fields, a score that is
  // no number, a time beyond float range, or a field too many. An empty name is valid, and the
  // whole list logs one message however many entries are dropped.
  SaveManager::Save("RANK1", "a&P1&d&10&1.5|broken|b&P2&d&x&1|&P3&d&5&2|c&P1&d&4&1e99|e&P1&d&3&2&extra");
  RankData::Load();
  EXPECT_EQ(RankData::localTimed, (std::vector<Detail>{{"a", "P1", "d", 10, 1.5f}, {"", "P3", "d", 5, 2}}));
  EXPECT_EQ(LogCount("RANK1"), 1);
  EXPECT_EQ(RankData::localClassic.size(), 2u);
}

TEST_F(RankDataTest, AddingRunsKeepsTheBestHundred) {
  struct Case {
    const char* what;
    int listSize;  // existing entries score 1000, 990, 980, ...
    int score;
    int nowRank;
    size_t sizeAfter;
  };
  // The rank counts from 1, and 0 means the run did not make the list. A full list ends at 1000 -
  // 10 * 99 = 10, so a score of 1 is left out, while 985 lands after 1000 and 990 at rank 3.
  const Case cases[] = {
      {"above the best", 100, 5000, 1, 100},
      {"below every entry of a full list", 100, 1, 0, 100},
      {"below every entry of a short list", 10, 1, 11, 11},
      {"between two entries", 100, 985, 3, 100},
      {"into an empty list", 0, 42, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RankData::localClassic.clear();
    for (int i = 0; i < c.listSize; ++i) RankData::localClassic.push_back({"AI", "P1", "d", 1000 - 10 * i, 1});
    // A value AddRank can't produce, so a rank that was left unset shows up.
    GameData::NowRank = -7;
    RankData::AddRank("P3", c.score, GameMode::Classic, 12.5f);
    EXPECT_EQ(GameData::NowRank, c.nowRank);
    EXPECT_EQ(RankData::localClassic.size(), c.sizeAfter);
    EXPECT_TRUE(std::is_sorted(RankData::localClassic.begin(), RankData::localClassic.end(),
                               [](const Detail& a, const Detail& b) { return a.score > b.score; }));
    if (c.nowRank > 0) {
      const Detail& d = RankData::localClassic[size_t(c.nowRank - 1)];
      EXPECT_EQ(d, (Detail{"", "P3", "2024/6/21 15:04:05", c.score, 12.5f}));
    }
    std::vector<Detail> saved;
    RankData::LoadOne(GameMode::Classic, saved);
    EXPECT_EQ(saved, RankData::localClassic);
    EXPECT_TRUE(RankData::localTimed.empty());
  }
}

TEST_F(RankDataTest, Requests) {
  SettingData::Setting_Name = "Li Ming #2@-123456";
  struct Case {
    GameMode mode;
    const char* role;
    int score;
    float time;
    std::string url;
  };
  // The path after the key is add, name, score, time in tenths, role. Fractions of a tenth are cut
  // off, so 12.34 s becomes 123 and 0.05 s becomes 0, and a time too large for an int stops at
  // 2147483647.
  const Case cases[] = {
      {GameMode::Classic, "P1", 1234, 12.34f,
       std::string("http://lb.example:8642/lb/") + CLASSIC_WRITE + "add/Li%20Ming%20%232%40-123456/1234/123/P1"},
      {GameMode::Timed, "P3", 0, 0.05f,
       std::string("http://lb.example:8642/lb/") + TIMED_WRITE + "add/Li%20Ming%20%232%40-123456/0/0/P3"},
      // 0.7 s and 4.2 s are just below those values as floats: still 7 and 42 tenths.
      {GameMode::Classic, "P2", 5, 0.7f,
       std::string("http://lb.example:8642/lb/") + CLASSIC_WRITE + "add/Li%20Ming%20%232%40-123456/5/7/P2"},
      {GameMode::Classic, "P2", 5, 4.2f,
       std::string("http://lb.example:8642/lb/") + CLASSIC_WRITE + "add/Li%20Ming%20%232%40-123456/5/42/P2"},
      {GameMode::Timed, "P2", 7, 1e30f,
       std::string("http://lb.example:8642/lb/") + TIMED_WRITE + "add/Li%20Ming%20%232%40-123456/7/2147483647/P2"},
  };
  for (const Case& c : cases) EXPECT_EQ(RankData::GetAddUrl(c.role, c.score, c.mode, c.time), c.url);

  // Outside ASCII each UTF-8 byte is escaped by itself, so one of these characters takes three
  // escapes.
  SettingData::Setting_Name = "小明@5";
  EXPECT_EQ(RankData::GetAddUrl("P1", 1, GameMode::Classic, 1),
            std::string("http://lb.example:8642/lb/") + CLASSIC_WRITE + "add/%E5%B0%8F%E6%98%8E%405/1/10/P1");

  EXPECT_EQ(RankData::GetLBUrl(GameMode::Classic), "http://lb.example:8642/lb/0123456789abcdef01234567/pipe");
  EXPECT_EQ(RankData::GetLBUrl(GameMode::Timed), "http://lb.example:8642/lb/fedcba9876543210fedcba98/pipe");
  // Building the URLs must leave neither write key in the log.
  EXPECT_EQ(log.Count(CLASSIC_WRITE) + log.Count(TIMED_WRITE), 0) << log.All();
}

TEST_F(RankDataTest, ReadingBoardReplies) {
  const Detail a{"a", "P1", "2021/6/21 3:04:05", 10, 0.5f};
  const std::string date = "6/21/2021 3:04:05 PM";
  struct Case {
    const char* what;
    std::string reply;
    std::vector<Detail> entries;
  };
  // A line counts only if it ends in a line feed and its score, time and date can all be read. The
  // date is reordered from month/day/year to year/month/day, and AM or PM is dropped without
  // changing the hour: 3:04:05 PM stays 3:04:05. A time of 5 becomes 0.5 s.
  const Case cases[] = {
      {"six fields", "a|10|5|P1|" + date + "|0\n", {a}},
      {"five fields, no AM or PM", "a|10|5|P1|6/21/2021 3:04:05\n", {a}},
      {"empty body", "", {}},
      {"last line without its line feed is lost", "a|10|5|P1|" + date, {}},
      {"a line feed alone", "\n", {}},
      {"four fields", "a|10|5|P1\n", {}},
      {"score not a number", "a|ten|5|P1|" + date + "\n", {}},
      {"time not a whole number", "a|10|5.5|P1|" + date + "\n", {}},
      {"score past 32 bits", "a|99999999999|5|P1|" + date + "\n", {}},
      {"signed score", "a|+10|5|P1|" + date + "\n", {}},
      {"date without a space", "a|10|5|P1|6/21/2021\n", {}},
      {"date of two pieces", "a|10|5|P1|6/21 3:04:05\n", {}},
      {"date of other separators", "a|10|5|P1|6-21-2021 3:04:05\n", {}},
      {"line ends CR LF", "a|10|5|P1|" + date + "\r\n", {a}},
      {"bad lines between good ones",
       "a|10|5|P1|" + date + "\nbroken\nb|9|600|P3|12/1/2020 11:00:00 AM\n|||||\n",
       {a, {"b", "P3", "2020/12/1 11:00:00", 9, 60}}},
      {"binary", std::string("\0\xff|\x01\n\xfe\xfe|1|2|3|4\n", 16), {}},
      {"empty name and role", "|1|2||1/2/2003 4:05:06\n", {{"", "", "2003/1/2 4:05:06", 1, 0.2f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two entries beforehand, so a reply with one good line or none shows that the old board is
    // replaced, not extended or kept.
    RankData::globalClassic = {a, a};
    RankData::ParseReply(GameMode::Classic, c.reply);
    EXPECT_EQ(RankData::globalClassic, c.entries);
  }
}

TEST_F(RankDataTest, AReplyFillsTheBoardOfTheModeItWasRequestedFor) {
  RankData::globalClassic = {{"old", "P1", "d", 1, 1}};
  RankData::ParseReply(GameMode::Timed, "x|3|30|P2|1/1/2024 0:00:00\n");
  EXPECT_EQ(RankData::globalTimed, (std::vector<Detail>{{"x", "P2", "2024/1/1 0:00:00", 3, 3.0f}}));
  EXPECT_EQ(RankData::globalClassic.size(), 1u);
}

// The screen shows a hundred entries: a reply of any length keeps those, in order, and the rest
// is never built (a board of hundreds of thousands would otherwise stall a frame).
TEST_F(RankDataTest, AHugeReplyKeepsItsFirstHundredEntries) {
  // An unreadable score in the first line: skipped lines must not use up a place, so the board
  // still starts at n0 and ends at score MAX - 1.
  std::string reply = "skipped|x|1|P1|1/2/2003 4:05:06\n";
  for (int i = 0; i < 200000; ++i) reply += "n" + std::to_string(i) + "|" + std::to_string(i) + "|1|P1|1/2/2003 4:05:06\n";
  reply += std::string(1 << 20, 'x');  // one unterminated line of a megabyte
  RankData::ParseReply(GameMode::Classic, reply);
  ASSERT_EQ(RankData::globalClassic.size(), size_t(RankData::MAX));
  EXPECT_EQ(RankData::globalClassic.front().name, "n0");
  EXPECT_EQ(RankData::globalClassic.back().score, RankData::MAX - 1);
  // The parser alone reads it whole.
  EXPECT_EQ(RankData::ParseBoard(reply).size(), 200000u);
}

}  // namespace
