/*
 * Drives the user interface through the engine's own event system and input, by way of the
 * callbacks that Make bundles for the runner. Click and Type make their checks first and act last,
 * so an error text means nothing was pressed or typed. The path form of Click finds the button and
 * hands over to the other form, which aims with ScreenCentre.
 */
#include "src/app/UiDriver.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiAction.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"

// Click is overloaded, so its lambda also settles that a path is what the runner passes.
HeadlessRunner::UiDriver UiDriver::Make() {
  HeadlessRunner::UiDriver d;
  d.click = [](const std::string& path) { return Click(path); };
  d.sendEvent = [](const std::string& name) { return SendEvent(name); };
  d.type = [](const std::string& text) { return Type(text); };
  d.viewShown = [](const std::string& path) { return ViewShown(path); };
  return d;
}

// The centre goes from the node's own space to world to screen: x = -50 with w = 100 gives a local
// x of 0. On false, `out` is left untouched.
bool UiDriver::ScreenCentre(const engine::Node* node, engine::Vec2& out) {
  auto* rt = engine::RectTransform::Of(node);
  engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
  if (!canvas) return false;
  engine::Rect r = rt->GetRect();
  engine::Vec3 world = node->TransformPoint({r.x + r.w / 2, r.y + r.h / 2, 0});
  out = canvas->WorldToScreen({world.x, world.y});
  return true;
}

std::string UiDriver::Click(const std::string& path) {
  engine::Node* node = engine::UiAction::FindPath(path);
  if (!node) return "no node at \"" + path + "\" in the active scene or the scene kept across loads";
  auto* button = node->GetComponent<engine::Selectable>();
  if (!button) return "\"" + path + "\" has no button";
  return Click(button, path);
}

std::string UiDriver::Click(engine::Selectable* button, const std::string& label) {
  engine::Node* node = button->GetNode();
  if (!node->ActiveInHierarchy()) return "the button \"" + label + "\" is not showing";
  if (!button->IsInteractable()) return "the button \"" + label + "\" cannot be pressed now";
  // Must come before ScreenCentre, or a pending layout change could leave the press aimed at the
  // old place.
  engine::Canvas::UpdateAllLayouts();
  engine::Vec2 p;
  if (!ScreenCentre(node, p)) return "the button \"" + label + "\" is not on a canvas";
  const engine::Vec2 screen = engine::Canvas::ScreenSize();
  // The far edges are outside: on a screen 1920 wide, x = 1919 passes and 1920 fails.
  if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y)
    return "the button \"" + label + "\" is off the screen";
  engine::Node* hit = engine::EventSystem::Raycast(p);
  if (!hit) return "the button \"" + label + "\" takes no touch where it is drawn";
  // A hit on a node below the button, such as its label, still counts as the button.
  if (!hit->IsChildOf(node)) return "the button \"" + label + "\" is covered by \"" + hit->Name() + "\"";
  engine::EventSystem::PointerDown(POINTER, p);
  engine::EventSystem::PointerUp(POINTER, p);
  return "";
}

// A missing node or view reads as not shown, so this can be asked before the view exists.
bool UiDriver::ViewShown(const std::string& path) {
  engine::Node* node = engine::UiAction::FindPath(path);
  auto* view = node ? node->GetComponent<engine::View>() : nullptr;
  return view && view->IsShown() && !view->IsAnimating();
}

std::string UiDriver::SendEvent(const std::string& name) {
  if (name.empty()) return "a UI event needs a name";
  engine::UiEvents::Send(name);
  return "";
}

std::string UiDriver::Type(const std::string& text) {
  engine::Node* selected = engine::EventSystem::CurrentSelected();
  auto* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
  if (!field || !field->IsFocused()) return "no input field has the focus (click one first)";
  engine::Input::InjectText(text);
  return "";
}
