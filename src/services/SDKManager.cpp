#include "src/services/SDKManager.h"

#include <SDL2/SDL.h>

#include <filesystem>

#include "engine/assets/AssetLoader.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/Graphics.h"
#include "src/core/EventManager.h"
#include "src/progress/SaveManager.h"
#include "src/services/CrashReporter.h"
#include "src/services/HouseAdProvider.h"
#include "src/services/ScriptedAdProvider.h"
#include "src/services/ServiceConfig.h"
#include "src/services/SharePanel.h"

namespace {

// No video until the program (or a test) chooses a service.
AdChoice& Choice() {
  static AdChoice choice{AdChoice::Kind::None};
  return choice;
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

std::atomic<std::int64_t> gFrame{0};
const engine::RegisteredReset reset{[] { gFrame.store(0); }};  // the frame count starts again

}  // namespace

std::int64_t SDKManager::FrameUnderWay() {
  // Hooked once for the whole process, before anything else of a frame runs.
  static const int hook =
      engine::App::AddHook(engine::FramePhase::Input, -1000000, [] { gFrame.store(engine::Time::FrameCount); });
  (void)hook;
  return gFrame.load();
}

namespace {

}  // namespace

const char* ToString(ADTiming timing) {
  switch (timing) {
    case ADTiming::Loot: return "Loot";
    case ADTiming::Revive: return "Revive";
    case ADTiming::Support: return "Support";
    case ADTiming::Task: return "Task";
  }
  return "";
}

void SDKManager::Fields(engine::FieldVisitor& f) {
  f("isDebug", isDebug);
  f("houseAdView", houseAdView);
  f("shareView", shareView);
}

void SDKManager::UseAds(const AdChoice& choice) { Choice() = choice; }
const AdChoice& SDKManager::Ads() { return Choice(); }

void SDKManager::Awake() {
  // The first scene may be loaded again; the first gateway stays.
  if (Instance && Instance != this) {
    engine::Node::Destroy(GetNode());
    return;
  }
  Instance = this;
  mainThread_ = std::this_thread::get_id();
  FrameUnderWay();
  GetNode()->DontDestroyOnLoad();
}

void SDKManager::Start() {
  if (Instance != this) return;
  started_ = true;
  InitAD();
  InitAnalytic();
  InitCrashReport();
}

void SDKManager::OnDestroy() {
  // The service's reports stop before the handlers they call go.
  provider_.reset();
  if (Instance == this) Instance = nullptr;
}

std::unique_ptr<AdProvider> SDKManager::MakeProvider() {
  const AdChoice& c = Choice();
  if (c.kind == AdChoice::Kind::House) return std::make_unique<HouseAdProvider>(houseAdView);
  return std::make_unique<ScriptedAdProvider>(c);
}

void SDKManager::InitAD() {
  ShowLog("InitAD");
  if (!provider_) provider_ = MakeProvider();
  AdHandlers h;
  h.InitSuccess = [this] { ShowLog("InitAD Success"); };
  h.InitFailed = [this](const std::string& error) { ShowLog("InitAD Failed " + error); };
  h.AvailabilityChanged = [this](bool available) { RewardedVideoAvailabilityChangedEvent(available); };
  h.Showed = [this](const std::string& s) { RewardedVideoAdShowedEvent(s); };
  h.ShowFailed = [this](const std::string& e) { RewardedVideoAdShowFailedEvent(e); };
  h.Started = [this](const std::string& s) { RewardedVideoAdStartedEvent(s); };
  h.Ended = [this](const std::string& s) { RewardedVideoAdEndedEvent(s); };
  h.Rewarded = [this](const std::string& s) { RewardedVideoAdRewardedEvent(s); };
  h.Clicked = [this](const std::string& s) { RewardedVideoAdClickedEvent(s); };
  h.Closed = [this](const std::string& s) { RewardedVideoAdClosedEvent(s); };
  provider_->Init(ServiceConfig::Get().AD_APP_KEY, std::move(h));
  LoadAD();
}

void SDKManager::SetProvider(std::unique_ptr<AdProvider> provider) {
  provider_ = std::move(provider);
  showing_ = false;
  IsCallBack = false;
  if (started_) InitAD();
}

void SDKManager::InitAnalytic() {
  const ServiceSettings& s = ServiceConfig::Get();
  Analytics::Start(s.ANALYTICS_APP_ID, CHANNEL, s.ANALYTICS_URL);
  // The profile of this installation: its account id is the analytics service's own random id.
  profile = &Analytics::GetProfile();
}

void SDKManager::InitCrashReport() {
  const ServiceSettings& s = ServiceConfig::Get();
  CrashReporter::Init(s.CRASH_APP_ID, s.CRASH_URL);
}

void SDKManager::Update() {
  // The reward first: the screens that re-query readiness below then see the offer already paid.
  if (IsCallBack.load() && rewardFrame_.load() < FrameUnderWay()) {
    IsCallBack = false;
    if (showCallBack) {
      // A copy: the callback may start the next video, which replaces the stored one.
      std::function<void(bool)> callback = showCallBack;
      unpaidCallBack = nullptr;
      callback(true);
    }
  }
  // A show that ended without its reward, once the reward (reported with the close) is not due.
  if (!IsCallBack.load() && endedThisShow_.exchange(false) && !rewardedThisShow_.load() && unpaidCallBack) {
    std::function<void()> callback = std::move(unpaidCallBack);
    unpaidCallBack = nullptr;
    callback();
  }
  if (readinessChanged_.exchange(false)) EventManager::Do(GameEvent::ReadyAD);
  if (provider_) provider_->Update();
}

bool SDKManager::IsReadyAD() {
  const bool ready = provider_ && !showing_ && provider_->IsRewardedVideoAvailable();
  ShowLog(std::string("IsReady ") + TrueFalse(ready));
  return ready;
}

void SDKManager::ShowAD(ADTiming timing, std::function<void(bool)> successE, std::function<void()> unpaidE) {
  ShowLog(std::string("ShowAD ") + ToString(timing));
  showCallBack = std::move(successE);
  unpaidCallBack = std::move(unpaidE);
  rewardedThisShow_ = false;
  endedThisShow_ = false;
  if (!provider_) {
    endedThisShow_ = true;  // nothing to show: the caller hears so in the next update
    return;
  }
  showing_ = true;
  provider_->ShowRewardedVideo(REWARDID);
}

void SDKManager::LoadAD() { ShowLog("LoadAD"); }

void SDKManager::ShowLog(const std::string& n) {
  if (!isDebug) return;
  if (OnMainThread()) {
    engine::Log::Info("SDK: %s", n.c_str());
    return;
  }
  // The log belongs to the main thread; a service's own thread hands its lines over.
  engine::MainQueue::Post([n] { engine::Log::Info("SDK: %s", n.c_str()); });
}

void SDKManager::RewardedVideoAvailabilityChangedEvent(bool available) {
  ShowLog(std::string("RewardedVideoAvailabilityChangedEvent ") + TrueFalse(available));
  readinessChanged_ = true;
}

void SDKManager::RewardedVideoAdShowedEvent(const std::string& scene) {
  ShowLog("RewardedVideoAdShowedEvent " + scene);
}

void SDKManager::RewardedVideoAdShowFailedEvent(const std::string& error) {
  ShowLog("RewardedVideoAdShowFailedEvent " + error);
  showing_ = false;
  endedThisShow_ = true;
  readinessChanged_ = true;
}

void SDKManager::RewardedVideoAdStartedEvent(const std::string& scene) {
  ShowLog("RewardedVideoAdStartedEvent " + scene);
}

void SDKManager::RewardedVideoAdEndedEvent(const std::string& scene) { ShowLog("RewardedVideoAdEndedEvent " + scene); }

void SDKManager::RewardedVideoAdRewardedEvent(const std::string& scene) {
  ShowLog("RewardedVideoAdRewardedEvent " + scene);
  // Whichever thread reports, the callback waits for the next frame.
  rewardedThisShow_ = true;
  rewardFrame_ = FrameUnderWay();
  IsCallBack = true;
}

void SDKManager::RewardedVideoAdClickedEvent(const std::string& scene) {
  ShowLog("RewardedVideoAdClickedEvent " + scene);
}

void SDKManager::RewardedVideoAdClosedEvent(const std::string& scene) {
  ShowLog("RewardedVideoAdClosedEvent " + scene);
  showing_ = false;
  endedThisShow_ = true;
  // Screens that wait for the video may be usable again, and the next video may be ready.
  readinessChanged_ = true;
  LoadAD();
}

void SDKManager::AnalyticCount() {
  int c = 0;
  SaveManager::Load(SAVE_COUNT, c);
  c += 1;
  const int level = c / 10 + 1;
  if (profile) profile->level = level;
  Analytics::Count(c, level);
  SaveManager::Save(SAVE_COUNT, c);
  SaveManager::SaveAsset();
}

void SDKManager::AnalyticLevelBegin(GameMode mode) { Analytics::MissionBegin(::ToString(mode)); }
void SDKManager::AnalyticLevelComplete(GameMode mode) { Analytics::MissionComplete(::ToString(mode)); }

void SDKManager::Share() { StartRoutine(TakeScreenshotAndShare()); }

std::string SDKManager::SharedImagePath() { return engine::Platform::CacheDir() + "/shared img.png"; }

engine::Routine SDKManager::TakeScreenshotAndShare() {
  co_await engine::WaitForEndOfFrame{};
  std::string path;
  try {
    path = SharedImagePath();
  } catch (const std::exception& e) {
    engine::Log::Warning("share: no cache folder (%s)", e.what());
    co_return;
  }
  SDL_Surface* picture = engine::Graphics::Capture();
  if (!picture) co_return;
  // Written beside it first, so a failed write never leaves half a picture under the name.
  const std::string tmp = path + ".tmp.png";
  const bool written = engine::Graphics::SavePNG(picture, tmp);
  SDL_FreeSurface(picture);
  std::error_code ec;
  if (written) std::filesystem::rename(tmp, path, ec);
  if (!written || ec) {
    std::filesystem::remove(tmp, ec);
    co_return;
  }
  SharePanel::Open(shareView, path);
}
