#pragma once
#include "engine/core/Component.h"

namespace engine {
class Button;
class CanvasGroup;
class ScrollBar;
class Text;
class Toggle;
class View;
}  // namespace engine

// The settings screen, in the menu and during a run: music, sound, clock, visual effects and
// vibration switches, the language, the control scheme with its preview and the swipe
// sensitivity. It owns the mixer's "MusicVolume" and "AudioVolume" and sets them from the
// settings as soon as it exists. During a run, opening it pauses the run, dims the music and shows
// the mode's help page; closing it resumes the run behind the HUD's countdown, unless the player
// left for the menu.
class SettingCanvas : public engine::Component {
 public:
  engine::View* view = nullptr;        // the screen; its show and hide run Show and Hide
  engine::Node* menuButton = nullptr;  // back to the menu: during a run only
  engine::Node* grid = nullptr;        // the rows: each has a "Line" and a "Root" with a canvas group
  engine::Node* helpButton = nullptr;  // during a run only
  engine::Node* helpRoot = nullptr;    // one help page per mode: "Classic" and "Timed"
  engine::View* helpView = nullptr;    // the pop-up that holds the help pages
  engine::Button* closeButton = nullptr;
  engine::Button* helpCloseButton = nullptr;
  engine::Toggle* musicToggle = nullptr;
  engine::Toggle* audioToggle = nullptr;
  engine::Toggle* timeToggle = nullptr;
  engine::Toggle* vfxToggle = nullptr;
  engine::Toggle* shakeToggle = nullptr;
  engine::Toggle* analyticsToggle = nullptr;  // anonymous play statistics on or off
  engine::Button* languageButton = nullptr;  // the next language
  engine::Text* languageLabel = nullptr;
  engine::Button* handleButton = nullptr;    // the next control scheme
  engine::Text* handleLabel = nullptr;
  engine::Node* handleList = nullptr;  // one preview per control scheme, children "1" to "4"
  engine::ScrollBar* sensitivityBar = nullptr;
  engine::CanvasGroup* sensitivityCG = nullptr;
  bool backMenu = false;               // the player left the run for the menu from here

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  // The UI event "OpenSetting" (the overlay's settings button, wherever the screen is): shows the
  // screen, unless a run is paused for something else.
  void Open();
  void Show();
  void Hide();
  void Refresh();
  void DoAni();
  void ChangeMusic(bool b);
  void ChangeAudio(bool b);
  void ChangeTime(bool b);
  void ChangeVFX(bool b);
  void ChangeShake(bool b);
  // Anonymous statistics: the service keeps the switch itself, saved at once.
  void ChangeAnalytics(bool b);
  // With true, the next language; with either, the labels in the current one.
  void ChangeLanguage(bool b);
  // With true, the next control scheme and its preview; with either, its label and the
  // sensitivity row.
  void ChangeHandle(bool b);
  void ChangeSensitivity(float v);
  void BackMenu();

  // The mixer level of each switch, in decibels.
  static float MusicLevel(bool on);
  static float AudioLevel(bool on);
  // Sets both mixer levels from the stored switches (no dimming).
  static void ApplyVolumes();
  // The scheme after `handle`: 1, 2, 3, 4, then 1 again.
  static int NextHandle(int handle);

  static constexpr const char* OPEN_EVENT = "OpenSetting";
  static constexpr const char* HANDLE_TWEEN = "Handle";
  static constexpr const char* MUSIC_VOLUME = "MusicVolume";
  static constexpr const char* AUDIO_VOLUME = "AudioVolume";
  static constexpr int TEXT_HANDLE = 92;

 private:
  // The open screen's music level: dimmed while music is on.
  void DimMusic();
};
