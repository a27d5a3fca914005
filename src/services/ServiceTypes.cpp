/*
 * Binds the service component classes to their type names; each string must match the name used in
 * the data that refers to it.
 */
#include "src/services/ServiceTypes.h"

#include "engine/core/Registry.h"
#include "src/services/HouseAdView.h"
#include "src/services/SDKManager.h"
#include "src/services/SharePanel.h"
#include "src/services/VersionManager.h"

void RegisterServiceTypes() {
  engine::ComponentRegistry::Register<SDKManager>("SDKManager");
  engine::ComponentRegistry::Register<VersionManager>("VersionManager");
  engine::ComponentRegistry::Register<HouseAdView>("HouseAdView");
  engine::ComponentRegistry::Register<SharePanel>("SharePanel");
}
