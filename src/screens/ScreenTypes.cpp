#include "src/screens/ScreenTypes.h"

#include "engine/core/Registry.h"
#include "src/screens/MessageCanvas.h"
#include "src/screens/TempResult.h"
#include "src/screens/TipPop.h"

void RegisterScreenTypes() {
  engine::ComponentRegistry::Register<TipPop>("TipPop");
  engine::ComponentRegistry::Register<TempResult>("TempResult");
  engine::ComponentRegistry::Register<MessageCanvas>("MessageCanvas");
  engine::ComponentRegistry::Register<ScreenButton>("ScreenButton");
}
