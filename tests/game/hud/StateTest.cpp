// Timed and stacking states with their HUD slots and announcements, the support skills and the
// skill objects' strikes.
#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/field/Skills.h"
#include "src/progress/ProgressNotices.h"
#include "src/util/GameTool.h"

namespace hudtest {
namespace {

using engine::Node;

// "<unbound>" keeps a state without a slot apart from one whose slot has a blank label, which is
// the normal look of a single untimed layer.
std::string Label(const StateEntity* se) { return se->timeLabel ? se->timeLabel->GetText() : "<unbound>"; }

// Creating and adding are separate steps: Create makes the state and shows its tip if it has one,
// and Add lists it and gives it a slot.
StateEntity* Add(const StateData* d) {
  StateEntity* se = StateEntity::Create(d);
  se->Add();
  return se;
}

// The last floating announcement next to the player.
engine::Text* LastText(GameCanvas* hud) {
  // Searches from the last child back, so the latest one named "Text" wins. It does not look at
  // whether the node is active, so a caller that needs a visible announcement has to check Shown
  // as well.
  for (int i = hud->showScoreRoot->ChildCount() - 1; i >= 0; --i)
    if (Node* n = hud->showScoreRoot->Child(i); n->Name() == "Text") return n->FindChild("Value")->GetComponent<engine::Text>();
  return nullptr;
}

// Outside the fixture because the handler is a plain function that cannot capture anything. It
// outlives each test, so SetUp sets it back to 0.
int attacks = 0;
void CountAttack() { ++attacks; }

class StateTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    attacks = 0;
  }
  // Frames until `done` holds (at most `limit`), in seconds.
  template <class F>
  float Until(F done, int limit = 1200) {
    // The condition is tested before the first step, so one that already holds gives 0. Running
    // into the limit fails nothing: the default of 1200 frames just returns 20 s, and the caller
    // has to check the outcome.
    int frames = 0;
    while (!done() && frames < limit) {
      Step(1);
      ++frames;
    }
    return frames / 60.0f;
  }
};

TEST_F(StateTest, ATimedStateCountsDownInTenthsAndTakesItsSlotAway) {
  Load(GameMode::Classic);
  StateEntity* se = Add(Def("Five", 5));
  ASSERT_NE(se->bindUI, nullptr);
  // Kept separately, because the state lets go of its slot at the end while the test still has to
  // look at it.
  Node* slot = se->bindUI;
  EXPECT_TRUE(slot->ActiveSelf());
  EXPECT_EQ(slot->Parent(), hud->stateRoot);
  EXPECT_EQ(slot->FindChild("Image")->GetComponent<engine::Image>()->GetSprite()->Name, "state_shine");
  EXPECT_EQ(slot->LocalScale().x, 0);  // it grows in
  EXPECT_EQ(PlayerData::nowState, (std::vector<std::string>{"Five"}));
  // Announced once, in the state's colour.
  EXPECT_EQ(Shown("Text"), 1);
  ASSERT_NE(LastText(hud), nullptr);
  EXPECT_EQ(LastText(hud)->GetText(), GameTool::GetLanguage(250));
  EXPECT_EQ(LastText(hud)->GetColor(), engine::Color(1, 0.5f, 0, 1));

  Until([&] { return !Label(se).empty(); });
  // A frame or so into the five seconds about 4.98 s are left, and the label reads 4.9: the tenths
  // are cut off, not rounded up to 5.0.
  EXPECT_EQ(Label(se), "4.9");
  Seconds(0.25f);
  EXPECT_EQ(slot->LocalScale().x, 1);
  Seconds(1.0f);
  EXPECT_NEAR(se->lastTime, 3.75f, 0.03f);
  EXPECT_EQ(Label(se), GameTool::GetFormatTime2(se->lastTime));

  // 1.27 stands for the 0.25 s and 1 s stepped above plus the short wait for the label. Until adds
  // the rest, and the sum should be the full five seconds.
  float gone = 1.27f + Until([] { return PlayerData::stateList.empty(); });
  EXPECT_NEAR(gone, 5.0f, 0.05f);
  EXPECT_TRUE(PlayerData::nowState.empty());
  // The slot shrinks away, then hides and lets go of the state.
  EXPECT_TRUE(slot->ActiveSelf());
  // The state left the lists at once, but its slot needs this time to shrink before it hides and
  // the links are cleared.
  Seconds(0.25f);
  EXPECT_FALSE(slot->ActiveSelf());
  EXPECT_EQ(se->bindUI, nullptr);
  EXPECT_EQ(se->timeLabel, nullptr);
}

class StatePauseTest : public StateTest, public ::testing::WithParamInterface<bool> {};

// The parameter says whether the pause also stops the time scale. With false, frame time keeps
// running at full speed, so the countdown has to heed the pause flag itself.
TEST_P(StatePauseTest, NoStateLosesTimeWhileTheGameIsPaused) {
  const bool scale = GetParam();
  Load(GameMode::Classic);
  StateEntity* se = Add(Def("Five", 5));
  pc->Pause(true, scale);
  Seconds(2);
  EXPECT_FLOAT_EQ(se->lastTime, 5);
  pc->Pause(false, true);
  Seconds(1);
  // The two paused seconds must not count: only the one second after resuming comes off the five.
  EXPECT_NEAR(se->lastTime, 4, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Pauses, StatePauseTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "time_scale_0" : "paused_at_full_speed");
});

TEST_F(StateTest, UntimedStatesStackAndGoAtZeroLayers) {
  Load(GameMode::Classic);
  // A time of 0 makes the state untimed. It starts with one layer, which shows no figure.
  StateEntity* se = Add(Def("Stack", 0));
  Step(3);
  EXPECT_EQ(Label(se), "");
  struct Case {
    int change;
    const char* label;
  };
  // The layers go from 1 to 2, to 3 and back to 1. The figure appears from two layers up, so the
  // last case blanks the label again.
  for (Case c : {Case{+1, "x2"}, Case{+1, "x3"}, Case{-2, ""}}) {
    se->ChangeLayer(c.change);
    Step(3);
    EXPECT_EQ(Label(se), c.label) << c.change;
    EXPECT_FLOAT_EQ(se->lastTime, 0);
  }
  // One add and three changes make four. Only 12 frames, or 0.2 s, have passed, so none of the
  // announcements has gone yet.
  EXPECT_EQ(Shown("Text"), 4);  // every add and restack is announced
  // Taking the last layer removes the state within the call, with no frame in between.
  se->ChangeLayer(-1);
  EXPECT_TRUE(PlayerData::stateList.empty());
  EXPECT_TRUE(PlayerData::nowState.empty());
}

TEST_F(StateTest, RenewingRestoresTheFullTimePunchesTheSlotAndAnnouncesOnce) {
  Load(GameMode::Classic);
  StateEntity* se = Add(Def("Five", 5));
  Seconds(2);
  EXPECT_EQ(Shown("Text"), 0);  // the first announcement is over
  se->Reset();
  EXPECT_FLOAT_EQ(se->lastTime, 5);
  EXPECT_EQ(Shown("Text"), 1);
  // 0.1 s in, while the punch is still moving the scale. It must settle at exactly 1 afterwards,
  // or repeated renewals would leave the slot the wrong size.
  Step(6);
  EXPECT_NE(se->bindUI->LocalScale().x, 1);
  Seconds(0.4f);
  EXPECT_FLOAT_EQ(se->bindUI->LocalScale().x, 1);
  // Renewing works on the existing entry and does not list the state a second time.
  EXPECT_EQ(PlayerData::stateList.size(), 1u);
}

TEST_F(StateTest, SlotsAreReusedAndCopiedWhenAllAreTaken) {
  Load(GameMode::Classic);
  // All untimed, so none of them can run out and free a slot during the test.
  StateEntity* a = Add(Def("A", 0));
  StateEntity* b = Add(Def("B", 0));
  StateEntity* c = Add(Def("C", 0));
  EXPECT_EQ(hud->stateRoot->ChildCount(), 3);
  EXPECT_NE(a->bindUI, b->bindUI);
  EXPECT_NE(b->bindUI, c->bindUI);
  Node* freed = b->bindUI;
  b->Remove();
  // A removed state's slot is still shrinking for a moment. The wait lets it hide, which makes it
  // free for the next state.
  Seconds(0.3f);
  EXPECT_FALSE(freed->ActiveSelf());
  StateEntity* d = Add(Def("D", 0));
  EXPECT_EQ(d->bindUI, freed);
  EXPECT_EQ(hud->stateRoot->ChildCount(), 3);
  // The list follows the order of adding, while D sits in B's old slot. List positions therefore
  // do not tell which slot a state has.
  EXPECT_EQ(PlayerData::nowState, (std::vector<std::string>{"A", "C", "D"}));
}

TEST_F(StateTest, ARunStartDropsStatesWithoutTheirHooksAndClearStateRunsThem) {
  Load(GameMode::Classic);
  int removed = 0;
  StateEntity* se = Add(Def("A", 0));
  se->OnRemove = [&] { ++removed; };
  Node* slot = se->bindUI;
  // A new run empties the list without calling OnRemove and hides the slot at once, with no
  // shrinking to wait for.
  pc->GameStart(true);
  EXPECT_TRUE(PlayerData::stateList.empty());
  EXPECT_EQ(removed, 0);
  EXPECT_FALSE(slot->ActiveSelf());

  StateEntity* a = Add(Def("A", 0));
  StateEntity* b = Add(Def("B", 4));
  a->OnRemove = [&] { ++removed; };
  b->OnRemove = [&] { ++removed; };
  // Unlike a run start, this calls each state's hook, timed or not, so the count goes from 0 to 2.
  // The slots then shrink as usual, hence the wait below.
  PlayerData::ClearState();
  EXPECT_EQ(removed, 2);
  EXPECT_TRUE(PlayerData::nowState.empty());
  Seconds(0.3f);
  for (int i = 0; i < hud->stateRoot->ChildCount(); ++i) EXPECT_FALSE(hud->stateRoot->Child(i)->ActiveSelf()) << i;
}

TEST_F(StateTest, AStateWithATipShowsItOnTheOverlayWhenMade) {
  Load(GameMode::Classic);
  struct Tip {
    std::string about, sprite;
    float time;
  };
  std::vector<Tip> tips;
  ProgressNotices::OnShowTip = [&](const std::string& a, const std::string& s, float t) { tips.push_back({a, s, t}); };
  // Def leaves aboutID at 0 by default, which means no tip. The second state passes 271, and
  // creating it is enough: neither state is added.
  StateEntity::Create(Def("Quiet", 5));
  EXPECT_TRUE(tips.empty());
  StateEntity::Create(Def("Told", 5, 250, 271));
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].about, GameTool::GetLanguage(271));
  EXPECT_EQ(tips[0].sprite, "state_shine");
  // The tip's time is its own and does not follow the state's five seconds.
  EXPECT_FLOAT_EQ(tips[0].time, 3);
}

TEST_F(StateTest, EachSupportSkillListsItsStateAndBringsItsEffect) {
  Load(GameMode::Classic);
  ASSERT_EQ(pc->skillAD.size(), 3u);
  struct Case {
    const char* state;
    const char* effect;  // "" for none
    Node* parent;
    engine::Vec3 local;
    int diamondAdd;
  };
  // The rows must keep the order of skillAD, since the loop uses one index for both.
  const Case cases[] = {
      {"钻石加成", "", nullptr, {}, 2},
      {"火球", "FireBall", pc->aroundRoot, {0.9f, 0, 0}, 0},
      {"护盾", "Shield", pc->playerRoot, {-0.45f, 0, 0}, 0},
  };
  for (size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.state);
    // Cleared for each skill, so the bonus of the first cannot pass for an effect of the next.
    GameData::DiamondAdd = 0;
    pc->skillAD[i]->OnTrigger();
    StateEntity* se = PlayerData::GetState(c.state);
    ASSERT_NE(se, nullptr);
    EXPECT_NE(se->bindUI, nullptr);
    EXPECT_EQ(GameData::DiamondAdd, c.diamondAdd);
    EXPECT_EQ(LastText(hud)->GetText(), GameTool::GetLanguage(se->data->languageID));
    Node* effect = nullptr;
    if (*c.effect) {
      // Stops the test when nothing was spawned, because back() on an empty list is undefined.
      ASSERT_FALSE(InstanceManager::pool[c.effect].empty());
      effect = InstanceManager::pool[c.effect].back();
      EXPECT_TRUE(effect->ActiveSelf());
      EXPECT_EQ(effect->Parent(), c.parent);
      EXPECT_EQ(effect->LocalPosition(), c.local);
    }
    // No frame runs between this and the checks below, so the effect has to be returned within the
    // removal itself.
    se->Remove();
    if (effect) {
      // Back to the pool the moment the state ends.
      EXPECT_FALSE(effect->ActiveSelf());
      EXPECT_EQ(effect->Parent(), InstanceManager::Instance->GetNode());
    }
  }
}

TEST_F(StateTest, TheFireBallStrikesEnemiesItTouchesAndNothingElse) {
  // Every pair of layers meets, so that the skill itself must tell enemies from the rest.
  engine::Physics2D::ResetSettings();
  Load(GameMode::Classic);
  // Gets past the half second before the level begins, so the strike happens in a running level.
  Seconds(1);
  EventManager::Add(GameEvent::Attack, &CountAttack);
  pc->skillAD[1]->OnTrigger();  // the fire ball, 0.9 from the orbit's centre
  Node* ball = InstanceManager::pool["FireBall"].back();
  engine::Vec3 at = ball->Position();

  // Something on another layer passes through it.
  Node* leaf = Node::Create("Leaf");
  leaf->SetPosition(at);
  leaf->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
  // A few frames give the physics time to report the overlap, so a count of 0 means the ball
  // ignored it.
  Step(3);
  EXPECT_EQ(attacks, 0);

  // An enemy (its box sits 0.26 left of its pivot) right on the ball.
  EnemyEntity* e = Enemy("E01", at + engine::Vec3(0.26f, 0, 0));
  // Taken before the strike, as the fixed point from which the hit effect's offset is measured.
  const engine::Vec3 struckAt = e->GetNode()->Position();
  Step(3);
  EXPECT_EQ(attacks, 1);
  // One touch kills outright: the enemy is dead without having been marked as hurt.
  EXPECT_TRUE(e->isDead);
  EXPECT_FALSE(e->isHurt);
  EXPECT_EQ(GameData::CacheScore, 10);  // scored like the player's strike
  EXPECT_FLOAT_EQ(GameData::Combo, 1);
  ASSERT_FALSE(InstanceManager::pool["Hit2"].empty());
  Node* hit = InstanceManager::pool["Hit2"].back();
  EXPECT_TRUE(hit->ActiveSelf());
  engine::Vec3 d = hit->Position() - struckAt;
  // The effect may land anywhere in a small area to the right of the enemy's pivot, so a range is
  // checked and not a point.
  EXPECT_TRUE(d.x >= 0.2f && d.x <= 0.4f && d.y >= -0.1f && d.y <= 0.1f) << d.x << ", " << d.y;
  // No hit sound: only the player's own strikes play one (the first grade's bell does ring).
  for (const auto& sound : GameControl::Instance->audioList) EXPECT_NE(sound->Sound(), "Hit1");
}

}  // namespace
}  // namespace hudtest
