#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class View;
class PopupView;

// The global back action (Escape on the desktop, the back key on Android, or from code): closes
// the top pop-up; else the last shown view that allows it; else sends the named UI event of the
// UiRoot (such as "Quit").
class UiNavigation {
 public:
  static void Back();
  // While off, Back does nothing (a countdown before play resumes).
  static void SetBackEnabled(bool on);
  static bool BackEnabled();

  static PopupView* TopPopup();
  // The view shown last that is still shown (pop-ups aside), or null.
  static View* TopView();
  static int PopupCount();
  // Bookkeeping of the views and pop-ups (View and PopupView call these).
  static void ViewShown(View* v);
  static void ViewHidden(View* v);
  static void PopupShown(PopupView* p);
  static void PopupHidden(PopupView* p);
  static void Reset();
};

// Named UI events: strings sent by the game ("OpenResult") or by authored actions, heard by
// listeners of one name or of all of them.
class UiEvents {
 public:
  static void Send(const std::string& name);
  // Listens to one name, or to all of them, for as long as the returned token lives.
  [[nodiscard]] static Subscription Subscribe(const std::string& name, std::function<void()> fn);
  [[nodiscard]] static Subscription Subscribe(std::function<void(const std::string&)> fn);
  // The same until RemoveListener(id).
  static int AddListener(std::function<void(const std::string&)> fn);
  static int AddListener(const std::string& name, std::function<void()> fn);
  static void RemoveListener(int id);
  // Listeners registered for exactly this name (listeners of all names not counted): whether
  // anything in the scene answers an event, such as a screen that may be missing.
  static int ListenerCount(const std::string& name);
  // Every name sent since the last Reset, oldest first (scripts and tests).
  static const std::vector<std::string>& History();
  static void Reset();
};

// On the root of a screen tree: what the back action sends when there is nothing to close.
class UiRoot : public Component {
 public:
  std::string backEvent = "Quit";
  Node* firstSelected = nullptr;  // where a gamepad's or the keyboard's focus starts on this screen
  void Fields(FieldVisitor& f) override {
    f("backEvent", backEvent);
    f("firstSelected", firstSelected);
  }
  void OnEnable() override;
  void OnDisable() override;
  static UiRoot* Current();
};

}  // namespace engine
