/*
 * Ties each component class to the string that data uses to create it, so a changed string no
 * longer matches data naming the old one.
 */
#include "src/field/behaviours/BehaviourTypes.h"

#include "engine/core/Registry.h"
#include "src/field/behaviours/BE_05.h"
#include "src/field/behaviours/BE_1X.h"
#include "src/field/behaviours/BE_2X.h"
#include "src/field/behaviours/BE_3X.h"
#include "src/field/behaviours/BE_4X.h"
#include "src/field/behaviours/BE_5X.h"
#include "src/field/behaviours/BE_7X.h"
#include "src/field/behaviours/SpiderNet.h"

void RegisterBehaviourTypes() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<BE_05>("BE_05");
  ComponentRegistry::Register<BE_1X>("BE_1X");
  ComponentRegistry::Register<BE_2X>("BE_2X");
  ComponentRegistry::Register<BE_3X>("BE_3X");
  ComponentRegistry::Register<BE_4X>("BE_4X");
  ComponentRegistry::Register<BE_5X>("BE_5X");
  // Not an enemy behaviour, but BE_5X looks for this component on the "Site" node of its thread
  // effect.
  ComponentRegistry::Register<SpiderNet>("SpiderNet");
  ComponentRegistry::Register<BE_7X>("BE_7X");
}
