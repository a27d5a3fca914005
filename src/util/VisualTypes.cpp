/*
 * Pairs each visual component type with the string key under which the registry knows it. Seven
 * headers supply the twelve types, so a class added to one of them still needs its own line here.
 */
#include "src/util/VisualTypes.h"

#include "engine/core/Registry.h"
#include "src/util/AnimatorToSkeleton.h"
#include "src/util/AutoHide.h"
#include "src/util/BlurBackdrop.h"
#include "src/util/Drift.h"
#include "src/util/ScreenAnchors.h"
#include "src/util/ScrollReset.h"
#include "src/util/SoundAutoPlay.h"

void RegisterVisualTypes() {
  using engine::ComponentRegistry;
  // The key is a literal separate from the type: renaming a class leaves it alone, while changing
  // it breaks data that still uses the old name.
  ComponentRegistry::Register<AutoHide>("AutoHide");
  ComponentRegistry::Register<BlurDelay>("BlurDelay");
  ComponentRegistry::Register<BlurRenderer_Now>("BlurRenderer_Now");
  ComponentRegistry::Register<FixationFull>("FixationFull");
  ComponentRegistry::Register<AnimatorToSkeleton>("AnimatorToSkeleton");
  ComponentRegistry::Register<MoveXLoop>("MoveXLoop");
  ComponentRegistry::Register<RandomTransform>("RandomTransform");
  ComponentRegistry::Register<ScreenRatio>("ScreenRatio");
  ComponentRegistry::Register<ScrollReset>("ScrollReset");
  ComponentRegistry::Register<SoundAutoPlay>("SoundAutoPlay");
  ComponentRegistry::Register<SpriteSite>("SpriteSite");
  ComponentRegistry::Register<Wiggle>("Wiggle");
}
