/*
 * Alternates an enemy between standing and climbing. OnInit starts the cycle, and each Jump flips
 * the state and schedules the next one through After.
 */
#include "src/field/behaviours/BE_4X.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "src/core/GameData.h"
#include "src/field/EnemyEntity.h"
#include "src/util/GameTool.h"

namespace {
constexpr float PAUSE_SPREAD = 0.2f;  // of the enemy's delay, either way
constexpr int COLUMNS = 3;
}  // namespace

void BE_4X::Fields(engine::FieldVisitor& f) {
  f("moveCurve1", moveCurve1);
  f("moveCurve2", moveCurve2);
}

void BE_4X::Attach(EnemyEntity& enemy) {
  enemy.OnInit.AddListener([this] {
    // Jump flips this first, so starting from true gives the opening pause.
    isJump = true;
    Jump();
  });
}

void BE_4X::Jump() {
  const bool wasJumping = isJump;
  isJump = !isJump;
  entity->isMove = isJump;
  float wait = 0;
  if (wasJumping) {
    const float d = entity->delay;
    // A delay of 1 waits between 0.8 and 1.2.
    wait = d + engine::Random::Float(-PAUSE_SPREAD * d, PAUSE_SPREAD * d);
  } else {
    ChangeLine();
    wait = entity->interval;
  }
  After(wait, [this] { Jump(); });
}

void BE_4X::ChangeLine() {
  const int c = entity->nowSite;
  const int step = GameTool::LBRandom(50) ? 1 : -1;
  int to = c + step;
  // From column 2 a step up gives 3, which turns back to 1; from 0 a step down goes to 1.
  if (to >= COLUMNS) to = c - 1;
  else if (to < 0) to = c + 1;
  const bool towardsLower = to < c;
  entity->nowSite = to;
  if (size_t(to) >= GameData::SitePos.size()) return;
  // moveCurve1 serves a left enemy moving to a lower column or a right one moving higher.
  const engine::AnimationCurve& curve = towardsLower == entity->isLeft ? moveCurve1 : moveCurve2;
  engine::Tween slide =
      engine::Tweens::MoveX(entity->GetNode(), GameData::SitePos[size_t(to)].x, entity->interval).SetTarget(entity);
  if (!curve.keys.empty()) slide.SetEase(curve);
}
