#pragma once
#include <string>

namespace engine {

// Catches what C libraries write straight to the process's standard error (a decoder's own
// "libpng error: ..." line) while it lives, so that the caller can fold it into its one message
// instead of the user seeing two. Main thread, around a single library call.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Stops catching and returns what was written, its lines joined by "; ", trimmed.
  std::string Take();

 private:
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace engine
