/*
 * Sets the shared run values at startup-like resets and at the start of a run, then compares the
 * results with the bests. Mode must be set before InitData, which branches on it.
 */
#include "src/core/GameData.h"

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "src/core/ConstValue.h"
#include "src/core/PlayerData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"

namespace {
const engine::RegisteredReset reset{&GameData::Reset};
}

// Repeats the starting values of the header by hand, so a new field needs a line here too.
void GameData::Reset() {
  Mode = GameMode::Classic;
  State = GameState::Logo;
  language = nullptr;
  Hp = 0;
  Time = LastTime = 0;
  hurtAddTime = 0;
  IsPause = IsComboFull = IsOver = false;
  PosYMin = PosYMax = 0;
  EnemySpeedRatio = 1;
  mainCamera = nullptr;
  SitePos.clear();
  audioMixer = nullptr;
  loadTexture = nullptr;
  Combo = 0;
  CacheScore = Score = NowRank = GapScore = BestScore = 0;
  GapTime = LongTime = 0;
  DiamondAdd = 0;
}

engine::Camera* GameData::MainCamera() {
  if (engine::Camera* c = mainCamera) return c;
  return engine::Camera::Main();
}

void GameData::InitData() {
  Score = 0;
  Combo = 0;
  CacheScore = 0;
  Time = 0;
  GapTime = 0;
  GapScore = 0;
  DiamondAdd = 0;
  NowRank = 0;
  EnemySpeedRatio = 1;
  IsOver = false;

  PlayerData::InitData();

  SaveManager::Load(SaveKey::BestScore(), BestScore);
  SaveManager::Load(SaveKey::LongTime(), LongTime);

  if (Mode == GameMode::Timed) {
    Hp = -1;
    LastTime = ConstValue::LIMITTIME;
    hurtAddTime = ConstValue::LIMITTIMEHURT;
  } else {
    // Classic keeps LastTime and hurtAddTime as they were; it never reads them.
    Hp = ConstValue::MAXHP;
  }
}

// Call it while BestScore still holds the old best: 80 against 100 gives a gap of -20 and false,
// 100 gives 0 and false.
bool GameData::OverScore() {
  GapScore = Score - BestScore;
  return BestScore < Score;
}

bool GameData::OverTime() {
  GapTime = Time - LongTime;
  return LongTime < Time;
}
