#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace engine {
class SoundController;
class SoundData;
}  // namespace engine

// An ambient sound: played `delay` seconds of game time after the object is shown, as a tracked
// sound (paused and resumed with the others); with `loop` played again after a random pause in
// [loopMin, loopMax], `loopTime` times in all (0 or less: without end). With `soundKill` the sound
// still playing stops when the object is hidden; a replay already scheduled still comes.
class SoundAutoPlay : public engine::Component {
 public:
  engine::SoundData* sound = nullptr;
  bool soundKill = false;
  float delay = 0;
  bool loop = false;
  float loopMin = 1, loopMax = 2;
  int loopTime = 0;
  int saveTime = 0;  // plays left
  std::shared_ptr<engine::SoundController> saveSound;

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void Play();
};
