/*
 * Plays runs to their end and checks what follows: stored bests and play counts, local ranking,
 * score upload, revive offer, slow motion and the picture of the field. Each test starts a level
 * through Begin or BeginWithDiamonds, forces the game over with LoseRun, then steps frames until
 * the effect under test is due. A small HTTP server on its own thread stands in for the
 * leaderboard and records the requested paths, so uploads are checked by what arrives. SetUp
 * points the service settings at that server before a run begins.
 */
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunFixture.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"
#include "src/progress/RankData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/progress/StoreData.h"
#include "src/screens/TipPop.h"
#include "src/services/ServiceConfig.h"
#include "src/util/GameTool.h"

#include <SDL2/SDL.h>

#include "tests/support/CaseName.h"

namespace runtest {
namespace {

using engine::Time;
using namespace std::chrono_literals;

// Each code ends in a slash because it is joined straight into the path, before "add/". Tests that
// search the log cut the slash off, so that the code is found whatever follows it.
const std::string CLASSIC_CODE = "Cl4ss1c-wr1te-c0de_0123456789abcdefghijklmnop/";
const std::string TIMED_CODE = "T1med-wr1te-c0de_0123456789abcdefghijklmnopqr/";

// The leaderboard's write end on 127.0.0.1: records every path it is asked for; `failing`
// answers 500 with a page that repeats the request, as some servers do.
class Leaderboard {
 public:
  // The handler runs on the server's thread while the test reads and changes the same fields, so
  // it holds the mutex for the whole reply.
  Leaderboard() {
    server_.Get(R"(/lb/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      paths_.push_back(req.path);
      if (failing_) {
        res.status = 500;
        res.set_content(reply_ ? reply_(req.path) : "no board answers " + req.path, "text/plain");
      } else {
        res.set_content("OK", "text/plain");
      }
    });
    // Binding comes first and gives the free port the system picked, so Origin is right before
    // listening starts. The wait below keeps a test from sending a request, or stopping the
    // server, before it runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~Leaderboard() {
    // Stopping makes the listening call return, and only then can the join finish. Destroying a
    // thread that is still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so callers can go through it while further requests
    // arrive.
    return paths_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.clear();
  }
  void SetFailing(bool f) {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_ = f;
  }
  // The body of a failing reply, made from the path asked for.
  void SetFailingReply(std::function<std::string(const std::string& path)> reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting a reply also turns failing on, so SetFailing is not needed as well.
    failing_ = true;
    reply_ = std::move(reply);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::function<std::string(const std::string&)> reply_;
  bool failing_ = false;
};

class EndTest : public RunTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, then the settings are replaced. The board is a member, so
    // it is already listening and its port is known here.
    RunTest::SetUp();
    ServiceSettings s;
    s.LB_URL = board.Origin() + "/lb/";
    s.LB_CLASSIC_PRIVATE = CLASSIC_CODE;
    s.LB_TIMED_PRIVATE = TIMED_CODE;
    s.LB_CLASSIC_PUBLIC = "0123456789abcdef01234567/";
    s.LB_TIMED_PUBLIC = "76543210fedcba9876543210/";
    ServiceConfig::Set(s);
  }
  void Begin(GameMode mode) {
    Load(mode, true, 0);
    // With no diamonds there is no offer to answer, and the level begins on the 31st frame.
    Step(31);
    ASSERT_TRUE(pc->isBegin);
  }
  // With a balance that pays for the offers: the level's offer is declined, and the run goes on
  // once the resume countdown (Timed) is over.
  void BeginWithDiamonds(GameMode mode, int diamonds) {
    Load(mode, true, diamonds);
    Step(30);
    ASSERT_TRUE(PopShown());
    ASSERT_TRUE(PopButton("Back")->Click());
    // Up to 300 frames are allowed for the countdown. Both conditions are needed, since a level
    // may have begun and still be paused.
    ASSERT_TRUE(StepUntil([this] { return pc->isBegin && !GameData::IsPause; }, 300));
  }
  std::string FileText() const {
    std::ifstream in(SaveManager::FilePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The line end is part of the search, so a stored "5" is not matched by "50".
  bool FileHas(const std::string& line) const { return FileText().find(line + "\n") != std::string::npos; }
  int Saved(const std::string& key) const {
    // A key that was never saved reads as 0, given that Load leaves the value alone in that case.
    int v = 0;
    SaveManager::Load(key, v);
    return v;
  }

  Leaderboard board;
};

struct RecordCase {
  const char* name;
  GameMode mode;
  int best;        // stored before the run
  int score;
  bool newBest;
  float seconds;   // played before the end
  float longest;   // stored before the run
  bool newLongest;
};
// The score and time records are judged apart. In the tie case 300 against 300 leaves the best
// score alone, while one second beats the stored 0.5 s and becomes the longest time.
const RecordCase RECORD_CASES[] = {
    {"a higher score", GameMode::Classic, 200, 300, true, 1, 5, false},
    {"a tie is no new best", GameMode::Classic, 300, 300, false, 1, 0.5f, true},
    {"score 0: counted, not ranked", GameMode::Classic, 0, 0, false, 0.5f, 9, false},
    {"Timed keeps its own bests", GameMode::Timed, 50, 40, false, 2, 1.5f, true},
};
class EndRecordTest : public EndTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(EndRecordTest, TheRunEndStoresBestsCountsThePlayRanksAndUploads) {
  const RecordCase& c = GetParam();
  board.Clear();
  GameData::Mode = c.mode;
  RankData::Init();  // the ten made-up entries, about 2000 down to 200
  SaveManager::Save(SaveKey::BestScore(), c.best);
  SaveManager::Save(SaveKey::LongTime(), c.longest);
  SaveManager::Save(SaveKey::PlayCount(), 4);
  // This has to be a copy: the list is compared with the ranking after the run has been added to
  // it.
  std::vector<Detail> before = RankData::Local(c.mode);
  GameData::NowRank = 3;  // a previous run's place is not carried over
  Begin(c.mode);
  ASSERT_EQ(GameData::BestScore, c.best);
  ModeLevel()->End();  // no enemies: the clock alone decides the time
  Seconds(c.seconds);
  const float time = GameData::Time;
  // The run clock moves in steps of 0.02 s, so it may be one step off the requested time. The
  // later checks use the measured value, not the one in the table.
  ASSERT_NEAR(time, c.seconds, 0.021f);
  // The score is set just before the end so that nothing earned in play can change it.
  GameData::Score = c.score;
  LoseRun();
  ASSERT_TRUE(GameData::IsPause);

  // The gap is measured against the best from before the run: 300 against 200 gives 100, 40
  // against 50 gives -10, and a tie gives 0.
  EXPECT_EQ(GameData::GapScore, c.score - c.best);
  EXPECT_EQ(GameData::BestScore, c.newBest ? c.score : c.best);
  EXPECT_EQ(Saved(SaveKey::BestScore()), c.newBest ? c.score : c.best);
  EXPECT_FLOAT_EQ(GameData::LongTime, c.newLongest ? time : c.longest);
  EXPECT_EQ(Saved(SaveKey::PlayCount()), 5);
  // The level stopped spawning.
  EXPECT_FALSE(ModeLevel()->GetNode()->ActiveSelf());

  const std::vector<Detail>& ranking = RankData::Local(c.mode);
  if (c.score == 0) {
    EXPECT_EQ(GameData::NowRank, 0);
    EXPECT_EQ(ranking, before);
  } else {
    int higher = 0;
    // Only strictly higher scores count, so a run that ties with an entry is placed ahead of it.
    // The count is also the run's index in the new list, and its rank is one more.
    for (const Detail& d : before) higher += d.score > c.score;
    EXPECT_EQ(GameData::NowRank, higher + 1);
    ASSERT_EQ(ranking.size(), before.size() + 1);
    EXPECT_EQ(ranking[size_t(higher)].score, c.score);
    EXPECT_EQ(ranking[size_t(higher)].role, "P1");
  }

  // The save file on disk holds the results at once.
  const std::string mode = std::to_string(int(c.mode));
  EXPECT_TRUE(FileHas("PLAYCOUNT" + mode + ",5")) << FileText();
  EXPECT_TRUE(FileHas("BESTSCORE" + mode + "," + std::to_string(c.newBest ? c.score : c.best)));
  EXPECT_TRUE(FileHas("LONGTIME" + mode + "," + SaveManager::ToText(c.newLongest ? time : c.longest)));
  std::string rankText;
  SaveManager::Load(RankData::SAVENAME + mode, rankText);
  EXPECT_TRUE(FileHas(RankData::SAVENAME + mode + "," + rankText));

  // The leaderboard hears of every ranked run, with the values of the run's end (the server
  // reads the path decoded).
  if (c.score == 0) {
    // A missing request cannot be waited for, so half a second passes before the list is checked
    // to be still empty.
    Seconds(0.5f);
    EXPECT_TRUE(board.Paths().empty());
  } else {
    ASSERT_TRUE(StepUntil([&] { return !board.Paths().empty(); }));
    const std::string& code = c.mode == GameMode::Timed ? TIMED_CODE : CLASSIC_CODE;
    // The time travels as whole tenths of a second, cut off and not rounded: 1.98 s would be sent
    // as 19. Comparing the whole list also shows that just one request came.
    EXPECT_EQ(board.Paths(), (std::vector<std::string>{"/lb/" + code + "add/Tester@7/" + std::to_string(c.score) +
                                                        "/" + std::to_string(int(time * 10)) + "/P1"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndRecordTest, ::testing::ValuesIn(RECORD_CASES),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

TEST_F(EndTest, AFailedUploadIsLoggedWithoutTheWriteCode) {
  board.SetFailing(true);
  Begin(GameMode::Timed);
  GameData::Score = 120;
  LoseRun();
  ASSERT_TRUE(StepUntil([&] { return LogCount("score upload") > 0; }));
  ASSERT_EQ(board.Paths().size(), 1u);
  EXPECT_EQ(LogCount("score upload to " + board.Origin() + " failed (status 500)"), 1);
  // The failing reply repeats the requested path, so the log line must carry the placeholder where
  // the code stood.
  EXPECT_EQ(LogCount("no board answers /lb/(hidden)/add/"), 1);
  const std::string secret = TIMED_CODE.substr(0, TIMED_CODE.size() - 1);
  const std::string url = RankData::GetAddUrl("P1", 120, GameMode::Timed, 0);
  EXPECT_EQ(LogCount(secret), 0) << log.All();
  EXPECT_EQ(LogCount(url), 0) << log.All();
  // Nothing local depends on the reply.
  EXPECT_EQ(Saved(SaveKey::PlayCount()), 1);
  // A score of 120 is below the made-up entries, which go down to about 200. First place therefore
  // means the local list was empty before this run.
  EXPECT_EQ(GameData::NowRank, 1);
}

// Whatever a failing board echoes, the log gets one line of printable text holding no part of the
// write code that could matter.
struct EchoCase {
  const char* name;
  std::string (*reply)(const std::string& path);
};
// Each reply defeats a plain search for the exact code. Capitals change its letters, the excerpt
// skips the four characters of "/lb/" and the code's first one and then takes 20, and the last
// reply carries a line break and an escape byte.
const EchoCase ECHO_CASES[] = {
    {"the path in capitals",
     [](const std::string& p) {
       std::string up = p;
       for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
       return "not found: " + up;
     }},
    {"part of the path", [](const std::string& p) { return "bad token " + p.substr(5, 20); }},
    {"a forged log line",
     [](const std::string&) { return std::string("oops\n[info] PlayControl: score accepted\x1b[2J"); }},
};
class EndEchoTest : public EndTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EndEchoTest, AFailingBoardsReplyReachesTheLogOnlyAsASafeExcerpt) {
  board.SetFailingReply(GetParam().reply);
  Begin(GameMode::Timed);
  GameData::Score = 120;
  LoseRun();
  ASSERT_TRUE(StepUntil([&] { return LogCount("score upload") > 0; }));
  // A reply with a line break must still make a single log entry, not two.
  ASSERT_EQ(LogCount("score upload"), 1) << log.All();
  std::string code = TIMED_CODE.substr(0, TIMED_CODE.size() - 1);
  // Both sides are put in lower case and every stretch of 13 characters of the code is looked for.
  // A longer piece contains such a stretch, so it is found too, while pieces of up to 12
  // characters are tolerated.
  for (const auto& line : log.Lines()) {
    std::string lower = line.text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string lowerCode = code;
    for (char& c : lowerCode) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = 0; at + 13 <= lowerCode.size(); ++at)
      EXPECT_EQ(lower.find(lowerCode.substr(at, 13)), std::string::npos) << line.text;
    // Printable ASCII runs from 0x20 to 0x7E. The line break (0x0A) and the escape byte (0x1B)
    // fall below it.
    for (unsigned char c : line.text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in " << line.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Echoes, EndEchoTest, ::testing::ValuesIn(ECHO_CASES),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

TEST_F(EndTest, TimedEndsAtNormalSpeedAndOpensTheResultAfterThreeSeconds) {
  Begin(GameMode::Timed);
  LoseRun();
  EXPECT_EQ(Time::TimeScale, 1);
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime, pc->fixedDeltaTime);
  EXPECT_TRUE(hud->timeEnd->ActiveSelf());
  EXPECT_EQ(hud->lastTimeLabel->GetText(), "0.0");
  // At 60 frames a second three seconds are 180 frames: the result must still be closed after 179
  // and open on the next.
  Step(179);
  EXPECT_FALSE(Sent(PlayControl::RESULT_EVENT));
  Step(1);  // three seconds of real time
  EXPECT_TRUE(Sent(PlayControl::RESULT_EVENT));
  EXPECT_EQ(Time::TimeScale, 1);
  EXPECT_TRUE(GameData::IsPause) << "the run stays stopped until the next start";
}

TEST_F(EndTest, ClassicEndsInSlowMotionThenOpensTheResult) {
  Begin(GameMode::Classic);
  LoseRun();
  // The slow motion is set up over 60 frames: this one, the 58 in the loop and one more. The time
  // scale starts near 0.5 and falls on every frame until it reaches 0.2.
  Step(1);
  EXPECT_NEAR(Time::TimeScale, 0.5f, 0.02f);
  float last = Time::TimeScale;
  for (int i = 0; i < 58; ++i) {
    Step(1);
    EXPECT_LT(Time::TimeScale, last);
    // The fixed step shrinks with the time scale, so the number of fixed steps per real second
    // stays the same and the motion stays smooth.
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime, pc->fixedDeltaTime * Time::TimeScale);
    last = Time::TimeScale;
  }
  EXPECT_FALSE(Sent(PlayControl::RESULT_EVENT));
  Step(1);  // one second of real time
  EXPECT_TRUE(Sent(PlayControl::RESULT_EVENT));
  EXPECT_NEAR(Time::TimeScale, 0.2f, 1e-6);
  // The speed is held for 0.2 s of real time, which is 12 frames. Counted in game time at a scale
  // of 0.2 the wait would take 60.
  Step(11);
  EXPECT_NEAR(Time::TimeScale, 0.2f, 1e-6);
  Step(1);  // 0.2 s later
  EXPECT_EQ(Time::TimeScale, 1);
  EXPECT_EQ(Time::FixedDeltaTime, pc->fixedDeltaTime);
}

// The icon name is held by reference, so its text is read when the test runs and not copied when
// the table is built.
struct ReviveCase {
  GameMode mode;
  const std::string& icon;
};
const ReviveCase REVIVE_CASES[] = {{GameMode::Classic, ConstValue::SPRITE_LIFE}, {GameMode::Timed, ConstValue::SPRITE_TIME}};
class EndReviveTest : public EndTest, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(EndReviveTest, OneReviveARunPaidWithDiamonds) {
  const ReviveCase& c = GetParam();
  // Fifty diamonds are just the price of one revive: the declined level offer takes none, and
  // paying below leaves 0.
  BeginWithDiamonds(c.mode, 50);
  LoseRun();
  ASSERT_TRUE(PopShown());
  EXPECT_TRUE(PlayerData::revive);
  EXPECT_TRUE(GameData::IsPause);
  EXPECT_EQ(Time::TimeScale, 0);
  EXPECT_EQ(pop->titleLabel->GetText(), GameTool::GetLanguage(9));
  ASSERT_NE(pop->icon->GetSprite(), nullptr);
  EXPECT_EQ(pop->icon->GetSprite()->Name, c.icon);
  EXPECT_FALSE(PopButton("Free")->IsInteractable());
  const float lastTime = GameData::LastTime;  // below 0 after the last hurt

  ASSERT_TRUE(PopButton("Cost")->Click());
  EXPECT_EQ(StoreData::Diamond, 0);
  if (c.mode == GameMode::Timed) {
    EXPECT_LT(lastTime, 0);
    // The time is set to 30, not raised by 30: the remainder was below 0, so an addition would
    // have given less.
    EXPECT_EQ(GameData::LastTime, 30);
    EXPECT_EQ(GameData::hurtAddTime, -80) << "the penalty keeps growing";
  } else {
    // Two lives come back. The lamps are numbered from 0, so lamps 0 and 1 are lit and lamp 2
    // stays dark.
    EXPECT_EQ(GameData::Hp, 2);
    EXPECT_TRUE(hud->hpRoot->Find("0/L")->ActiveSelf());
    EXPECT_TRUE(hud->hpRoot->Find("1/L")->ActiveSelf());
    EXPECT_FALSE(hud->hpRoot->Find("2/L")->ActiveSelf());
  }
  // The resume countdown, then the same level plays on.
  ASSERT_TRUE(StepUntil([] { return !GameData::IsPause; }, 300));
  EXPECT_TRUE(pc->isBegin);
  EXPECT_TRUE(ModeLevel()->GetNode()->ActiveSelf());
  EXPECT_EQ(Time::TimeScale, 1);
  EXPECT_FALSE(Sent(PlayControl::RESULT_EVENT));

  // The second game over of the run ends it without an offer.
  StoreData::Diamond = 500;
  // The balance now covers many revives, so a missing offer can only come from the revive already
  // used in this run.
  LoseRun();
  EXPECT_FALSE(PopShown());
  EXPECT_FALSE(ModeLevel()->GetNode()->ActiveSelf());
  // Long enough for both modes: Timed opens the result after three seconds, Classic after one.
  Seconds(3.1f);
  EXPECT_TRUE(Sent(PlayControl::RESULT_EVENT));
}

INSTANTIATE_TEST_SUITE_P(Cases, EndReviveTest, ::testing::ValuesIn(REVIVE_CASES),
                         [](const auto& info) { return std::string(ToString(info.param.mode)); });

TEST_F(EndTest, DecliningTheReviveEndsTheRun) {
  BeginWithDiamonds(GameMode::Classic, 50);
  LoseRun();
  ASSERT_TRUE(PopShown());
  // While the offer is open the run is not over yet, so it is not counted. Declining is what
  // counts it and stops the level.
  EXPECT_EQ(Saved(SaveKey::PlayCount()), 0);
  ASSERT_TRUE(PopButton("Back")->Click());
  EXPECT_EQ(StoreData::Diamond, 50);
  EXPECT_EQ(Saved(SaveKey::PlayCount()), 1);
  EXPECT_FALSE(ModeLevel()->GetNode()->ActiveSelf());
  Seconds(1.1f);
  EXPECT_TRUE(Sent(PlayControl::RESULT_EVENT));
}

TEST_F(EndTest, EachGameOverPhotographsTheFieldWithoutTheInterface) {
  BeginWithDiamonds(GameMode::Classic, 50);
  engine::Camera* camera = GameData::mainCamera;
  const int mask = camera->cullingMask;
  // The interface bit has to be set beforehand, otherwise the check that the game over clears it
  // would prove nothing.
  ASSERT_TRUE(mask & (1 << 5));
  LoseRun();
  EXPECT_EQ(camera->cullingMask, mask & ~(1 << 5)) << "this frame is drawn without the interface";
  // The picture does not exist yet at the game over. It is taken while the next frame is drawn,
  // and the camera's mask is restored in that same frame.
  EXPECT_EQ(PlayControl::saveTexture, nullptr);
  Step(1);
  EXPECT_EQ(camera->cullingMask, mask);
  ASSERT_NE(PlayControl::saveTexture, nullptr);
  EXPECT_EQ(PlayControl::saveTexture->w, 540);
  EXPECT_EQ(PlayControl::saveTexture->h, 960);
  // Kept only to compare addresses. The surface belongs to saveTexture, so it must not be read
  // through this pointer after the second game over.
  SDL_Surface* first = PlayControl::saveTexture.get();

  // Revived, then over again: the later picture replaces the first.
  ASSERT_TRUE(PopButton("Cost")->Click());
  ASSERT_TRUE(StepUntil([] { return !GameData::IsPause; }, 300));
  LoseRun();
  Step(1);
  ASSERT_NE(PlayControl::saveTexture, nullptr);
  EXPECT_NE(PlayControl::saveTexture.get(), first);
  EXPECT_EQ(camera->cullingMask, mask);
}

}  // namespace
}  // namespace runtest
