/*
 * Ties the type names used in data to the play field's C++ classes and gives the task code its way
 * to read an enemy's name. RegisterFieldTypes has to run before data that uses these names is
 * loaded, since the types are found by string.
 */
#include "src/field/FieldTypes.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "src/field/EnemyEntity.h"
#include "src/field/EnemyExit.h"
#include "src/field/FieldFeel.h"
#include "src/field/HandleControl.h"
#include "src/field/Handles.h"
#include "src/field/Levels.h"
#include "src/field/PlayerEntity.h"
#include "src/field/PlayerFeel.h"
#include "src/field/SkillAround.h"
#include "src/progress/TaskData.h"

void RegisterFieldTypes() {
  using engine::ComponentRegistry;
  // The string is what the data refers to, so a renamed class keeps its old string unless the data
  // changes with it.
  ComponentRegistry::Register<HandleControl>("HandleControl");
  ComponentRegistry::Register<HandleBase>("HandleBase");
  ComponentRegistry::Register<Handle1>("Handle1");
  ComponentRegistry::Register<PlayerEntity>("PlayerEntity");
  ComponentRegistry::Register<PlayerFeel>("PlayerFeel");
  ComponentRegistry::Register<FieldFeel>("FieldFeel");
  ComponentRegistry::Register<SkillAround>("SkillAround");
  ComponentRegistry::Register<EnemyEntity>("EnemyEntity");
  ComponentRegistry::Register<EnemyExit>("EnemyExit");
  ComponentRegistry::Register<LevelEntity>("LevelEntity");
  ComponentRegistry::Register<LevelGroupEntity>("LevelGroupEntity");
  ComponentRegistry::Register<MapEntity>("MapEntity");

  // Data assets go into a registry of their own, apart from the components that sit on nodes.
  engine::AssetTypeRegistry::Register<EnemyGroup>("EnemyGroup");
  engine::AssetTypeRegistry::Register<LevelData>("LevelData");

  // The strike tasks read the struck enemy's name, which is its pool name.
  TaskTarget::NameOf = [](const EnemyEntity* enemy) { return enemy->GetNode()->Name(); };
}
