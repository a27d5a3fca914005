// The HUD's combo: strikes build a chain through the grades (data: ComboGrade), each refilling
// the grade's window; the chain ends when the window runs out or the player is hurt, and its
// points are banked then (GameCanvasScore.cpp).
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/core/ConstValue.h"
#include "src/core/GameData.h"
#include "src/field/ComboGrade.h"
#include "src/field/GameCanvas.h"
#include "src/field/GameCanvasParts.h"
#include "src/progress/StoreData.h"
#include "src/util/ScriptHelper.h"

using engine::Tweens;

namespace {

// Tags of the animations that a later strike completes or cancels.
constexpr const char* TAG_GRADE_PUNCH = "CBA";
constexpr const char* TAG_RAPID = "ComboCumsum";

// The window's bar: white, turning red over its last seconds.
constexpr float WINDOW_URGENT = 3;
const engine::Color WINDOW_COLOR = engine::Color::From255(255, 255, 255, 230);
const engine::Color WINDOW_URGENT_COLOR = engine::Color::From255(255, 70, 80, 255);

// "1", "1.2", "3": the shortest text that reads back as the same float.
std::string ShortDecimal(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

void GameCanvas::FadeCombo(float to) {
  if (!comboCG) return;
  Tweens::Kill(comboCG);
  hud::FadeGroup(comboCG, to, 0.2f, 0);
}

void GameCanvas::InitCombo() {
  GameData::Combo = 0;
  if (comboCG) {
    Tweens::Kill(comboCG);
    comboCG->alpha = 0;
  }
  if (comboRatio) {
    Tweens::Kill(comboRatio);
    comboRatio->SetFillAmount(0);
  }
  comboBegin = 0;
  comboLv.clear();
  ScriptHelper::SetActive(Effect_ComboAdd, false);
  ScriptHelper::SetActive(Effect_ComboUp, false);
  ScriptHelper::SetActive(Effect_ComboFull, false);
}

void GameCanvas::AddCombo() {
  // A strike after the run end would open a chain that nothing banks any more.
  if (GameData::IsOver) return;
  GameData::Combo += comboCumsum + 1;
  comboCumsum += ConstValue::COMBO_ADD;
  ComboData();

  // Strikes in quick succession are worth more; half a second without one resets the bonus.
  Tweens::Kill(TAG_RAPID);
  Tweens::DelayedCall(ConstValue::COMBO_ADDTIME, [this] { comboCumsum = 0; }).SetId(TAG_RAPID).SetTarget(this);

  Tweens::Complete(TAG_GRADE_PUNCH);
  if (GameData::Combo == 1) {
    FadeCombo(1);
  } else if (comboText1) {
    if (comboText1->GetText() != comboLv) {
      Tweens::PunchScale(comboText1->GetNode(), {1, 1, 1}, 0.5f, 5, 1).SetId(TAG_GRADE_PUNCH);
      ScriptHelper::SetActive(Effect_ComboUp, true);
    } else {
      Tweens::PunchScale(comboText1->GetNode(), {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1).SetId(TAG_GRADE_PUNCH);
      ScriptHelper::ReActive(Effect_ComboAdd);
    }
  }

  if (comboText1) {
    SetLabel(comboText1, comboLv);
    comboText1->SetColor(comboColor1);
    comboText1->SetGradient(comboColor1, comboColor1, comboColor1, comboColor1);
  }
  if (comboText2) {
    SetLabel(comboText2, comboLv);
    comboText2->SetColor(comboColor2);
    comboText2->SetGradient(comboColor2, comboColor2, comboColor2, comboColor2);
  }
  if (comboAdd) {
    SetLabel(comboAdd, "x" + ShortDecimal(comboScoreAdd));
    comboAdd->SetColor(comboColor1);
  }
  comboLastTime = comboLastTimeMax;

  if (comboRatio) {
    float to = comboNeedNum != 0 ? (GameData::Combo - comboBegin) / comboNeedNum : 0;
    engine::Image* ratio = comboRatio;
    Tweens::Kill(ratio);
    Tweens::To([ratio] { return ratio->GetFillAmount(); }, [ratio](float v) { ratio->SetFillAmount(v); }, to, 0.2f)
        .SetTarget(ratio);
  }
}

void GameCanvas::ComboData() {
  for (const ComboGrade* g : grades_) {
    if (!(GameData::Combo > g->threshold) || comboLv != g->from) continue;
    if (g->full && comboBegin == 0) continue;
    comboNeedNum = g->need;
    comboBegin = g->begin;
    comboScoreAdd = g->multiplier;
    comboLastTimeMax = StoreData::ComboAdd + g->window;
    comboColor1 = g->color1;
    if (!g->keepColor2) comboColor2 = g->color2;
    comboLv = g->lv;
    if (g->full) {
      ScriptHelper::SetActive(Effect_ComboFull, true);
      GameData::IsComboFull = true;
    }
    if (g->timedBonus != 0 && GameData::Mode == GameMode::Timed) ChangeTime(g->timedBonus);
    return;
  }
}

void GameCanvas::RefreshCombo() {
  if (GameData::Combo == 0) return;
  comboLastTime -= engine::Time::FixedDeltaTime;
  // The banner stays solid while the chain lives (a fading banner read as a glitch); the window's
  // bar drains instead and turns red for its last seconds. A chain whose first strike skipped
  // the fade-in (a rapid strike right after a chain ended) brings the banner back here.
  if (comboCG && comboCG->alpha < 1 && !Tweens::IsTweening(comboCG)) FadeCombo(1);
  if (comboWindow) {
    const float left = comboLastTimeMax > 0 ? engine::Clamp01(comboLastTime / comboLastTimeMax) : 0;
    comboWindow->SetFillAmount(left);
    const float urgent = engine::Clamp01((WINDOW_URGENT - comboLastTime) / WINDOW_URGENT);
    comboWindow->SetColor(engine::Lerp(WINDOW_COLOR, WINDOW_URGENT_COLOR, urgent));
  }
  if (comboLastTime <= 0) RemoveCombo();
}

void GameCanvas::RemoveCombo() {
  comboLv.clear();
  GameData::Combo = 0;
  FadeCombo(0);
  RefreshTotalScore();
  ScriptHelper::SetActive(Effect_ComboFull, false);
  GameData::IsComboFull = false;
}
