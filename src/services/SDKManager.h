#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "src/core/GameTypes.h"
#include "src/services/AdProvider.h"
#include "src/services/Analytics.h"

namespace engine {
class Prefab;
}

// Where a rewarded video is offered. The occasion only names the request in the debug log.
enum class ADTiming { Loot = 1, Revive = 2, Support = 3, Task = 4 };
const char* ToString(ADTiming timing);

// The game's one gateway to the outside services: rewarded videos, analytics, the crash reporter
// and the share sheet. One instance, carried by the first scene and kept across scene loads.
//
// Rewards: ShowAD stores the caller's callback and asks the advert service for a video; when the
// service reports the reward (from any thread, at any moment) a flag is set, and the next update
// on the main thread calls the latest callback with true. It is never called with false: a video
// that fails or is closed early never calls it, but calls the show's second callback (if given)
// once, in a later update, so a caller that set the run going for the video can stop it again.
class SDKManager : public engine::Component {
 public:
  static inline SDKManager* Instance = nullptr;

  static constexpr const char* REWARDID = "10506";
  static constexpr const char* SAVE_COUNT = "COUNT";
  static constexpr const char* CHANNEL = "TapTap";

  bool isDebug = false;                  // authored: ShowLog writes to the log
  engine::Prefab* houseAdView = nullptr; // authored: the house advert's full-screen view
  engine::Prefab* shareView = nullptr;   // authored: the share panel
  std::atomic<bool> IsCallBack{false};   // a reward was reported and its callback is due
  std::function<void(bool)> showCallBack;
  std::function<void()> unpaidCallBack;  // the latest show ended without its reward
  Analytics::Profile* profile = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void InitAD();
  void InitAnalytic();
  void InitCrashReport();
  bool IsReadyAD();
  void ShowAD(ADTiming timing, std::function<void(bool)> successE, std::function<void()> unpaidE = {});
  void LoadAD();
  void ShowLog(const std::string& n);
  // Whether a video is on screen: from ShowAD until the service reports it closed or failed.
  bool IsShowingAD() const { return showing_.load(); }

  void AnalyticCount();
  void AnalyticLevelBegin(GameMode mode);
  void AnalyticLevelComplete(GameMode mode);

  void Share();
  // Captures the whole screen at the end of this frame to "shared img.png" in the cache folder
  // (replacing the last one) and opens the share panel with it.
  engine::Routine TakeScreenshotAndShare();
  static std::string SharedImagePath();

  // The advert service's reports; any thread.
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdShowedEvent(const std::string& scene);
  void RewardedVideoAdShowFailedEvent(const std::string& error);
  void RewardedVideoAdStartedEvent(const std::string& scene);
  void RewardedVideoAdEndedEvent(const std::string& scene);
  void RewardedVideoAdRewardedEvent(const std::string& scene);
  void RewardedVideoAdClickedEvent(const std::string& scene);
  void RewardedVideoAdClosedEvent(const std::string& scene);

  // Which advert service the next start uses: the program sets it from the command line (the
  // house adverts in a window); until then no video is ever ready.
  static void UseAds(const AdChoice& choice);
  static const AdChoice& Ads();
  // Replaces the advert service of this instance (tests); it is initialised at once.
  void SetProvider(std::unique_ptr<AdProvider> provider);
  AdProvider* Provider() const { return provider_.get(); }

 private:
  std::unique_ptr<AdProvider> MakeProvider();
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
  // The frame under way, readable from any thread: set first thing in every frame.
  static std::int64_t FrameUnderWay();

  std::unique_ptr<AdProvider> provider_;
  std::thread::id mainThread_;
  std::atomic<std::int64_t> rewardFrame_{-1};   // the frame under way when the reward was reported
  std::atomic<bool> readinessChanged_{false};   // raise ReadyAD in the next update
  std::atomic<bool> showing_{false};
  std::atomic<bool> rewardedThisShow_{false};  // the latest show has reported its reward
  std::atomic<bool> endedThisShow_{false};     // the latest show was closed or failed; not yet acted on
  bool started_ = false;
};
