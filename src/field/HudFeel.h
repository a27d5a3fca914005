#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
class SoundData;
class Text;
}  // namespace engine

// The HUD's answers to the run's big moments, on a canvas of its own above the HUD: a combo grade
// reached pulses the banner and rings a bell that climbs with the grade (the full combo its own
// fanfare); a level-up shows a "Level up" caption with the new level's name; in its last ten
// seconds the Timed countdown turns red, beats once a second and ticks.
class HudFeel : public engine::Component {
 public:
  static inline HudFeel* Instance = nullptr;

  engine::CanvasGroup* levelUp = nullptr;  // the caption, hidden between level-ups
  engine::Text* levelName = nullptr;
  std::vector<engine::SoundData*> gradeSounds;  // one a grade, climbing; the last for the full combo
  engine::SoundData* tickSound = nullptr;
  float warnBelow = 10;  // seconds left on the Timed clock
  engine::Color warnColor{1, 0.3f, 0.25f, 1};

  static constexpr float CAPTION_IN = 0.25f;
  static constexpr float CAPTION_HOLD = 1.4f;
  static constexpr float CAPTION_OUT = 0.35f;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  bool Warning() const { return warning_; }
  // The grade the last sound went to (0 none, 1 the first grade...).
  int Grade() const { return grade_; }

 private:
  void Reset();
  void OnLvUp() { captionDue_ = true; }
  void ShowCaption();
  void GradeUp(int grade);
  void Warn(bool on);

  std::vector<std::string> grades_;  // the grade letters, climbing (read once)
  int grade_ = 0;
  bool captionDue_ = false;
  engine::Sequence caption_;
  bool warning_ = false;
  int warnSecond_ = -1;  // the whole second the last beat went to
  // The countdown's own colours, put back when the warning ends.
  bool saved_ = false, savedGradient_ = false;
  engine::Color savedColor_, savedCorners_[4];
};
