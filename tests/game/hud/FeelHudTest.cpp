// The HUD's answers to grade-ups, level-ups and the Timed clock's last seconds.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/audio/SoundManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/field/EnemyEntity.h"
#include "src/field/FieldFeel.h"
#include "src/field/GameCanvas.h"
#include "src/field/HudFeel.h"
#include "src/field/Levels.h"
#include "src/progress/LanguageData.h"

using namespace hudtest;

namespace {

// Adds sound tracking to the HUD fixture, so a test can ask which sounds began between two points.
class FeelHudTest : public HudTest {
 protected:
  // Names of the tracked sounds started since the last call.
  std::vector<std::string> NewSounds() {
    // Sounds are told apart by controller, not by name, so the same clip played twice is reported
    // twice. Reporting a sound also marks it as seen, so a call whose result is dropped just sets
    // a new starting point.
    std::vector<std::string> out;
    for (const auto& c : GameControl::Instance->audioList)
      if (std::find(seen_.begin(), seen_.end(), c) == seen_.end()) {
        seen_.push_back(c);  // kept, so that no later sound takes its place in memory
        out.push_back(c->Sound());
      }
    return out;
  }
  std::vector<std::shared_ptr<engine::SoundController>> seen_;
};

TEST_F(FeelHudTest, EachGradeReachedRingsItsOwnHigherBellPulsesTheBannerAndBurstsBigger) {
  Load();
  // Drops whatever loading the scene started, leaving only sounds caused by strikes.
  NewSounds();
  engine::Node* banner = hud->comboCG->GetNode();
  std::vector<std::string> bells;
  std::vector<int> bursts;
  // Strikes follow each other closely enough to climb through the grades; the cap of 60 ends the
  // loop if the full combo is never reached.
  for (int i = 0; i < 60 && !GameData::IsComboFull; ++i) {
    std::string before = hud->comboLv;
    Strike(Enemy("E01"));
    Step();
    for (const std::string& s : NewSounds()) bells.push_back(s);
    // The full combo has no letter of its own and follows S, so a changed letter cannot reveal it.
    // The seventh bell does: six grades, then ComboFull.
    if (hud->comboLv != before || (GameData::IsComboFull && bells.size() == 7)) {
      float widest = 1;
      // The pulse is brief, so the widest scale of four frames is kept rather than one sample.
      for (int k = 0; k < 4; ++k) {
        Step();
        widest = std::max(widest, banner->LocalScale().x);
      }
      EXPECT_GT(widest, 1.02f) << "the banner pulses at " << hud->comboLv;
    }
    // The strike's burst, from the pool: the one just shown.
    int newest = 0;
    float youngest = 1e9f;
    // Bursts from earlier strikes may still be active in the pool, so the one whose first particle
    // is youngest is taken as this strike's. Inactive nodes and empty systems are skipped before
    // front() is called, which needs at least one particle.
    for (engine::Node* n : InstanceManager::pool["Burst"]) {
      auto* ps = n->GetComponent<engine::ParticleSystem>();
      if (!n->ActiveSelf() || ps->Particles().empty()) continue;
      if (ps->Particles().front().age < youngest) youngest = ps->Particles().front().age, newest = ps->burst;
    }
    bursts.push_back(newest);
  }
  ASSERT_TRUE(GameData::IsComboFull);
  EXPECT_EQ(bells, (std::vector<std::string>{"Grade1", "Grade2", "Grade3", "Grade4", "Grade5", "Grade6", "ComboFull"}))
      << "one bell a grade, climbing; strikes inside a grade ring none";
  ASSERT_FALSE(bursts.empty());
  EXPECT_EQ(bursts.front(), FieldFeel::BurstCount(1));
  EXPECT_EQ(bursts.back(), FieldFeel::BurstCount(7)) << "the full combo's burst is the biggest";
  // Equal neighbours are allowed, since strikes within one grade repeat the same burst size.
  EXPECT_TRUE(std::is_sorted(bursts.begin(), bursts.end()));
  Step(60);
  EXPECT_EQ(banner->LocalScale().x, 1.0f) << "and settles";
}

TEST_F(FeelHudTest, ALevelUpShowsACaptionWithTheLevelsNameInTheChosenLanguageThenHidesIt) {
  const std::pair<int, const char*> languages[] = {{0, "Level up!"}, {1, "升级！"}};
  for (auto [language, title] : languages) {
    // The scene is loaded anew for each language, so the caption starts hidden and the HUD
    // instances must be fetched again.
    Load();
    GameData::language = engine::AssetDatabase::All<LanguageData>()[size_t(language)];
    // Raised after the language is assigned, so that listeners read the new one.
    EventManager::Do(GameEvent::Language);
    HudFeel* feel = HudFeel::Instance;
    ASSERT_NE(feel, nullptr);
    ASSERT_NE(feel->levelUp, nullptr);
    EXPECT_FALSE(feel->levelUp->GetNode()->ActiveSelf()) << "nothing before a level-up";

    // The level is set before the event, because the caption shows the current level's name.
    LevelData::SetNowLevel(engine::AssetDatabase::Find<LevelData>("Beetle Path"));
    EventManager::Do(GameEvent::LvUp);
    Seconds(0.4f);
    ASSERT_TRUE(feel->levelUp->GetNode()->ActiveSelf());
    EXPECT_EQ(feel->levelUp->alpha, 1.0f);
    EXPECT_EQ(feel->levelName->GetText(), hud->lvLabel->GetText()) << "the name the HUD shows";
    EXPECT_FALSE(feel->levelName->GetText().empty());
    auto* titleLabel = feel->levelUp->GetNode()->FindChild("Title")->GetComponent<engine::Text>();
    EXPECT_EQ(titleLabel->GetText(), title);
    Seconds(2.5f);
    EXPECT_FALSE(feel->levelUp->GetNode()->ActiveSelf());
  }
}

TEST_F(FeelHudTest, TheTimedClockTurnsRedBeatsAndTicksEachOfItsLastTenSecondsUnlessStopped) {
  Load(GameMode::Timed);
  HudFeel* feel = HudFeel::Instance;
  engine::Text* clock = hud->lastTimeLabel;
  // The normal look is remembered here so the end of the test can check that it comes back.
  const engine::Color plain = clock->GetColor();
  const bool plainGradient = clock->gradient;
  // Walks the clock from one time down to another, writing LastTime before each frame so the
  // game's own countdown cannot drift from the plan. It returns how many Tick sounds began on the
  // way.
  auto run = [&](float from, float to) {
    int ticks = 0;
    NewSounds();
    for (float t = from; t > to; t -= 1.0f / 60) {
      GameData::LastTime = t;
      Step();
      for (const std::string& s : NewSounds()) ticks += s == "Tick";
    }
    return ticks;
  };
  ASSERT_EQ(GameData::State, GameState::Game);
  EXPECT_EQ(run(12.5f, 10.2f), 0);
  EXPECT_FALSE(feel->Warning());
  EXPECT_EQ(run(10.2f, 7.5f), 3) << "at 10, 9 and 8 seconds";
  EXPECT_TRUE(feel->Warning());
  EXPECT_EQ(clock->GetColor(), feel->warnColor);
  EXPECT_FALSE(clock->gradient);

  GameData::IsComboFull = true;  // the clock stands still
  // This stretch passes 7 and 6 seconds, which would give two ticks if the clock were running.
  EXPECT_EQ(run(7.5f, 5.5f), 0);
  GameData::IsComboFull = false;

  // Time given back: the clock is itself again.
  GameData::LastTime = 25;
  Step();
  EXPECT_FALSE(feel->Warning());
  EXPECT_EQ(clock->GetColor(), plain);
  EXPECT_EQ(clock->gradient, plainGradient);
}

TEST_F(FeelHudTest, AClassicRunHasNoClockWarning) {
  Load(GameMode::Classic);
  // Five seconds would be well inside the warning range of a Timed run, and 70 frames leave more
  // than a second for it to show.
  GameData::LastTime = 5;
  Step(70);
  EXPECT_FALSE(HudFeel::Instance->Warning());
}

}  // namespace
