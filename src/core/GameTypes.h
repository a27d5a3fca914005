#pragma once
#include <cstdint>

// Small enumerations shared by the whole game. Their numbers are stored in save keys and compared
// in code, so they never change.

enum class GameState : std::int32_t { Logo = 0, Login = 1, Game = 2, GameOver = 3, Test = 4 };

enum class GameMode : std::int32_t { Classic = 0, Timed = 1 };

enum class PlayerAni : std::int32_t { Idle = 0, Up = 1, Down = 2 };

enum class ResourceType : std::int32_t { Player = 0, Enemy = 1, Effect = 2 };

// The mode's own name, also the name of per-mode child objects ("Classic", "Timed").
constexpr const char* ToString(GameMode mode) {
  switch (mode) {
    case GameMode::Classic: return "Classic";
    case GameMode::Timed: return "Timed";
  }
  return "";
}
