#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextTyper.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/app/UiDriver.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/progress/SaveKey.h"
#include "src/screens/GuildCanvas.h"
#include "src/screens/TipPop.h"
#include "src/util/GameTool.h"

namespace {

using engine::Node;

class GuildCanvasTest : public ScreensTest {
 protected:
  // A new player's first Classic run, straight in the game scene, up to the guide.
  void StartFirstRun() {
    StartAtMenu("SET_L,0\nDIAMOND,60\n");
    Program::StartRunDirectly("classic");
    ASSERT_TRUE(StepUntil([] { return GuildCanvas::Instance && GuildCanvas::Instance->view->IsShown(); }, 240));
    guide = GuildCanvas::Instance;
    Seconds(0.5f);
  }
  Node* Step(int i) const { return guide->stepList[size_t(i)]; }
  // Floating "well done" texts on the field, and tracked sounds started, so far.
  static int Praises() {
    int n = 0;
    for (Node* t : InstanceManager::pool["Text"]) n += t->ActiveSelf();
    return n;
  }
  static int Sounds() { return int(GameControl::Instance->audioList.size()); }
  static bool Seen() {
    bool seen = false;
    SaveManager::Load(SaveKey::Guild(), seen);
    return seen;
  }

  GuildCanvas* guide = nullptr;
};

TEST_F(GuildCanvasTest, TheMoveStepsWaitForBothMovesAndPraiseEachFirstOne) {
  StartFirstRun();
  EXPECT_EQ(guide->nowIndex, 0);
  EXPECT_TRUE(Step(0)->ActiveSelf());
  EXPECT_FALSE(Step(1)->ActiveSelf());
  EXPECT_EQ(guide->textAni->GetComponent<engine::Text>()->GetText(), GameTool::GetLanguage(300));
  EXPECT_FALSE(PlayControl::Instance->isBegin) << "no level while the guide teaches";

  struct Move {
    GameEvent event;
    int step;          // the step it belongs to
    bool praised;      // the green text and the sound come
    bool completes;    // the step is done
  };
  const Move moves[] = {
      {GameEvent::Up, 0, false, false},    // another step's move does nothing
      {GameEvent::Left, 0, true, false},
      {GameEvent::Left, 0, false, false},  // twice left: nothing more
      {GameEvent::Right, 0, true, true},
      {GameEvent::Down, 1, true, false},
      {GameEvent::Down, 1, false, false},
      {GameEvent::Up, 1, true, true},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE("event " + std::to_string(int(m.event)) + " on step " + std::to_string(m.step));
    ASSERT_EQ(guide->nowIndex, m.step);
    const int praises = Praises(), sounds = Sounds();
    EventManager::Do(m.event);
    EXPECT_EQ(Praises(), praises + (m.praised ? 1 : 0));
    EXPECT_EQ(Sounds(), sounds + (m.praised ? 1 : 0));
    EXPECT_EQ(Step(m.step)->ActiveSelf(), !m.completes);
    if (m.completes) {
      // The next step a second later.
      Seconds(0.9f);
      EXPECT_EQ(guide->nowIndex, m.step);
      Seconds(0.2f);
      EXPECT_EQ(guide->nowIndex, m.step + 1);
      EXPECT_TRUE(Step(m.step + 1)->ActiveSelf());
    }
  }
  // A step once hidden hears nothing any more.
  const int praises = Praises();
  EventManager::Do(GameEvent::Left);
  EventManager::Do(GameEvent::Right);
  EXPECT_EQ(Praises(), praises);
}

TEST_F(GuildCanvasTest, TheLastStepClosesTheGuideStoresTheFlagAndBeginsTheLevelWithoutAnOffer) {
  StartFirstRun();
  for (GameEvent e : {GameEvent::Left, GameEvent::Right}) EventManager::Do(e);
  Seconds(1.1f);
  for (GameEvent e : {GameEvent::Up, GameEvent::Down}) EventManager::Do(e);
  Seconds(1.1f);
  ASSERT_EQ(guide->nowIndex, 2);
  ASSERT_EQ(UiDriver::Click("Canvas/Guild/GuildView/Steps/Step3/Ok"), "");
  Seconds(1.1f);
  ASSERT_EQ(guide->nowIndex, 3);
  // The items step: a tap within its first 1.5 s is not taken.
  Seconds(0.5f);
  ASSERT_EQ(UiDriver::Click("Canvas/Guild/GuildView/Steps/Step4/Ok"), "");
  Seconds(1.1f);
  EXPECT_EQ(guide->nowIndex, 3) << "too early";
  ASSERT_EQ(UiDriver::Click("Canvas/Guild/GuildView/Steps/Step4/Ok"), "");
  Seconds(1.1f);
  ASSERT_EQ(guide->nowIndex, 4);
  EXPECT_FALSE(Seen());
  ASSERT_EQ(UiDriver::Click("Canvas/Guild/GuildView/Steps/Step5/Ok"), "");
  Seconds(0.9f);
  EXPECT_TRUE(guide->view->IsShown()) << "a second after the last success";
  Seconds(0.5f);
  EXPECT_FALSE(guide->view->IsVisible());
  EXPECT_TRUE(Seen());
  EXPECT_TRUE(FileHas("GUILD0,1")) << "saved at once";
  ASSERT_TRUE(StepUntil([] { return PlayControl::Instance->isBegin; }, 300));
  EXPECT_FALSE(TipPop::Instance->tipPop->IsShown()) << "the level begins without the support offer";
}

// Closing the guide by any means (here the back key) ends it the same way.
TEST_F(GuildCanvasTest, TheBackActionEndsTheGuideAsItsLastStepWould) {
  StartFirstRun();
  engine::UiNavigation::Back();
  Seconds(0.5f);
  EXPECT_FALSE(guide->view->IsVisible());
  EXPECT_TRUE(Seen());
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Step(i)->ActiveSelf());
  ASSERT_TRUE(StepUntil([] { return PlayControl::Instance->isBegin; }, 300));
  // The next Classic run goes straight to its opening.
  PlayControl::Instance->GameStart(true);
  Seconds(1.5f);
  EXPECT_FALSE(guide->view->IsVisible());
  EXPECT_TRUE(TipPop::Instance->tipPop->IsShown()) << "60 diamonds: the support offer";
}

}  // namespace
