/*
 * Offers rewarded videos through a small state machine that Update drives. Loading counts down to
 * Ready, a show turns Ready into Showing, and closing leads back to Loading, or to Empty once the
 * stock is used up. The stock refills on a timer of its own, and a refill is what ends Empty.
 * PauseGame and ResumeGame bracket each video, with the destructor resuming as well in case one is
 * still up.
 */
#include "src/services/HouseAdProvider.h"

#include <algorithm>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "src/services/HouseAdView.h"

namespace {

constexpr const char* MUSIC = "MusicVolume";
constexpr float SILENT_DB = -80;

HouseAdView* ViewOf(engine::Prefab* prefab) {
  return prefab && prefab->root ? prefab->root->GetComponent<HouseAdView>() : nullptr;
}

}  // namespace

HouseAdProvider::HouseAdProvider(engine::Prefab* view) : prefab_(view) {
  // Without an authored view the defaults from the header stay.
  if (const HouseAdView* authored = ViewOf(prefab_)) {
    loadSeconds_ = authored->loadSeconds;
    maxStock_ = authored->stock;
    refillSeconds_ = authored->refillSeconds;
  }
  stock_ = maxStock_;
}

HouseAdProvider::~HouseAdProvider() {
  if (HouseAdView* v = view_.Get()) {
    v->Detach();  // its node goes at the end of the frame; it must not call back into us meanwhile
    engine::Node::Destroy(v->GetNode());
  }
  ResumeGame();
}

void HouseAdProvider::Init(const std::string&, AdHandlers handlers) {
  handlers_ = std::move(handlers);
  if (!ViewOf(prefab_)) {
    state_ = State::Empty;
    stock_ = 0;
    if (handlers_.InitFailed) handlers_.InitFailed("no house advert view is authored");
    return;
  }
  if (handlers_.InitSuccess) handlers_.InitSuccess();
  SetState(State::Loading);
}

bool HouseAdProvider::IsRewardedVideoAvailable() { return state_ == State::Ready; }

// Reports availability only when it flips: Ready to Showing says false, Showing to Loading says
// nothing, Loading to Ready says true. Entering Loading restarts the full wait.
void HouseAdProvider::SetState(State s) {
  const bool was = state_ == State::Ready;
  state_ = s;
  if (s == State::Loading) loadLeft_ = loadSeconds_;
  const bool now = state_ == State::Ready;
  if (was != now && handlers_.AvailabilityChanged) handlers_.AvailabilityChanged(now);
}

void HouseAdProvider::Update() {
  // Unscaled, since the time scale is 0 while a video plays and the refill must go on.
  const double dt = engine::Time::UnscaledDeltaTime;
  if (stock_ < maxStock_) {
    refillLeft_ -= dt;
    if (refillLeft_ <= 0) {
      ++stock_;
      refillLeft_ = stock_ < maxStock_ ? refillSeconds_ : 0;
      // The new video still has to load; the countdown below starts in this same update.
      if (state_ == State::Empty) SetState(State::Loading);
    }
  }
  if (state_ == State::Loading) {
    loadLeft_ -= dt;
    if (loadLeft_ <= 0) SetState(State::Ready);
  }
}

void HouseAdProvider::ShowRewardedVideo(const std::string& placement) {
  if (state_ != State::Ready) {
    if (handlers_.ShowFailed) handlers_.ShowFailed(state_ == State::Showing ? "a video is already playing"
                                                                            : "no video is loaded");
    return;
  }
  engine::Node* node = engine::Node::Clone(prefab_->root.get());
  node->DontDestroyOnLoad();
  HouseAdView* view = node->GetComponent<HouseAdView>();
  view_ = view;
  placement_ = placement;
  // Only a full stock starts the timer. With 120 seconds authored, a second video shown 50 seconds
  // after the first leaves the remaining 70 running.
  if (stock_ == maxStock_) refillLeft_ = refillSeconds_;
  --stock_;
  SetState(State::Showing);
  PauseGame();
  // The callbacks hold a bare this, which is why the destructor detaches the view.
  view->Play(
      [this] {
        if (handlers_.Ended) handlers_.Ended(placement_);
      },
      [this] {
        if (handlers_.Clicked) handlers_.Clicked(placement_);
      },
      [this](bool watched) { OnClosed(watched); });
  if (handlers_.Showed) handlers_.Showed(placement);
  if (handlers_.Started) handlers_.Started(placement);
}

// The game runs again and the state is settled before any handler hears of it; the reward is
// reported ahead of the close.
void HouseAdProvider::OnClosed(bool watched) {
  if (HouseAdView* v = view_.Get()) engine::Node::Destroy(v->GetNode());
  view_.Reset();
  ResumeGame();
  SetState(stock_ > 0 ? State::Loading : State::Empty);
  if (watched && handlers_.Rewarded) handlers_.Rewarded(placement_);
  if (handlers_.Closed) handlers_.Closed(placement_);
}

void HouseAdProvider::PauseGame() {
  // A second pause would save the zero scale and the silent volume as the values to restore.
  if (paused_) return;
  paused_ = true;
  savedTimeScale_ = engine::Time::TimeScale;
  engine::Time::TimeScale = 0;
  savedMusic_ = engine::SoundManager::GetParameter(MUSIC);
  engine::SoundManager::SetParameter(MUSIC, SILENT_DB);
}

void HouseAdProvider::ResumeGame() {
  if (!paused_) return;
  paused_ = false;
  // Only what the video changed goes back: a scale set meanwhile by someone else stays.
  if (engine::Time::TimeScale == 0) engine::Time::TimeScale = savedTimeScale_;
  if (engine::SoundManager::GetParameter(MUSIC) == SILENT_DB) engine::SoundManager::SetParameter(MUSIC, savedMusic_);
}
