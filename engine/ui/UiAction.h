#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// Navigation written in data: when its trigger fires, runs its steps in order.
//   trigger 0: a click of the Button on this node      1: the named UI event `eventName`
//           2: the View on this node starts showing    3: ... finished showing
//           4: ... starts hiding                       5: ... finished hiding
// Steps, one per string:
//   "show PATH" / "show PATH instant"   show a view (PATH from a scene root: "Canvas/Result")
//   "hide PATH" / "hide PATH instant"   hide a view
//   "load N"                            load the scene of build index N (at the end of the frame)
//   "event NAME"                        send a named UI event
//   "back"                              the global back action
//   "wait SECONDS"                      wait, in real time, before the next step
// Steps run on after the node that started them is hidden or destroyed.
class UiAction : public Component {
 public:
  enum class Trigger { Click = 0, UiEvent = 1, ShowStarted = 2, ShowFinished = 3, HideStarted = 4, HideFinished = 5 };
  struct Step {
    enum class Kind { Show, Hide, Load, Event, Back, Wait };
    Kind kind = Kind::Back;
    std::string arg;
    bool instant = false;
    float number = 0;
  };

  Trigger trigger = Trigger::Click;
  std::string eventName;
  std::vector<std::string> steps;

  void Fields(FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;

  // Runs the steps now (as the trigger does).
  void Run();

  // Reads authored steps; on a bad one returns false with a message naming it.
  static bool ParseSteps(const std::vector<std::string>& steps, std::vector<Step>& out, std::string& error);
  // A view path as the steps use it: the active scene first, then the scene kept across loads.
  static Node* FindPath(const std::string& path);

 private:
  std::vector<Step> parsed_;
  bool valid_ = false;
};

}  // namespace engine
