#pragma once
#include "src/app/Runner.h"

// What a headless run reports of the screens around the runs, for scripts and tests: the goods in
// force on the field, and the store, task and rank screens and the guide while they are shown.
class ScreenDump {
 public:
  using Json = HeadlessRunner::Json;
  static void AddSections();
  static void Fill(Json& j);
};
