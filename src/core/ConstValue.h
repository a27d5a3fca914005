/*
 * Gathers tuning numbers, separators and names as constants that need no instance.
 * GameData::InitData takes a run's starting values from here, and GameControl checks its task
 * table against TASK_COUNT.
 */
#pragma once
#include <cstdint>
#include <string>

// Fixed numbers and names of the game.
struct ConstValue {
  // A Classic run starts with this Hp; Timed doesn't use it for its start.
  static constexpr std::int32_t MAXHP = 3;
  // Seconds on the clock when a Timed run starts, copied to GameData::LastTime.
  static constexpr std::int32_t LIMITTIME = 60;
  // The sign is part of the value: a Timed run copies -5 unchanged to GameData::hurtAddTime.
  static constexpr std::int32_t LIMITTIMEHURT = -5;
  static constexpr std::int32_t REVIVE_HP = 2;
  static constexpr std::int32_t REVIVE_TIME = 30;
  static constexpr std::int32_t REVIVE_COST = 50;
  // Also the least number of task definitions GameControl accepts: 2 fail its table check, 3 pass.
  static constexpr std::int32_t TASK_COUNT = 3;
  static constexpr std::int32_t TASK_AWARD = 30;
  static constexpr std::int32_t LOOT_REWARD = 50;
  // Written out, not computed from LOOT_REWARD, so changing one leaves the other as it is.
  static constexpr std::int32_t LOOT_REWARDDOUBLE = 100;
  static constexpr float DOWNSPEED = 2.0f;
  static constexpr float DOWNSPEEDMAX = 10.0f;
  static constexpr float DOWNSPEEDDELTA = 0.05f;
  static constexpr float UPMOVE = 1.5f;
  static constexpr float DOWNGOD = 0.2f;
  static constexpr std::int32_t TIME_LEVELUP = 10;
  static constexpr float ENEMY_DOWNOFFSET = 2.0f;
  static constexpr float COMBO_ADD = 0.4f;
  static constexpr float COMBO_ADDTIME = 0.5f;
  static constexpr float MUSIC_NORMAL = -5.0f;
  static constexpr float MUSIC_DOWN = -20.0f;
  static constexpr float MUSIC_MUTE = -80.0f;
  static constexpr float AUDIO_NORMAL = 0.0f;
  static constexpr float AUDIO_MUTE = -80.0f;
  static constexpr std::int32_t LOOT_MAX = 5;
  static constexpr std::int32_t LOOT_LAST = 240;

  // Separators: the comma belongs to the save file; values that hold lists use the others.
  static constexpr char SPLIT0 = ',';
  static constexpr char SPLIT1 = '&';
  static constexpr char SPLIT2 = '|';
  static constexpr char SPLIT3 = '@';

  static inline const std::string STATE_SHINE = "闪耀";
  static inline const std::string STATE_SHIELD = "护盾";
  static inline const std::string SPRITE_LOOT = "图标_礼物";
  static inline const std::string SPRITE_TIME = "图标_时间";
  static inline const std::string SPRITE_LIFE = "图标_竹子";
  static inline const std::string SPRITE_DIAMOND = "图标_钻石";
  static inline const std::string SPRITE_SETTING = "图标_设置";

  static constexpr std::int32_t LAYER_SKILL = 7;
  static constexpr std::int32_t LAYER_ENEMY = 9;
};
