// The advert gateway: when and how a reward reaches its caller, the readiness event, the debug
// log, the scripted services of the command line, the run counter.
#include "src/services/SDKManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServiceFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "src/core/EventManager.h"
#include "src/services/ScriptedAdProvider.h"

namespace {

using servicetest::ServiceTest;

// A service the test drives by hand: it keeps its handlers and reports when told.
class ManualAds : public AdProvider {
 public:
  // Kept from Init, so a test can report through them at a time and on a thread of its own
  // choosing.
  AdHandlers h;
  bool ready = true;
  int shows = 0;
  // Runs after the show is counted and before ShowRewardedVideo returns, which lets a test report
  // while the gateway is still inside its own call.
  std::function<void()> onShow;  // reports made inside ShowRewardedVideo
  void Init(const std::string&, AdHandlers handlers) override { h = std::move(handlers); }
  bool IsRewardedVideoAvailable() override { return ready; }
  void ShowRewardedVideo(const std::string&) override {
    ++shows;
    if (onShow) onShow();
  }
};

// Counts the readiness events and notes whether one ran off the test's thread.
struct ReadyCounter {
  int events = 0;
  bool offThread = false;
  // Taken when the counter is created, so it has to be created on the test's thread for offThread
  // to mean anything.
  std::thread::id main = std::this_thread::get_id();
  void On() {
    ++events;
    offThread = offThread || std::this_thread::get_id() != main;
  }
};

// Gives each test a started gateway with a hand-driven service behind it. Debug is on because
// several tests look for the gateway's lines in the log.
class SDKManagerTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // Chosen before the manager starts, so no real service comes up ahead of the one put in below.
    SDKManager::UseAds(AdChoice{AdChoice::Kind::None});
    sdk = engine::Node::Create("SDKManager")->AddComponent<SDKManager>();
    sdk->isDebug = true;
    engine::App::Step(1);  // started
    auto ads = std::make_unique<ManualAds>();
    // The pointer is taken before ownership moves to the manager and is good only while the
    // manager keeps this service. Tests that set another provider must not use manual afterwards.
    manual = ads.get();
    sdk->SetProvider(std::move(ads));
  }
  void TearDown() override {
    SDKManager::UseAds(AdChoice{});
    ServiceTest::TearDown();
  }
  // Records each call of a callback: its flag, its frame and whether it ran on the test's thread.
  struct Calls {
    std::vector<bool> flags;
    std::vector<std::int64_t> frames;
    bool offThread = false;
  };
  // The callback refers to c and does not copy it, so the Calls must live until the last possible
  // report. The thread to compare with is the one that calls Recorder.
  std::function<void(bool)> Recorder(Calls& c) {
    const auto main = std::this_thread::get_id();
    return [&c, main](bool ok) {
      c.flags.push_back(ok);
      c.frames.push_back(engine::Time::FrameCount);
      c.offThread = c.offThread || std::this_thread::get_id() != main;
    };
  }

  SDKManager* sdk = nullptr;
  ManualAds* manual = nullptr;
};

TEST_F(SDKManagerTest, ARewardReachesTheCallbackOnceWithTrueInALaterFrameOnTheMainThread) {
  struct Case {
    const char* name;
    bool fromThread;
  } cases[] = {{"reported on the main thread, as a tap on the video ends it", false},
               {"reported from the service's own thread", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    std::int64_t reportedIn = -1;
    std::thread reporter;
    std::atomic<bool> reported{false};
    // The lambda refers to locals of this pass. The next pass puts a new one in place before it
    // shows a video, so the old references are not used again.
    manual->onShow = [&] {
      auto report = [&] {
        // The reward comes first and the close after it, both before the gateway has had an
        // update. The close must not turn the paid show into an unpaid one.
        manual->h.Rewarded(SDKManager::REWARDID);
        manual->h.Closed(SDKManager::REWARDID);
        reported = true;
      };
      // The thread is only started here, so ShowRewardedVideo returns at once and the reports may
      // land during or after it.
      if (c.fromThread) {
        reporter = std::thread(report);
        return;
      }
      reportedIn = engine::Time::FrameCount;
      report();
      EXPECT_TRUE(calls.flags.empty()) << "never inside the service's report";
    };
    // Asked for from a button, early in a frame, before the gateway's own update.
    bool asked = false;
    int unpaid = 0;
    // A hook in the Input phase puts the request ahead of the gateway's update in the same frame.
    // A reward delivered by that update would still be too early, which the frame comparison below
    // catches.
    const int hook = engine::App::AddHook(engine::FramePhase::Input, 0, [&] {
      if (asked) return;
      asked = true;
      sdk->ShowAD(ADTiming::Revive, Recorder(calls), [&] { ++unpaid; });
    });
    engine::App::Step(1);
    engine::App::RemoveHook(hook);
    // Joined before reported is checked, so the reports are complete by then. It is also needed
    // before the thread object goes out of scope, since destroying a joinable std::thread ends the
    // program.
    if (reporter.joinable()) reporter.join();
    ASSERT_TRUE(reported);
    ASSERT_TRUE(StepUntil([&] { return !calls.flags.empty(); }));
    // The frame is noted only for a report on the main thread; for the other case reportedIn stays
    // at -1 and a comparison would say nothing.
    if (!c.fromThread) {
      EXPECT_GT(calls.frames[0], reportedIn);
    }
    // Three more frames give a second delivery the chance to show up in flags.
    engine::App::Step(3);
    EXPECT_EQ(calls.flags, std::vector<bool>{true});
    EXPECT_FALSE(calls.offThread);
    EXPECT_FALSE(sdk->IsCallBack);
    EXPECT_EQ(unpaid, 0) << "the close that follows a reward is no unpaid end";
  }
}

TEST_F(SDKManagerTest, AVideoThatFailsOrIsClosedEarlyNeverCallsBackTellsItsCallerOnceAndFreesTheOffer) {
  struct Case {
    const char* name;
    std::function<void(ManualAds&)> report;
    const char* line;
  } cases[] = {
      {"closed early", [](ManualAds& a) { a.h.Closed(SDKManager::REWARDID); }, "RewardedVideoAdClosedEvent 10506"},
      {"failed to show", [](ManualAds& a) { a.h.ShowFailed("no fill"); }, "RewardedVideoAdShowFailedEvent no fill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    ReadyCounter ready;
    EventManager::Add(GameEvent::ReadyAD, &ready, &ReadyCounter::On);
    int unpaid = 0;
    bool unpaidOffThread = false;
    const auto main = std::this_thread::get_id();
    // The third argument is called when the show ends without a reward, while the recorder must
    // stay untouched, even by a call with false.
    sdk->ShowAD(ADTiming::Support, Recorder(calls), [&] {
      ++unpaid;
      unpaidOffThread = unpaidOffThread || std::this_thread::get_id() != main;
    });
    EXPECT_TRUE(sdk->IsShowingAD());
    // The service itself still says ready, so the refusal comes from the gateway while a show is
    // open.
    EXPECT_FALSE(sdk->IsReadyAD()) << "no second video over the first";
    // Joined at once, so the report is over before the next line, yet nothing may be delivered
    // until the main thread steps.
    std::thread([&] { c.report(*manual); }).join();
    EXPECT_EQ(unpaid, 0) << "never inside the service's report";
    engine::App::Step(3);
    EXPECT_TRUE(calls.flags.empty());
    EXPECT_EQ(unpaid, 1);
    EXPECT_FALSE(unpaidOffThread);
    EXPECT_FALSE(sdk->IsShowingAD());
    EXPECT_TRUE(sdk->IsReadyAD());
    EXPECT_EQ(ready.events, 1) << "the screens waiting for the video look again";
    EXPECT_TRUE(Logged(c.line));
    c.report(*manual);  // reported again: still the one end of one show
    engine::App::Step(3);
    EXPECT_EQ(unpaid, 1);
    // The listener is a local of this pass, so it is taken off before it goes out of scope.
    EventManager::Clear();
  }
  EXPECT_TRUE(Logged("SDK: LoadAD")) << "a close asks for the next video";
}

TEST_F(SDKManagerTest, OnlyTheLatestCallbackIsRewarded) {
  Calls first, second;
  sdk->ShowAD(ADTiming::Loot, Recorder(first));
  // ShowAD does not refuse a second request while the first is open. Both reach the service, hence
  // two shows, but the later callback replaces the earlier one.
  sdk->ShowAD(ADTiming::Task, Recorder(second));
  manual->h.Rewarded(SDKManager::REWARDID);
  engine::App::Step(2);
  EXPECT_TRUE(first.flags.empty());
  EXPECT_EQ(second.flags, std::vector<bool>{true});
  EXPECT_EQ(manual->shows, 2);
  EXPECT_TRUE(Logged("SDK: ShowAD Loot"));
  EXPECT_TRUE(Logged("SDK: ShowAD Task"));
}

TEST_F(SDKManagerTest, AvailabilityChangesRaiseReadyADOnTheMainThreadInTheNextUpdate) {
  ReadyCounter ready;
  EventManager::Add(GameEvent::ReadyAD, &ready, &ReadyCounter::On);
  // The change is to false and the event is still raised: it tells the screens to look again, not
  // that a video is there.
  std::thread([&] { manual->h.AvailabilityChanged(false); }).join();
  EXPECT_EQ(ready.events, 0);
  engine::App::Step(1);
  EXPECT_EQ(ready.events, 1);
  EXPECT_FALSE(ready.offThread);
  EventManager::Clear();
  // The line a service's thread wrote arrives through the main thread too.
  EXPECT_TRUE(Logged("SDK: RewardedVideoAvailabilityChangedEvent False"));
}

TEST_F(SDKManagerTest, WithTheDebugSwitchOffNothingIsWritten) {
  sdk->isDebug = false;
  // The log size is compared and not its text, so any line at all written by the calls below would
  // fail the test. The reward must still arrive, since the switch governs writing alone.
  const size_t before = Log().size();
  Calls calls;
  sdk->LoadAD();
  sdk->IsReadyAD();
  sdk->ShowAD(ADTiming::Revive, Recorder(calls));
  manual->h.Showed(SDKManager::REWARDID);
  manual->h.Rewarded(SDKManager::REWARDID);
  manual->h.Closed(SDKManager::REWARDID);
  engine::App::Step(2);
  EXPECT_EQ(calls.flags, std::vector<bool>{true});
  EXPECT_EQ(Log().size(), before);
}

TEST_F(SDKManagerTest, TheRunCounterSetsTheProfileLevelEveryTenRunsAndIsSaved) {
  ASSERT_NE(sdk->profile, nullptr);
  EXPECT_TRUE(sdk->profile->anonymous);
  EXPECT_EQ(sdk->profile->accountId.size(), 32u);
  // The level is still 1 after nine runs and becomes 2 with the tenth.
  for (int run = 1; run <= 10; ++run) {
    sdk->AnalyticCount();
    if (run == 9) {
      EXPECT_EQ(sdk->profile->level, 1);
    }
  }
  EXPECT_EQ(sdk->profile->level, 2);
  SaveManager::Reset();
  SaveManager::LoadAsset();
  // Starting from 0 and reading after a reload, a 10 can only have come from the file.
  int count = 0;
  SaveManager::Load(SDKManager::SAVE_COUNT, count);
  EXPECT_EQ(count, 10) << "written to the file at once";
}

TEST(AdChoiceTest, TheCommandLineNamesAScriptedServiceOrTheHouseAdverts) {
  std::string error;
  for (const char* ok : {"house", "ready", "none", "fail", "close", "delay:2.5", "delay:0"}) {
    auto c = AdChoice::Parse(ok, error);
    ASSERT_TRUE(c) << ok;
    // Text gives back the very word that was parsed, including the fraction in delay:2.5.
    EXPECT_EQ(c->Text(), ok);
  }
  for (const char* bad : {"", "Ready", "delay", "delay:", "delay:-1", "delay:x", "delay:1e9", "sometimes"}) {
    // Cleared on each pass, so the mention of --ads must come from this parse and not from the one
    // before.
    error.clear();
    EXPECT_FALSE(AdChoice::Parse(bad, error)) << bad;
    EXPECT_NE(error.find("--ads"), std::string::npos) << error;
  }
}

// The scripted services as a headless run meets them, through the gateway.
TEST_F(SDKManagerTest, ScriptedServicesPlayAsTheyAreTold) {
  // ready is what the gateway should offer and pays whether the callback runs. With fail and close
  // a video is on offer but earns nothing.
  struct Case {
    const char* choice;
    bool ready;
    bool pays;
  } cases[] = {{"ready", true, true}, {"none", false, false}, {"fail", true, false}, {"close", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    std::string error;
    sdk->SetProvider(std::make_unique<ScriptedAdProvider>(*AdChoice::Parse(c.choice, error)));
    engine::App::Step(1);
    EXPECT_EQ(sdk->IsReadyAD(), c.ready);
    Calls calls;
    // Asked for even when none is ready, because such a request must also come to an end and not
    // leave the gateway showing.
    sdk->ShowAD(ADTiming::Revive, Recorder(calls));
    engine::App::Step(2);
    EXPECT_EQ(calls.flags, c.pays ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_FALSE(sdk->IsShowingAD()) << "nothing is left waiting";
    EXPECT_FALSE(calls.offThread);
  }
}

TEST_F(SDKManagerTest, ADelayedRewardComesThatLongAfterTheVideoStarts) {
  std::string error;
  sdk->SetProvider(std::make_unique<ScriptedAdProvider>(*AdChoice::Parse("delay:1", error)));
  engine::App::Step(1);
  Calls calls;
  sdk->ShowAD(ADTiming::Support, Recorder(calls));
  const std::int64_t shownIn = engine::Time::FrameCount;
  EXPECT_FALSE(sdk->IsReadyAD());
  // 50 frames are about 0.83 s and the 20 that follow make 70, about 1.17 s, so the reward for
  // delay:1 has to fall between the two checks, at least 60 frames after the show.
  engine::App::Step(50);  // under a second of the fixed clock
  EXPECT_TRUE(calls.flags.empty());
  EXPECT_TRUE(sdk->IsShowingAD());
  engine::App::Step(20);
  ASSERT_EQ(calls.flags, std::vector<bool>{true});
  EXPECT_GE(calls.frames[0], shownIn + 60);
  EXPECT_TRUE(sdk->IsReadyAD());
}

}  // namespace
