/*
 * Watches the HUD and the run's state once a frame and answers changes with sounds, punches, a
 * caption and a warning colour. LateUpdate drives it by comparing the current grade and whole
 * second with the ones remembered from earlier frames, so an effect fires on a change and not on
 * every frame. A level-up event merely sets a flag, which the next LateUpdate turns into the
 * caption. Reset clears this memory on waking and at each game start.
 */
#include "src/field/HudFeel.h"

#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/field/ComboGrade.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"

using engine::Tweens;

namespace {
void Play(engine::SoundData* sound) {
  if (sound && GameControl::Instance) GameControl::Instance->AudioPlay(*sound, true);
}
}  // namespace

void HudFeel::Fields(engine::FieldVisitor& f) {
  f("levelUp", levelUp);
  f("levelName", levelName);
  f("gradeSounds", gradeSounds);
  f("tickSound", tickSound);
  f("warnBelow", warnBelow);
  f("warnColor", warnColor);
}

void HudFeel::Awake() {
  Instance = this;
  grades_.clear();
  for (const ComboGrade* g : engine::AssetDatabase::All<ComboGrade>()) grades_.push_back(g->lv);
  Own(EventManager::Subscribe(GameEvent::GameStart, this, &HudFeel::Reset));
  Own(EventManager::Subscribe(GameEvent::LvUp, this, &HudFeel::OnLvUp));
  Reset();
}

void HudFeel::OnDestroy() {
  Tweens::KillUnder(GetNode());
  if (Instance == this) Instance = nullptr;
}

void HudFeel::Reset() {
  grade_ = 0;
  captionDue_ = false;
  caption_.Kill();
  if (levelUp) {
    levelUp->alpha = 0;
    levelUp->GetNode()->SetActive(false);
  }
  Warn(false);
}

void HudFeel::LateUpdate() {
  GameCanvas* hud = GameCanvas::Instance;
  if (!hud) return;

  // Grades: after the HUD has moved the chain this frame.
  int grade = ComboGrade::IndexOf(grades_, hud->comboLv, GameData::IsComboFull);
  // A fall in grade is silent but still stored below, so climbing back to the same grade sounds
  // again.
  if (grade > grade_) GradeUp(grade);
  grade_ = grade;

  if (captionDue_) {
    captionDue_ = false;
    ShowCaption();
  }

  // The Timed clock's last seconds; a stopped clock (a full combo, the run's end) stays quiet.
  bool warn = GameData::Mode == GameMode::Timed && GameData::State == GameState::Game && !GameData::IsOver &&
              GameData::LastTime > 0 && GameData::LastTime < warnBelow;
  Warn(warn);
  if (warn && !GameData::IsPause) {
    // Rounded up, so 9.3 seconds left counts as 10 and 0.4 as 1; the beat comes when this number
    // changes.
    int second = int(std::ceil(GameData::LastTime));
    if (second != warnSecond_) {
      warnSecond_ = second;
      if (!GameData::IsComboFull) Play(tickSound);
      if (engine::Text* label = hud->lastTimeLabel) {
        engine::Node* n = label->GetNode();
        // Ends a punch still running, so the new one starts from the label's resting scale and the
        // label does not drift in size.
        Tweens::Complete(n);
        Tweens::PunchScale(n, {0.22f, 0.22f, 0}, 0.3f, 2, 0.5f).SetTarget(n);
      }
    }
  }
}

void HudFeel::GradeUp(int grade) {
  GameCanvas* hud = GameCanvas::Instance;
  // Grades count from 1 and sounds from 0: with 5 sounds, grade 2 plays index 1, and a grade of 7
  // is held to index 4. Skipping grades within a frame plays one sound.
  if (!gradeSounds.empty()) Play(gradeSounds[size_t(std::min<int>(grade, int(gradeSounds.size())) - 1)]);
  if (hud && hud->comboCG) {
    engine::Node* banner = hud->comboCG->GetNode();
    Tweens::Complete(banner);
    Tweens::PunchScale(banner, {0.12f, 0.12f, 0}, 0.35f, 3, 0.6f).SetTarget(banner);
  }
}

void HudFeel::ShowCaption() {
  if (!levelUp) return;
  GameCanvas* hud = GameCanvas::Instance;
  std::string name = hud && hud->lvLabel ? hud->lvLabel->GetText() : std::string();
  if (name.empty() && LevelData::Now) name = LevelData::Now->Name;
  if (levelName && levelName->GetText() != name) levelName->SetText(name);
  engine::Node* n = levelUp->GetNode();
  // A second level-up during the caption restarts it: the old fade and scale must go first, or
  // they would fight the new ones.
  caption_.Kill();
  Tweens::Kill(n);
  n->SetActive(true);
  n->SetLocalScale({0.6f, 0.6f, 1});
  levelUp->alpha = 0;
  engine::CanvasGroup* cg = levelUp;
  Tweens::Scale(n, 1.0f, CAPTION_IN).SetEase(engine::Ease::OutBack).SetTarget(n);
  // Fades in over 0.15 s, holds 1.4 s and fades out over 0.35 s, 1.9 s in all; the scaling ends
  // early in the hold.
  caption_ = Tweens::NewSequence()
                 .Append(Tweens::To([cg] { return cg->alpha; }, [cg](float v) { cg->alpha = v; }, 1.0f, CAPTION_IN * 0.6f))
                 .AppendInterval(CAPTION_HOLD)
                 .Append(Tweens::To([cg] { return cg->alpha; }, [cg](float v) { cg->alpha = v; }, 0.0f, CAPTION_OUT))
                 .OnComplete([n] { n->SetActive(false); })
                 .SetTarget(n);
}

void HudFeel::Warn(bool on) {
  // Forgetting the last second even when the warning is already off makes the next warning beat at
  // once.
  if (!on) warnSecond_ = -1;
  if (on == warning_) return;
  warning_ = on;
  GameCanvas* hud = GameCanvas::Instance;
  engine::Text* label = hud ? hud->lastTimeLabel : nullptr;
  if (!label) return;
  if (on) {
    // Reached just on the switch from off to on; saving again while warning would store the
    // warning colour as the label's own.
    savedColor_ = label->GetColor();
    savedGradient_ = label->gradient;
    savedCorners_[0] = label->topLeft;
    savedCorners_[1] = label->topRight;
    savedCorners_[2] = label->bottomLeft;
    savedCorners_[3] = label->bottomRight;
    saved_ = true;
    label->SetGradient(false);
    label->SetColor(warnColor);
  } else if (saved_) {
    saved_ = false;
    label->SetGradient(savedCorners_[0], savedCorners_[1], savedCorners_[2], savedCorners_[3]);
    // Set after the corners, so the saved flag decides whether the gradient is on.
    label->SetGradient(savedGradient_);
    label->SetColor(savedColor_);
    Tweens::Complete(label->GetNode());
  }
}
