#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// A support skill offered before a level.
class SkillInterface {
 public:
  virtual ~SkillInterface() = default;
  virtual void OnTrigger() = 0;
};

// The controller of the game scene: starts runs, keeps the run clock and the Timed countdown on the
// fixed step, judges hurts, pauses and changes the game speed, places enemies and skill effects,
// and ends runs (game over, revive offer, results).
class PlayControl : public engine::Component {
 public:
  static inline PlayControl* Instance = nullptr;

  engine::Node* enemyRoot = nullptr;
  std::vector<engine::Node*> enemyBornPos;
  engine::Node* playerRoot = nullptr;
  engine::Node* levelRoot = nullptr;
  engine::Node* mapRoot = nullptr;
  std::vector<SkillInterface*> skillAD;
  float fixedDeltaTime = 0.02f;
  bool isBegin = false;
  engine::Node* aroundRoot = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  void GameStart(bool again);
  void LevelBegin();
  void LevelBeginSure();
  void HurtJudge();
  void Pause(bool b, bool scale);
  void GameSpeed(float v);
  void CreateMap();
  void CreatePlayer();
  void CreateEnemy(const std::string& name, float speed, int site, float downOffset);
  void CreateEnemy(const std::vector<std::string>& names, float speed, int site, float interval);
  engine::Node* CreateAroundEffect(const std::string& name, float dis);
  engine::Node* CreateFollowEffect(const std::string& name);

  void GameOver();
  void Revive();
  void GameOverSure();
  engine::Routine ScreenShot();
  engine::Routine UpdateScore();
};
