// Box2D times the phases of every step, and of every island, for its profile (b2Profile), which
// we never read; its timer asks the system clock each time, a tenth of a headless frame. These
// definitions stand in for Box2D's own (the library reaches its timer through the dynamic
// linker, which finds the program's first): a timer that never asks.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }

namespace engine::detail {
// Referenced by the physics world, so that the linker keeps this file in every program.
void KeepQuietStepTimer() {}
}  // namespace engine::detail
