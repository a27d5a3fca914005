#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Button;
}

// An on-screen button layout: up jumps, holding down dives, left and right switch sides and poles.
class HandleBase : public engine::Component {
 public:
  engine::Button* upButton = nullptr;
  engine::Button* downButton = nullptr;
  engine::Button* leftButton = nullptr;
  engine::Button* RightButton = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
};

// A layout whose buttons the player puts on the left or the right; the choice is kept in the save
// store.
class Handle1 : public engine::Component {
 public:
  static inline const std::string HANDLE1_DIRECTION = "HD";

  engine::Node* leftButton = nullptr;
  engine::Node* rightButton = nullptr;
  engine::Node* leftToggle = nullptr;
  engine::Node* rightToggle = nullptr;
  bool direction = false;  // false: the buttons on the left

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Start() override;

  void ChangeDirection(bool b);
};
