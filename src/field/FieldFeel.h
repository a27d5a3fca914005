#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class SpriteRenderer;
}

// What a strike and a hurt do to the whole field: a strike shakes the camera a little (when the
// player keeps shaking on) and bursts sparks where the enemy was, more and faster the higher the
// combo grade; a hurt flashes the field red. The shake moves only the drawing of the world (the
// camera's shakeOffset), so nothing the rules read moves, and it draws no random numbers of the
// game's, so a seed plays the same run with it. The bursts come from the pool.
class FieldFeel : public engine::Component {
 public:
  static inline FieldFeel* Instance = nullptr;

  engine::SpriteRenderer* hurtFlash = nullptr;  // a plain sprite stretched over the view
  std::string burstName = "Burst";              // the pooled effect of a strike

  static constexpr float STRIKE_SHAKE = 0.05f;       // world units at grade E
  static constexpr float STRIKE_SHAKE_GRADE = 0.012f;  // more per grade above it
  static constexpr float STRIKE_SHAKE_TIME = 0.14f;
  static constexpr float FLASH_ALPHA = 0.32f;
  static constexpr float FLASH_TIME = 0.35f;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // 0 without a combo, 1 for the first grade, and so on up the grades (data order), the full
  // combo last.
  int GradeIndex() const;
  // The burst a strike at that grade makes: its sparks and their speed.
  static int BurstCount(int grade) { return 6 + 4 * grade; }
  static float BurstSpeed(int grade) { return 2.2f + 0.35f * float(grade); }
  engine::Vec2 ShakeOffset() const { return shake_; }
  float FlashAlpha() const { return flash_; }

 private:
  void Reset();
  void OnAttack();
  void OnHurt();
  void Burst(engine::Vec3 at, int grade);

  std::vector<std::string> grades_;  // the grade letters, climbing (read once)
  bool burstDue_ = false;            // a strike this frame: its burst waits for the grade it made
  engine::Vec3 burstAt_{};
  float shakeT_ = -1, shakeAmp_ = 0;
  int shakeCount_ = 0;               // varies each shake's direction without the game's random
  float flashT_ = -1;
  engine::Vec2 shake_{};
  float flash_ = 0;
};
