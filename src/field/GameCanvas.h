#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class StateEntity;

// The in-game HUD: combo and score, lives, clock and countdown, level label, daily tasks, control
// layouts, the resume overlay, the time-up banner and the state slots. It also sets the field's
// vertical extent and starts the scene's first run. (Its authored fields are declared by its
// implementation.)
class GameCanvas : public engine::Component {
 public:
  static inline GameCanvas* Instance = nullptr;

  // Run start and lifecycle.
  void Init();
  // Lives, level, tasks, controls, time.
  void RefreshHP();
  void RefreshLv();
  void ShowMask(std::function<void()> e);
  void Pause();
  bool ShowTask();
  void InitHandle();
  void RefreshHandle();
  void InitTime();
  void RefreshTime();
  void ChangeTime(int v);
  void ShowTimeEnd();
  // States.
  void AddState(StateEntity* se);
  void RemoveState(StateEntity* se);
  void RefreshState();
  void ShowText(const std::string& n, engine::Color c);
  // Combo and score.
  void InitCombo();
  void AddCombo();
  void ComboData();
  void RefreshCombo();
  void RemoveCombo();
  void InitScore();
  void RefreshScore();
  void ShowScore(bool isCrit, int score);
  void RefreshTotalScore();
  void RefreshRank();
};
