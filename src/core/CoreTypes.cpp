/*
 * Ties component classes to the name strings by which loaded data can ask for them.
 */
#include "src/core/CoreTypes.h"

#include "engine/core/Registry.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"

void RegisterCoreTypes() {
  engine::ComponentRegistry::Register<PlayControl>("PlayControl");
  engine::ComponentRegistry::Register<InstanceManager>("InstanceManager");
}
