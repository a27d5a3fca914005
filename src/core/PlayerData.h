#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "src/core/GameTypes.h"

class EnemyEntity;
class StateEntity;
class StateData;

// The player character's shared state.
struct PlayerData {
  static inline float globalSpeed = 1;
  static inline float downSpeed = 0;
  static inline PlayerAni ani = PlayerAni::Idle;
  static inline engine::Weak<EnemyEntity> target;  // the enemy struck last
  static inline std::int32_t site = 3;
  static inline bool revive = false;
  // Active timed states, in the order they were added (see StateEntity for who owns them).
  static inline std::vector<StateEntity*> stateList;
  // Names of the active states, one entry per active state.
  static inline std::vector<std::string> nowState;

  static void InitData();
  // First active state whose definition is named `name`, or null.
  static StateEntity* GetState(const std::string& name);
  // First active state made from that very definition, or null.
  static StateEntity* GetState(const StateData* definition);
  // Ends every active state through its own removal, so that its effects go away.
  static void ClearState();
};
