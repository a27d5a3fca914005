#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"

// Which store page lists a good; the number is the page index.
enum class GoodType : std::int32_t { Grow = 0, Look = 1 };

// One good of the store's catalogue. Its asset name is its identity in saved values.
//
// smallType is all digits: all but its last character are the good's big type (its line), the
// last character its level or variant. Grow lines ("100" diamond cap, "200" critical chance,
// "300" combo window, "400" blast size) have four-character small types and chain their levels
// through nextLv; Look lines ("1000" role, "2000" map, "3000" trail) have five.
class GoodData : public engine::Asset {
 public:
  GoodType type = GoodType::Grow;
  std::string smallType;
  std::int32_t about = 0;  // text id of the description; takes the marked-up value as {0}
  std::string icon;        // sprite name
  std::int32_t price = 0;  // 0: owned and equipped from the first start
  std::string value;
  GoodData* nextLv = nullptr;

  void Fields(engine::FieldVisitor& f) override {
    f("type", type);
    f("smallType", smallType);
    f("about", about);
    f("icon", icon);
    f("price", price);
    f("value", value);
    f("nextLv", nextLv);
  }
  engine::AssetProblem Check() const override;

  std::string bigType() const;
  // Applies the value to the StoreData field of the good's line.
  void Behavior() const;
  bool IsEquip() const;
  // Owned and a Look good (only looks are equipped from the store).
  bool CanEquip() const;
  bool CanBuy() const;
  // Owns, equips and pays (one save holds all three), then shows the purchase tip. Does nothing
  // when CanBuy does not hold.
  void Buy();
  void Equip();
  // The localised description with the value in larger navy text.
  std::string GetAbout() const;
};
