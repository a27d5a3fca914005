/*
 * Plays out the video behaviour picked in the AdChoice by calling the gateway's handlers in a set
 * order. Init stores the handlers and announces readiness, and ShowRewardedVideo reports the whole
 * course of a show at once, except for a delayed one. That one is left half done: playing_ and
 * untilReward_ carry it over, and Update must be called every frame to count it down and report
 * the rest.
 */
#include "src/services/ScriptedAdProvider.h"

#include <thread>

#include "engine/core/Time.h"

namespace {

// Runs `report` on a thread of its own and waits for it.
template <class F>
void FromAnotherThread(F report) {
  // Joining here is what lets the callers' lambdas capture locals and this by reference.
  std::thread t(report);
  t.join();
}

}  // namespace

void ScriptedAdProvider::Init(const std::string&, AdHandlers handlers) {
  handlers_ = std::move(handlers);
  const bool available = IsRewardedVideoAvailable();
  FromAnotherThread([&] {
    if (handlers_.InitSuccess) handlers_.InitSuccess();
    if (handlers_.AvailabilityChanged) handlers_.AvailabilityChanged(available);
  });
}

bool ScriptedAdProvider::IsRewardedVideoAvailable() { return choice_.kind != AdChoice::Kind::None && !playing_; }

void ScriptedAdProvider::ShowRewardedVideo(const std::string& placement) {
  if (playing_) return;  // the video on screen goes on; the gateway keeps the latest callback
  const AdHandlers& h = handlers_;
  // Fail still counts as available, so Init announces a video that then fails when shown; None is
  // turned away by the availability test.
  if (!IsRewardedVideoAvailable() || choice_.kind == AdChoice::Kind::Fail) {
    FromAnotherThread([&] {
      if (h.ShowFailed) h.ShowFailed("no video to show");
    });
    return;
  }
  FromAnotherThread([&] {
    if (h.Showed) h.Showed(placement);
    if (h.Started) h.Started(placement);
    switch (choice_.kind) {
      case AdChoice::Kind::Ready:
        if (h.Ended) h.Ended(placement);
        if (h.Rewarded) h.Rewarded(placement);
        if (h.Closed) h.Closed(placement);
        break;
      case AdChoice::Kind::Close:
        if (h.Closed) h.Closed(placement);
        break;
      default: break;
    }
  });
  // For Delay the switch above reported only Showed and Started. With delaySeconds at 2, Update
  // brings untilReward_ from 2 down to 0 or less before the reward is reported.
  if (choice_.kind == AdChoice::Kind::Delay) {
    playing_ = true;
    untilReward_ = choice_.delaySeconds;
    placement_ = placement;
    FromAnotherThread([&] {
      if (h.AvailabilityChanged) h.AvailabilityChanged(false);
    });
  }
}

void ScriptedAdProvider::Update() {
  if (!playing_) return;
  untilReward_ -= engine::Time::UnscaledDeltaTime;
  if (untilReward_ > 0) return;
  // Cleared before the reports, so a handler that asks for availability already finds the next
  // video ready.
  playing_ = false;
  const AdHandlers& h = handlers_;
  FromAnotherThread([&] {
    if (h.Ended) h.Ended(placement_);
    if (h.Rewarded) h.Rewarded(placement_);
    if (h.Closed) h.Closed(placement_);
    if (h.AvailabilityChanged) h.AvailabilityChanged(true);
  });
}
