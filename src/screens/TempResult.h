#pragma once
#include "engine/core/Component.h"

namespace engine {
class Button;
class Text;
class View;
}  // namespace engine

// TEMPORARY: the plain result view opened by "OpenResult" until the real result screen exists.
// Shows the run's score, time and rank; "again" starts a fresh run in the same scene, "menu"
// goes back through its authored navigation.
class TempResult : public engine::Component {
 public:
  engine::Text* scoreLabel = nullptr;
  engine::Text* timeLabel = nullptr;
  engine::Text* rankLabel = nullptr;
  engine::Button* againButton = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnEnable() override;

  void Refresh();
  void Again();
};
