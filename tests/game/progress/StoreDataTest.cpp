#include "ProgressFixture.h"

namespace {

// A small catalogue, authored out of order: the store sorts it by small type.
//   line 100 (diamond cap): D0 free "10", D1 50, D2 100
//   line 200 (critical):    C0 free "0" (gives nothing), C1 40, C2 500
//   line 300 (combo):       K0 free "0", K1 30
//   line 1000 (role):       R1 free "P1", R2 80
//   line 3000 (trail):      T0 free "", T1 60
class StoreDataTest : public ProgressTest {
 protected:
  GoodData *D0, *D1, *D2, *C0, *C1, *C2, *K0, *K1, *R1, *R2, *T0, *T1;
  int diamondEvents = 0;
  static inline int* counter = nullptr;
  static void CountDiamond() { ++*counter; }

  void SetUp() override {
    ProgressTest::SetUp();
    R2 = AddGood("R2", GoodType::Look, "10001", 80, "P2");
    C1 = AddGood("C1", GoodType::Grow, "2001", 40, "5", 2);
    D0 = AddGood("D0", GoodType::Grow, "1000", 0, "10");
    D1 = AddGood("D1", GoodType::Grow, "1001", 50, "20");
    D2 = AddGood("D2", GoodType::Grow, "1002", 100, "30");
    C0 = AddGood("C0", GoodType::Grow, "2000", 0, "0", 2);
    C2 = AddGood("C2", GoodType::Grow, "2002", 500, "10", 2);
    K0 = AddGood("K0", GoodType::Grow, "3000", 0, "0");
    K1 = AddGood("K1", GoodType::Grow, "3001", 30, "0.25");
    R1 = AddGood("R1", GoodType::Look, "10000", 0, "P1");
    T0 = AddGood("T0", GoodType::Look, "30000", 0, "");
    T1 = AddGood("T1", GoodType::Look, "30001", 60, "Trail_Leaf");
    D0->nextLv = D1;
    D1->nextLv = D2;
    C0->nextLv = C1;
    C1->nextLv = C2;
    K0->nextLv = K1;
    counter = &diamondEvents;
    EventManager::Add(GameEvent::Diamond, &StoreDataTest::CountDiamond);
  }

  void FirstStart() {
    StoreData::Init();
    StoreData::Load();
  }

  static std::vector<std::string> Names(const std::vector<GoodData*>& goods) {
    std::vector<std::string> out;
    for (auto* g : goods) out.push_back(g->Name);
    return out;
  }
  static std::vector<std::string> Equipped() {
    std::vector<std::string> out;
    for (auto& [big, name] : StoreData::nowEquip) out.push_back(big + "=" + name);
    return out;
  }
};

TEST_F(StoreDataTest, FirstStartOwnsTheFreeGoodsAndARestartRecomputesTheirValues) {
  FirstStart();
  EXPECT_EQ(StoreData::canEquip, (std::vector<std::string>{"D0", "C0", "K0", "R1", "T0"}));  // authored order
  EXPECT_EQ(Equipped(), (std::vector<std::string>{"100=D0", "200=C0", "300=K0", "1000=R1", "3000=T0"}));
  EXPECT_EQ(Saved("CANEQUIP"), "D0&C0&K0&R1&T0");
  EXPECT_EQ(Saved("NOWEQUIP"), "100|D0&200|C0&300|K0&1000|R1&3000|T0");

  StoreData::ChangeDiamond(200);
  C1->Buy();
  K1->Buy();
  T1->Buy();
  StoreData::Save();
  Restart();
  StoreData::Reset();
  StoreData::Load();
  // None of these is saved as such.
  EXPECT_EQ(StoreData::DiamondMax, 10);
  EXPECT_EQ(StoreData::Crit, 5);
  EXPECT_FLOAT_EQ(StoreData::ComboAdd, 0.25f);
  EXPECT_EQ(StoreData::BombAdd, 0);
  EXPECT_EQ(StoreData::Role, "P1");
  EXPECT_EQ(StoreData::Trail, "Trail_Leaf");
  EXPECT_EQ(StoreData::Diamond, 200 - 40 - 30 - 60);
  EXPECT_EQ(Names(StoreData::allGood),
            (std::vector<std::string>{"D0", "D1", "D2", "C0", "C1", "C2", "K0", "K1", "R1", "R2", "T0", "T1"}));
}

TEST_F(StoreDataTest, ChangeDiamondClampsAnnouncesSavesAndSounds) {
  struct Case {
    int start, v, balance;
    const char* sound;  // nullptr: nothing happens at all
  };
  const Case cases[] = {
      {10, 0, 10, nullptr},
      {99990, 30, 99999, "Diamond"},
      {20, -50, 0, "StoreBuy"},
      {0, 35, 35, "Diamond"},
      {5, -2147483647, 0, "StoreBuy"},
      {99999, 2147483647, 99999, "Diamond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.v));
    std::filesystem::remove(SaveManager::FilePath());
    SaveManager::Reset();
    SaveManager::LoadAsset();
    control->audioList.clear();
    diamondEvents = 0;
    StoreData::Diamond = c.start;
    StoreData::ChangeDiamond(c.v);
    EXPECT_EQ(StoreData::Diamond, c.balance);
    if (!c.sound) {
      EXPECT_EQ(diamondEvents, 0);
      EXPECT_FALSE(SaveManager::Contain("DIAMOND"));
      EXPECT_FALSE(std::filesystem::exists(SaveManager::FilePath()));
      EXPECT_TRUE(control->audioList.empty());
      continue;
    }
    EXPECT_EQ(diamondEvents, 1);
    EXPECT_EQ(Saved("DIAMOND"), std::to_string(c.balance));
    EXPECT_NE(FileText().find("DIAMOND," + std::to_string(c.balance) + "\n"), std::string::npos);
    ASSERT_EQ(control->audioList.size(), 1u);  // tracked
    EXPECT_EQ(control->audioList[0]->Database(), "UI");
    EXPECT_EQ(control->audioList[0]->Sound(), c.sound);
  }
}

TEST_F(StoreDataTest, StorePagesBeforeAndAfterBuyingGrowLevels) {
  FirstStart();
  StoreData::Diamond = 1000;
  // The critical and combo bases give nothing and are not shown; the cap's base is.
  EXPECT_EQ(Names(StoreData::GetGoods(GoodType::Grow)), (std::vector<std::string>{"D0", "D1", "C1", "K1"}));
  EXPECT_EQ(Names(StoreData::GetGoods(GoodType::Look)), (std::vector<std::string>{"R1", "R2", "T0", "T1"}));

  C1->Buy();
  EXPECT_EQ(Names(StoreData::GetGoods(GoodType::Grow)), (std::vector<std::string>{"D0", "D1", "C1", "C2", "K1"}));
  EXPECT_EQ(StoreData::Crit, 5);
  C2->Buy();
  K1->Buy();
  // Lines at their last level show only the level in force.
  EXPECT_EQ(Names(StoreData::GetGoods(GoodType::Grow)), (std::vector<std::string>{"D0", "D1", "C2", "K1"}));
  EXPECT_EQ(StoreData::Diamond, 1000 - 40 - 500 - 30);
}

TEST_F(StoreDataTest, BuyingAndEquipping) {
  FirstStart();
  std::vector<std::string> tips;
  ProgressNotices::OnShowTip = [&](const std::string& about, const std::string& sprite, float time) {
    tips.push_back(about + "|" + sprite + "|" + std::to_string(int(time)));
  };
  std::vector<std::string> texts(64, "");
  texts[2] = "Crit {0}%";
  texts[63] = "Bought!";
  UseTable(texts);

  StoreData::Diamond = 40;
  struct Case {
    GoodData* good;
    bool canBuy, canEquip, isEquip;
  };
  const Case before[] = {
      {C1, true, false, false},  // price equals the balance
      {D1, false, false, false},  // 50 > 40
      {R1, false, true, true},    // owned and equipped look
      {D0, false, false, true},   // owned Grow: neither buy nor equip
      {T1, false, false, false},
  };
  for (const Case& c : before) {
    SCOPED_TRACE(c.good->Name);
    EXPECT_EQ(c.good->CanBuy(), c.canBuy);
    EXPECT_EQ(c.good->CanEquip(), c.canEquip);
    EXPECT_EQ(c.good->IsEquip(), c.isEquip);
  }

  C1->Buy();
  EXPECT_EQ(StoreData::Diamond, 0);
  EXPECT_TRUE(C1->IsEquip());
  EXPECT_FALSE(C1->CanBuy());
  EXPECT_FALSE(C1->CanEquip());
  EXPECT_EQ(tips, (std::vector<std::string>{"Bought!\nCrit <size=110%><#000080>5</color></size>%|C1_icon|3"}));

  // An owned look that is not equipped offers equipping again, at no cost.
  StoreData::Diamond = 100;
  T1->Buy();
  EXPECT_EQ(StoreData::Trail, "Trail_Leaf");
  T0->Equip();
  EXPECT_EQ(StoreData::Trail, "");
  EXPECT_TRUE(T1->CanEquip());
  EXPECT_FALSE(T1->IsEquip());
  EXPECT_FALSE(T1->CanBuy());
  T1->Equip();
  EXPECT_EQ(StoreData::Diamond, 40);
  EXPECT_EQ(Equipped(), (std::vector<std::string>{"100=D0", "200=C1", "300=K0", "1000=R1", "3000=T1"}));
}

TEST_F(StoreDataTest, CanBuyLooksAtLevelsTheStoreDoesNotOfferYet) {
  FirstStart();
  for (auto* g : StoreData::allGood)
    if (g != C2) StoreData::canEquip.push_back(g->Name);
  StoreData::Diamond = 499;
  EXPECT_FALSE(StoreData::CanBuy());
  StoreData::Diamond = 500;
  // C2 is not on the page (C0 is the level in force, C1 its next) but can be bought.
  EXPECT_EQ(Names(StoreData::GetGoods(GoodType::Grow)), (std::vector<std::string>{"D0", "D1", "C1", "K1"}));
  EXPECT_TRUE(StoreData::CanBuy());
}

// Damaged items are dropped; a line left with nothing equipped falls back to its free good, so
// that a run always has a character and a map and the store can offer every Grow line again.
TEST_F(StoreDataTest, SavedEquipmentReadsBackAndDamagedItemsAreDropped) {
  struct Case {
    const char* nowEquip;
    const char* canEquip;
    std::vector<std::string> equipped;
    std::vector<std::string> owned;
    const char* role;
    int diamondMax;
    bool logged;
  };
  const Case cases[] = {
      {"100|D1&1000|R2", "D0&D1&R1&R2", {"100=D1", "1000=R2", "200=C0", "300=K0", "3000=T0"},
       {"D0", "D1", "R1", "R2", "C0", "K0", "T0"}, "P2", 20, false},
      // a good that left the catalogue, a broken item, one filed under another line, a line twice
      {"100|Gone&junk&200|R2&1000|R2&1000|R1&100|D2", "R1&&R2", {"1000=R2", "100=D2", "200=C0", "300=K0", "3000=T0"},
       {"R1", "R2", "C0", "K0", "T0"}, "P2", 30, true},
      {"", "", {"100=D0", "200=C0", "300=K0", "1000=R1", "3000=T0"}, {"D0", "C0", "K0", "R1", "T0"}, "P1", 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nowEquip);
    SaveManager::Reset();
    StoreData::Reset();
    log.Clear();
    SaveManager::Save("NOWEQUIP", std::string(c.nowEquip));
    SaveManager::Save("CANEQUIP", std::string(c.canEquip));
    SaveManager::Save("ROLE", "kept");
    StoreData::Load();
    EXPECT_EQ(Equipped(), c.equipped);
    EXPECT_EQ(StoreData::canEquip, c.owned);
    EXPECT_EQ(StoreData::Role, c.role);
    EXPECT_EQ(StoreData::DiamondMax, c.diamondMax);
    EXPECT_EQ(LogCount("NOWEQUIP"), c.logged ? 1 : 0);
  }
}

TEST_F(StoreDataTest, DamagedBalanceKeepsTheRest) {
  SaveManager::Save("DIAMOND", "12x");
  SaveManager::Save("NOWEQUIP", "100|D1");
  StoreData::Load();
  EXPECT_EQ(StoreData::Diamond, 0);
  EXPECT_EQ(StoreData::DiamondMax, 20);
  EXPECT_EQ(LogCount("DIAMOND"), 1);
}

}  // namespace
