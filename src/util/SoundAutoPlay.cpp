#include "src/util/SoundAutoPlay.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "src/core/GameControl.h"

void SoundAutoPlay::Fields(engine::FieldVisitor& f) {
  f("sound", sound);
  f("soundKill", soundKill);
  f("delay", delay);
  f("loop", loop);
  f("loopMin", loopMin);
  f("loopMax", loopMax);
  f("loopTime", loopTime);
}

void SoundAutoPlay::OnEnable() {
  saveTime = loopTime;
  engine::Tweens::DelayedCall(delay, [this] { Play(); }).SetTarget(this);
}

void SoundAutoPlay::OnDisable() {
  if (soundKill && saveSound && saveSound->IsPlaying()) saveSound->Stop();
  // A play still waiting ends here: a hidden object (a pooled effect back in the pool) is never
  // heard, and one shown again starts its delay afresh instead of playing twice.
  engine::Tweens::Kill(this);
}

void SoundAutoPlay::Play() {
  if (sound) {
    saveSound = GameControl::Instance ? GameControl::Instance->AudioPlay(*sound, true)
                                      : engine::SoundManager::Play(*sound);
  }
  if (!loop) return;
  const int before = saveTime--;
  if (before == 1) return;
  engine::Tweens::DelayedCall(engine::Random::Float(loopMin, loopMax), [this] { Play(); }).SetTarget(this);
}
