/*
 * Remembers in one shared record which screens cover the overlay's task panel and whether the
 * panel was up before them, and starts afresh when the active scene is no longer the one recorded.
 */
#include "src/screens/OverlayCover.h"

#include <algorithm>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "src/screens/MessageCanvas.h"

namespace {

struct Covered {
  const engine::Scene* scene = nullptr;  // where the panel was put aside (a load hides it anyway)
  bool panelWasUp = false;
  std::vector<const void*> screens;      // the screens up in that scene
};
Covered& State() {
  static Covered c;
  return c;
}

engine::Node* Panel() {
  MessageCanvas* m = MessageCanvas::Instance;
  return m && m->taskRoot ? m->taskRoot->GetNode() : nullptr;
}

}  // namespace

void OverlayCover::Cover(const void* screen) {
  Covered& c = State();
  if (c.scene != &engine::SceneManager::Active()) c = Covered{&engine::SceneManager::Active(), false, {}};
  if (std::find(c.screens.begin(), c.screens.end(), screen) == c.screens.end()) c.screens.push_back(screen);
  engine::Node* panel = Panel();
  if (panel && panel->ActiveSelf()) {
    panel->SetActive(false);
    // Raised here but not lowered otherwise: with two screens open, the second finds the panel
    // already hidden, and what the first one noted must last until both have closed.
    c.panelWasUp = true;
  }
}

void OverlayCover::Uncover(const void* screen) {
  Covered& c = State();
  if (c.scene != &engine::SceneManager::Active()) {
    c = Covered{};
    return;
  }
  std::erase(c.screens, screen);
  if (!c.screens.empty()) return;
  if (engine::Node* panel = Panel(); panel && c.panelWasUp) panel->SetActive(true);
  c.panelWasUp = false;
}
