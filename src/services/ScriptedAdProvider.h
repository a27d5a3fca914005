#pragma once
#include <string>

#include "src/services/AdProvider.h"

// A rewarded-video service that behaves as it is told, for headless runs and tests:
//   ready        a video is always ready and always pays
//   none         no video is ever ready; showing one fails
//   fail         a video is ready, but showing it fails
//   close        a video is ready, and the viewer closes it before the reward
//   delay:S      a video is ready and pays S seconds (unscaled time) after it starts
// Like a real service it reports from a thread of its own. That thread is joined before the call
// that started it returns, so a script plays the same way every time.
class ScriptedAdProvider : public AdProvider {
 public:
  explicit ScriptedAdProvider(AdChoice choice) : choice_(choice) {}

  void Init(const std::string& appKey, AdHandlers handlers) override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo(const std::string& placement) override;
  void Update() override;

 private:
  AdChoice choice_;
  AdHandlers handlers_;
  bool playing_ = false;
  double untilReward_ = 0;
  std::string placement_;
};
