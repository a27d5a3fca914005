#pragma once
#include <cstdint>

namespace engine {

// Frame timing, read by everyone. The frame loop (App) writes it.
struct Time {
  static inline float TimeScale = 1.0f;
  static inline float DeltaTime = 0.0f;           // scaled; the fixed step inside FixedUpdate
  static inline float UnscaledDeltaTime = 0.0f;
  static inline float FixedDeltaTime = 0.02f;     // settable; the run controller scales it
  static inline float MaximumDeltaTime = 1.0f / 3.0f;
  static inline double TimeSinceStart = 0.0;      // scaled game time
  static inline double UnscaledTime = 0.0;
  static inline double RealtimeSinceStartup = 0.0;
  static inline std::int64_t FrameCount = 0;
  static inline int TargetFrameRate = 60;
  static inline bool InFixedStep = false;

  static void Reset() {
    TimeScale = 1.0f;
    DeltaTime = UnscaledDeltaTime = 0.0f;
    FixedDeltaTime = 0.02f;
    TimeSinceStart = UnscaledTime = RealtimeSinceStartup = 0.0;
    FrameCount = 0;
    TargetFrameRate = 60;
    InFixedStep = false;
  }
};

}  // namespace engine
