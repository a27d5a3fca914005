// The pop-up dialog on the shipped HUD: buttons and handlers per offer, the cost check, advert
// readiness, the authored closing, the close event and the diamond display.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/progress/StoreData.h"
#include "src/screens/TipPop.h"
#include "src/services/SDKManager.h"
#include "src/util/GameTool.h"
#include "tests/support/TempDir.h"

namespace hudtest {
namespace {

using engine::Button;

// An advert service as the pop-up sees it through the gateway: ready or not.
class FakeAds : public AdProvider {
 public:
  bool ready = false;
  void Init(const std::string&, AdHandlers) override {}
  bool IsRewardedVideoAvailable() override { return ready; }
  void ShowRewardedVideo(const std::string&) override {}
};

class TipPopTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    SDKManager::Instance = nullptr;
    // The gateway starts analytics and crash reports in the data folder: one of the test's own.
    engine::Platform::SetDataDir(dataDir.String());
  }
  void TearDown() override {
    SDKManager::Instance = nullptr;
    HudTest::TearDown();
    engine::Platform::SetDataDir("");
  }
  FakeAds* Ads(bool ready) {
    auto* sdk = engine::Node::Create("Ads")->AddComponent<SDKManager>();
    auto ads = std::make_unique<FakeAds>();
    ads->ready = ready;
    FakeAds* raw = ads.get();
    sdk->SetProvider(std::move(ads));
    return raw;
  }
  testsupport::TempDir dataDir{"polestrike_tippop"};
  engine::PopupView* View() const { return pop->tipPop; }
  static bool Shows(const Button* b) { return b->GetNode()->ActiveSelf(); }
  std::vector<const Button*> ShownButtons() const {
    std::vector<const Button*> out;
    for (const Button* b : {pop->doubleButton, pop->getButton, pop->freeButton, pop->costButton, pop->backButton,
                            pop->yesButton})
      if (Shows(b)) out.push_back(b);
    return out;
  }
  void Settle() { Seconds(0.5f); }  // show and hide animations are done
  // A run whose level has begun: its own support offer (half a second in) is behind it.
  void Begun() {
    Load(GameMode::Classic);
    Seconds(1);
    ASSERT_TRUE(pc->isBegin);
  }
};

TEST_F(TipPopTest, AnOfferShowsOnlyItsOwnButtonsWithOnlyItsOwnHandlers) {
  Begun();
  StoreData::Diamond = 100;
  std::vector<std::string> ran;
  pop->Open("First", "the first offer", "图标_礼物");
  pop->AddFree([&] { ran.push_back("free"); });
  pop->AddCost(50, [&] { ran.push_back("cost"); });
  pop->AddBack([&] { ran.push_back("back"); });
  pop->CloseEvent = [&] { ran.push_back("closed first"); };
  Settle();
  EXPECT_TRUE(View()->IsShown());
  EXPECT_EQ(ShownButtons(), (std::vector<const Button*>{pop->freeButton, pop->costButton, pop->backButton}));

  pop->Open("Second", "the second offer", "图标_时间");
  pop->AddBack();
  EXPECT_EQ(pop->titleLabel->GetText(), "Second");
  EXPECT_EQ(pop->aboutLabel->GetText(), "the second offer");
  EXPECT_EQ(pop->icon->GetSprite()->Name, "图标_时间");
  EXPECT_EQ(ShownButtons(), (std::vector<const Button*>{pop->backButton}));
  ASSERT_TRUE(pop->backButton->Click());
  Settle();
  // Back only closed it: nothing of the first offer ran, its close event included.
  EXPECT_TRUE(ran.empty()) << (ran.empty() ? "" : ran.front());
  EXPECT_FALSE(View()->IsVisible());
}

struct CostCase {
  int diamonds, cost;
  bool payable;
};
class TipPopCostTest : public TipPopTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(TipPopCostTest, TheCostButtonWorksExactlyWhenTheBalanceCoversIt) {
  const CostCase c = GetParam();
  Begun();
  int before = 0, now = 0;
  // An earlier offer's handler stays on the button but cannot run while it is disabled.
  StoreData::Diamond = 1000;
  pop->Open("Earlier", "", "图标_礼物");
  pop->AddCost(1, [&] { ++before; });
  StoreData::Diamond = c.diamonds;
  pop->Open("Offer", "", "图标_礼物");
  pop->AddCost(c.cost, [&] { ++now; });
  EXPECT_EQ(pop->costButton->GetNode()->FindChild("Text")->GetComponent<engine::Text>()->GetText(),
            GameTool::GetLanguage(36, {std::to_string(c.cost)}));
  EXPECT_TRUE(Shows(pop->costButton));
  EXPECT_EQ(pop->costButton->IsInteractable(), c.payable);
  Settle();
  EXPECT_EQ(pop->costButton->Click(), c.payable);
  EXPECT_EQ(now, c.payable ? 1 : 0);
  EXPECT_EQ(before, 0);
  // The pop-up takes nothing itself; the caller pays.
  EXPECT_EQ(StoreData::Diamond, c.diamonds);
  Settle();
  EXPECT_EQ(View()->IsVisible(), !c.payable);
}

INSTANTIATE_TEST_SUITE_P(Balances, TipPopCostTest,
                         ::testing::Values(CostCase{50, 50, true}, CostCase{49, 50, false}, CostCase{51, 50, true},
                                           CostCase{0, 0, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.diamonds) + "_for_" + std::to_string(info.param.cost);
                         });

TEST_F(TipPopTest, AdvertButtonsWaitForAReadyAdvert) {
  Begun();
  pop->Open("Loot", "", "图标_礼物");
  pop->AddDouble([] {});
  pop->AddGet([] {});
  // No advert gateway at all: shown but disabled.
  EXPECT_TRUE(Shows(pop->doubleButton));
  EXPECT_FALSE(pop->doubleButton->IsInteractable());
  EXPECT_FALSE(pop->freeButton->interactable);  // hidden, but updated too
  EXPECT_TRUE(pop->getButton->IsInteractable());

  FakeAds* ads = Ads(false);
  EventManager::Do(GameEvent::ReadyAD);
  EXPECT_FALSE(pop->doubleButton->IsInteractable());
  ads->ready = true;
  EventManager::Do(GameEvent::ReadyAD);  // the advert loaded while the offer is open
  EXPECT_TRUE(pop->doubleButton->IsInteractable());
  EXPECT_TRUE(pop->freeButton->interactable);
}

TEST_F(TipPopTest, AdvertButtonsRunTheirHandlerThenMaskTheDialogAndStayOpen) {
  Begun();
  Ads(true);
  for (bool dbl : {true, false}) {
    SCOPED_TRACE(dbl ? "double" : "free");
    std::vector<std::string> ran;
    pop->Open("Offer", "", "图标_礼物");
    auto handler = [&] { ran.push_back(pop->mask->ActiveSelf() ? "handler after mask" : "handler"); };
    if (dbl) pop->AddDouble(handler);
    else pop->AddFree(handler);
    pop->CloseEvent = [&] { ran.push_back(pop->mask->ActiveSelf() ? "closed masked" : "closed"); };
    Settle();
    ASSERT_TRUE((dbl ? pop->doubleButton : pop->freeButton)->Click());
    EXPECT_EQ(ran, (std::vector<std::string>{"handler"}));
    EXPECT_TRUE(pop->mask->ActiveSelf());
    Settle();
    EXPECT_TRUE(View()->IsShown());
    // The advert's completion closes it with the back action; the mask goes before the close event.
    engine::UiNavigation::Back();
    Settle();
    EXPECT_FALSE(View()->IsVisible());
    EXPECT_FALSE(pop->mask->ActiveSelf());
    EXPECT_EQ(ran, (std::vector<std::string>{"handler", "closed"}));
  }
}

TEST_F(TipPopTest, GetCostYesAndBackCloseTheDialogAfterTheirHandlers) {
  Begun();
  StoreData::Diamond = 50;
  using Add = std::function<void(TipPop*, std::function<void()>)>;
  struct Case {
    const char* name;
    Add add;
    Button* TipPop::*button;
  };
  const Case cases[] = {
      {"get", [](TipPop* p, std::function<void()> f) { p->AddGet(std::move(f)); }, &TipPop::getButton},
      {"cost", [](TipPop* p, std::function<void()> f) { p->AddCost(50, std::move(f)); }, &TipPop::costButton},
      {"yes", [](TipPop* p, std::function<void()> f) { p->AddYes(std::move(f)); }, &TipPop::yesButton},
      {"back", [](TipPop* p, std::function<void()> f) { p->AddBack(std::move(f)); }, &TipPop::backButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ran;
    pop->Open("Offer", "", "图标_礼物");
    c.add(pop, [&] { ran.push_back(View()->IsShown() ? "handler while open" : "handler"); });
    pop->CloseEvent = [&] { ran.push_back("closed"); };
    Settle();
    ASSERT_TRUE((pop->*c.button)->Click());
    EXPECT_EQ(ran, (std::vector<std::string>{"handler while open"}));
    Settle();
    EXPECT_FALSE(View()->IsVisible());
    EXPECT_EQ(ran, (std::vector<std::string>{"handler while open", "closed"}));
  }
}

// Escape on an offer declines it, as its back button would: the support offer still begins the
// level and the revive offer still ends the run. An offer without a back button just closes.
TEST_F(TipPopTest, TheBackKeyDeclinesAnOfferLikeItsBackButton) {
  Begun();
  StoreData::Diamond = 50;
  std::vector<std::string> ran;
  pop->Open("Offer", "", "图标_礼物");
  pop->AddCost(50, [&] { ran.push_back("cost"); });
  pop->AddBack([&] { ran.push_back("declined"); });
  pop->CloseEvent = [&] { ran.push_back("closed"); };
  Settle();
  engine::UiNavigation::Back();
  Settle();
  EXPECT_FALSE(View()->IsVisible());
  EXPECT_EQ(ran, (std::vector<std::string>{"declined", "closed"}));

  ran.clear();
  pop->Open("Loot", "", "图标_礼物");
  pop->AddGet([&] { ran.push_back("get"); });
  Settle();
  engine::UiNavigation::Back();
  Settle();
  EXPECT_TRUE(ran.empty());

  // Pressing back itself runs its handler once, not again when the pop-up has hidden.
  pop->Open("Offer", "", "图标_礼物");
  pop->AddBack([&] { ran.push_back("declined"); });
  Settle();
  ASSERT_TRUE(pop->backButton->Click());
  Settle();
  EXPECT_EQ(ran, (std::vector<std::string>{"declined"}));
}

TEST_F(TipPopTest, TheDiamondDisplayShowsWhileTheDialogIsUp) {
  Begun();
  std::vector<bool> calls;
  TipPop::ShowResTemp = [&](bool b) { calls.push_back(b); };
  pop->Open("Offer", "", "图标_礼物");
  pop->AddBack();
  EXPECT_EQ(calls, (std::vector<bool>{true}));
  Settle();
  pop->backButton->Click();
  Settle();
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(TipPopTest, FiftyDiamondsOfferARandomSkillBeforeTheLevel) {
  StoreData::Diamond = 50;
  Load(GameMode::Classic);
  Seconds(0.6f);  // the offer comes half a second into the run
  ASSERT_TRUE(View()->IsShown());
  EXPECT_TRUE(GameData::IsPause);
  EXPECT_EQ(pop->titleLabel->GetText(), GameTool::GetLanguage(40));
  EXPECT_EQ(ShownButtons(), (std::vector<const Button*>{pop->freeButton, pop->costButton, pop->backButton}));
  EXPECT_FALSE(pop->freeButton->IsInteractable());  // no advert gateway yet
  Settle();
  ASSERT_TRUE(pop->costButton->Click());
  EXPECT_EQ(StoreData::Diamond, 0);
  ASSERT_EQ(PlayerData::stateList.size(), 1u);
  EXPECT_NE(PlayerData::stateList[0]->bindUI, nullptr);
  Settle();
  // Classic resumes as soon as the dialog has closed.
  EXPECT_FALSE(View()->IsVisible());
  EXPECT_FALSE(GameData::IsPause);
  EXPECT_TRUE(pc->isBegin);
}

}  // namespace
}  // namespace hudtest
