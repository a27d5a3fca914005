/*
 * Pairs each class with a string name, data assets in one engine registry and components in the
 * other, so it has to run before data that names these types is loaded.
 */
#include "src/progress/ProgressTypes.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/Registry.h"
#include "src/core/GameControl.h"
#include "src/progress/GoodData.h"
#include "src/progress/LanguageData.h"
#include "src/progress/LanguageLabel.h"
#include "src/progress/TaskData.h"

void RegisterProgressTypes() {
  engine::AssetTypeRegistry::Register<GoodData>("GoodData");
  engine::AssetTypeRegistry::Register<TaskData>("TaskData");
  engine::AssetTypeRegistry::Register<LanguageData>("LanguageData");
  engine::ComponentRegistry::Register<LanguageLabel>("LanguageLabel");
  engine::ComponentRegistry::Register<GameControl>("GameControl");
}
