#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "src/core/GameTypes.h"

namespace engine {
class Camera;
class Sprite;
class AudioMixer;
}  // namespace engine
class LanguageData;

// The run and its results, shared by every part of the game for the whole process.
struct GameData {
  static inline GameMode Mode = GameMode::Classic;
  static inline GameState State = GameState::Logo;
  // The holders below reach objects owned elsewhere (a scene's camera, loaded assets): they are
  // weak and read as null once their object is gone.
  static inline engine::Weak<const LanguageData> language;

  static inline std::int32_t Hp = 0;
  static inline float Time = 0;        // run clock, scaled seconds since the level began
  static inline float LastTime = 0;    // Timed: seconds left
  static inline std::int32_t hurtAddTime = 0;
  static inline bool IsPause = false;
  static inline bool IsComboFull = false;
  // The run has ended and its results are recorded: strikes no longer score, until the next run.
  static inline bool IsOver = false;
  static inline float PosYMin = 0;
  static inline float PosYMax = 0;
  static inline float EnemySpeedRatio = 1;

  // The camera of the current scene, set by its scene script.
  static inline engine::Weak<engine::Camera> mainCamera;
  static inline std::vector<engine::Vec2> SitePos;
  // Handle of the mixer whose exposed parameters set music volume and pitch.
  static inline engine::Weak<engine::AudioMixer> audioMixer;
  static inline engine::Weak<const engine::Sprite> loadTexture;

  static inline float Combo = 0;
  static inline std::int32_t CacheScore = 0;
  static inline std::int32_t Score = 0;
  static inline std::int32_t NowRank = 0;
  static inline std::int32_t GapScore = 0;
  static inline std::int32_t BestScore = 0;
  static inline float GapTime = 0;
  static inline float LongTime = 0;
  static inline std::int32_t DiamondAdd = 0;

  // The current scene's camera, else the engine's first camera (a scene without a scene script).
  static engine::Camera* MainCamera();

  // Resets the run values at the start of a run and reads the mode's bests from the save store.
  static void InitData();
  // Every value back at its start (App::Reset does it, for tests).
  static void Reset();
  // Sets GapScore; true when the run beat the best score (a tie is not a new best).
  static bool OverScore();
  // Sets GapTime; true when the run beat the longest time.
  static bool OverTime();
};
