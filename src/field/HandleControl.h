#pragma once
#include "engine/core/Component.h"

namespace engine {
class SoundData;
}

// Turns input into the player's moves between the six positions, jumps and dives; owns the dive
// trail, the touch marker, the movement sounds and the clamping of the player inside the field.
class HandleControl : public engine::Component {
 public:
  static inline HandleControl* Instance = nullptr;
  static constexpr float MOVEXJUDGE = 12;

  engine::Node* playerRoot = nullptr;
  engine::Node* touchEffect = nullptr;
  engine::SoundData* stepSound = nullptr;
  engine::SoundData* upSound = nullptr;
  engine::SoundData* downSound = nullptr;
  bool isLeft = true;
  int line = 1;
  bool isDown = false;
  engine::Node* trailRoot = nullptr;
  engine::Node* nowTrail = nullptr;
  bool isMove = false;
  bool inUI = false;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

  void Init();
  void DoLeft();
  void DoRight();
  void RefreshLine();
  void DoUp();
  void ChangeDown();
  void ChangeIdle();
  void DoDown();
  void CreateTrail();
  void RecycleTrail();
  void RefreshTrail();
  void Control();
};
