/*
 * Keeps a listener list per event. Subscribing or adding creates the list; raising, removing and
 * counting only look it up, so they leave HasEntry unchanged.
 */
#include "src/core/EventManager.h"

#include "engine/core/App.h"

// Built on first use, so it is ready even for a caller running during static initialisation.
std::unordered_map<GameEvent, EventManager::List>& EventManager::allEvent() {
  static std::unordered_map<GameEvent, List> events;
  return events;
}

engine::Subscription EventManager::Subscribe(GameEvent e, const EventCallback& action) {
  return allEvent()[e].Subscribe(action);
}

void EventManager::Add(GameEvent e, const EventCallback& action) { allEvent()[e].Add(action); }

void EventManager::Remove(GameEvent e, const EventCallback& action) {
  auto found = allEvent().find(e);
  if (found == allEvent().end()) return;
  found->second.RemoveLast([&](const EventCallback& c) { return c == action; });
}

void EventManager::Do(GameEvent e, const void*) {
  auto found = allEvent().find(e);
  if (found == allEvent().end()) return;
  found->second.ForEachAsFound([](const EventCallback& action) { action(); });
}

bool EventManager::HasEntry(GameEvent e) { return allEvent().contains(e); }

int EventManager::Count(GameEvent e) {
  auto found = allEvent().find(e);
  return found == allEvent().end() ? 0 : found->second.Count();
}

namespace {
const engine::RegisteredReset reset{&EventManager::Clear};
}

// Drops the entries themselves, so HasEntry turns false again, whereas Remove leaves an empty list
// behind.
void EventManager::Clear() { allEvent().clear(); }
