#pragma once
#include <cstdint>

// Identifiers of the game's event bus: small positive values are run phases, negative values the
// per-action events. The numbers are fixed.
enum class GameEvent : std::int32_t {
  Again = 1,
  GameStart = 2,
  GameOver = 3,
  LvUp = 4,
  GuildStart = 5,
  GuildEnd = 6,
  Up = -1,
  Down = -2,
  Left = -3,
  Right = -4,
  Hurt = -5,
  Attack = -6,
  HP = -7,
  Setting = -8,
  Language = -9,
  Diamond = -10,
  ReadyAD = -11,
  TaskReset = -12,
};
