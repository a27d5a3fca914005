#pragma once
#include <functional>

#include "engine/core/Component.h"

// Where a rewarded video is offered.
enum class ADTiming { Loot = 1, Revive = 2, Support = 3, Task = 4 };

// The rewarded-advert gateway. Until the advert service is built, no instance exists, which every
// caller treats as "no video ready".
class SDKManager : public engine::Component {
 public:
  static inline SDKManager* Instance = nullptr;
  virtual bool IsReadyAD() = 0;
  // Plays a video; `done` runs when it reports completion (its flag says whether it was watched).
  virtual void ShowAD(ADTiming timing, std::function<void(bool)> done) = 0;
};
