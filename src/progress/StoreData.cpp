/*
 * Turns catalogue goods into owned goods, equipped goods and ability values, and keeps that state
 * in the save store. A good's line is its smallType without the last digit, and nowEquip holds at
 * most one good per line. Equip replaces that entry, and Behavior then copies the good's value
 * into the static field its line feeds. Buy records and equips the good first, then lets
 * ChangeDiamond take the price and write everything. Load has to rebuild allGood before it reads
 * saved names, because GetGood resolves them there.
 */
#include "src/progress/StoreData.h"

#include <algorithm>
#include <cstdint>

#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/progress/ProgressNotices.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SavedText.h"
#include "src/util/GameTool.h"

namespace {

const engine::RegisteredReset reset{&StoreData::Reset};

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// smallType as a number for sorting; authored small types are checked to be digits.
long long SmallTypeNumber(const GoodData* g) {
  long long n = 0;
  for (char c : g->smallType) {
    // One character that is not a digit makes the whole number 0, so such a good sorts to the
    // front.
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    // Stops long before overflow: n is at most 2^40 when the next digit is taken in, and ten times
    // that still fits in long long.
    if (n > (1LL << 40)) return n;
  }
  return n;
}

enum class ValueKind { None, Int, Float, Text };

ValueKind KindOf(const std::string& bigType) {
  // The line alone decides how the value text is read. SmallType "1002" is line "100" and holds an
  // int, while "10001" is line "1000" and holds text.
  if (bigType == "100" || bigType == "200" || bigType == "400") return ValueKind::Int;
  if (bigType == "300") return ValueKind::Float;
  if (bigType == "1000" || bigType == "2000" || bigType == "3000") return ValueKind::Text;
  return ValueKind::None;
}

bool Owned(const std::string& name) {
  return std::find(StoreData::canEquip.begin(), StoreData::canEquip.end(), name) != StoreData::canEquip.end();
}

const std::vector<GoodData*>& Catalogue() {
  // Static because the function returns a reference, which must outlive the call when there is no
  // controller.
  static const std::vector<GoodData*> none;
  if (!GameControl::Instance) {
    engine::Log::Warning("store: no global controller, so no goods");
    return none;
  }
  return GameControl::Instance->goods;
}

}  // namespace

// ---- GoodData ----

std::string GoodData::bigType() const { return smallType.empty() ? "" : smallType.substr(0, smallType.size() - 1); }

engine::AssetProblem GoodData::Check() const {
  if (type != GoodType::Grow && type != GoodType::Look) return {"type", "expected 0 (Grow) or 1 (Look)"};
  if (!AllDigits(smallType)) return {"smallType", "expected decimal digits"};
  // The length keeps the two types in separate lines: Grow "2003" belongs to "200", Look "20003"
  // to "2000". CanEquip relies on the same five digits to tell a look.
  const size_t want = type == GoodType::Grow ? 4 : 5;
  if (smallType.size() != want)
    return {"smallType", std::string(type == GoodType::Grow ? "a Grow" : "a Look") + " good needs " +
                             std::to_string(want) + " digits"};
  if (price < 0) return {"price", "must not be negative"};
  const std::string big = bigType();
  switch (KindOf(big)) {
    case ValueKind::Int: {
      int v = 0;
      if (!SaveManager::ParseInt(value, v)) return {"value", "line " + big + " needs a whole number"};
      break;
    }
    case ValueKind::Float: {
      float v = 0;
      if (!SaveManager::ParseFloat(value, v)) return {"value", "line " + big + " needs a number"};
      break;
    }
    case ValueKind::Text:
      if (big == "1000" && value != "P1" && value != "P2" && value != "P3")
        return {"value", "a role is one of P1, P2, P3"};
      break;
    case ValueKind::None:
      break;
  }
  // A name goes into the joined CANEQUIP and NOWEQUIP texts, and a look's value into TRAIL, ROLE
  // or MAP, so neither may hold a character that could pass for a separator or a line end.
  if (value.find_first_of("&|,\n\r") != std::string::npos) return {"value", "must not hold & | , or a line break"};
  if (Name.find_first_of("&|,\n\r") != std::string::npos) return {"name", "must not hold & | , or a line break"};
  if (nextLv) {
    if (type != GoodType::Grow) return {"nextLv", "only Grow goods have a next level"};
    if (nextLv->type != GoodType::Grow || nextLv->bigType() != big)
      return {"nextLv", "\"" + nextLv->Name + "\" is not a level of line " + big};
    // A chain must end.
    int steps = 0;
    // Counting steps also catches a loop further down that never returns to this good. A chain of
    // 1000 goods, this one included, still passes; the next step is refused.
    for (const GoodData* g = this; g; g = g->nextLv)
      if (++steps > 1000) return {"nextLv", "the levels loop back on themselves"};
  }
  // Compares with every other good, since a line may have only one free good. With two, Init would
  // equip the later one while the repair in Load takes the first in sorted order.
  for (const GoodData* other : engine::AssetDatabase::All<GoodData>()) {
    if (other == this) continue;
    if (other->smallType == smallType) return {"smallType", smallType + " is also the smallType of " + other->Name};
    if (price == 0 && other->price == 0 && other->bigType() == big)
      return {"price", "line " + big + " already has a free good, " + other->Name};
  }
  return {};
}

// Applies only this good's effect. If the value does not parse, the field keeps what an earlier
// good gave it. Only the memory changes; Load calls this again for each equipped good it accepts.
void GoodData::Behavior() const {
  const std::string big = bigType();
  switch (KindOf(big)) {
    case ValueKind::Int: {
      int v = 0;
      if (!SaveManager::ParseInt(value, v)) {
        engine::Log::Warning("good %s: value is not a whole number", Name.c_str());
        return;
      }
      if (big == "100") StoreData::DiamondMax = v;
      if (big == "200") StoreData::Crit = v;
      if (big == "400") StoreData::BombAdd = v;
      return;
    }
    case ValueKind::Float: {
      float v = 0;
      if (!SaveManager::ParseFloat(value, v)) {
        engine::Log::Warning("good %s: value is not a number", Name.c_str());
        return;
      }
      StoreData::ComboAdd = v;
      return;
    }
    case ValueKind::Text:
      if (big == "1000") StoreData::Role = value;
      if (big == "2000") StoreData::Map = value;
      if (big == "3000") StoreData::Trail = value;
      return;
    case ValueKind::None:
      return;
  }
}

bool GoodData::IsEquip() const {
  // The pointer leads into nowEquip, so it is used at once and not kept: adding a line may move
  // the entries.
  const std::string* eq = StoreData::Equipped(bigType());
  return eq && *eq == Name;
}

// Owning a Grow level is not enough, because levels are equipped by Buy; only looks, with their
// five digits, can be chosen afterwards.
bool GoodData::CanEquip() const { return Owned(Name) && smallType.size() == 5; }

bool GoodData::CanBuy() const { return StoreData::Diamond >= price && !Owned(Name); }

void GoodData::Buy() {
  // All or nothing: a good that cannot be paid changes nothing.
  if (!CanBuy()) {
    engine::Log::Warning("store: %s cannot be bought now; nothing changed", Name.c_str());
    return;
  }
  StoreData::canEquip.push_back(Name);
  // Equipped before the balance changes, so the one save of the purchase holds the new balance,
  // the good and its equipping together.
  Equip();
  // CanBuy has already shown that Diamond covers the price, so the clamp at 0 cannot swallow part
  // of it: 1000 with a price of 300 leaves 700.
  StoreData::ChangeDiamond(-price);
  ProgressNotices::ShowTip(GameTool::GetLanguage(63) + "\n" + GetAbout(), icon, 3);
}

void GoodData::Equip() {
  // Neither step saves. The new entry stays in memory until StoreData::Save runs, which Buy gets
  // through ChangeDiamond.
  StoreData::SetEquipped(bigType(), Name);
  Behavior();
}

std::string GoodData::GetAbout() const {
  return GameTool::GetLanguage(about, {"<size=110%><#000080>" + value + "</color></size>"});
}

// ---- StoreData ----

const std::string* StoreData::Equipped(const std::string& bigType) {
  for (auto& [big, name] : nowEquip)
    if (big == bigType) return &name;
  return nullptr;
}

void StoreData::SetEquipped(const std::string& bigType, const std::string& name) {
  // An existing line is overwritten in place, which keeps both the order of the lines and the rule
  // of one entry per line.
  for (auto& [big, n] : nowEquip)
    if (big == bigType) {
      n = name;
      return;
    }
  nowEquip.emplace_back(bigType, name);
}

void StoreData::Init() {
  // Goes through the controller's catalogue directly, so RefreshGoods need not have run. Behavior
  // is not called here; the ability values wait for Load.
  for (GoodData* g : Catalogue()) {
    if (g->price != 0) continue;
    canEquip.push_back(g->Name);
    SetEquipped(g->bigType(), g->Name);
  }
  Save();
}

void StoreData::Load() {
  // Must come first: with an empty allGood each saved equipped item would be dropped as unknown.
  // The two lists are cleared because the code below appends to them.
  RefreshGoods();
  canEquip.clear();
  nowEquip.clear();

  std::string diamond;
  SaveManager::Load("DIAMOND", diamond);
  // Missing and unreadable differ: no key means a balance of 0, while damaged text leaves the
  // current balance alone. A readable number is clamped, so 120000 becomes 99999 and -5 becomes 0.
  if (SaveManager::Contain("DIAMOND")) {
    int v = 0;
    if (SaveManager::ParseInt(diamond, v))
      Diamond = std::clamp(v, 0, DIAMOND_LIMIT);
    else
      engine::Log::Warning("store: saved DIAMOND is not a number; kept %d", int(Diamond));
  } else {
    Diamond = 0;
  }
  // These saved looks are only a starting point; Behavior overwrites them for each look line that
  // ends up with an equipped good.
  SaveManager::Load("TRAIL", Trail);
  SaveManager::Load("ROLE", Role);
  SaveManager::Load("MAP", Map);

  std::string owned;
  SaveManager::Load("CANEQUIP", owned);
  // Split gives one empty piece for an empty text, which would be counted and logged as a dropped
  // name.
  if (!owned.empty()) {
    int dropped = 0;
    // Names are not looked up in the catalogue, so a good that is no longer there stays owned.
    for (std::string& name : SavedText::Split(owned, ConstValue::SPLIT1)) {
      if (name.empty()) {
        ++dropped;
        continue;
      }
      canEquip.push_back(std::move(name));
    }
    if (dropped) engine::Log::Warning("store: dropped %d empty names from saved CANEQUIP", dropped);
  }

  std::string equipped;
  SaveManager::Load("NOWEQUIP", equipped);
  if (!equipped.empty()) {
    std::string dropped;
    for (const std::string& item : SavedText::Split(equipped, ConstValue::SPLIT1)) {
      auto parts = SavedText::Split(item, ConstValue::SPLIT2);
      // Anything but exactly two parts gives null, and the test below checks g first, so parts[0]
      // is read only when both parts exist.
      GoodData* g = parts.size() == 2 ? GetGood(parts[1]) : nullptr;
      // A good that left the catalogue, a broken item, a good filed under another line, or a
      // line named twice: the item goes, the others stay.
      if (!g || g->bigType() != parts[0] || Equipped(parts[0])) {
        dropped += (dropped.empty() ? "" : ", ") + item;
        continue;
      }
      SetEquipped(parts[0], parts[1]);
      g->Behavior();
    }
    if (!dropped.empty()) engine::Log::Warning("store: dropped saved NOWEQUIP items: %s", dropped.c_str());
  }

  // A line left without an equipped good (a damaged save, or a good gone from the catalogue)
  // would leave a run without a character or a map, and a Grow line the store could never offer
  // again: such a line goes back to its free base good.
  for (GoodData* g : allGood) {
    // Works line by line: once a free good is equipped here, Equipped answers for that line and
    // the remaining goods in it are skipped. The repair reaches the file with the next Save.
    if (g->price != 0 || Equipped(g->bigType())) continue;
    // The free good is often owned already, with only its equipping lost, so it is added only when
    // absent.
    if (std::find(canEquip.begin(), canEquip.end(), g->Name) == canEquip.end()) canEquip.push_back(g->Name);
    SetEquipped(g->bigType(), g->Name);
    g->Behavior();
    engine::Log::Warning("store: no saved good for line %s; using its free good %s", g->bigType().c_str(),
                         g->Name.c_str());
  }
}

void StoreData::Save() {
  SaveManager::Save("DIAMOND", int(Diamond));
  SaveManager::Save("TRAIL", Trail);
  SaveManager::Save("ROLE", Role);
  SaveManager::Save("MAP", Map);
  SaveManager::Save("CANEQUIP", SavedText::Join(canEquip, ConstValue::SPLIT1));
  std::vector<std::string> items;
  items.reserve(nowEquip.size());
  // Line first, then name: Load reads them back as parts[0] and parts[1].
  for (auto& [big, name] : nowEquip) items.push_back(big + ConstValue::SPLIT2 + name);
  SaveManager::Save("NOWEQUIP", SavedText::Join(items, ConstValue::SPLIT1));
  SaveManager::SaveAsset();
}

void StoreData::ChangeDiamond(int v) {
  if (v == 0) return;
  // The sum is made in 64 bits so that a large v cannot overflow before the clamp. 99990 plus 20
  // gives 99999, and 30 minus 50 gives 0.
  Diamond = std::int32_t(std::clamp<std::int64_t>(std::int64_t(Diamond) + v, 0, DIAMOND_LIMIT));
  // Raised after the balance is set, so listeners read the new value.
  EventManager::Do(GameEvent::Diamond);
  Save();
  const char* sound = v > 0 ? "Diamond" : "StoreBuy";
  if (GameControl::Instance)
    GameControl::Instance->AudioPlay("UI", sound, true);
  else
    engine::SoundManager::Play("UI", sound);
}

void StoreData::RefreshGoods() {
  // A copy, so sorting leaves the controller's own list in its order.
  allGood = Catalogue();
  // As numbers 1002 comes before 10001; as text it would come after. Goods with equal numbers keep
  // their catalogue order.
  std::stable_sort(allGood.begin(), allGood.end(),
                   [](const GoodData* a, const GoodData* b) { return SmallTypeNumber(a) < SmallTypeNumber(b); });
}

bool StoreData::CanBuy() {
  return std::any_of(allGood.begin(), allGood.end(), [](const GoodData* g) { return g->CanBuy(); });
}

std::vector<GoodData*> StoreData::GetGoods(GoodType gt) {
  std::vector<GoodData*> out;
  for (GoodData* g : allGood) {
    if (g->type != gt) continue;
    if (gt == GoodType::Look) {
      out.push_back(g);
      continue;
    }
    // Only the equipped level speaks for its line, which gives at most two entries. A level with
    // value "0" shows just its successor; a last level shows just itself.
    if (!g->IsEquip()) continue;
    if (g->value != "0") out.push_back(g);
    if (g->nextLv) out.push_back(g->nextLv);
  }
  return out;
}

GoodData* StoreData::GetGood(const std::string& name) {
  for (GoodData* g : allGood)
    if (g->Name == name) return g;
  return nullptr;
}

void StoreData::Reset() {
  Diamond = DiamondMax = Crit = BombAdd = 0;
  ComboAdd = 0;
  Trail.clear();
  Role.clear();
  Map.clear();
  canEquip.clear();
  nowEquip.clear();
  allGood.clear();
}
