/*
 * Opens the graphics, registers the engine's types, loads one scene from data and runs it,
 * returning 1 when the setup fails. Registration comes before the scene is checked and built,
 * because the data refers to components by their registered names. A headless run is driven by a
 * script through three callbacks and adds the demo's widget values to the runner's dump; otherwise
 * the realtime loop runs. Both ways end in the same reset and shutdown.
 */
#include "src/demo/Demo.h"

#include <cstdio>

#include "engine/assets/AssetLoader.h"
#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Atlas.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAction.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/app/Program.h"
#include "src/app/Runner.h"

namespace {

// Counts the clicks of the button on its node and shows the count.
class ClickCounter : public engine::Component {
 public:
  // May stay null: clicks are then still counted, just not shown.
  engine::Text* label = nullptr;
  int count = 0;
  void Fields(engine::FieldVisitor& f) override { f("label", label); }
  void Awake() override {
    if (auto* b = GetComponent<engine::Button>())
      b->AddClickHandler([this] {
        ++count;
        if (label) label->SetText("Clicks: " + std::to_string(count));
      });
  }
};

std::string AssetsDir(const CommandLine& cl) { return cl.assetsDir.empty() ? Program::DefaultAssetsDir() : cl.assetsDir; }

}  // namespace

int RunDemo(const CommandLine& cl, const Script& script) {
  using namespace engine;
  if (!(cl.headless ? Graphics::InitSoftware(cl.width, cl.height) : Graphics::InitWindow(cl.width, cl.height, "polestrike demo"))) {
    std::fprintf(stderr, "polestrike: cannot open the %s\n", cl.headless ? "drawing surface" : "window");
    return 1;
  }
  RegisterInputSystem();
  RegisterRenderSystem();
  RegisterUiSystem();
  RegisterRenderComponents();
  RegisterUiComponents();
  ComponentRegistry::Register<ClickCounter>("ClickCounter");
  const std::string scenePath = AssetsDir(cl) + "/scenes/Demo.json";
  // An exception from loading or checking the data ends the demo before a scene is built; the
  // graphics are already open by then, so they are closed before returning.
  try {
    AssetLoader::SetRoot(AssetsDir(cl));
    Atlases::LoadAll(AssetsDir(cl) + "/art");
    AssetLoader::ValidateScene(scenePath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polestrike: %s\n", e.what());
    Graphics::Shutdown();
    return 1;
  }
  // The builder keeps its own copy of the path, so it does not depend on this function's local
  // variable. The list has one entry, hence index 0 below.
  SceneManager::SetBuildList({{"Demo", [scenePath](Scene& s) { AssetLoader::BuildScene(scenePath, s); }}});
  SceneManager::LoadSceneNow(0);

  int code = 0;
  if (cl.headless) {
    // The nodes are looked up when the section is written, so the values are those of that moment;
    // a node that is not found leaves its key out.
    HeadlessRunner::AddDumpSection([](HeadlessRunner::Json& j) {
      Scene& s = SceneManager::Active();
      if (Node* n = s.Find("Canvas/Counter")) j["clicks"] = n->GetComponent<ClickCounter>()->count;
      if (Node* n = s.Find("Canvas/Toggle")) j["toggle"] = n->GetComponent<Toggle>()->isOn;
      if (Node* n = s.Find("Canvas/Input")) j["input"] = n->GetComponent<InputField>()->text;
      if (Node* n = s.Find("Canvas/Popup")) j["popup"] = n->GetComponent<PopupView>()->IsShown();
    });
    HeadlessRunner::UiDriver ui;
    // An empty string reports success and any other text is the reason for the failure, which
    // tells a wrong path from a node that takes no click.
    ui.click = [](const std::string& path) -> std::string {
      Node* n = UiAction::FindPath(path);
      if (!n) return "no node at " + path;
      if (!EventSystem::Click(n)) return "nothing to click at " + path;
      return "";
    };
    ui.sendEvent = [](const std::string& name) -> std::string {
      UiEvents::Send(name);
      return "";
    };
    ui.type = [](const std::string& text) -> std::string {
      Input::InjectText(text);
      return "";
    };
    HeadlessRunner::SetUiDriver(std::move(ui));
    HeadlessRunner runner(cl, script);
    code = runner.Run();
  } else {
    App::RunRealtime();
  }
  App::Reset();
  Graphics::Shutdown();
  return code;
}
