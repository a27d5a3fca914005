// The HUD's score: each strike's points join the chain score (doubled on a critical hit) and float
// up over the enemy; an ended chain is banked into the run score with its grade's multiplier; the
// live rank compares the projected score with the mode's local ranking.
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/field/GameCanvasParts.h"
#include "src/progress/RankData.h"
#include "src/progress/StoreData.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

using engine::Color;
using engine::Node;
using engine::Tweens;
using engine::Vec3;

namespace {

// Tags of the animations that a later strike completes.
constexpr const char* TAG_CHAIN_SCORE = "RS";
constexpr const char* TAG_TOTAL_SCORE = "TRS";

const Color CRIT_COLOR = Color::From255(255, 248, 158, 240);
const Color PLAIN_COLOR = Color::From255(255, 255, 255, 240);

}  // namespace

// The running tweens are completed before the labels are reset: a count-up left over from the last
// run would otherwise go on writing its numbers over the "0". GameData::Score and CacheScore are
// not touched here, and RefreshRank at the end reads them as they stand.
void GameCanvas::InitScore() {
  Tweens::Complete(TAG_CHAIN_SCORE);
  Tweens::Complete(TAG_TOTAL_SCORE);
  if (scoreLabel) scoreLabel->SetAlpha(0);
  SetLabel(scoreLabel, "");
  SetLabel(comboAdd, "");
  SetLabel(totalScoreLabel, "0");
  ScriptHelper::SetActive(Effect_Score, false);
  rankList.clear();
  for (const Detail& d : RankData::Local(GameData::Mode)) rankList.push_back(d.score);
  // Zero marks that no rank has been shown yet, so the RefreshRank call below sets the label
  // without playing the new-record effect.
  saveRank = 0;
  RefreshRank();
}

// Without a target the strike counts 0 points and ShowScore shows nothing, but the chain label and
// the rank are still refreshed.
void GameCanvas::RefreshScore() {
  if (GameData::IsOver) return;
  Tweens::Complete(TAG_CHAIN_SCORE);
  int base = PlayerData::target ? PlayerData::target->score : 0;
  bool crit = GameTool::LBRandom(StoreData::Crit);
  // An empty chain score is the sign of a new chain, so this test has to come before the points
  // are added below. RefreshTotalScore sets CacheScore back to 0 when it banks a chain.
  if (scoreLabel && GameData::CacheScore == 0) {
    // A new chain slides its label in.
    engine::Text* label = scoreLabel;
    if (auto* rt = label->GetComponent<engine::RectTransform>())
      Tweens::Value(scoreHome + engine::Vec2{CHAIN_SLIDE, 0}, scoreHome, 0.2f,
                    [rt](engine::Vec2 p) { rt->SetAnchoredPosition(p); })
          .SetId(TAG_CHAIN_SCORE)
          .SetTarget(rt);
    Tweens::Value(Color(1, 1, 1, 0), Color(1, 1, 1, 1), 0.2f, [label](Color c) { label->SetColor(c); })
        .SetId(TAG_CHAIN_SCORE)
        .SetTarget(label);
  }
  int points = crit ? base * 2 : base;
  if (scoreLabel) {
    // The punch grows with the strike: 5 points give a strength of 0.5, and the same strike as a
    // critical hit gives 10 points and 1.0.
    float p = float(points) * 0.1f;
    Tweens::PunchScale(scoreLabel->GetNode(), {p, p, p}, 0.2f, 5, 1).SetId(TAG_CHAIN_SCORE);
  }
  GameData::CacheScore += points;
  SetLabel(scoreLabel, std::to_string(GameData::CacheScore));
  ShowScore(crit, points);
  RefreshRank();
}

void GameCanvas::ShowScore(bool isCrit, int score) {
  EnemyEntity* target = PlayerData::target;
  engine::Camera* cam = GameData::MainCamera();
  // These checks come before GetRes, so no label is taken from the pool when it could not be
  // placed.
  if (!InstanceManager::Instance || !target || !cam || !showScoreRoot) return;
  Node* pop = InstanceManager::Instance->GetRes(ResourceType::Effect, "Score");
  if (!pop) return;
  Node* enemy = target->GetNode();
  float dx = engine::Random::Float(-1.0f, 1.0f);
  if (enemy->LossyScale().x < 0) dx = -dx;
  float dy = engine::Random::Float(0.8f, 1.2f);
  // A critical hit lands further out: up to 1.2 units to the side instead of 1, and 0.96 to 1.44
  // units up instead of 0.8 to 1.2.
  if (isCrit) {
    dx *= 1.2f;
    dy *= 1.2f;
  }
  Vec3 w = PlacePopLabel(pop, cam->WorldToScreenPoint(enemy->Position() + Vec3(dx, dy, 0)));
  // It flies outwards from the enemy to the projected point.
  float k = engine::Random::Float(0.4f, 0.6f);
  // The start lies 40 to 60 percent of the offset back towards the enemy. With dx = 1, dy = 1 and
  // k = 0.5 the label starts half a unit left of and below w, then moves to w.
  pop->SetPosition(w - Vec3(dx, dy, 0) * k);
  Tweens::MoveX(pop, w.x, 1).SetEase(engine::Ease::OutQuad);
  Tweens::MoveY(pop, w.y, 1).SetEase(engine::Ease::OutBack);
  FadePopLabel(pop);

  auto* value = hud::ChildComponent<engine::Text>(pop, "Value");
  if (value) {
    // Colour, gradient and the "Crit" child are set for plain strikes too, because a pooled label
    // may still carry the look of a critical one.
    value->SetColor(isCrit ? CRIT_COLOR : PLAIN_COLOR);
    value->SetGradient(isCrit);
  }
  if (isCrit) Tweens::Scale(pop, 1.2f, 0.4f).SetEase(engine::Ease::OutBack);
  ScriptHelper::SetActive(pop->FindChild("Crit"), isCrit);
  TypeLabel(value, "+" + std::to_string(score));
}

// RemoveCombo calls this when a chain ends. It relies on comboScoreAdd still holding that chain's
// multiplier, which RemoveCombo leaves alone. An empty chain returns before any effect plays.
void GameCanvas::RefreshTotalScore() {
  if (GameData::CacheScore == 0) return;
  ScriptHelper::SetActive(Effect_Score, true);
  Tweens::Complete(TAG_TOTAL_SCORE);
  // The fraction is dropped: 7 points at a multiplier of 1.5 make 10.5 and bank 10.
  int banked = int(comboScoreAdd * float(GameData::CacheScore));
  int old = GameData::Score;
  GameData::Score = old + banked;
  // The count-up takes 0.04 s a point, so 10 points run for 0.4 s, and from 40 points on it stays
  // at 1.6 s.
  float duration = engine::Clamp(float(banked) * 0.04f, 0, 1.6f);
  if (totalScoreLabel) {
    engine::Text* label = totalScoreLabel;
    Tweens::PunchScale(label->GetNode(), {0.4f, 0.4f, 0.4f}, duration, 8, 1).SetId(TAG_TOTAL_SCORE);
    // Only the label lags behind; GameData::Score already holds the full sum. The next banking
    // completes this tween first, so two count-ups never write to the label together.
    Tweens::Value(float(old), float(GameData::Score), duration,
                  [label](float v) { SetLabel(label, std::to_string(int(v))); })
        .SetEase(engine::Ease::Linear)
        .SetId(TAG_TOTAL_SCORE)
        .SetTarget(label);
  }
  GameData::CacheScore = 0;
  SetLabel(scoreLabel, "");
  SetLabel(comboAdd, "");
}

void GameCanvas::RefreshRank() {
  // Same rounding as in RefreshTotalScore, so banking a chain does not shift the projected score:
  // 100 plus a chain of 7 at 1.5 gives 110 before and after.
  int projected = GameData::Score + int(comboScoreAdd * float(GameData::CacheScore));
  int rank = 1;
  for (int s : rankList) {
    // Stopping at the first entry that is not higher needs rankList sorted best first. A tie takes
    // the better place: against 90, 70, 70, 40 a projected 70 ranks 2.
    if (!(s > projected)) break;
    ++rank;
  }
  if (saveRank != 0 && rank != saveRank) {
    ScriptHelper::ReActive(newRecord);
    if (rankLabel) {
      Node* n = rankLabel->GetNode();
      // Completed rather than stopped: a punch cut short would leave the label off its place.
      Tweens::Complete(n);
      Tweens::PunchScale(n, {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1);
      Tweens::PunchPosition(n, {0, 10, 0}, 0.5f, 5, 1);
    }
  }
  saveRank = rank;
  SetLabel(rankLabel, std::to_string(rank));
}
