/*
 * Ties type names to their classes in two separate registries, one for components placed on nodes
 * and one for data assets; this has to run before any data that uses these names is loaded, or the
 * names cannot be resolved.
 */
#include "src/field/HudTypes.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/Registry.h"
#include "src/core/State.h"
#include "src/field/ComboGrade.h"
#include "src/field/GameCanvas.h"
#include "src/field/HudFeel.h"
#include "src/field/Skills.h"

void RegisterHudTypes() {
  engine::ComponentRegistry::Register<GameCanvas>("GameCanvas");
  engine::ComponentRegistry::Register<HudFeel>("HudFeel");
  engine::ComponentRegistry::Register<BS_Diamond>("BS_Diamond");
  engine::ComponentRegistry::Register<BS_Fire>("BS_Fire");
  engine::ComponentRegistry::Register<BS_Shield>("BS_Shield");
  engine::ComponentRegistry::Register<BS_Attack>("BS_Attack");
  engine::AssetTypeRegistry::Register<StateData>("StateData");
  engine::AssetTypeRegistry::Register<ComboGrade>("ComboGrade");
}
