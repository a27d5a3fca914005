#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class SoundData;
}

// Turns input into the player's moves between the six positions, jumps and dives; owns the dive
// trail, the touch marker, the movement sounds and the clamping of the player inside the field.
class HandleControl : public engine::Component {
 public:
  static inline HandleControl* Instance = nullptr;
  static constexpr float MOVEXJUDGE = 12;

  engine::Weak<engine::Node> playerRoot;  // beside the controller in the field, not under it
  engine::Node* touchEffect = nullptr;
  engine::SoundData* stepSound = nullptr;
  engine::SoundData* upSound = nullptr;
  engine::SoundData* downSound = nullptr;
  bool isLeft = true;
  int line = 1;
  bool isDown = false;
  engine::Weak<engine::Node> trailRoot;
  engine::Weak<engine::Node> nowTrail;  // a pooled trail: weak, the pool may take it back
  bool isMove = false;
  bool inUI = false;
  // Desktop: the down arrow dives while it is held, as a finger held after a downward swipe does.
  bool keyDive = false;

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
  // Desktop extras: arrows move and jump, space jumps, the down arrow held dives.
  void Keys();

 private:
  // Puts this object (and the touch marker under it) just above the finger and shows the marker.
  void PlaceMarker(engine::Vec2 screen);
};
