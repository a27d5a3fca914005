/*
 * Edits the stored settings and puts each change into effect at once, while writing them to
 * storage only when the screen closes. The view's start-of-show and start-of-hide events run Show
 * and Hide, so buttons merely show or hide the view and the rest follows. Refresh copies the
 * stored values into the controls silently, and the controls' change events carry edits back. The
 * flag backMenu, set before the view is hidden, tells Hide whether the run goes on.
 */
#include "src/screens/SettingCanvas.h"

#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/View.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/Scenes.h"
#include "src/field/GameCanvas.h"
#include "src/progress/LanguageData.h"
#include "src/progress/SettingData.h"
#include "src/services/Analytics.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

namespace {

using engine::Tweens;
using engine::UiTweens;

// A finished run (GameOver) does not count, so the menu and help buttons and the pausing apply to
// a run in progress only.
bool InRun() { return GameData::State == GameState::Game; }

// Without a GameControl, or with a stored index outside the language list, the name is empty
// instead of a read past the list's end.
std::string LanguageName() {
  GameControl* gc = GameControl::Instance;
  const int i = SettingData::Setting_Langage;
  if (!gc || i < 0 || i >= int(gc->language.size())) return "";
  return gc->language[size_t(i)]->showName;
}

// Row entrance timings, seconds.
constexpr float ROW_FADE = 0.4f, ROW_SLIDE_FROM = -50, ROW_DELAY = 0.4f, ROW_STEP = 0.1f;
// A row's line starts before its content, yet both finish together: 0.2 + 0.6 and 0.4 + 0.4 are
// both 0.8 seconds. For the third visible row, with a step of 0.2, the line starts at 0.4, the
// content at 0.6, and both end at 1.0.
constexpr float LINE_GROW = 0.6f, LINE_DELAY = 0.2f, LINE_FROM = 0.2f;
// The scheme preview: in from the right, held, out to the left.
constexpr float PREVIEW_IN = 0.4f, PREVIEW_OUT_AT = 2, PREVIEW_OUT = 0.2f, PREVIEW_X = 1000;

}  // namespace

// The strings are the names the visitor sees. The flag backMenu is left out, as Show and BackMenu
// set it at run time.
void SettingCanvas::Fields(engine::FieldVisitor& f) {
  f("view", view);
  f("menuButton", menuButton);
  f("grid", grid);
  f("helpButton", helpButton);
  f("helpRoot", helpRoot);
  f("helpView", helpView);
  f("closeButton", closeButton);
  f("helpCloseButton", helpCloseButton);
  f("musicToggle", musicToggle);
  f("audioToggle", audioToggle);
  f("timeToggle", timeToggle);
  f("vfxToggle", vfxToggle);
  f("shakeToggle", shakeToggle);
  f("analyticsToggle", analyticsToggle);
  f("languageButton", languageButton);
  f("languageLabel", languageLabel);
  f("handleButton", handleButton);
  f("handleLabel", handleLabel);
  f("handleList", handleList);
  f("sensitivityBar", sensitivityBar);
  f("sensitivityCG", sensitivityCG);
}

float SettingCanvas::MusicLevel(bool on) { return on ? ConstValue::MUSIC_NORMAL : ConstValue::MUSIC_MUTE; }
float SettingCanvas::AudioLevel(bool on) { return on ? ConstValue::AUDIO_NORMAL : ConstValue::AUDIO_MUTE; }

// Chooses between the normal and mute levels only, so a call while the screen is open would undo
// DimMusic.
void SettingCanvas::ApplyVolumes() {
  engine::SoundManager::SetParameter(MUSIC_VOLUME, MusicLevel(SettingData::Setting_Music));
  engine::SoundManager::SetParameter(AUDIO_VOLUME, AudioLevel(SettingData::Setting_Audio));
}

// Values outside 1 to 4 also lead back to 1: a stored 0 or 7 gives 1, while 3 gives 4.
int SettingCanvas::NextHandle(int handle) { return handle >= 4 || handle < 1 ? 1 : handle + 1; }

void SettingCanvas::Awake() {
  // The stored levels apply before anything of the scene plays, so switched-off music is never
  // heard, not even for a moment.
  ApplyVolumes();
  if (view) {
    Own(view->Subscribe(engine::View::Event::ShowStarted, [this] { Show(); }));
    Own(view->Subscribe(engine::View::Event::HideStarted, [this] { Hide(); }));
  }
  // The controls are optional, each bound only if present. The callbacks capture this component,
  // so every subscription is handed to Own.
  if (musicToggle) Own(musicToggle->OnValueChanged([this](bool b) { ChangeMusic(b); }));
  if (audioToggle) Own(audioToggle->OnValueChanged([this](bool b) { ChangeAudio(b); }));
  if (timeToggle) Own(timeToggle->OnValueChanged([this](bool b) { ChangeTime(b); }));
  if (vfxToggle) Own(vfxToggle->OnValueChanged([this](bool b) { ChangeVFX(b); }));
  if (shakeToggle) Own(shakeToggle->OnValueChanged([this](bool b) { ChangeShake(b); }));
  if (analyticsToggle) Own(analyticsToggle->OnValueChanged([this](bool b) { ChangeAnalytics(b); }));
  // True means a step to the next entry; Refresh calls the same methods with false just to redraw
  // the labels.
  if (languageButton) Own(languageButton->OnClick([this] { ChangeLanguage(true); }));
  if (handleButton) Own(handleButton->OnClick([this] { ChangeHandle(true); }));
  if (sensitivityBar) Own(sensitivityBar->OnValueChanged([this](float v) { ChangeSensitivity(v); }));
  if (auto* b = menuButton ? menuButton->GetComponent<engine::Button>() : nullptr)
    Own(b->OnClick([this] { BackMenu(); }));
  if (auto* b = helpButton ? helpButton->GetComponent<engine::Button>() : nullptr)
    Own(b->OnClick([this] {
      if (helpView) helpView->Show();
    }));
  if (helpCloseButton)
    Own(helpCloseButton->OnClick([this] {
      if (helpView) helpView->Hide();
    }));
  if (closeButton)
    Own(closeButton->OnClick([this] {
      if (view) view->Hide();
    }));
  // All scheme previews start hidden; ChangeHandle turns on the one it needs.
  if (handleList) ScriptHelper::CloseAll(handleList);
  Own(engine::UiEvents::Subscribe(OPEN_EVENT, [this] { Open(); }));
}

// The preview sequence ends in a callback holding a plain pointer to the preview node, so it is
// dropped by its id here before it can run on a node that is gone.
void SettingCanvas::OnDestroy() {
  Tweens::Kill(HANDLE_TWEEN);
  Tweens::Kill(this);
}

void SettingCanvas::Open() {
  if (!view || view->IsShown()) return;
  // A run that is already paused (an offer, the resume countdown) is not the player's to pause.
  if (InRun() && GameData::IsPause) return;
  view->Show();
}

void SettingCanvas::Show() {
  Refresh();
  DoAni();
  // Cleared on each opening; left over from an earlier exit to the menu, it would keep Hide from
  // resuming the next run.
  backMenu = false;
  const bool run = InRun();
  ScriptHelper::SetActive(menuButton, run);
  ScriptHelper::SetActive(helpButton, run);
  // All pages are closed first, so that the page of an earlier run's mode does not stay on beside
  // the current one.
  if (helpRoot) ScriptHelper::CloseAll(helpRoot);
  if (helpView) helpView->Hide(true);
  if (run) {
    if (PlayControl::Instance) PlayControl::Instance->Pause(true, true);
    if (helpRoot) ScriptHelper::SetActive(helpRoot->FindChild(ToString(GameData::Mode)), true);
  }
  EventManager::Do(GameEvent::Setting);
  if (GameControl::Instance) GameControl::Instance->AudioPauseAll(true);
  DimMusic();
  if (languageLabel) languageLabel->SetText(LanguageName());
}

// Runs for every way of closing. During a run not being left, the HUD's mask takes over the
// resuming if there is a HUD; otherwise the run is unpaused directly. When the player leaves for
// the menu, neither happens and the run stays paused.
void SettingCanvas::Hide() {
  if (helpView) helpView->Hide(true);
  if (InRun() && !backMenu) {
    if (GameCanvas* hud = GameCanvas::Instance) {
      // The control scheme may have been changed on this screen, so the HUD is brought up to date
      // before the player is back in control.
      hud->RefreshHandle();
      // The paused sounds come back from the mask's callback, not at once. The callback captures
      // nothing of this screen and looks GameControl up again when it runs.
      hud->ShowMask([] {
        if (GameControl::Instance) GameControl::Instance->AudioPauseAll(false);
      });
    } else if (PlayControl::Instance) {
      PlayControl::Instance->Pause(false, true);
    }
  }
  SettingData::Save();
  // Undoes the dimming from Show. With the music off the level is left alone, since setting the
  // normal level would make it audible again.
  if (SettingData::Setting_Music) engine::SoundManager::SetParameter(MUSIC_VOLUME, ConstValue::MUSIC_NORMAL);
}

// With the music switched off nothing is set, because the dimmed level would replace the mute
// level.
void SettingCanvas::DimMusic() {
  if (SettingData::Setting_Music) engine::SoundManager::SetParameter(MUSIC_VOLUME, ConstValue::MUSIC_DOWN);
}

// The controls are set without notification; otherwise filling them in would run the Change
// methods as if the player had touched each switch.
void SettingCanvas::Refresh() {
  if (musicToggle) musicToggle->SetIsOnWithoutNotify(SettingData::Setting_Music);
  if (audioToggle) audioToggle->SetIsOnWithoutNotify(SettingData::Setting_Audio);
  if (timeToggle) timeToggle->SetIsOnWithoutNotify(SettingData::Setting_Time);
  if (vfxToggle) vfxToggle->SetIsOnWithoutNotify(SettingData::Setting_VFX);
  if (shakeToggle) shakeToggle->SetIsOnWithoutNotify(SettingData::Setting_Shake);
  if (analyticsToggle) analyticsToggle->SetIsOnWithoutNotify(Analytics::IsEnabled());
  // Also redraws the control scheme label and the sensitivity row, as ChangeLanguage ends in
  // ChangeHandle with the same false.
  ChangeLanguage(false);
  if (sensitivityBar) sensitivityBar->SetValueWithoutNotify(SettingData::Setting_Sensitivity);
}

void SettingCanvas::DoAni() {
  if (!grid) return;
  int k = 0;
  for (int i = 0; i < grid->ChildCount(); ++i) {
    engine::Node* row = grid->Child(i);
    if (!row->ActiveSelf()) continue;
    // Counts visible rows only, so a hidden row leaves no gap in the cascade: if the second of
    // three rows is hidden, the third gets a step of 0.1, not 0.2.
    const float step = ROW_STEP * float(k++);
    engine::Node* root = row->FindChild("Root");
    engine::Node* line = row->FindChild("Line");
    if (root) {
      Tweens::Kill(root);
      auto* group = root->GetComponent<engine::CanvasGroup>();
      if (group) {
        // A fade still running from the last opening is ended before alpha is reset, or two fades
        // would work on the same value.
        Tweens::Kill(group);
        group->alpha = 0;
        UiTweens::Fade(group, 1, ROW_FADE).SetDelay(ROW_DELAY + step).SetUpdate(true);
      }
      if (auto* rt = engine::RectTransform::Of(root)) {
        rt->SetAnchoredX(ROW_SLIDE_FROM);
        UiTweens::AnchorPosX(rt, 0, ROW_FADE).SetDelay(ROW_DELAY + step).SetUpdate(true);
      }
    }
    if (line) {
      Tweens::Kill(line);
      line->SetLocalScale({1, LINE_FROM, 1});
      Tweens::Scale(line, engine::Vec3{1, 1, 1}, LINE_GROW).SetDelay(LINE_DELAY + step).SetUpdate(true);
    }
  }
}

void SettingCanvas::ChangeMusic(bool b) {
  SettingData::Setting_Music = b;
  engine::SoundManager::SetParameter(MUSIC_VOLUME, MusicLevel(b));
}

void SettingCanvas::ChangeAudio(bool b) {
  SettingData::Setting_Audio = b;
  engine::SoundManager::SetParameter(AUDIO_VOLUME, AudioLevel(b));
}

void SettingCanvas::ChangeTime(bool b) { SettingData::Setting_Time = b; }

void SettingCanvas::ChangeShake(bool b) { SettingData::Setting_Shake = b; }

void SettingCanvas::ChangeAnalytics(bool b) { Analytics::SetEnabled(b); }

void SettingCanvas::ChangeVFX(bool b) {
  SettingData::Setting_VFX = b;
  // Wider than InRun: after the run has ended, in GameOver, the switch still reaches the Game
  // instance. In other states only the stored flag changes, to be read later.
  if ((GameData::State == GameState::Game || GameData::State == GameState::GameOver) && Game::Instance)
    Game::Instance->ChangeVFX(b);
}

void SettingCanvas::ChangeLanguage(bool b) {
  GameControl* gc = GameControl::Instance;
  if (b && gc && !gc->language.empty()) {
    int next = SettingData::Setting_Langage + 1;
    // Wraps past the end and also mends a bad stored index: with three languages, 2 leads to 3 and
    // so to 0, and -5 leads to -4 and so to 0.
    if (next < 0 || next >= int(gc->language.size())) next = 0;
    // Has to come before the labels are set, since they are looked up from the language in force.
    gc->ChooseLanguage(next);
  }
  if (languageLabel) languageLabel->SetText(LanguageName());
  // The scheme label contains a translated word, so it is rebuilt too; false keeps the scheme
  // itself as it is.
  ChangeHandle(false);
}

void SettingCanvas::ChangeHandle(bool b) {
  if (b) {
    SettingData::Setting_Handle = NextHandle(SettingData::Setting_Handle);
    // The previous preview ends off screen and hidden at once.
    Tweens::Complete(HANDLE_TWEEN);
    engine::Node* preview = handleList ? handleList->FindChild(std::to_string(SettingData::Setting_Handle)) : nullptr;
    if (auto* rt = engine::RectTransform::Of(preview)) {
      preview->SetAsFirstSibling();
      preview->SetActive(true);
      rt->SetAnchoredX(PREVIEW_X);
      // The slide in takes 0 to 0.4 seconds, the preview then stands until 2, slides out until
      // 2.2, and the callback appended at the end hides it.
      engine::Sequence s = Tweens::NewSequence();
      s.Append(UiTweens::AnchorPosX(rt, 0, PREVIEW_IN))
          .Insert(PREVIEW_OUT_AT, UiTweens::AnchorPosX(rt, -PREVIEW_X, PREVIEW_OUT))
          .AppendCallback([preview] { preview->SetActive(false); });
      // The id is how the next press and OnDestroy find this sequence; without it two previews
      // could overlap.
      s.SetUpdate(true).SetId(HANDLE_TWEEN).SetTarget(preview);
    }
  }
  const int handle = SettingData::Setting_Handle;
  if (handleLabel) handleLabel->SetText(GameTool::GetLanguage(TEXT_HANDLE) + " " + std::to_string(handle));
  // Sensitivity matters to scheme 1 alone. For the others the row is faded and locked, but its
  // stored value is kept for a return to scheme 1.
  if (sensitivityCG) sensitivityCG->alpha = handle == 1 ? 1.0f : 0.2f;
  if (sensitivityBar) sensitivityBar->SetInteractable(handle == 1);
}

void SettingCanvas::ChangeSensitivity(float v) { SettingData::Setting_Sensitivity = v; }

void SettingCanvas::BackMenu() {
  // Must be set before the view is hidden: Hide reads it and would otherwise resume the run that
  // is being left.
  backMenu = true;
  PlayClosingTransition();
  if (view) view->Hide();
}
