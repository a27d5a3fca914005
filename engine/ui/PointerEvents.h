#pragma once
#include "engine/core/Math.h"

namespace engine {

class Node;

// One pointer (a finger, or the mouse) as the UI sees it.
struct PointerEvent {
  int pointerId = 0;
  Vec2 position;       // screen pixels, origin bottom-left
  Vec2 delta;          // since the previous frame
  Vec2 pressPosition;  // where the press began
  float scroll = 0;    // wheel steps (scroll events)
  Node* hitNode = nullptr;  // the topmost UI element under the pointer
};

// UI components that react to pointers implement the events they want and list them in
// PointerEvents(). The event system finds the handler by walking up from the node hit.
class PointerHandler {
 public:
  enum : int {
    DOWN = 1 << 0,
    UP = 1 << 1,
    CLICK = 1 << 2,
    DRAG = 1 << 3,    // begin drag, drag and end drag
    SCROLL = 1 << 4,
    SELECT = 1 << 5,  // can be the selected element
  };
  virtual ~PointerHandler() = default;
  virtual int PointerEvents() const = 0;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  virtual void OnScroll(const PointerEvent&) {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // Selectables say whether they can be selected now (interactable).
  virtual bool CanSelect() const { return true; }
};

}  // namespace engine
