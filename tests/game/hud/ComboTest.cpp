// Combo, chain score, banking and the live rank, driven by strikes as the player's contacts raise
// them, on the shipped HUD.
#include <cmath>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/progress/RankData.h"
#include "src/progress/StoreData.h"
#include "src/app/LabelCheck.h"
#include "engine/ui/RectTransform.h"

namespace hudtest {
namespace {

using engine::Color;

constexpr int SLOW = 40;   // frames between strikes: more than the half second of the rapid bonus
constexpr int RAPID = 10;  // less than it

class ComboTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    StoreData::Crit = 0;
  }
  int Label(const engine::Text* t) const { return t->GetText().empty() ? -1 : std::stoi(t->GetText()); }
};

struct SpacingCase {
  const char* name;
  int frames;
  std::vector<float> combo;  // after each strike
  size_t gradeD;             // the strike (1-based) that reaches D
};
class ComboSpacingTest : public ComboTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(ComboSpacingTest, StrikeSpacingDecidesTheComboPointsAndTheGradeFollows) {
  const SpacingCase& c = GetParam();
  Load(GameMode::Classic);
  EnemyEntity* e = Enemy();
  for (size_t i = 0; i < c.combo.size(); ++i) {
    if (i > 0) Step(c.frames);
    Strike(e);
    EXPECT_NEAR(GameData::Combo, c.combo[i], 1e-4) << "strike " << i + 1;
    EXPECT_EQ(hud->comboLv, i + 1 < c.gradeD ? "E" : "D") << "strike " << i + 1;
  }
  EXPECT_EQ(hud->comboText1->GetText(), "D");
  EXPECT_EQ(hud->comboAdd->GetText(), "x1.2");
}

INSTANTIATE_TEST_SUITE_P(Spacing, ComboSpacingTest,
                         ::testing::Values(SpacingCase{"slow", SLOW, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11},
                                           SpacingCase{"rapid", RAPID, {1, 2.4f, 4.2f, 6.4f, 9.0f, 12.0f}, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboTest, AStrikeGainsAtMostOneGrade) {
  Load(GameMode::Classic);
  EnemyEntity* e = Enemy();
  Strike(e);
  GameData::Combo = 8;
  hud->comboCumsum = 15;  // a huge rapid bonus: 8 -> 24, past both D (10) and C (22)
  Strike(e);
  EXPECT_FLOAT_EQ(GameData::Combo, 24);
  EXPECT_EQ(hud->comboLv, "D");
  EXPECT_FLOAT_EQ(hud->comboBegin, 10);
  Strike(e);  // 24 + 15.4 + 1 = 40.4: past B (36) too, but only C
  EXPECT_EQ(hud->comboLv, "C");
  EXPECT_FLOAT_EQ(hud->comboScoreAdd, 1.4f);
}

TEST_F(ComboTest, AChainAtGradeSBanksThreeTimesItsPointsCountingUp) {
  Load(GameMode::Classic);
  EnemyEntity* e = Enemy();
  ASSERT_EQ(e->score, 10);
  const char* grades = "EEEEEDDDCCCBBBAASSSS";  // one letter per strike
  for (int i = 0; i < 20; ++i) {
    // Nineteen rapid strikes reach 87.4, a slow one adds 1: S, short of the full combo.
    if (i > 0) Step(i == 19 ? SLOW : RAPID);
    Strike(e);
    EXPECT_EQ(hud->comboLv, std::string(1, grades[i])) << "strike " << i + 1;
  }
  EXPECT_NEAR(GameData::Combo, 88.4f, 1e-3);
  EXPECT_FALSE(GameData::IsComboFull);
  EXPECT_EQ(GameData::CacheScore, 200);
  EXPECT_EQ(hud->scoreLabel->GetText(), "200");
  EXPECT_EQ(hud->comboAdd->GetText(), "x3");
  EXPECT_EQ(hud->comboText1->GetColor(), Color::From255(255, 175, 63));
  EXPECT_EQ(hud->comboText2->GetColor(), Color::From255(255, 63, 128));
  EXPECT_EQ(GameData::Score, 0);

  // The S window is 3 s; the chain is banked when it runs out.
  int frames = 0;
  while (GameData::Score == 0 && frames < 400) {
    Step(1);
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0f, 3.0f, 0.05f);
  EXPECT_EQ(GameData::Score, 600);
  EXPECT_EQ(GameData::CacheScore, 0);
  EXPECT_EQ(GameData::Combo, 0);
  EXPECT_EQ(hud->comboLv, "");
  EXPECT_EQ(hud->scoreLabel->GetText(), "");
  EXPECT_EQ(hud->comboAdd->GetText(), "");
  EXPECT_TRUE(hud->Effect_Score->ActiveSelf());
  // The label counts up linearly over 1.6 s.
  Seconds(0.8f);
  EXPECT_NEAR(Label(hud->totalScoreLabel), 300, 15);
  Seconds(0.7f);
  EXPECT_LT(Label(hud->totalScoreLabel), 600);
  Seconds(0.2f);
  EXPECT_EQ(hud->totalScoreLabel->GetText(), "600");
}

struct CritCase {
  int crit;
  int strikes;
  int minCrits, maxCrits;
};
class ComboCritTest : public ComboTest, public ::testing::WithParamInterface<CritCase> {};

TEST_P(ComboCritTest, CritLevelsSetTheChanceOfDoublePoints) {
  const CritCase& c = GetParam();
  StoreData::Crit = c.crit;
  Load(GameMode::Classic);
  EnemyEntity* e = Enemy();
  int crits = 0;
  for (int i = 0; i < c.strikes; ++i) {
    int before = GameData::CacheScore;
    Strike(e);
    int gained = GameData::CacheScore - before;
    ASSERT_TRUE(gained == 10 || gained == 20) << gained;
    if (gained == 20) ++crits;
    // The pop-up over the enemy tells a critical strike apart.
    engine::Node* popup = hud->showScoreRoot->Child(hud->showScoreRoot->ChildCount() - 1);
    ASSERT_EQ(popup->Name(), "Score");
    auto* value = popup->FindChild("Value")->GetComponent<engine::Text>();
    EXPECT_EQ(value->GetText(), gained == 20 ? "+20" : "+10");
    EXPECT_EQ(popup->FindChild("Crit")->ActiveSelf(), gained == 20);
    EXPECT_EQ(value->gradient, gained == 20);
    EXPECT_EQ(value->GetColor(), gained == 20 ? Color::From255(255, 248, 158, 240) : Color::From255(255, 255, 255, 240));
  }
  EXPECT_GE(crits, c.minCrits);
  EXPECT_LE(crits, c.maxCrits);
}

// A level of c gives c - 1 chances in 100.
INSTANTIATE_TEST_SUITE_P(Levels, ComboCritTest,
                         ::testing::Values(CritCase{0, 200, 0, 0}, CritCase{1, 200, 0, 0}, CritCase{11, 400, 20, 60},
                                           CritCase{101, 50, 50, 50}),
                         [](const auto& info) { return "crit" + std::to_string(info.param.crit); });

class ComboModeTest : public ComboTest, public ::testing::WithParamInterface<GameMode> {};

TEST_P(ComboModeTest, TimedGradesAddTimeAndTheFullComboHoldsTheCountdown) {
  const GameMode mode = GetParam();
  Load(mode);
  Seconds(1);  // the level has begun: the clock and the countdown run
  ASSERT_TRUE(pc->isBegin);
  EnemyEntity* e = Enemy();
  std::vector<float> bonuses;
  for (int i = 0; i < 20; ++i) {  // twenty rapid strikes: 96, the full combo
    if (i > 0) Step(RAPID);
    float before = GameData::LastTime;
    Strike(e);
    if (GameData::LastTime != before) bonuses.push_back(std::round(GameData::LastTime - before));
  }
  EXPECT_TRUE(GameData::IsComboFull);
  EXPECT_EQ(hud->comboAdd->GetText(), "x5");
  EXPECT_EQ(hud->comboText1->GetText(), "S");
  EXPECT_TRUE(hud->Effect_ComboFull->ActiveSelf());
  if (mode == GameMode::Classic) {
    EXPECT_TRUE(bonuses.empty());
  } else {
    EXPECT_EQ(bonuses, (std::vector<float>{3, 4, 5, 6, 8, 10}));
    // Held while full, though the run clock goes on.
    float held = GameData::LastTime, time = GameData::Time;
    Seconds(1);
    EXPECT_FLOAT_EQ(GameData::LastTime, held);
    EXPECT_GT(GameData::Time, time + 0.9f);
    // A hurt ends the combo (banking it at x5) and the countdown moves again.
    EventManager::Do(GameEvent::Hurt);
    EXPECT_FALSE(GameData::IsComboFull);
    EXPECT_FALSE(hud->Effect_ComboFull->ActiveSelf());
    EXPECT_EQ(GameData::Score, 1000);
    float after = GameData::LastTime;
    EXPECT_FLOAT_EQ(after, held - 5);
    Seconds(1);
    EXPECT_LT(GameData::LastTime, after - 0.9f);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ComboModeTest, ::testing::Values(GameMode::Timed, GameMode::Classic),
                         [](const auto& info) { return std::string(ToString(info.param)); });

// Where a label's text is drawn, in the space of another node (no turns on the way).
engine::Rect TextBlockIn(engine::Text* t, engine::Node* space) {
  auto* rt = engine::RectTransform::Of(t->GetNode());
  const engine::Rect r = rt->GetRect();
  const engine::Vec2 need = t->PreferredSize();
  const int col = int(t->alignment) % 3, row = int(t->alignment) / 3;
  const float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - need.x) / 2 : r.x + r.w - need.x;
  const float y = row == 0 ? r.y + r.h - need.y : row == 1 ? r.y + (r.h - need.y) / 2 : r.y;
  engine::Vec3 a = space->InverseTransformPoint(t->GetNode()->TransformPoint({x, y, 0}));
  engine::Vec3 b = space->InverseTransformPoint(t->GetNode()->TransformPoint({x + need.x, y + need.y, 0}));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

TEST_F(ComboTest, EveryGradeAndItsMultiplierReadAtAGlanceInsideTheBanner) {
  Load(GameMode::Classic);
  EnemyEntity* e = Enemy();
  engine::Node* banner = hud->comboCG->GetNode();
  const engine::Rect body = engine::RectTransform::Of(banner)->GetRect();
  // The banner's art: its body lies inside the ribbon's tails and its shaded lower edge.
  const engine::Rect inside{body.x + 48, body.y + 36, body.w - 96, body.h - 50};
  for (float threshold : {0.f, 10.f, 22.f, 36.f, 52.f, 70.f, 90.f}) {
    GameData::Combo = threshold;
    Strike(e);
    Step(40);  // the punches are over
    SCOPED_TRACE("grade " + hud->comboLv + " " + hud->comboAdd->GetText());
    for (engine::Text* t : {hud->comboAdd, hud->scoreLabel}) {
      engine::Rect b = TextBlockIn(t, banner);
      EXPECT_GE(b.x, inside.x) << t->GetText();
      EXPECT_LE(b.x + b.w, inside.x + inside.w) << t->GetText();
      EXPECT_GE(b.y, inside.y) << t->GetText();
      EXPECT_LE(b.y + b.h, inside.y + inside.h) << t->GetText();
    }
    auto check = LabelCheck::Run();
    for (const char* list : {"misfits", "lowContrast"})
      for (const auto& item : check[list])
        EXPECT_EQ(std::string(item["path"]).find("/Combo/"), std::string::npos) << list << ": " << item.dump();
  }
  EXPECT_TRUE(GameData::IsComboFull);
}

TEST_F(ComboTest, TheBannerStaysSolidWhileTheWindowsBarDrainsAndReddens) {
  Load(GameMode::Classic);
  ASSERT_NE(hud->comboWindow, nullptr) << "the shipped HUD shows the window";
  EnemyEntity* e = Enemy();
  Strike(e);  // grade E: a 6 s window
  struct At {
    float seconds;     // since the strike
    float fill;        // the window's share left
    float green;       // the bar's green: white, reddening over the last three seconds
  };
  float at = 0;
  for (const At& a : {At{0.3f, 0.95f, 1}, At{2.8f, 3.2f / 6, 1}, At{4.5f, 0.25f, 0.64f}, At{5.5f, 0.5f / 6, 0.4f}}) {
    Seconds(a.seconds - at);
    at = a.seconds;
    EXPECT_FLOAT_EQ(hud->comboCG->alpha, 1) << a.seconds << " s in: a live chain's banner is never a ghost";
    EXPECT_NEAR(hud->comboWindow->GetFillAmount(), a.fill, 0.02f) << a.seconds << " s in";
    EXPECT_NEAR(hud->comboWindow->GetColor().g, a.green, 0.03f) << a.seconds << " s in";
  }
  Seconds(0.9f);
  EXPECT_EQ(GameData::Combo, 0);
  EXPECT_EQ(GameData::Score, 10);
  Seconds(0.3f);
  EXPECT_LT(hud->comboCG->alpha, 0.01f) << "the ended chain's banner fades out";
}

TEST_F(ComboTest, TheRapidBonusOutlivesAChainEndedByAHurt) {
  Load(GameMode::Classic);
  EnemyEntity* e = Enemy();
  Strike(e);
  Step(RAPID);
  Strike(e);
  Step(5);
  EventManager::Do(GameEvent::Hurt);
  EXPECT_EQ(GameData::Combo, 0);
  EXPECT_EQ(GameData::Score, 20);
  Step(RAPID);
  EXPECT_LT(hud->comboCG->alpha, 0.5f);  // fading out
  Strike(e);
  // The new chain starts at 1.8, not 1: no fade-in; the window refresh brings the panel back.
  EXPECT_NEAR(GameData::Combo, 1.8f, 1e-4);
  EXPECT_EQ(hud->comboLv, "E");
  Step(30);
  EXPECT_FLOAT_EQ(hud->comboCG->alpha, 1);
}

class LiveRankTest : public ComboTest {
 protected:
  static void Rank(std::vector<int> scores) {
    RankData::localClassic.clear();
    for (int s : scores) RankData::localClassic.push_back({"", "P1", "2026/1/1 0:00:00", s, 10});
  }
};

TEST_F(LiveRankTest, TheLiveRankPlacesTheRunAmongTheStoredOnes) {
  Rank({500, 300, 100});
  Load(GameMode::Classic);
  EXPECT_EQ(hud->rankLabel->GetText(), "4");
  EXPECT_FALSE(hud->newRecord->ActiveSelf());
  struct Case {
    int score;
    const char* rank;
  };
  // An equal score ranks ahead of the stored one.
  for (Case c : {Case{300, "2"}, Case{299, "3"}, Case{500, "1"}, Case{100000, "1"}}) {
    GameData::Score = c.score;
    hud->RefreshRank();
    EXPECT_EQ(hud->rankLabel->GetText(), c.rank) << c.score;
  }
  EXPECT_TRUE(hud->newRecord->ActiveSelf());  // the rank changed
}

// Strikes move it: the chain counts at its multiplier before it is banked.
TEST_F(LiveRankTest, TheLiveRankCountsTheOpenChainAtItsMultiplier) {
  Rank({25, 15, 5});
  Load(GameMode::Classic);
  EnemyEntity* e = Enemy();
  Strike(e);
  EXPECT_EQ(hud->rankLabel->GetText(), "3");
  Step(SLOW);
  Strike(e);
  EXPECT_EQ(hud->rankLabel->GetText(), "2");
  EXPECT_TRUE(hud->newRecord->ActiveSelf());
}

TEST_F(LiveRankTest, AnEmptyRankingPutsTheFirstStrikeFirst) {
  Rank({});
  Load(GameMode::Classic);
  Strike(Enemy());
  EXPECT_EQ(hud->rankLabel->GetText(), "1");
}

}  // namespace
}  // namespace hudtest
