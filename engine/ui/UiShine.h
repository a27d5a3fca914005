#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

// A bright band that sweeps once across its rectangle, left to right, clipped to it: the gleam
// over a row or a button. Play() starts a sweep; with `interval` above 0 it sweeps again that many
// seconds after each start for as long as it is shown.
class UiShine : public Component, public UiDrawable {
 public:
  Sprite* sprite = nullptr;            // the band (soft white stripes); a plain stripe without one
  Color color{1, 1, 1, 0.85f};
  float duration = 0.7f;               // seconds of one sweep
  float interval = 0;                  // > 0: repeats
  bool playOnEnable = false;
  bool unscaledTime = true;

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void Update() override;
  void Draw(UiDrawContext& ctx) override;
  bool HitLocal(Vec2) const override { return false; }
  bool IsRaycastTarget() const override { return false; }

  void Play();
  // Stops the sweep and any repeat.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // How far the band has gone, 0 to 1.
  float Progress() const { return duration > 0 ? time_ / duration : 1; }

 private:
  bool playing_ = false;
  bool repeating_ = false;
  float time_ = 0;
  float sinceStart_ = 0;
};

}  // namespace engine
