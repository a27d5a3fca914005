#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Button;
class Image;
class PopupView;
class Text;
}  // namespace engine

// The house advert on screen: a full-screen clip of the game made of its own sprites (the panda
// diving at climbers, combo grades rising to a full combo, then the looks of the store), with a
// countdown, sound and a close button. Watched to the end it pays; closed earlier (button or
// back key) it does not. After the end it closes by itself `autoCloseSeconds` later.
//
// The clip is a pure function of the time since it started (Pose), on real time, so it plays the
// same while the game stands still behind it.
class HouseAdView : public engine::Component {
 public:
  // Timings, authored on the prefab; the provider reads the last three.
  float duration = 15;
  float autoCloseSeconds = 3;
  float loadSeconds = 3;
  int stock = 3;
  float refillSeconds = 120;

  engine::PopupView* popup = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Button* clickArea = nullptr;
  engine::Text* countdown = nullptr;
  engine::Text* rewardLabel = nullptr;
  engine::Text* caption = nullptr;
  engine::Image* backdrop = nullptr;  // the map, changing in the last part
  engine::Image* player = nullptr;
  std::vector<engine::Node*> enemies;
  engine::Image* hit = nullptr;
  engine::Text* grade = nullptr;
  engine::Text* score = nullptr;
  engine::Node* looks = nullptr;  // the store's characters
  engine::Node* finale = nullptr; // logo and call to play

  void Fields(engine::FieldVisitor& f) override;
  engine::AssetProblem Check() const override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Play(std::function<void()> onEnded, std::function<void()> onClicked, std::function<void(bool)> onClosed);
  // Closes it: paid when the clip was watched to the end.
  void Close();
  // Drops the callbacks (the service is going away).
  void Detach();
  float Elapsed() const { return elapsed_; }
  bool Watched() const { return elapsed_ >= duration; }

  // Puts every piece where the clip has it `t` seconds in.
  void Pose(float t);

 private:
  void Sounds(float from, float to);

  float elapsed_ = 0;
  bool playing_ = false;
  bool ended_ = false;
  std::function<void()> onEnded_;
  std::function<void()> onClicked_;
  std::function<void(bool)> onClosed_;
};
