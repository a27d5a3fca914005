#pragma once
#include <string>

namespace engine {

class Node;
class Selectable;

// Menus without a mouse: the gamepad's d-pad or stick and the arrow keys ("ui_up" ... "ui_right")
// move a focus between the elements a finger could press now, "ui_accept" presses the focused one,
// and sliders and scroll bars take left and right as their value. Nothing is authored per screen:
// the candidates are the interactable elements whose centre a tap would reach (so a pop-up's
// backdrop hides what lies under it), the nearest one in the pressed direction wins, and a view's
// or the screen root's `firstSelected` says where the focus starts (else the top-left element).
// Each pop-up and view remembers where its focus was. Elements with `navigable` off are left out
// (the buttons of the play field, which the game's own keys drive).
//
// The focus shows as a frame around the element, with the prompt of the accept button of the
// device in use; it hides while the mouse or a finger is in use.
class UiFocus {
 public:
  // Once a frame, after the pointers (the event system runs it).
  static void Process();
  static Node* Focused();
  // Whether the frame shows (the last input was a pad, or the keyboard's menu keys).
  static bool Shown();
  static void SetFocused(Node* node);
  // The sprites of the frame (nine-slice), of the pad's accept button, and of a key cap (nine-slice)
  // for the keyboard's; empty leaves that piece out.
  static void SetLook(const std::string& frame, const std::string& padAccept, const std::string& keyCap);
  static void Reset();
};

}  // namespace engine
