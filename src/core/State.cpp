#include "src/core/State.h"

#include <algorithm>

#include "src/core/PlayerData.h"

namespace {
std::vector<std::unique_ptr<StateEntity>>& Store() {
  static std::vector<std::unique_ptr<StateEntity>> store;
  return store;
}
const std::string EMPTY_NAME;
}  // namespace

StateEntity::StateEntity(const StateData* d) : data(d), lastTime(d ? d->lastTime : 0) {}

StateEntity* StateEntity::Create(const StateData* data) {
  Store().push_back(std::unique_ptr<StateEntity>(new StateEntity(data)));
  return Store().back().get();
}

const std::string& StateEntity::Name() const { return data ? data->Name : EMPTY_NAME; }

void StateEntity::Add() {
  PlayerData::stateList.push_back(this);
  PlayerData::nowState.push_back(Name());
}

void StateEntity::Remove() {
  if (OnRemove) OnRemove();
  auto& list = PlayerData::stateList;
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
  auto& names = PlayerData::nowState;
  if (auto it = std::find(names.begin(), names.end(), Name()); it != names.end()) names.erase(it);
}

void StateEntity::ReleaseUnlisted() {
  auto& store = Store();
  const auto& listed = PlayerData::stateList;
  std::erase_if(store, [&](const std::unique_ptr<StateEntity>& s) {
    return std::find(listed.begin(), listed.end(), s.get()) == listed.end();
  });
}

size_t StateEntity::StoredCount() { return Store().size(); }
