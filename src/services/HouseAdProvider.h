#pragma once
#include <string>

#include "engine/core/Object.h"
#include "src/services/AdProvider.h"

namespace engine {
class Prefab;
}
class HouseAdView;

// The game's own rewarded videos: a full-screen clip of the game (HouseAdView). Like a real
// service it needs a moment to load each video and has only so many to give: `stock` videos,
// one more every `refillSeconds`; after each video the next is loaded for `loadSeconds`. While
// a video plays the game behind it stands still and its music is silent, as on a phone where
// the video covers the game. The timings are authored on the view's prefab.
class HouseAdProvider : public AdProvider {
 public:
  explicit HouseAdProvider(engine::Prefab* view);
  ~HouseAdProvider() override;

  void Init(const std::string& appKey, AdHandlers handlers) override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo(const std::string& placement) override;
  void Update() override;

  // The view on screen, or null.
  HouseAdView* View() const { return view_.Get(); }
  int Stock() const { return stock_; }

 private:
  enum class State { Loading, Ready, Showing, Empty };
  void SetState(State s);
  void OnClosed(bool watched);
  void PauseGame();
  void ResumeGame();

  engine::Prefab* prefab_;
  AdHandlers handlers_;
  State state_ = State::Loading;
  double loadLeft_ = 0;
  double refillLeft_ = 0;
  int stock_ = 0;
  std::string placement_;
  engine::Weak<HouseAdView> view_;
  // What the video put aside while it plays.
  float savedTimeScale_ = 1;
  float savedMusic_ = 0;
  bool paused_ = false;
  // The authored timings (from the prefab's view).
  float loadSeconds_ = 3;
  int maxStock_ = 3;
  float refillSeconds_ = 120;
};
