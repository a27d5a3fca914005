#include "src/screens/TempResult.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/progress/DailyData.h"
#include "src/util/GameTool.h"

void TempResult::Fields(engine::FieldVisitor& f) {
  f("scoreLabel", scoreLabel);
  f("timeLabel", timeLabel);
  f("rankLabel", rankLabel);
  f("againButton", againButton);
}

void TempResult::Awake() {
  if (againButton) againButton->SetClickHandler([this] { Again(); });
}

// The view's node is shown each time the run ends.
void TempResult::OnEnable() {
  GameData::State = GameState::GameOver;
  // The run's task progress is kept with the daily data.
  DailyData::Save();
  Refresh();
}

void TempResult::Refresh() {
  if (scoreLabel) scoreLabel->SetText(std::to_string(GameData::Score));
  if (timeLabel) timeLabel->SetText(GameTool::GetFormatTime1(GameData::Time) + "s");
  if (rankLabel) rankLabel->SetText(GameData::NowRank != 0 ? std::to_string(GameData::NowRank) : "X");
}

void TempResult::Again() {
  if (auto* view = GetComponent<engine::View>()) view->Hide();
  // The states still running end through their own removal, so their effects go too.
  PlayerData::ClearState();
  EventManager::Do(GameEvent::Again);
  if (PlayControl::Instance) PlayControl::Instance->GameStart(true);
}
