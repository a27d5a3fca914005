/*
 * Tests the handler on each call, so a message that arrives while none is bound is logged and
 * dropped, not queued for an overlay created later.
 */
#include "src/progress/ProgressNotices.h"

#include "engine/core/Log.h"

void ProgressNotices::ShowTip(const std::string& about, const std::string& spriteName, float time) {
  if (OnShowTip) {
    OnShowTip(about, spriteName, time);
    return;
  }
  engine::Log::Debug("tip (no overlay): %s [%s] %.1fs", about.c_str(), spriteName.c_str(), double(time));
}

void ProgressNotices::ShowTaskProgress(TaskEntity* taskE) {
  if (OnShowTaskProgress) {
    OnShowTaskProgress(taskE);
    return;
  }
  engine::Log::Debug("task progress (no overlay)");
}
