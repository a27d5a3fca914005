#pragma once
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {
class Animator;
class SoundData;
}  // namespace engine

// An authored enemy group: which enemies, in which formation, when and how often.
class EnemyGroup : public engine::Asset {
 public:
  float speedAdd = 1;
  bool speedRange = false;
  bool bornRange = false;
  std::vector<std::string> enemyName;
  std::vector<int> enemyWeight;
  bool longStart = false;
  float startTimeMin = 0, startTimeMax = 0;
  bool loop = false;
  bool longLoop = false;
  float loopTimeMin = 0, loopTimeMax = 0;
  bool follow = false;
  bool followOffset = false;
  bool team = false;
  float teamInterval = 0.5f;
  bool line = false;
  float lineInterval = 0;
  bool lineRandomTurn = false;
  int lineSpace = 0;
  bool sequence = false;
  float sequenceInterval = 0;
  bool sequenceRandomTurn = false;
  bool random = false;
  float randomRange = 1;

  void Fields(engine::FieldVisitor& f) override;
  // What the spawner relies on: a weight per name, a positive weight to draw, gaps within the six
  // sites, delays that make sense.
  engine::AssetProblem Check() const override;
};

// An authored level definition.
class LevelData : public engine::Asset {
 public:
  int time = 30;
  std::vector<EnemyGroup*> enemyGroups;
  int languageID = -1;  // the name the player reads, from the language tables; -1: the asset's name
  std::string Title() const;
  static inline LevelData* Now = nullptr;
  static inline float NextTime = 0;
  static void SetNowLevel(LevelData* lv);

  void Fields(engine::FieldVisitor& f) override;
  engine::AssetProblem Check() const override;
};

// One level object of a mode's level tree.
class LevelGroupEntity : public engine::Component {
 public:
  static inline LevelGroupEntity* Instance = nullptr;
  std::vector<EnemyGroup*> groups;
  std::vector<LevelData*> chooseLvs;
  bool isForever = false;
  engine::Weak<engine::Node> nextLv;  // a sibling level
  bool isLevelUp = false;

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void StartLevel();
  void NextLevel();
  void StartGroup(EnemyGroup* group);
  int GetSite(const EnemyGroup* group) const;
  std::string GetRandomEnemy(const EnemyGroup* group) const;

  // The five formations.
  void NormalFormation(const EnemyGroup* group);
  void TeamFormation(const EnemyGroup* group);
  void LineFormation(const EnemyGroup* group);
  void SequenceFormation(const EnemyGroup* group);
  void RandomFormation(const EnemyGroup* group);
};

// The level root of one mode ("Classic" or "Timed").
class LevelEntity : public engine::Component {
 public:
  static inline LevelEntity* Instance = nullptr;
  engine::Node* startLv = nullptr;
  engine::Node* foreverLv = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void Begin();
  void End();
  void Clear();

 private:
  bool beginning_ = false;
};

// The active map look: reacts to run start, run end and level-ups.
class MapEntity : public engine::Component {
 public:
  static inline MapEntity* Instance = nullptr;
  engine::Animator* ani = nullptr;
  engine::Node* effect = nullptr;
  engine::Node* sound = nullptr;
  engine::SoundData* levelUpSound = nullptr;  // played with the level-up effect

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;

  void LevelUp();
  // Run start and run end (event handlers).
  void OnGameStart();
  void OnGameOver();

 private:
  // The map's opening state: its animation from the start, no level-up effect, ambient sound on.
  void Restore();
};
