#pragma once
#include "engine/core/Component.h"

namespace engine {
class Button;
class Node;
class Text;
class View;
}  // namespace engine
class TaskEntity;

// The day's three tasks with their text and progress, the reward each pays, and one button that
// renews all three after a rewarded video. While the video plays the screen is blocked; it opens
// again when the renewal comes, and also when the video ends without one.
class TaskCanvas : public engine::Component {
 public:
  static inline TaskCanvas* Instance = nullptr;

  engine::View* view = nullptr;
  engine::Text* awardLabel = nullptr;
  engine::Node* taskGrid = nullptr;     // row i shows task i
  engine::Button* adButton = nullptr;   // renews the tasks after a video
  engine::Node* mask = nullptr;         // blocks the screen while the video plays
  bool isShow = false;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Show();
  void Hide();
  void Refresh();
  void RefreshOne(engine::Node* row, const TaskEntity* taskE);
  void ResetTask();
};
