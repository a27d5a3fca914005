/*
 * Ties each screen and overlay component class to the string under which the data loader asks for
 * it. A single call fills the registry and keeps no state here, so it has to run before any data
 * naming these types is loaded.
 */
#include "src/screens/ScreenTypes.h"

#include "engine/core/Registry.h"
#include "src/screens/MessageCanvas.h"
#include "src/screens/ResultCanvas.h"
#include "src/screens/GuildCanvas.h"
#include "src/screens/LoginCanvas.h"
#include "src/screens/LogoCanvas.h"
#include "src/screens/RankCanvas.h"
#include "src/screens/KeysPanel.h"
#include "src/screens/SettingCanvas.h"
#include "src/screens/StoreCanvas.h"
#include "src/screens/TaskCanvas.h"
#include "src/screens/TipPop.h"

// The string is the contract with the data: renaming a class is harmless as long as its string
// stays. ScreenButton and Guild1 to Guild4 have no include named after them; they come in through
// the screen headers above.
void RegisterScreenTypes() {
  engine::ComponentRegistry::Register<TipPop>("TipPop");
  engine::ComponentRegistry::Register<ResultCanvas>("ResultCanvas");
  engine::ComponentRegistry::Register<MessageCanvas>("MessageCanvas");
  engine::ComponentRegistry::Register<ScreenButton>("ScreenButton");
  engine::ComponentRegistry::Register<LogoCanvas>("LogoCanvas");
  engine::ComponentRegistry::Register<LoginCanvas>("LoginCanvas");
  engine::ComponentRegistry::Register<SettingCanvas>("SettingCanvas");
  engine::ComponentRegistry::Register<KeysPanel>("KeysPanel");
  engine::ComponentRegistry::Register<StoreCanvas>("StoreCanvas");
  engine::ComponentRegistry::Register<TaskCanvas>("TaskCanvas");
  engine::ComponentRegistry::Register<RankCanvas>("RankCanvas");
  engine::ComponentRegistry::Register<GuildCanvas>("GuildCanvas");
  engine::ComponentRegistry::Register<Guild1>("Guild1");
  engine::ComponentRegistry::Register<Guild2>("Guild2");
  engine::ComponentRegistry::Register<Guild3>("Guild3");
  engine::ComponentRegistry::Register<Guild4>("Guild4");
}
