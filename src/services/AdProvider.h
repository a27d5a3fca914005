#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What a rewarded-video service reports. A service may call these from any thread and at any
// moment, so they only take note; the gateway acts on them in its own update.
struct AdHandlers {
  std::function<void()> InitSuccess;
  std::function<void(const std::string& error)> InitFailed;
  std::function<void(bool available)> AvailabilityChanged;
  std::function<void(const std::string& placement)> Showed;
  std::function<void(const std::string& error)> ShowFailed;
  std::function<void(const std::string& placement)> Started;
  std::function<void(const std::string& placement)> Ended;
  std::function<void(const std::string& placement)> Rewarded;
  std::function<void(const std::string& placement)> Clicked;
  std::function<void(const std::string& placement)> Closed;
};

// A rewarded-video service behind the gateway. Its calls come from the main thread.
class AdProvider {
 public:
  virtual ~AdProvider() = default;
  // Starts the service with the game's key; it reports through `handlers` from then on.
  virtual void Init(const std::string& appKey, AdHandlers handlers) = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo(const std::string& placement) = 0;
  // Once a frame, on the main thread.
  virtual void Update() {}
};

// Which service answers: the house adverts of a window, or a scripted service for headless runs
// and tests (the command line's --ads).
struct AdChoice {
  enum class Kind { House, Ready, None, Fail, Close, Delay };
  Kind kind = Kind::House;
  double delaySeconds = 0;  // Delay: the reward comes this long after the video starts

  // "house", "ready", "none", "fail", "close" or "delay:SECONDS"; nullopt with `error` set else.
  static std::optional<AdChoice> Parse(const std::string& text, std::string& error);
  std::string Text() const;
};
