#pragma once
#include <functional>

namespace engine {

// Work handed to the main thread from other threads (HTTP completions). The frame loop runs it in
// the routines step, before routines waiting for web replies are resumed.
class MainQueue {
 public:
  static void Post(std::function<void()> fn);  // any thread
  static int Drain();                          // main thread; returns the number of items run
  static void Clear();
};

}  // namespace engine
