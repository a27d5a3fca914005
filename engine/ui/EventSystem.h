#pragma once
#include "engine/core/Math.h"

namespace engine {

class Node;

// Pointers against the UI of every canvas. Each frame, right after input polling, it hits the
// touches against the UI elements (topmost canvas and element first; inactive nodes, canvas groups
// that do not block and clip rectangles respected), and dispatches presses, releases, clicks (a
// press and a release on the same element), drags and the wheel. A press that lands on an
// interactable element selects it; a press anywhere else clears the selection, so the game can
// tell a touch that began over a button from a touch meant for the play field.
class EventSystem {
 public:
  static Node* CurrentSelected();
  static void SetSelected(Node* node);
  // Whether the pointer (any pointer with -1) is over a UI element now.
  static bool IsPointerOverUI(int pointerId = -1);
  // Whether the pointer's current press began over a UI element.
  static bool PressBeganOverUI(int pointerId);
  // The topmost UI element under a screen point (pixels, origin bottom-left), or null.
  static Node* Raycast(Vec2 screen);

  // One frame: reads Input's touches, wheel and the back key (Escape, Android back).
  static void Process();
  // The same dispatch, driven directly.
  static void PointerDown(int pointerId, Vec2 screen);
  static void PointerMove(int pointerId, Vec2 screen);
  static void PointerUp(int pointerId, Vec2 screen, bool canceled = false);
  static void Scroll(Vec2 screen, float steps);
  // A tap on this element as a script names it: press, release and click go to its handlers
  // (what covers it is not asked). False when nothing there takes a click or it is not
  // interactable now (inactive, disabled, in a group that is not).
  static bool Click(Node* node);

  static void SetEnabled(bool on);
  static bool Enabled();
  // Pixels a press must move before it becomes a drag.
  static float DragThreshold();
  static void Reset();
};

}  // namespace engine
