/*
 * Exercises the message overlay, with its loot box, balance, tips, task panel, toast, buttons and
 * shop hint, inside running scenes. A test puts values into shared static game data such as
 * StoreData::Diamond and DailyData::LootCount, calls the overlay's Show methods or presses a
 * button through UiDriver, lets time pass, then reads nodes and labels. Values go in before the
 * Show call that is to use them, so the order of those lines matters. The waits are chosen to land
 * just before or just after a fade, a count or a hide should end, so changing a duration in the
 * overlay means working them out again.
 */
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/app/UiDriver.h"
#include "src/core/ConstValue.h"
#include "src/core/GameControl.h"
#include "src/progress/DailyData.h"
#include "src/progress/LanguageData.h"
#include "src/progress/TaskData.h"
#include "src/screens/TipPop.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

namespace {

using engine::Node;
using engine::SceneManager;

class MessageCanvasTest : public ScreensTest {
 protected:
  // Every piece of the overlay, by what it is.
  std::vector<std::pair<std::string, Node*>> Pieces() const {
    // The load test walks this list twice, once expecting all on and once all off, so a new piece
    // is covered there only after it is added here. The buttons root is already a node; the others
    // are reached through GetNode.
    return {{"loot", overlay->lootRoot->GetNode()},     {"balance", overlay->resRoot->GetNode()},
            {"tip", overlay->tipRoot->GetNode()},       {"tasks", overlay->taskRoot->GetNode()},
            {"toast", overlay->taskProgress->GetNode()}, {"buttons", overlay->buttonRoot},
            {"shop hint", overlay->shopTip->GetNode()}};
  }
  // The pointer is borrowed from taskList, which keeps ownership. It is null on a day without
  // tasks, so a test that dereferences it checks it first.
  TaskEntity* FirstTask() { return DailyData::taskList.empty() ? nullptr : DailyData::taskList.front().get(); }
  static bool On(const Node* n) { return n && n->ActiveSelf(); }
};

// Works in two passes: set up the conditions under which all the pieces agree to show, then load
// another scene and expect the same overlay object with all of them hidden.
TEST_F(MessageCanvasTest, OneOverlayAboveEveryScreenOutlivesLoadsAndEveryLoadHidesAllOfIt) {
  StartInRun();
  EXPECT_EQ(overlay->GetNode()->GetScene(), &SceneManager::Persistent());
  EXPECT_GT(overlay->piecesGroup->GetComponent<engine::Canvas>()->sortOrder, 10) << "above the HUD's canvas";
  // The first overlay stays; another copy goes at once.
  engine::Weak<Node> copy = Node::Create("Message");
  // The copy is held by a weak reference because it is destroyed during the next frame: Get then
  // gives null, where a plain pointer would dangle.
  copy->AddComponent<MessageCanvas>();
  Step(1);
  EXPECT_EQ(MessageCanvas::Instance, overlay);
  EXPECT_EQ(copy.Get(), nullptr) << "the second copy is gone";

  // An advert, a box left to take and something affordable are all needed, or the loot box and the
  // shop hint would stay hidden and the later check that the load hides them would prove nothing.
  InstallAdverts();
  DailyData::LootCount = 2;
  DailyData::NextLootTime = DailyData::GetSecond() - 5;
  StoreData::Diamond = 9999;  // something to buy, so the shop hint comes
  overlay->ShowLoot();
  overlay->ShowRes();
  overlay->ShowTask();
  overlay->ShowButton();
  overlay->ShowShopTip();
  overlay->ShowTip("mid-way", ConstValue::SPRITE_DIAMOND, 3);
  overlay->ShowTaskProgress(FirstTask());
  Seconds(1);
  for (auto& [what, n] : Pieces()) EXPECT_TRUE(On(n)) << what;

  // Mid-tip, the player goes back to the menu: the new scene starts with a bare overlay.
  SceneManager::LoadScene(GameControl::MENU_SCENE);
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  EXPECT_EQ(MessageCanvas::Instance, overlay);
  for (auto& [what, n] : Pieces()) EXPECT_FALSE(On(n)) << what << " is still up after the load";
  // Together with the second before the load, this passes the tip's three seconds, so a timer left
  // over from the old scene has had its chance to disturb the new one.
  Seconds(3);
  EXPECT_FALSE(On(overlay->tipRoot->GetNode()));
}

// The balance counts from where it settled to the new balance over a second; a change that comes
// within the count ends the old count at once, so the display always ends on the final balance.
TEST_F(MessageCanvasTest, TheBalanceCountsToEachChangeAndAlwaysEndsOnTheFinalBalance) {
  struct Change {
    float after;  // seconds after the previous change
    int amount;
  };
  struct Case {
    const char* name;
    int start;
    std::vector<Change> changes;
    int final;
  };
  const std::vector<Case> cases = {
      {"a gain", 0, {{0, 120}}, 120},
      {"a loss", 100, {{0, -60}}, 40},
      {"two gains within a second", 10, {{0, 100}, {0.5f, 50}}, 160},
      {"a gain then a loss within a second", 200, {{0, 30}, {0.2f, -150}}, 80},
      {"a loss below nothing stops at 0", 20, {{0, -50}}, 0},
  };
  StartAtMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends a count left by the previous case, so that it cannot write to the label after the new
    // start value is set.
    engine::Tweens::Complete(MessageCanvas::RES_TAG);
    StoreData::Diamond = c.start;
    overlay->ShowRes();
    Seconds(0.6f);
    ASSERT_EQ(Text(overlay->diamondLabel), std::to_string(c.start));
    int target = c.start;
    for (size_t i = 0; i < c.changes.size(); ++i) {
      Seconds(c.changes[i].after);
      StoreData::ChangeDiamond(c.changes[i].amount);
      // A count still running has ended on its target; the new one starts from there.
      if (i > 0) {
        // No frame runs between the change and this read, so the label must have jumped at once.
        // With 10, +100, then +50 half a second later, it reads 110 here and counts on to 160.
        EXPECT_EQ(Text(overlay->diamondLabel), std::to_string(target));
        EXPECT_EQ(overlay->saveDiamond, StoreData::Diamond);
      }
      // Taken from the store and not added up here, because the store stops at 0: 20 with -50
      // gives a target of 0, not -30.
      target = StoreData::Diamond;
    }
    Seconds(0.5f);
    const int mid = std::stoi(Text(overlay->diamondLabel));
    // Only single changes are checked half-way; with several, the last count starts from an
    // earlier target and not from c.start.
    if (c.changes.size() == 1 && target != c.start) {
      EXPECT_NE(mid, target) << "half-way through the count";
      EXPECT_NE(mid, c.start);
    }
    // With the half second above this makes 1.1 s, just past the one-second count.
    Seconds(0.6f);
    EXPECT_EQ(Text(overlay->diamondLabel), std::to_string(c.final));
    EXPECT_EQ(overlay->saveDiamond, c.final);
  }
}

TEST_F(MessageCanvasTest, ASecondTipShowsItsFullTimeAndTipsLeaveOnRealTimeEvenWhenPaused) {
  StartAtMenu();
  Node* tip = overlay->tipRoot->GetNode();
  overlay->ShowTip("first", ConstValue::SPRITE_DIAMOND, 3);
  Seconds(2.5f);
  overlay->ShowTip("second", ConstValue::SPRITE_LOOT, 3);
  EXPECT_EQ(overlay->tipImage->GetSprite(), GameControl::Instance->GetSprite(ConstValue::SPRITE_LOOT));
  Seconds(1);  // the first tip's hide was due half a second ago
  EXPECT_TRUE(tip->ActiveSelf());
  EXPECT_EQ(Text(overlay->tipLabel), "second");
  EXPECT_FLOAT_EQ(overlay->tipRoot->GetAlpha(), 1);
  // That is 3.1 s after the second tip, whose own three seconds started afresh when it replaced
  // the first.
  Seconds(2.1f);
  EXPECT_FALSE(tip->ActiveSelf());

  // Paused: the fades wait for game time, the hide does not.
  engine::Time::TimeScale = 0;
  overlay->ShowTip("paused", ConstValue::SPRITE_DIAMOND, 3);
  Seconds(2.9f);
  EXPECT_TRUE(tip->ActiveSelf());
  // The fade-in cannot advance at time scale 0, so the tip is active yet fully transparent until
  // its hide comes.
  EXPECT_FLOAT_EQ(overlay->tipRoot->GetAlpha(), 0);
  Seconds(0.2f);
  EXPECT_FALSE(tip->ActiveSelf());
  // The scale is static and would otherwise stay at 0 for whatever runs next.
  engine::Time::TimeScale = 1;
}

TEST_F(MessageCanvasTest, TheTaskToastShowsTheCountAndTheCompletedMarkAndANewCountReplacesIt) {
  StartAtMenu();
  TaskEntity* task = FirstTask();
  ASSERT_NE(task, nullptr);
  Node* toast = overlay->taskProgress->GetNode();
  // The test does not call ShowTaskProgress: adding to the count must bring up the toast by
  // itself.
  task->AddCount(1);
  EXPECT_TRUE(toast->ActiveSelf());
  EXPECT_EQ(Text(overlay->taskName), GameTool::GetLanguage(task->data->about));
  EXPECT_EQ(Text(overlay->taskValue), "1/<#008080><size=120%>" + std::to_string(task->data->goal));
  EXPECT_FALSE(overlay->taskComplete->ActiveSelf());
  Seconds(1.5f);
  task->AddCount(task->data->goal * 2);  // beyond the goal: clamped, complete
  EXPECT_EQ(task->state, TaskState::Complete);
  EXPECT_EQ(Text(overlay->taskValue),
            std::to_string(task->data->goal) + "/<#008080><size=120%>" + std::to_string(task->data->goal));
  EXPECT_TRUE(overlay->taskComplete->ActiveSelf());
  Seconds(1);  // the first toast would have gone by now
  EXPECT_TRUE(toast->ActiveSelf());
  EXPECT_FLOAT_EQ(overlay->taskProgress->GetAlpha(), 1);
  // The second toast is now 2.1 s old, and 3.6 s have passed since the first.
  Seconds(1.1f);
  EXPECT_FALSE(toast->ActiveSelf());

  // The panel lists today's tasks with their counts; the badge stays while one is in progress.
  overlay->ShowTask();
  Seconds(0.6f);
  auto* rt = engine::RectTransform::Of(overlay->taskRoot->GetNode());
  EXPECT_FLOAT_EQ(rt->GetAnchoredPosition().x, MessageCanvas::TASK_TO_X);
  EXPECT_FLOAT_EQ(rt->GetAnchoredPosition().y, MessageCanvas::TASK_Y);
  ASSERT_EQ(ScriptHelper::GetChildActiveCount(overlay->taskList), int(DailyData::taskList.size()));
  Node* row = overlay->taskList->Child(0);
  EXPECT_EQ(row->FindChild("About")->GetComponent<engine::Text>()->GetText(), GameTool::GetLanguage(task->data->about));
  EXPECT_TRUE(row->FindChild("Done")->ActiveSelf());
  EXPECT_TRUE(overlay->taskNew->ActiveSelf()) << "two tasks are still in progress";
  // The first task is already complete and stays so; the others reach their goals, which leaves
  // nothing in progress for the badge.
  for (auto& t : DailyData::taskList) t->AddCount(t->data->goal);
  overlay->TaskNew();
  EXPECT_FALSE(overlay->taskNew->ActiveSelf());
  // A day without tasks (their definitions gone) shows no empty panel.
  auto tasks = std::move(DailyData::taskList);
  // A moved-from container has no promised content, so it is emptied explicitly. The entities are
  // held by pointer and stay where they are, which keeps task valid for the checks below.
  DailyData::taskList.clear();
  overlay->HideAll();
  overlay->ShowTask();
  EXPECT_FALSE(overlay->taskRoot->GetNode()->ActiveSelf());
  DailyData::taskList = std::move(tasks);
  // The panel's texts follow a change of language.
  GameControl::Instance->ChooseLanguage(1);
  // The panel has not been shown again since HideAll, so this also covers rows that are hidden
  // when the language changes.
  EXPECT_EQ(row->FindChild("About")->GetComponent<engine::Text>()->GetText(),
            GameControl::Instance->language[1]->language[size_t(task->data->about)]);
}

TEST_F(MessageCanvasTest, TheLootBoxComesOnlyWithAnAdvertAndShowsReadyWaitingOrNothing) {
  StartInRun();
  Node* box = overlay->lootRoot->GetNode();
  DailyData::LootCount = 5;
  DailyData::NextLootTime = DailyData::GetSecond() - 1;
  overlay->ShowLoot();
  EXPECT_FALSE(box->ActiveSelf()) << "no video from the gateway's default service";
  TestAdverts* ads = InstallAdverts(false);
  overlay->ShowLoot();
  EXPECT_FALSE(box->ActiveSelf()) << "no video ready";
  ads->ready = true;
  TipPop* pop = TipPop::Instance;
  // Taken away only for one call and put back straight after, since the box needs the pop-up to
  // appear at all.
  TipPop::Instance = nullptr;
  overlay->ShowLoot();
  EXPECT_FALSE(box->ActiveSelf()) << "no pop-up in the scene to offer it in";
  TipPop::Instance = pop;
  overlay->ShowLoot();
  ASSERT_TRUE(box->ActiveSelf());
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(box->LocalScale().x, 1);
  // Ready: glowing, wobbling, pressable.
  EXPECT_TRUE(overlay->lootEffect->ActiveSelf());
  EXPECT_FALSE(overlay->lootTime->GetNode()->ActiveSelf());
  EXPECT_TRUE(overlay->lootAni->Enabled());
  EXPECT_TRUE(overlay->lootRoot->IsInteractable());

  // One box taken with more left: the countdown starts at the refill wait.
  DailyData::GetLoot();
  // Ten frames let the overlay make its next check, yet are short enough for the countdown still
  // to read the full four minutes.
  Step(10);
  EXPECT_EQ(Text(overlay->lootTime), "04:00");
  EXPECT_FALSE(overlay->lootEffect->ActiveSelf());
  EXPECT_FALSE(overlay->lootAni->Enabled());
  EXPECT_FALSE(overlay->lootRoot->IsInteractable());
  // The icon must return to its normal size, not stay in whatever pose it had when the animator
  // was switched off.
  EXPECT_FLOAT_EQ(box->FindChild("Icon")->LocalScale().x, 1);
  // The last box taken: gone at the next check, and not brought back while none is left.
  DailyData::LootCount = 1;
  DailyData::GetLoot();
  Step(10);
  EXPECT_FALSE(box->ActiveSelf());
  overlay->ShowLoot();
  EXPECT_FALSE(box->ActiveSelf());
}

TEST_F(MessageCanvasTest, ScreenButtonsShowOnlyForScreensThatAnswerAndTheStoreBadgeFollowsWhatCanBeBought) {
  StartAtMenu();
  int opened = 0;
  // Registered before ShowButton, so that the Setting button has a listener when the overlay
  // decides what to show.
  int listener = engine::UiEvents::AddListener("OpenSetting", [&] { ++opened; });
  StoreData::Diamond = 0;
  overlay->ShowButton();
  EXPECT_TRUE(overlay->buttonRoot->ActiveSelf());
  for (int i = 0; i < overlay->buttonRoot->ChildCount(); ++i) {
    Node* b = overlay->buttonRoot->Child(i);
    const std::string event = b->GetComponent<ScreenButton>()->eventName;
    EXPECT_EQ(b->ActiveSelf(), engine::UiEvents::ListenerCount(event) > 0) << b->Name();
  }
  ASSERT_EQ(UiDriver::Click("Message/Pieces/Buttons/Setting"), "");
  EXPECT_EQ(opened, 1);
  // The lambda refers to the local variable opened, so it must not stay registered once this
  // function returns.
  engine::UiEvents::RemoveListener(listener);

  EXPECT_FALSE(overlay->storeNew->ActiveSelf());
  overlay->ShowShopTip();
  EXPECT_FALSE(overlay->shopTip->GetNode()->ActiveSelf()) << "nothing to buy: no hint";
  // Goes through ChangeDiamond instead of setting the field, and the badge must follow without
  // another ShowButton.
  StoreData::ChangeDiamond(9999);
  EXPECT_TRUE(overlay->storeNew->ActiveSelf()) << "the badge follows every change of the balance";
  overlay->ShowShopTip();
  EXPECT_TRUE(overlay->shopTip->GetNode()->ActiveSelf());
  Seconds(3.1f);
  EXPECT_FALSE(overlay->shopTip->GetNode()->ActiveSelf());
  EXPECT_FLOAT_EQ(overlay->shopTip->GetNode()->LocalScale().x, 1.1f);
}

// The loot offer in the game scene's pop-up, with the balance forced up above it.
TEST_F(MessageCanvasTest, TheLootOfferPaysItsBoxesAndTheBalanceIsUpWhileThePopUpIs) {
  StartInRun();
  TestAdverts* ads = InstallAdverts();
  DailyData::LootCount = 5;
  DailyData::NextLootTime = DailyData::GetSecond() - 1;
  overlay->ShowLoot();
  Seconds(0.6f);
  Node* balance = overlay->resRoot->GetNode();
  ASSERT_FALSE(balance->ActiveSelf());

  // Click gives an empty string when the press went through and some other text when it did not,
  // which is what the blocked press further down relies on.
  ASSERT_EQ(UiDriver::Click("Message/Pieces/Loot"), "");
  TipPop* pop = TipPop::Instance;
  Seconds(0.5f);
  ASSERT_TRUE(pop->tipPop->IsShown());
  EXPECT_EQ(Text(pop->titleLabel), GameTool::GetLanguage(39));
  EXPECT_TRUE(balance->ActiveSelf()) << "the balance shows above the offer";
  auto* popCanvas = engine::RectTransform::Of(pop->tipPop->GetNode())->GetCanvas();
  EXPECT_GT(overlay->balanceCanvas->sortOrder, popCanvas->sortOrder);
  EXPECT_EQ(Text(overlay->diamondLabel), "10");
  EXPECT_NE(UiDriver::Click("Message/Pieces/Loot"), "") << "nothing but the offer can be pressed while it is up";
  ASSERT_EQ(UiDriver::Click(pop->getButton, "get"), "");
  // Paid at the press itself, with no frame in between: 10 and 50 make 60. The doubled box later
  // adds 100, for 160.
  EXPECT_EQ(StoreData::Diamond, 60);
  EXPECT_EQ(DailyData::LootCount, 4);
  EXPECT_EQ(Text(overlay->tipLabel), GameTool::GetLanguage(37, {"50"}));
  Seconds(1.2f);
  EXPECT_FALSE(pop->tipPop->IsVisible());
  EXPECT_FALSE(balance->ActiveSelf()) << "back to how the screen had it";
  EXPECT_EQ(overlay->balanceCanvas->sortOrder, MessageCanvas::PIECES_ORDER);
  // The label has reached the new balance although its piece is hidden again.
  EXPECT_EQ(Text(overlay->diamondLabel), "60");

  // The doubled box: paid when the advert calls back.
  DailyData::NextLootTime = DailyData::GetSecond() - 1;
  // Taking the first box started a new wait. The time is moved into the past, and these frames let
  // the overlay notice and make the box pressable again.
  Step(10);
  ASSERT_EQ(UiDriver::Click("Message/Pieces/Loot"), "");
  Seconds(0.5f);
  ASSERT_EQ(UiDriver::Click(pop->doubleButton, "double"), "");
  EXPECT_EQ(ads->shown, 1);
  EXPECT_TRUE(pop->tipPop->IsShown()) << "the offer waits for the advert";
  ads->Reward();
  Step(1);  // the gateway calls back in the next frame
  EXPECT_EQ(StoreData::Diamond, 160);
  EXPECT_EQ(DailyData::LootCount, 3);
  Seconds(1.2f);
  EXPECT_FALSE(pop->tipPop->IsVisible());
  EXPECT_TRUE(FileHas("DIAMOND,160"));
}

}  // namespace
