#include "src/core/EventManager.h"

std::unordered_map<GameEvent, std::shared_ptr<const EventManager::List>>& EventManager::allEvent() {
  static std::unordered_map<GameEvent, std::shared_ptr<const List>> events;
  return events;
}

// A raise holds its own reference to the list it runs. When nobody else holds it (no raise is
// under way), the list is changed in place, reusing its room: pooled objects register and
// unregister as they come and go, and that must not allocate every time.
void EventManager::Add(GameEvent e, const EventCallback& action) {
  auto& slot = allEvent()[e];
  if (slot && slot.use_count() == 1) {
    const_cast<List&>(*slot).push_back(action);
    return;
  }
  auto next = slot ? std::make_shared<List>(*slot) : std::make_shared<List>();
  next->push_back(action);
  slot = std::move(next);
}

void EventManager::Remove(GameEvent e, const EventCallback& action) {
  auto found = allEvent().find(e);
  if (found == allEvent().end() || !found->second) return;
  const List& old = *found->second;
  for (size_t i = old.size(); i-- > 0;) {
    if (old[i] == action) {
      if (found->second.use_count() == 1) {
        List& own = const_cast<List&>(old);
        own.erase(own.begin() + std::ptrdiff_t(i));
        return;
      }
      auto next = std::make_shared<List>(old);
      next->erase(next->begin() + std::ptrdiff_t(i));
      found->second = std::move(next);
      return;
    }
  }
}

void EventManager::Do(GameEvent e, const void*) {
  auto found = allEvent().find(e);
  if (found == allEvent().end()) return;
  // Holding the list keeps it alive and unchanged for this raise, whatever the listeners do.
  std::shared_ptr<const List> list = found->second;
  if (!list) return;
  for (const EventCallback& action : *list) action();
}

bool EventManager::HasEntry(GameEvent e) { return allEvent().contains(e); }

int EventManager::Count(GameEvent e) {
  auto found = allEvent().find(e);
  return found == allEvent().end() || !found->second ? 0 : int(found->second->size());
}

void EventManager::Clear() { allEvent().clear(); }
