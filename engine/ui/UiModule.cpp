/*
 * Connects the UI to the rest of the engine in two independent steps. One call gives each
 * component type the name that data uses for it; the other installs the per-frame event processing
 * and the handler that clears the UI's shared state.
 */
#include "engine/ui/UiModule.h"

#include "engine/core/App.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"
#include "engine/ui/UiAction.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiShine.h"
#include "engine/ui/InputPrompt.h"
#include "engine/ui/OnScreenKeyboard.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/View.h"

namespace engine {

// The strings are separate from the class names: renaming a class leaves its string as it is,
// since data refers to the string. A new UI component needs its own line here before it can be
// created by name.
void RegisterUiComponents() {
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<TextTyper>("TextTyper");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<RectMask>("RectMask");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Toggle>("Toggle");
  ComponentRegistry::Register<Slider>("Slider");
  ComponentRegistry::Register<ScrollBar>("ScrollBar");
  ComponentRegistry::Register<ScrollView>("ScrollView");
  ComponentRegistry::Register<InputField>("InputField");
  ComponentRegistry::Register<View>("View");
  ComponentRegistry::Register<PopupView>("PopupView");
  ComponentRegistry::Register<UiRoot>("UiRoot");
  ComponentRegistry::Register<UiAction>("UiAction");
  ComponentRegistry::Register<LayoutElement>("LayoutElement");
  ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
  ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
  ComponentRegistry::Register<UiShine>("UiShine");
  ComponentRegistry::Register<InputPrompt>("InputPrompt");
  ComponentRegistry::Register<OnScreenKeyboard>("OnScreenKeyboard");
}

void RegisterUiSystem() {
  // Guards against a second hook, which would process events twice in a frame. The reset handler
  // leaves this flag set, so a later call still does nothing.
  static bool done = false;
  if (done) return;
  done = true;
  // After Input::Update (order 0) so this frame's touches are seen.
  App::AddHook(FramePhase::Input, 100, [] { EventSystem::Process(); });
  // UiNavigation and UiEvents keep their data in one shared state, but each reset clears only its
  // own part, so both calls are needed. UiFocus::Reset keeps the sprite names given to SetLook.
  App::AddResetHandler([] {
    EventSystem::Reset();
    UiNavigation::Reset();
    UiEvents::Reset();
    UiFocus::Reset();
  });
}

}  // namespace engine
