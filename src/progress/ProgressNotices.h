#pragma once
#include <functional>
#include <string>

class TaskEntity;

// Where the economy and the daily tasks hand their messages to the message overlay. The overlay
// binds the handlers when it is created and clears them when it goes; with none bound a call
// only writes a debug line.
struct ProgressNotices {
  static inline std::function<void(const std::string& about, const std::string& spriteName, float time)> OnShowTip;
  static inline std::function<void(TaskEntity* taskE)> OnShowTaskProgress;

  // A short toast with an icon, for `time` seconds.
  static void ShowTip(const std::string& about, const std::string& spriteName, float time);
  // A task's count changed.
  static void ShowTaskProgress(TaskEntity* taskE);
};
