#pragma once

// The overlay's task panel sits where the store, task and rank screens draw their lists: while one
// of them is up the panel steps aside, and it comes back as it was when the last of them closes.
class OverlayCover {
 public:
  // `screen` is up / has closed.
  static void Cover(const void* screen);
  static void Uncover(const void* screen);
};
