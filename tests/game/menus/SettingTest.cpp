/*
 * Opens the settings screen over the menu and during a run, presses its rows and checks that each
 * change takes hold at once and is in the save after closing. The helpers load a scene and set the
 * `setting` pointer, which Close and the later checks depend on. Effects are read from where they
 * land: the mixer levels, the static settings, the labels, the time scale and the save text. The
 * same screen behaves differently by place, since only in a run does it pause the game and count
 * down before play resumes.
 */
#include <functional>
#include <memory>

#include "MenusFixture.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/View.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/PlayControl.h"
#include "src/core/Scenes.h"
#include "src/field/GameCanvas.h"
#include "src/progress/LanguageData.h"
#include "src/screens/SettingCanvas.h"
#include "src/services/Analytics.h"
#include "src/util/GameTool.h"

namespace {

using engine::SceneManager;

// The screen has the same path in both scenes, so the active scene decides which one Find returns.
constexpr const char* MENU_SETTING = "Popups/Setting";
constexpr const char* GAME_SETTING = "Popups/Setting";

// Kept outside the test so that a plain function can count the event. It lasts across tests and
// has to be zeroed before use.
int settingRaised = 0;
void CountSetting() { ++settingRaised; }

class SettingTest : public MenusTest {
 protected:
  // The first wait lets the menu's intro finish, the second lets the rows of the screen come in,
  // so that a press made right afterwards reaches them.
  void OpenAtMenu(const std::string& save) {
    StartAtMenu(save);
    Seconds(1.2f);
    engine::UiEvents::Send("OpenSetting");
    Seconds(1.2f);
    setting = Find(MENU_SETTING)->GetComponent<SettingCanvas>();
    ASSERT_TRUE(setting->view->IsShown());
  }
  // Needs `setting` to be filled. The wait lets the hide finish before the save or the mixer is
  // read.
  void Close() {
    setting->view->Hide();
    Seconds(0.4f);
  }
  // Row("Music", "Root/Toggle") gives "Popups/Setting/SettingView/Grid/Music/Root/Toggle"; without
  // the second part the path ends at the row itself.
  std::string Row(const std::string& row, const std::string& rest = "") const {
    return std::string(MENU_SETTING) + "/SettingView/Grid/" + row + (rest.empty() ? "" : "/" + rest);
  }
  // A failed assertion leaves only this helper, so the calling test goes on and the path in the
  // message tells which press went wrong.
  void Press(const std::string& path) {
    ASSERT_EQ(UiDriver::Click(path), "") << path;
    Step(1);
  }
  // A run of the game scene, begun and playing.
  void StartRun(const char* mode) {
    StartAtMenu(Save("PLAYCOUNT0,1\nGUILD0,1\n"));
    Program::StartRunDirectly(mode);
    ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Game"; }));
    // The scene being active is not enough: the run must also have begun and be unpaused, or a
    // later check of the pause would pass without the screen having caused it.
    ASSERT_TRUE(StepUntil([] { return PlayControl::Instance && PlayControl::Instance->isBegin && !GameData::IsPause; },
                          900));
    setting = Find(GAME_SETTING)->GetComponent<SettingCanvas>();
  }
  SettingCanvas* setting = nullptr;
};

// The mixer's two levels through the life of the screen: created, opened, a change made while
// open, closed.
struct VolumeCase {
  const char* what;
  bool music, audio;
  const char* press;  // the row toggled while the screen is open, or nullptr
  // The music level at four moments in order: menu loaded, screen open, after the press, screen
  // closed. Without a press the third equals the second.
  float musicCreated, musicOpen, musicAfterPress, musicClosed;
  float audioClosed;
};

class VolumeTest : public SettingTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTest, TheMixerCarriesTheSwitchesAndTheOpenScreenDimsOnlyMusicThatIsOn) {
  const VolumeCase& c = GetParam();
  const std::string switches =
      std::string("SET_M,") + (c.music ? "1" : "0") + "\nSET_A," + (c.audio ? "1" : "0") + "\n";
  // The save's own lines come last and win.
  StartAtMenu(Save() + switches);
  EXPECT_FLOAT_EQ(Mixer("MusicVolume"), c.musicCreated) << c.what;
  engine::UiEvents::Send("OpenSetting");
  Seconds(1);
  // The tests that build their own opening sequence have to set the pointer themselves before
  // calling Close.
  setting = Find(MENU_SETTING)->GetComponent<SettingCanvas>();
  EXPECT_FLOAT_EQ(Mixer("MusicVolume"), c.musicOpen) << c.what;
  if (c.press) Press(Row(c.press, "Root/Toggle"));
  EXPECT_FLOAT_EQ(Mixer("MusicVolume"), c.musicAfterPress) << c.what;
  Close();
  EXPECT_FLOAT_EQ(Mixer("MusicVolume"), c.musicClosed) << c.what;
  EXPECT_FLOAT_EQ(Mixer("AudioVolume"), c.audioClosed) << c.what;
  // Closing saves what the switches say.
  EXPECT_TRUE(FileHas(std::string("SET_M,") + (c.musicClosed > -80 ? "1" : "0"))) << c.what << "\n" << FileText();
  // The expected switch is worked out from the closed level: -80 is silent and gives 0, anything
  // above gives 1. A case with audioClosed 0 therefore expects "SET_A,1".
  EXPECT_TRUE(FileHas(std::string("SET_A,") + (c.audioClosed > -80 ? "1" : "0"))) << c.what << "\n" << FileText();
}

// -5 is music at full, -20 dimmed and -80 silent. In the first case it goes -5, -20, -20, -5.
// Switched on while the screen is open, it jumps from -80 to -5 and skips the dimmed level, so the
// player hears the true loudness.
INSTANTIATE_TEST_SUITE_P(
    Table, VolumeTest,
    ::testing::Values(VolumeCase{"music on", true, true, nullptr, -5, -20, -20, -5, 0},
                      VolumeCase{"music off stays silent, open or not", false, true, nullptr, -80, -80, -80, -80, 0},
                      VolumeCase{"music switched on while open is full at once", false, true, "Music", -80, -80, -5, -5, 0},
                      VolumeCase{"music switched off while open", true, true, "Music", -5, -20, -80, -80, 0},
                      VolumeCase{"sound off", true, false, nullptr, -5, -20, -20, -5, -80},
                      VolumeCase{"sound switched on", true, false, "Sound", -5, -20, -20, -5, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SettingTest, MusicSwitchedOffStaysSilentAfterARestartFromTheFirstFrameOfTheMenu) {
  OpenAtMenu(Save());
  // The save starts with music on, so one press switches it off.
  Press(Row("Music", "Root/Toggle"));
  Close();
  ASSERT_TRUE(FileHas("SET_M,0")) << FileText();

  // A new start of the program: a fresh mixer, the same save folder.
  Restart();
  // Starts from scene 0 as the program does. The save holds a name, so the first-run pages are
  // passed over and the menu follows.
  SceneManager::LoadSceneNow(0);
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  EXPECT_FALSE(SettingData::Setting_Music);
  EXPECT_FLOAT_EQ(Mixer("MusicVolume"), ConstValue::MUSIC_MUTE);
}

TEST_F(SettingTest, TheSchemeCyclesWithItsLabelAndSensitivityAndANewPressEndsThePreviousPreview) {
  OpenAtMenu(Save());
  auto* sensitivity = Find(Row("Sensitivity", "Root/Dim"))->GetComponent<engine::CanvasGroup>();
  auto* bar = Find(Row("Sensitivity", "Root/Dim/Bar"))->GetComponent<engine::ScrollBar>();
  const std::string word = GameTool::GetLanguage(92);
  EXPECT_EQ(TextAt(Row("Controls", "Root/Label")), word + " 1");
  // Four presses go once round the schemes and end on 1 again. Sensitivity applies to scheme 1
  // alone, so its row is dimmed to 0.2 and its bar locked for the other three.
  for (int expected : {2, 3, 4, 1}) {
    Press(Row("Controls", "Root/Button"));
    EXPECT_EQ(SettingData::Setting_Handle, expected);
    EXPECT_EQ(TextAt(Row("Controls", "Root/Label")), word + " " + std::to_string(expected));
    EXPECT_FLOAT_EQ(sensitivity->alpha, expected == 1 ? 1.0f : 0.2f);
    EXPECT_EQ(bar->IsInteractable(), expected == 1);
  }

  // The preview slides in, stays, and goes; a press while it shows ends it at once.
  engine::Node* previews = Find(std::string(MENU_SETTING) + "/SettingView/Previews");
  // Lets the preview of the loop's last press run out, so the next one starts with nothing
  // showing.
  Seconds(2.5f);
  Press(Row("Controls", "Root/Button"));  // scheme 2
  engine::Node* two = previews->FindChild("2");
  EXPECT_TRUE(two->ActiveSelf());
  EXPECT_EQ(two->SiblingIndex(), 0);
  Seconds(0.5f);
  EXPECT_NEAR(engine::RectTransform::Of(two)->GetAnchoredPosition().x, 0, 1);
  Press(Row("Controls", "Root/Button"));  // scheme 3, within the 2 s
  EXPECT_FALSE(two->ActiveSelf());
  // A preview that is cut short is put back at its starting place, 1000 units to the left, ready
  // to slide in again.
  EXPECT_FLOAT_EQ(engine::RectTransform::Of(two)->GetAnchoredPosition().x, -1000);
  engine::Node* three = previews->FindChild("3");
  EXPECT_TRUE(three->ActiveSelf());
  // No press interrupts this one, so it has to leave by itself within 2.3 s.
  Seconds(2.3f);
  EXPECT_FALSE(three->ActiveSelf());
  Close();
  EXPECT_TRUE(FileHas("SET_H,3")) << FileText();
}

TEST_F(SettingTest, TheLanguageButtonWrapsToTheFirstLanguageAndEveryVisibleTextFollowsAtOnce) {
  // The common save already says SET_L,0; the line added after it wins.
  OpenAtMenu(Save("SET_L,1\n"));
  // Kept before the press, because GameData::language points to another table afterwards.
  const LanguageData* chinese = GameData::language;
  ASSERT_EQ(chinese->Name, "Chinese");
  EXPECT_EQ(TextAt(std::string(MENU_SETTING) + "/SettingView/Banner/Title"), chinese->language[440]);
  Press(Row("Language", "Root/Button"));
  ASSERT_EQ(GameData::language->Name, "English") << "from the last language back to the first";
  EXPECT_EQ(SettingData::Setting_Langage, 0);
  // The same frame: the screen's own labels, the ones it composes, and the menu behind it.
  EXPECT_EQ(TextAt(std::string(MENU_SETTING) + "/SettingView/Banner/Title"), "Settings");
  EXPECT_EQ(TextAt(Row("Music", "Root/Label")), "Music");
  EXPECT_EQ(TextAt(Row("Language", "Root/Button/Label")), "English");
  EXPECT_EQ(TextAt(Row("Controls", "Root/Label")), "Controls 1");
  EXPECT_EQ(TextAt("Canvas/Menu/Classic/Label"), "Classic");
  Close();
  EXPECT_TRUE(FileHas("SET_L,0"));
}

TEST_F(SettingTest, InTheMenuItNeitherPausesNorOffersTheRunButtonsAndLeavesTrackedSoundsPaused) {
  StartAtMenu(Save());
  Seconds(1.2f);
  // Started before the screen opens, so that there is a sound to be paused.
  auto tracked = GameControl::Instance->AudioPlay("Effect", "Hit1", true);
  settingRaised = 0;
  EventManager::Add(GameEvent::Setting, EventCallback(&CountSetting));
  engine::UiEvents::Send("OpenSetting");
  Seconds(0.2f);
  setting = Find(MENU_SETTING)->GetComponent<SettingCanvas>();
  EXPECT_EQ(settingRaised, 1);
  EXPECT_FALSE(Shown(Row("Help")));
  EXPECT_FALSE(Shown(Row("Menu")));
  EXPECT_FALSE(GameData::IsPause);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale, 1);
  EXPECT_TRUE(tracked->IsPaused());
  // The rows come in one after another: the third still hidden while the first shows.
  auto alpha = [&](const char* row) { return Find(Row(row, "Root"))->GetComponent<engine::CanvasGroup>()->alpha; };
  // About 0.55 s after opening, Music has begun to fade in while Clock is still at 0; a second
  // later Clock is full.
  Seconds(0.35f);
  EXPECT_GT(alpha("Music"), 0);
  EXPECT_FLOAT_EQ(alpha("Clock"), 0);
  Seconds(1);
  EXPECT_FLOAT_EQ(alpha("Clock"), 1);
  // Anonymous statistics are switched off and stay off.
  ASSERT_TRUE(Analytics::IsEnabled());
  Press(Row("Statistics", "Root/Toggle"));
  EXPECT_FALSE(Analytics::IsEnabled());
  Close();
  EXPECT_TRUE(tracked->IsPaused()) << "outside a run closing does not resume them";
  EXPECT_TRUE(FileHas(std::string(Analytics::SAVE_ENABLED) + ",0")) << FileText();
}

TEST_F(SettingTest, DuringARunItPausesShowsTheModesHelpAndResumesBehindTheCountdown) {
  StartRun("timed");
  auto tracked = GameControl::Instance->AudioPlay("Effect", "Hit1", true);
  // Read before the pause, to be compared during the countdown and after it.
  const float runTime = GameData::Time;
  Press("HUD/Pause");
  EXPECT_TRUE(setting->view->IsShown());
  EXPECT_TRUE(GameData::IsPause);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale, 0);
  EXPECT_FLOAT_EQ(Mixer("MusicVolume"), ConstValue::MUSIC_DOWN);
  EXPECT_TRUE(tracked->IsPaused());
  const std::string panel = std::string(GAME_SETTING) + "/SettingView/";
  EXPECT_TRUE(Shown(panel + "Grid/Help"));
  EXPECT_TRUE(Shown(panel + "Grid/Menu"));
  Seconds(1.2f);
  Press(panel + "Grid/Help");
  Seconds(0.5f);
  // Which help page shows depends on the mode of the run, here Timed.
  EXPECT_TRUE(Shown(std::string(GAME_SETTING) + "/Help/Pages/Timed"));
  EXPECT_FALSE(Shown(std::string(GAME_SETTING) + "/Help/Pages/Classic"));
  engine::UiNavigation::Back();  // the help page first
  Seconds(0.4f);
  EXPECT_TRUE(setting->view->IsShown());
  // The scheme chosen here is on the HUD when play resumes.
  Press(panel + "Grid/Controls/Root/Button");
  // With the help page gone, this second Back closes the settings screen itself.
  engine::UiNavigation::Back();
  Seconds(0.4f);
  EXPECT_TRUE(Shown("HUD/Mask")) << "the resume countdown";
  EXPECT_TRUE(Shown("HUD/Handles/Handle2"));
  EXPECT_TRUE(GameData::IsPause);
  EXPECT_FLOAT_EQ(Mixer("MusicVolume"), ConstValue::MUSIC_NORMAL);
  // Together with the 0.4 s above this is 2.7 s after closing, still inside the countdown. The
  // next half second takes it to 3.2 s, when play must be running again.
  Seconds(2.3f);
  EXPECT_TRUE(GameData::IsPause);
  EXPECT_FLOAT_EQ(GameData::Time, runTime) << "the clock stands still until the countdown ends";
  Seconds(0.5f);
  EXPECT_FALSE(GameData::IsPause);
  EXPECT_FALSE(tracked->IsPaused());
  // Gives the run's clock time to move, so a run that is unpaused but stands still would be
  // noticed.
  Seconds(0.5f);
  EXPECT_GT(GameData::Time, runTime);
}

TEST_F(SettingTest, LeavingTheRunForTheMenuStartsNoCountdownAndTheEffectsSwitchActsOnTheLiveScene) {
  StartRun("classic");
  Press("HUD/Pause");
  Seconds(1.2f);
  const std::string panel = std::string(GAME_SETTING) + "/SettingView/";
  // Assertions instead of expectations, since the next lines go through these pointers and would
  // crash on null.
  ASSERT_NE(Game::Instance, nullptr);
  ASSERT_NE(Game::Instance->volume, nullptr);
  EXPECT_TRUE(Game::Instance->volume->ActiveSelf());
  Press(panel + "Grid/Effects/Root/Toggle");
  EXPECT_FALSE(Game::Instance->volume->ActiveSelf()) << "at once, not at the next run";
  Press(panel + "Grid/Menu");
  // Tells leaving apart from an ordinary close, after which the countdown mask would appear.
  EXPECT_TRUE(setting->backMenu);
  Step(2);
  EXPECT_FALSE(Shown("HUD/Mask"));
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }, 60));
  // The pause had set the scale to 0; it has to be back at 1 for the menu to move.
  EXPECT_FLOAT_EQ(engine::Time::TimeScale, 1);
  // The switch changed during the run is saved on this way out too, not only when the screen is
  // closed back into play.
  EXPECT_TRUE(FileHas("SET_V,0")) << FileText();
}

}  // namespace
