// The version check: the reply rules, and the real first scene asking a local service.
#include "src/services/VersionManager.h"

#include <string>

#include "AppVersion.h"
#include "engine/render/RenderSystem.h"
#include "ServiceFixture.h"
#include "src/services/ServiceConfig.h"
#include "tests/game/app/GameFixture.h"

namespace {

TEST(VersionReplyTest, OnlyAHigherVersionUnderTheGamesKeyCounts) {
  struct Case {
    const char* reply;
    const char* mine;
    bool newer;
  } cases[] = {
      {"TQD,1.1", "1.0", true},
      {"TQD,1.0", "1.0", false},
      {"TQD,0.9", "1.0", false},
      {"TQD,2", "1.0", true},
      {"OTHER,3.0,TQD,1.2", "1.0", true},
      {"TQD,0.9,TQD,1.5", "1.0", true},  // every pair of the key is looked at
      {"TQD,1.5,TQD,0.9", "1.0", true},
      {"OTHER,9.9", "1.0", false},        // not ours
      {"OTHER,9.9,TQD", "1.0", false},    // the key at the very end, without a version
      {"TQD", "1.0", false},
      {"", "1.0", false},
      {"X,TQD,9.9,Y", "1.0", false},      // a version at a key's place is no key
      {"tqd,9.9", "1.0", false},          // exactly the key
      {"TQD,abc", "1.0", false},
      {"TQD,1.2.3", "1.0", false},        // not a decimal number
      {"TQD, 2.0", "1.0", false},
      {"TQD,1.10", "1.9", false},         // read as decimal numbers: 1.10 is below 1.9
  };
  for (const auto& c : cases)
    EXPECT_EQ(VersionManager::ReplyHasNewer(c.reply, c.mine), c.newer) << '"' << c.reply << "\" against " << c.mine;
}

class VersionCheckTest : public GameTest {
 protected:
  void TearDown() override {
    engine::RenderSystem::SetDrawEveryFrame(true);
    GameTest::TearDown();
  }
  // The first scene with the version service at `url`; steps until its one request is answered.
  void SetUp() override {
    GameTest::SetUp();
    engine::RenderSystem::SetDrawEveryFrame(false);
  }
  void StartWith(const std::string& url, servicetest::LocalService* service) {
    ServiceSettings s = ServiceConfig::Get();
    saved = s;
    s.VERSION_URL = url;
    ServiceConfig::Set(s);
    WriteSave("SET_L,0\n");
    engine::SceneManager::LoadSceneNow(0);
    if (service) {
      ASSERT_TRUE(StepUntil([&] { return service->Count() == 1; }, 100000));
    }
    for (int i = 0; i < 30; ++i) {  // the reply is read in a frame after it came
      engine::App::Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ServiceConfig::Set(saved);
  }
  ServiceSettings saved;
};

struct Reply {
  int status;
  std::string body;
  bool hasNew;
  friend void PrintTo(const Reply& r, std::ostream* os) { *os << r.status << " \"" << r.body << '"'; }
};
class VersionReplyOnTheFirstScene : public VersionCheckTest, public ::testing::WithParamInterface<Reply> {};

TEST_P(VersionReplyOnTheFirstScene, AsksOnceAndOnlyAHigherVersionSetsTheFlag) {
  const Reply& c = GetParam();
  servicetest::LocalService service;
  service.Answer(c.status, c.body);
  StartWith(service.Url(""), &service);
  EXPECT_EQ(VersionManager::HasNew, c.hasNew);
  ASSERT_EQ(service.Count(), 1u) << "asked once";
  EXPECT_EQ(service.Requests()[0].path, "/Version");
}

std::string ReplyName(const ::testing::TestParamInfo<Reply>& i) {
  static const char* const names[] = {"Higher", "Same", "ServiceFails"};
  return names[i.index];
}

const std::string HIGHER = std::string("OTHER,9.9,TQD,") + APP_VERSION + "1\n";  // e.g. 1.01
INSTANTIATE_TEST_SUITE_P(Replies, VersionReplyOnTheFirstScene,
                         ::testing::Values(Reply{200, HIGHER, true},
                                           Reply{200, std::string("TQD,") + APP_VERSION, false},
                                           Reply{503, HIGHER, false}),  // a failing service: logged, no tip
                         ReplyName);

TEST_F(VersionCheckTest, NoServiceMeansNoTipAndOneLogLine) {
  StartWith(servicetest::ClosedUrl(""), nullptr);
  ASSERT_TRUE(StepUntil([&] { return log.Has("version check"); }));
  EXPECT_EQ(log.Count("version check"), 1) << log.All();
  EXPECT_FALSE(VersionManager::HasNew);
}

}  // namespace
