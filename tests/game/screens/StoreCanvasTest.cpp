#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiShine.h"
#include "engine/ui/View.h"
#include "src/app/UiDriver.h"
#include "src/core/GameControl.h"
#include "src/progress/GoodData.h"
#include "src/progress/StoreData.h"
#include "src/screens/StoreCanvas.h"
#include "src/util/ScriptHelper.h"

namespace {

using engine::Node;

class StoreCanvasTest : public ScreensTest {
 protected:
  // The menu with this balance (and these owned and equipped goods when given), the store open.
  void OpenStore(int diamonds, const std::string& extra = "") {
    StartAtMenu("SET_L,0\nDIAMOND," + std::to_string(diamonds) + "\n" + extra);
    Seconds(2.5f);  // the menu's intro brings the overlay's pieces
    ASSERT_TRUE(overlay->taskRoot->GetNode()->ActiveSelf());
    ASSERT_EQ(UiDriver::Click("Message/Pieces/Buttons/Store"), "");
    Seconds(1);
    store = StoreCanvas::Instance;
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->isShow);
  }
  Node* Row(int i) const { return store->listRoot->Child(i); }
  int RowOf(const std::string& good) const {
    for (size_t i = 0; i < store->nowList.size(); ++i)
      if (store->nowList[i]->Name == good) return int(i);
    return -1;
  }
  static bool On(Node* row, const char* child) { return row->FindChild(child)->ActiveSelf(); }
  static std::string PriceOf(Node* row) { return row->FindChild("Price")->GetComponent<engine::Text>()->GetText(); }
  // A tap as a finger gives it, through the event system.
  std::string Tap(int row) {
    std::string e = UiDriver::Click(Row(row)->GetComponent<engine::Button>(), "row " + std::to_string(row));
    Step();
    return e;
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (GoodData* g : store->nowList) out.push_back(g->Name);
    return out;
  }

  StoreCanvas* store = nullptr;
};

TEST_F(StoreCanvasTest, TheGrowPageListsEachLineInForceAndItsNextLevelAndRowsKnowTheirGood) {
  OpenStore(70);
  EXPECT_EQ(store->nowStore, 0);
  // A line whose base level gives nothing shows only its first level to buy.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"DiamondMax_0", "DiamondMax_1", "Crit_1", "Combo_1", "Bomb_1"}));
  EXPECT_EQ(ScriptHelper::GetChildActiveCount(store->listRoot), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Row(i)->Name(), std::to_string(i));
    EXPECT_EQ(Row(i)->FindChild("Name")->GetComponent<engine::Text>()->GetText(), store->nowList[size_t(i)]->GetAbout());
  }
  // The line in force: marked, not pressable. Affordable goods in plain text (and gleaming),
  // the others in dark red.
  EXPECT_TRUE(On(Row(0), "Equiped"));
  EXPECT_FALSE(On(Row(0), "Price"));
  EXPECT_FALSE(Row(0)->GetComponent<engine::Button>()->IsInteractable());
  EXPECT_NE(Tap(0), "") << "the equipped row cannot be tapped";
  EXPECT_EQ(PriceOf(Row(1)), "60");
  EXPECT_EQ(PriceOf(Row(2)), "<#640027>80");
  EXPECT_GT(Row(1)->FindChild("Shine")->GetComponent<engine::UiShine>()->interval, 0);
  EXPECT_EQ(Row(2)->FindChild("Shine")->GetComponent<engine::UiShine>()->interval, 0);
  // The page is drawn again, rows growing in one after another.
  store->ChangeStore(1);
  Step(3);
  EXPECT_LT(Row(0)->LocalScale().x, 1);
  EXPECT_FLOAT_EQ(Row(5)->LocalScale().x, 0) << "row 5 starts half a second later";
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(Row(5)->LocalScale().x, 1);
}

// Two taps: the first focuses (the frame moves there, the row offers its action), the second on
// the same row carries it out, once.
TEST_F(StoreCanvasTest, AFirstTapFocusesASecondBuysOnceAndTheSaveHoldsTheWholePurchase) {
  OpenStore(150);
  const int cap = RowOf("DiamondMax_1"), crit = RowOf("Crit_1");
  EXPECT_EQ(Tap(cap), "");
  EXPECT_EQ(store->saveFocus, Row(cap));
  EXPECT_EQ(store->focus->Parent(), Row(cap));
  EXPECT_TRUE(store->focus->ActiveSelf());
  EXPECT_TRUE(On(Row(cap), "Buy"));
  EXPECT_EQ(StoreData::Diamond, 150) << "nothing is bought on the first tap";
  // Another row takes the focus and the action.
  EXPECT_EQ(Tap(crit), "");
  EXPECT_FALSE(On(Row(cap), "Buy"));
  EXPECT_TRUE(On(Row(crit), "Buy"));
  // The second tap, on the row's own Buy button.
  EXPECT_EQ(UiDriver::Click("Canvas/Store/StoreView/Panel/List/Viewport/Content/" + std::to_string(crit) + "/Buy"), "");
  Step();
  EXPECT_EQ(StoreData::Diamond, 70);
  EXPECT_EQ(StoreData::Crit, 5);
  EXPECT_FALSE(store->focus->ActiveSelf());
  // The Crit line now shows the level bought, equipped, and the next one; the one bought shines.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"DiamondMax_0", "DiamondMax_1", "Crit_1", "Crit_2", "Combo_1", "Bomb_1"}));
  EXPECT_TRUE(On(Row(RowOf("Crit_1")), "Equiped"));
  EXPECT_TRUE(Row(RowOf("Crit_1"))->FindChild("Shine")->GetComponent<engine::UiShine>()->IsPlaying());
  EXPECT_EQ(PriceOf(Row(RowOf("Crit_2"))), "<#640027>200");
  // The save written by the purchase holds the balance, the good and its level in force at once.
  EXPECT_TRUE(FileHas("DIAMOND,70"));
  EXPECT_NE(FileText().find("Crit_1"), std::string::npos);
  EXPECT_NE(FileText().find("200|Crit_1"), std::string::npos) << FileText();
}

TEST_F(StoreCanvasTest, WhatCannotBePaidIsFocusedButNeverBought) {
  OpenStore(50);
  const int crit = RowOf("Crit_1");
  EXPECT_EQ(Tap(crit), "");
  EXPECT_EQ(store->focus->Parent(), Row(crit)) << "the frame still moves to it";
  EXPECT_FALSE(On(Row(crit), "Buy"));
  EXPECT_EQ(Tap(crit), "");
  EXPECT_EQ(StoreData::Diamond, 50);
  EXPECT_EQ(StoreData::Crit, 0);
  // Even when asked directly, a purchase that cannot be paid changes nothing.
  const std::string before = FileText();
  GoodData* crit1 = StoreData::GetGood("Crit_1");
  crit1->Buy();
  EXPECT_FALSE(crit1->CanEquip() || std::find(StoreData::canEquip.begin(), StoreData::canEquip.end(), "Crit_1") !=
                                        StoreData::canEquip.end());
  EXPECT_EQ(StoreData::Diamond, 50);
  EXPECT_EQ(FileText(), before);
}

TEST_F(StoreCanvasTest, LooksAreBoughtOnceAndThenEquippedFreelyAndClosingSavesTheChoice) {
  OpenStore(320);
  ASSERT_EQ(UiDriver::Click("Canvas/Store/StoreView/Panel/Tabs/Look"), "");
  Seconds(1.5f);
  const int fox = RowOf("Role_1");
  ASSERT_EQ(Tap(fox), "");
  ASSERT_EQ(Tap(fox), "");
  EXPECT_EQ(StoreData::Diamond, 20);
  EXPECT_EQ(StoreData::Role, "P2");
  EXPECT_TRUE(On(Row(fox), "Equiped"));
  EXPECT_FALSE(Row(fox)->GetComponent<engine::Button>()->IsInteractable());
  // The panda, owned but no longer worn, offers equipping (no price); equipping costs nothing.
  const int panda = RowOf("Role_0");
  EXPECT_FALSE(On(Row(panda), "Price"));
  ASSERT_EQ(Tap(panda), "");
  EXPECT_TRUE(On(Row(panda), "Equip"));
  EXPECT_FALSE(On(Row(panda), "Buy"));
  ASSERT_EQ(Tap(panda), "");
  EXPECT_EQ(StoreData::Role, "P1");
  EXPECT_EQ(StoreData::Diamond, 20);
  // Closing the store records the equip; the overlay's task panel, out of the way meanwhile, is back.
  EXPECT_FALSE(overlay->taskRoot->GetNode()->ActiveSelf());
  ASSERT_EQ(UiDriver::Click("Canvas/Store/StoreView/Panel/Close"), "");
  Seconds(0.5f);
  EXPECT_FALSE(store->isShow);
  EXPECT_TRUE(overlay->taskRoot->GetNode()->ActiveSelf());
  EXPECT_NE(FileText().find("1000|Role_0"), std::string::npos);
  EXPECT_NE(FileText().find("Role_1"), std::string::npos) << "the fox stays owned";
  // Opened again: the page last shown, from the top, without a focus.
  ASSERT_EQ(UiDriver::Click("Message/Pieces/Buttons/Store"), "");
  Seconds(1);
  EXPECT_TRUE(store->isShow);
  EXPECT_EQ(store->nowStore, 1);
  EXPECT_EQ(store->saveFocus, nullptr);
}

TEST_F(StoreCanvasTest, APageOfMoreThanTwentyGoodsAddsRowsFromTheTemplate) {
  OpenStore(10);
  std::vector<std::unique_ptr<GoodData>> extra;
  for (int i = 0; i < 30; ++i) {
    auto g = std::make_unique<GoodData>();
    g->Name = "Extra_" + std::to_string(i);
    g->type = GoodType::Look;
    g->smallType = std::to_string(90000 + i);
    g->about = 110;
    g->icon = "P1_icon";
    g->price = 999;
    g->value = "x";
    GameControl::Instance->goods.push_back(g.get());
    extra.push_back(std::move(g));
  }
  StoreData::RefreshGoods();
  store->ChangeStore(1);
  EXPECT_EQ(store->nowList.size(), 39u);
  EXPECT_EQ(ScriptHelper::GetChildActiveCount(store->listRoot), 39);
  EXPECT_EQ(Row(38)->Name(), "38");
  Seconds(4.5f);
  EXPECT_TRUE(Row(38)->GetComponent<engine::Button>()->Click()) << "a row made later takes taps too";
  EXPECT_EQ(store->saveFocus, Row(38));
  GameControl::Instance->goods.resize(GameControl::Instance->goods.size() - 30);
  StoreData::RefreshGoods();
}

}  // namespace
