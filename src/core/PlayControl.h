#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

struct SDL_Surface;
class LevelEntity;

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

  // The field's parts: another root of the scene, so held weakly (roots go one by one when the
  // scene unloads).
  engine::Weak<engine::Node> enemyRoot;
  std::vector<engine::Weak<engine::Node>> enemyBornPos;
  engine::Weak<engine::Node> playerRoot;
  engine::Weak<engine::Node> levelRoot;
  engine::Weak<engine::Node> mapRoot;
  std::vector<SkillInterface*> skillAD;
  float fixedDeltaTime = 0.02f;
  bool isBegin = false;
  engine::Weak<engine::Node> aroundRoot;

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

  // The UI events the run sends. The tutorial listens for GUILD_EVENT by name and takes over the
  // first Classic run; with no such listener the flag is stored and the run goes on to LevelBegin.
  static constexpr const char* GUILD_EVENT = "OpenGuild";
  static constexpr const char* RESULT_EVENT = "OpenResult";
  // The last game over's picture of the field without the user interface (RGB24), for sharing
  // from the result screen; null until a run has ended.
  static inline std::shared_ptr<SDL_Surface> saveTexture;

 private:
  void OpenGuild();
  void BeginLevel();
  LevelEntity* ModeLevel() const;
  void TriggerRandomSkill();
  // The countdown change through the HUD, which also shows it.
  void ChangeTime(int v);
  // The HUD's 3 s resume countdown, which unpauses the run when it ends.
  void ShowResumeMask();
  // Takes away the shine the revive video gave, if it is still on.
  void EndVideoShine();
  engine::Node* PlaceEffect(const std::string& name, engine::Node* parent, engine::Vec3 local);

  engine::Weak<LevelEntity> runningLevel_;  // the level this controller began last
  bool videoShine_ = false;                 // the revive video's shine is on
};
