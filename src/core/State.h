#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

// Definition of a timed or stacking player state. Its asset name is the state's name.
class StateData : public engine::Asset {
 public:
  std::string icon;
  float lastTime = 0;  // 0 or less: untimed, stacking
  int languageID = 0;
  int aboutID = 0;
  engine::Color textColor;
  float effectValue1 = 0;

  void Fields(engine::FieldVisitor& f) override {
    f("icon", icon);
    f("lastTime", lastTime);
    f("languageID", languageID);
    f("aboutID", aboutID);
    f("textColor", textColor);
    f("effectValue1", effectValue1);
  }
};

// One active state of the player, listed in PlayerData::stateList.
//
// Entities are made with Create and owned by a process-wide store, not by the lists: a removed
// state may still be reached for a moment (its HUD slot shrinking away), so it is only freed when
// the next run starts (PlayerData::InitData). Code that may outlive that keeps an
// engine::Weak<StateEntity>.
class StateEntity : public engine::Object {
 public:
  const StateData* data = nullptr;
  float lastTime = 0;
  std::function<void()> OnRemove;
  int layer = 1;
  // The HUD slot showing it; weak, as the HUD goes with its scene while entities stay stored.
  engine::Weak<engine::Node> bindUI;
  engine::Weak<engine::Text> timeLabel;

  // A new state (layer 1, the definition's full time). A definition with a tip text shows it on
  // the message overlay for 3 seconds with the state's icon.
  static StateEntity* Create(const StateData* data);

  // Announces the state, lists it (appended to PlayerData::stateList and its name to
  // PlayerData::nowState) and gives it a HUD slot.
  void Add();
  // Renews a running state: announced again, full time again, its slot punched.
  void Reset();
  // Restacks: announced again, v added to the layer count; at 0 layers the state is removed.
  void ChangeLayer(int v);
  // The floating announcement next to the player, in the state's colour.
  void ShowTip();
  // Runs OnRemove, takes the state out of stateList and one occurrence of its name out of
  // nowState, then lets its HUD slot shrink away.
  void Remove();
  const std::string& Name() const;

  // Frees every stored entity that is no longer listed in PlayerData::stateList.
  static void ReleaseUnlisted();
  static size_t StoredCount();

 private:
  explicit StateEntity(const StateData* d);
};
