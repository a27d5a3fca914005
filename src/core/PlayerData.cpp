#include "src/core/PlayerData.h"

#include "engine/core/App.h"
#include "src/core/State.h"

namespace {
const engine::RegisteredReset reset{&PlayerData::InitData};
}

void PlayerData::InitData() {
  globalSpeed = 1;
  revive = false;
  site = 3;
  ani = PlayerAni::Idle;
  target.Reset();
  // A new run drops the old states without their removal steps.
  stateList.clear();
  nowState.clear();
  StateEntity::ReleaseUnlisted();
}

StateEntity* PlayerData::GetState(const std::string& name) {
  for (StateEntity* s : stateList)
    if (s->Name() == name) return s;
  return nullptr;
}

StateEntity* PlayerData::GetState(const StateData* definition) {
  for (StateEntity* s : stateList)
    if (s->data == definition) return s;
  return nullptr;
}

void PlayerData::ClearState() {
  // Removal hooks may add or remove states of their own; exactly as many removals as there were
  // states at the start, always of the first entry.
  size_t n = stateList.size();
  for (size_t i = 0; i < n && !stateList.empty(); ++i) stateList.front()->Remove();
}
