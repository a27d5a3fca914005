#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "src/core/GameControl.h"
#include "src/app/UiDriver.h"
#include "src/progress/RankData.h"
#include "src/progress/SettingData.h"
#include "src/screens/RankCanvas.h"
#include "src/services/ServiceConfig.h"
#include "src/util/GameTool.h"

namespace {

using engine::Node;
using namespace std::chrono_literals;

// A leaderboard on port 0 that answers each board read with what the test set for that code, or
// with a failure; a read may be held back until the test lets it go.
class TestBoard {
 public:
  TestBoard() {
    server_.Get(R"(/lb/([0-9a-f]+)/pipe)", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      const std::string code = req.matches[1];
      ++reads_[code];
      held_.wait(lock, [this] { return !hold_; });
      if (failing_) {
        res.status = 503;
        res.set_content("closed", "text/plain");
        return;
      }
      // Not a text type: the test library would compress a big board slowly for every read.
      res.set_content(boards_[code], "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~TestBoard() {
    Release();
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/lb/"; }
  void Set(GameMode mode, std::string body) {
    std::lock_guard lock(mutex_);
    boards_[Code(mode)] = std::move(body);
  }
  void Fail(bool on) {
    std::lock_guard lock(mutex_);
    failing_ = on;
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    held_.notify_all();
  }
  int Reads(GameMode mode) {
    std::lock_guard lock(mutex_);
    return reads_[Code(mode)];
  }
  static std::string Code(GameMode mode) {
    const ServiceSettings& s = ServiceConfig::Get();
    const std::string& c = mode == GameMode::Timed ? s.LB_TIMED_PUBLIC : s.LB_CLASSIC_PUBLIC;
    return c.substr(0, c.size() - 1);
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable held_;
  bool hold_ = false, failing_ = false;
  std::map<std::string, std::string> boards_;
  std::map<std::string, int> reads_;
};

std::string Line(const std::string& name, int score, int tenths, const std::string& role) {
  return name + "|" + std::to_string(score) + "|" + std::to_string(tenths) + "|" + role + "|6/21/2021 3:04:05 PM\n";
}

class RankCanvasTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ServiceSettings s = ServiceConfig::Get();
    saved_ = s;
    s.LB_URL = board.Url();
    ServiceConfig::Set(s);
  }
  void TearDown() override {
    ServiceConfig::Set(saved_);
    ScreensTest::TearDown();
  }
  void OpenRank(const std::string& save) {
    StartAtMenu(save);
    Seconds(2.5f);
    ASSERT_EQ(UiDriver::Click("Message/Pieces/Buttons/Rank"), "");
    Seconds(1);
    rank = RankCanvas::Instance;
    ASSERT_NE(rank, nullptr);
    ASSERT_TRUE(rank->isShow);
  }
  // Frames until the screen has no request under way (real time: the reply comes from a thread).
  bool AwaitReply() {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (rank->Loading(GameMode::Classic) || rank->Loading(GameMode::Timed)) {
      if (std::chrono::steady_clock::now() > end) return false;
      Step();
      std::this_thread::sleep_for(1ms);
    }
    Step();
    return true;
  }
  Node* Row(int i) const { return rank->listRoot->Child(i); }
  static bool On(Node* row, const char* child) { return row->FindChild(child)->ActiveSelf(); }
  static std::string Label(Node* row, const char* path) {
    return row->Find(path)->GetComponent<engine::Text>()->GetText();
  }
  int FilledRows() const {
    int n = 0;
    for (int i = 0; i < RankCanvas::MAX; ++i) n += On(Row(i), "Info");
    return n;
  }
  std::vector<int> SelfRows() const {
    std::vector<int> out;
    for (int i = 0; i < RankCanvas::MAX; ++i)
      if (On(Row(i), "Self")) out.push_back(i);
    return out;
  }
  std::string Status() const { return rank->status->GetNode()->ActiveSelf() ? rank->status->GetText() : ""; }

  TestBoard board;
  RankCanvas* rank = nullptr;
  ServiceSettings saved_;
};

// The player's own local entries are stored without a name and show the name of now; in the
// local area no row is marked as the player's.
TEST_F(RankCanvasTest, TheLocalListFillsItsRowsWithTheRunsAndThePlayersOwnUnderTheCurrentName) {
  OpenRank("SET_L,0\nSET_N,Ann@4821\nRANK0,AI 1&P3&2026/1/2 3:04:05&1900&240.5|&P2&2026/1/3 10:00:00&1500&61.25|"
           "AI 2&P1&2026/1/2 3:04:05&900&120\n");
  EXPECT_EQ(rank->nowArea, 0);
  EXPECT_EQ(FilledRows(), 3);
  EXPECT_EQ(Label(Row(3), "Num"), "4") << "rows past the list show only their place";
  EXPECT_FALSE(On(Row(3), "Info"));
  EXPECT_EQ(Label(Row(99), "Num"), "100");
  EXPECT_EQ(Label(Row(1), "Info/Name"), "Ann");
  EXPECT_EQ(Label(Row(1), "Info/Score"), "1500\n<size=80%><#0E87B0>61.2s");
  EXPECT_EQ(Label(Row(1), "Info/Time"), "2026/1/3 10:00:00");
  EXPECT_EQ(Row(1)->Find("Info/Icon")->GetComponent<engine::Image>()->GetSprite(),
            GameControl::Instance->GetSprite("商品_狐狸"));
  EXPECT_TRUE(SelfRows().empty());
  // Striped rows: odd places shaded.
  EXPECT_NEAR(Row(0)->GetComponent<engine::Image>()->GetColor().a, 10 / 255.0f, 1e-4f);
  EXPECT_EQ(Row(1)->GetComponent<engine::Image>()->GetColor().a, 0);
  // Timed has its own list (empty here): the screen says so.
  ASSERT_EQ(UiDriver::Click("Canvas/Rank/RankView/Panel/Modes/Timed"), "");
  Step();
  EXPECT_EQ(FilledRows(), 0);
  EXPECT_EQ(Status(), GameTool::GetLanguage(567));
}

TEST_F(RankCanvasTest, TheOnlineBoardMarksOnlyThePlayersOwnEntryByTheFullName) {
  std::string reply = Line("Bo@77", 5000, 3000, "P3") + Line("Ann@1111", 4000, 900, "P1") + Line("Ann@4821", 3000, 612, "P2") +
                      Line("", 2000, 100, "P1");  // an entry without a name is nobody's own
  board.Set(GameMode::Classic, reply);
  OpenRank("SET_L,0\nSET_N,Ann@4821\n");
  ASSERT_EQ(UiDriver::Click("Canvas/Rank/RankView/Panel/Areas/Online"), "");
  // At once, before the reply: the rows are empty and the screen says it is loading.
  EXPECT_EQ(FilledRows(), 0);
  EXPECT_EQ(Status(), GameTool::GetLanguage(565));
  ASSERT_TRUE(AwaitReply());
  EXPECT_EQ(FilledRows(), 4);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(SelfRows(), std::vector<int>{2});
  EXPECT_EQ(Label(Row(1), "Info/Name"), "Ann") << "another Ann, not marked";
  EXPECT_EQ(Label(Row(2), "Info/Score"), "3000\n<size=80%><#0E87B0>61.2s");
  EXPECT_EQ(Label(Row(2), "Info/Time"), "2021/6/21 3:04:05");
  // Place 19 turns in; place 20 is there at once.
  board.Set(GameMode::Classic, [] {
    std::string many;
    for (int i = 0; i < 30; ++i) many += Line("P" + std::to_string(i) + "@1", 9000 - i, 10, "P1");
    return many;
  }());
  rank->ChangeArea(1);
  ASSERT_TRUE(AwaitReply());
  Step();
  EXPECT_LT(Row(18)->FindChild("Info")->GetComponent<engine::CanvasGroup>()->alpha, 1);
  EXPECT_FLOAT_EQ(Row(19)->FindChild("Info")->GetComponent<engine::CanvasGroup>()->alpha, 1);
  Seconds(2);
  EXPECT_FLOAT_EQ(Row(18)->FindChild("Info")->GetComponent<engine::CanvasGroup>()->alpha, 1);
  EXPECT_FLOAT_EQ(Row(18)->FindChild("Info")->LocalScale().x, 1);
}

TEST_F(RankCanvasTest, WithoutANameNoOnlineEntryIsThePlayersOwn) {
  board.Set(GameMode::Classic, Line("", 2000, 100, "P1") + Line("Cy@5", 1000, 100, "P2"));
  OpenRank("SET_L,0\n");
  ASSERT_TRUE(SettingData::Setting_Name.empty());
  rank->ChangeArea(1);
  ASSERT_TRUE(AwaitReply());
  EXPECT_EQ(FilledRows(), 2);
  EXPECT_TRUE(SelfRows().empty());
}

// A reply fills the list of the mode it was asked for, even after a switch to the other mode.
TEST_F(RankCanvasTest, AReplyAfterAModeChangeFillsTheListItWasAskedFor) {
  board.Set(GameMode::Classic, Line("Classic@1", 100, 10, "P1"));
  board.Set(GameMode::Timed, Line("Timed@1", 200, 20, "P2") + Line("Timed@2", 150, 20, "P3"));
  OpenRank("SET_L,0\nSET_N,Ann@4821\n");
  board.Hold();
  rank->ChangeArea(1);                // Classic asked, its reply held back
  rank->ChangeMode(GameMode::Timed);  // Timed asked too
  board.Release();
  ASSERT_TRUE(AwaitReply());
  ASSERT_EQ(RankData::globalClassic.size(), 1u);
  EXPECT_EQ(RankData::globalClassic[0].name, "Classic@1");
  ASSERT_EQ(RankData::globalTimed.size(), 2u);
  EXPECT_EQ(FilledRows(), 2) << "the rows show the mode in view";
  EXPECT_EQ(Label(Row(0), "Info/Name"), "Timed");
}

// A failed read says so and leaves the last board in view; replies of any size or content are
// read without trouble, and no more than a hundred entries are built.
TEST_F(RankCanvasTest, AFailureKeepsTheLastBoardAndNoReplyBreaksTheScreen) {
  board.Set(GameMode::Classic, Line("Bo@77", 5000, 3000, "P3") + Line("Ann@4821", 3000, 612, "P2"));
  OpenRank("SET_L,0\nSET_N,Ann@4821\n");
  rank->ChangeArea(1);
  ASSERT_TRUE(AwaitReply());
  ASSERT_EQ(FilledRows(), 2);
  board.Fail(true);
  rank->ChangeArea(1);
  EXPECT_EQ(FilledRows(), 0);
  ASSERT_TRUE(AwaitReply());
  EXPECT_EQ(Status(), GameTool::GetLanguage(566));
  EXPECT_EQ(FilledRows(), 2) << "the last board that came";
  EXPECT_EQ(SelfRows(), std::vector<int>{1});
  board.Fail(false);

  std::string big;
  for (int i = 0; i < 200000; ++i) big += Line("N" + std::to_string(i) + "@1", 200000 - i, i, "P1");
  std::string binary(4096, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = char((i * 37) & 0xFF);
  struct Case {
    const char* what;
    std::string body;
    int rows;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"binary", binary, 0},
      {"no line feed", "Bo@77|5000|3000|P3|6/21/2021 3:04:05 PM", 0},
      {"markup and bars in a name", "<size=400>x|12|5|P1|6/21/2021 3:04:05 PM|more\n", 1},
      {"two hundred thousand lines", big, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.Set(GameMode::Classic, c.body);
    rank->ChangeArea(1);
    ASSERT_TRUE(AwaitReply());
    EXPECT_EQ(FilledRows(), c.rows);
    EXPECT_LE(RankData::globalClassic.size(), size_t(RankCanvas::MAX));
  }
  EXPECT_EQ(Label(Row(99), "Info/Name"), "N99");
  board.Set(GameMode::Classic, "<size=400>x|12|5|P1|6/21/2021 3:04:05 PM|more\n");
  rank->ChangeArea(1);
  ASSERT_TRUE(AwaitReply());
  EXPECT_EQ(Label(Row(0), "Info/Name"), "<size=400>x");
  EXPECT_FALSE(Row(0)->Find("Info/Name")->GetComponent<engine::Text>()->richText) << "a name is shown as it is";
}

}  // namespace
