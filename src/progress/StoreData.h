#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/progress/GoodData.h"

// The diamond balance, the goods owned and equipped, and what the equipped goods give the game.
// The ability values and look names are never saved: Load recomputes them from the equipped goods.
struct StoreData {
  static constexpr std::int32_t DIAMOND_LIMIT = 99999;

  static inline std::int32_t Diamond = 0;     // always within 0..DIAMOND_LIMIT
  static inline std::int32_t DiamondMax = 0;  // line "100"
  static inline std::int32_t Crit = 0;        // line "200", percent
  static inline std::int32_t BombAdd = 0;     // line "400", percent
  static inline float ComboAdd = 0;           // line "300", seconds
  static inline std::string Trail;            // line "3000"; empty: no trail
  static inline std::string Role;             // line "1000"
  static inline std::string Map;              // line "2000"

  // Owned goods by name, in the order acquired.
  static inline std::vector<std::string> canEquip;
  // Big type -> name of the equipped good, in the order the big types were first added.
  static inline std::vector<std::pair<std::string, std::string>> nowEquip;
  // The catalogue sorted by smallType as a number.
  static inline std::vector<GoodData*> allGood;

  // First start: owns and equips the free goods, then Save().
  static void Init();
  static void Load();
  // The six keys, then the save file.
  static void Save();
  // Adds v (negative to spend), clamped; announces, saves and plays a sound. 0 does nothing.
  static void ChangeDiamond(int v);
  static void RefreshGoods();
  // Whether any good of the catalogue can be bought now.
  static bool CanBuy();
  // What the store page of `gt` lists: every look; of each Grow line the level in force (unless
  // it gives nothing) and the next level.
  static std::vector<GoodData*> GetGoods(GoodType gt);
  static GoodData* GetGood(const std::string& name);

  // nowEquip lookups: the equipped good's name of a line, or null.
  static const std::string* Equipped(const std::string& bigType);
  static void SetEquipped(const std::string& bigType, const std::string& name);

  // Back to the process-start values (tests).
  static void Reset();
};
