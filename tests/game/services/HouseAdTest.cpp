// The house adverts in the real program: loading, the clip on screen over a game that stands
// still, paid only when watched to the end, closed by its button or the back key, running out.
#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/app/UiDriver.h"
#include "src/core/EventManager.h"
#include "src/services/HouseAdProvider.h"
#include "src/services/HouseAdView.h"
#include "src/services/SDKManager.h"
#include "src/util/GameTool.h"
#include "tests/game/app/GameFixture.h"

namespace {

struct ReadyEvents {
  int count = 0;
  void On() { ++count; }
};

// Drawing and the advert choice are global settings, so TearDown sets both again for the tests
// that follow. The choice is made before the scene loads, and the provider is looked up once the
// menu is active.
class HouseAdTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::RenderSystem::SetDrawEveryFrame(false);
    SDKManager::UseAds(AdChoice{AdChoice::Kind::House});
    WriteSave("SET_L,0\n");
    engine::SceneManager::LoadSceneNow(0);
    ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
    sdk = SDKManager::Instance;
    ASSERT_NE(sdk, nullptr);
    house = dynamic_cast<HouseAdProvider*>(sdk->Provider());
    ASSERT_NE(house, nullptr) << "the house adverts serve when they are chosen";
    // Listening starts after the menu is up, so events raised during loading are not in the count.
    EventManager::Add(GameEvent::ReadyAD, &ready, &ReadyEvents::On);
  }
  void TearDown() override {
    SDKManager::UseAds(AdChoice{AdChoice::Kind::None});
    engine::RenderSystem::SetDrawEveryFrame(true);
    GameTest::TearDown();
  }
  // Turns seconds into frames at 60 a second. Adding 0.5 rounds to the nearest frame: 3.1 gives
  // 186 even if the float product falls just short of it.
  void Seconds(float s) { engine::App::Step(int(s * 60 + 0.5f)); }
  // Stores the flag of each call, so an empty paid means the callback did not run at all, not even
  // with false.
  std::function<void(bool)> Count() {
    return [this](bool ok) { paid.push_back(ok); };
  }
  std::string Label(engine::Text* t) const { return t ? t->GetText() : "<none>"; }
  HouseAdView* View() const { return house->View(); }

  SDKManager* sdk = nullptr;
  HouseAdProvider* house = nullptr;
  ReadyEvents ready;
  std::vector<bool> paid;
};

TEST_F(HouseAdTest, AVideoLoadsPlaysOverAStillGameAndPaysOnlyWhenWatchedToTheEnd) {
  EXPECT_FALSE(sdk->IsReadyAD()) << "a video takes a moment to load";
  Seconds(3.1f);
  EXPECT_TRUE(sdk->IsReadyAD());
  EXPECT_EQ(ready.count, 1) << "the screens hear that one is ready";

  const float music = engine::SoundManager::GetParameter("MusicVolume");
  sdk->ShowAD(ADTiming::Loot, Count());
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(engine::Time::TimeScale, 0) << "the game stands still behind the video";
  EXPECT_EQ(engine::SoundManager::GetParameter("MusicVolume"), -80);
  EXPECT_FALSE(sdk->IsReadyAD());
  Seconds(0.5f);
  EXPECT_TRUE(View()->popup->IsShown());
  // Parts of a second count as a whole one: with about 14.5 s left the label reads 15, and five
  // seconds later, with about 9.5 s left, it reads 10.
  EXPECT_EQ(Label(View()->countdown), "15");
  // Click answers with an empty string when it worked and with other text when it did not, so the
  // button under the video must be out of reach.
  EXPECT_NE(UiDriver::Click("Canvas/Classic"), "") << "the video covers the screen";
  Seconds(5);
  EXPECT_EQ(Label(View()->countdown), "10");

  // Closed early: nothing paid, the game goes on, the next video loads.
  ASSERT_EQ(UiDriver::Click("HouseAd/HouseAdVideo/TopBar/Close"), "");
  Seconds(1);
  EXPECT_TRUE(paid.empty());
  EXPECT_EQ(View(), nullptr);
  EXPECT_EQ(engine::Time::TimeScale, 1);
  EXPECT_EQ(engine::SoundManager::GetParameter("MusicVolume"), music);
  EXPECT_FALSE(sdk->IsShowingAD());
  EXPECT_FALSE(sdk->IsReadyAD());
  // Together with the second above this is 3.5 s since the close, enough for the load that took up
  // to 3.1 s at the start.
  Seconds(2.5f);
  EXPECT_TRUE(sdk->IsReadyAD());

  // Watched to the end: the reward comes when it closes, by itself a little later.
  sdk->ShowAD(ADTiming::Revive, Count());
  // The countdown reaches its end although TimeScale is 0, so it must run on unscaled time. The
  // view outlasts the clip, and nothing is paid until it closes.
  Seconds(15.1f);
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(Label(View()->rewardLabel), GameTool::GetLanguage(603));
  EXPECT_FALSE(View()->countdown->GetNode()->ActiveSelf());
  EXPECT_TRUE(paid.empty());
  Seconds(3.1f);
  EXPECT_EQ(View(), nullptr);
  EXPECT_EQ(paid, std::vector<bool>{true});
  EXPECT_EQ(engine::Time::TimeScale, 1);
}

TEST_F(HouseAdTest, TheBackKeyClosesTheVideoUnpaidAndTheStockRunsOutAndRefills) {
  const int stock = house->Stock();
  ASSERT_GE(stock, 1);
  // A video closed early still uses up one of the stock, so this many unpaid shows empty it.
  for (int i = 0; i < stock; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(StepUntil([&] { return sdk->IsReadyAD(); }, 60 * 10));
    sdk->ShowAD(ADTiming::Task, Count());
    Seconds(1);
    engine::UiNavigation::Back();
    Seconds(0.5f);
    EXPECT_EQ(View(), nullptr);
  }
  EXPECT_TRUE(paid.empty());
  // 10 s is well beyond the load time seen in the test above, so not being ready now means an
  // empty stock and not a video still loading.
  Seconds(10);
  EXPECT_FALSE(sdk->IsReadyAD()) << "out of videos";
  // One comes back after the refill time (and its load).
  ASSERT_TRUE(StepUntil([&] { return sdk->IsReadyAD(); }, 60 * 130));
  EXPECT_EQ(house->Stock(), 1);
}

}  // namespace
