/*
 * Carries a player state from creation to release. Create puts the entity in a store that owns it,
 * Add lists it and asks the HUD for a slot, and Reset and ChangeLayer renew or restack it. Remove
 * only unlists it, so pointers to it stay valid until ReleaseUnlisted frees whatever has left
 * stateList.
 */
#include "src/core/State.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "src/core/PlayerData.h"
#include "src/field/GameCanvas.h"
#include "src/progress/ProgressNotices.h"
#include "src/util/GameTool.h"

namespace {
std::vector<std::unique_ptr<StateEntity>>& Store() {
  static std::vector<std::unique_ptr<StateEntity>> store;
  return store;
}
// Name returns a reference, so a state without a definition needs a string that outlives the call.
const std::string EMPTY_NAME;
constexpr float TIP_TIME = 3;
}  // namespace

StateEntity::StateEntity(const StateData* d) : data(d), lastTime(d ? d->lastTime : 0) {
  if (d && d->aboutID != 0) ProgressNotices::ShowTip(GameTool::GetLanguage(d->aboutID), d->icon, TIP_TIME);
}

StateEntity* StateEntity::Create(const StateData* data) {
  Store().push_back(std::unique_ptr<StateEntity>(new StateEntity(data)));
  return Store().back().get();
}

const std::string& StateEntity::Name() const { return data ? data->Name : EMPTY_NAME; }

void StateEntity::Add() {
  ShowTip();
  PlayerData::stateList.push_back(this);
  PlayerData::nowState.push_back(Name());
  if (GameCanvas::Instance) GameCanvas::Instance->AddState(this);
}

void StateEntity::Reset() {
  ShowTip();
  lastTime = data ? data->lastTime : 0;
  if (bindUI) {
    // A slot still growing in from scale 0 jumps to its end first, so the punch starts from full
    // size.
    engine::Tweens::Complete(bindUI);
    engine::Tweens::PunchScale(bindUI, {0.2f, 0.2f, 0.2f}, 0.4f, 10, 1);
  }
}

void StateEntity::ChangeLayer(int v) {
  ShowTip();
  layer += v;
  if (layer == 0) Remove();
}

void StateEntity::ShowTip() {
  if (data && GameCanvas::Instance) GameCanvas::Instance->ShowText(GameTool::GetLanguage(data->languageID), data->textColor);
}

void StateEntity::Remove() {
  // The callback runs while the state is still in both lists.
  if (OnRemove) OnRemove();
  auto& list = PlayerData::stateList;
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
  auto& names = PlayerData::nowState;
  // Two entities of one definition enter the name twice; erasing a single entry keeps the other's.
  if (auto it = std::find(names.begin(), names.end(), Name()); it != names.end()) names.erase(it);
  if (GameCanvas::Instance) GameCanvas::Instance->RemoveState(this);
}

void StateEntity::ReleaseUnlisted() {
  auto& store = Store();
  const auto& listed = PlayerData::stateList;
  std::erase_if(store, [&](const std::unique_ptr<StateEntity>& s) {
    return std::find(listed.begin(), listed.end(), s.get()) == listed.end();
  });
}

size_t StateEntity::StoredCount() { return Store().size(); }
