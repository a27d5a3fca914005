#pragma once
#include <cstdint>
#include <string>

// The player's settings, kept in the save store.
struct SettingData {
  static inline std::string Setting_Name;          // name + '@' + a unique number; empty until chosen
  static inline bool Setting_Music = true;
  static inline bool Setting_Audio = true;
  static inline bool Setting_Time = true;           // show the run clock on the HUD
  static inline bool Setting_VFX = true;
  static inline bool Setting_Shake = false;         // vibrate when hurt
  static inline std::int32_t Setting_Handle = 1;    // control scheme 1..4 (1 = swipes)
  static inline std::int32_t Setting_Langage = -1;  // language table index; -1 = not chosen yet
  static inline float Setting_Sensitivity = 0;      // swipe sensitivity 0..1
  // The keyboard's keys are KeyBindings', saved here as "SET_KEYS".

  // First start: the defaults that differ from the process-start values, then Save().
  static void Init();
  // Every setting from the save store.
  static void Load();
  // Every setting into the save store, then the save file.
  static void Save();

  // Back to the process-start values (tests).
  static void Reset();
};
