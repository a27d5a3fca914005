// polestrike: parses the command line and starts the app.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "src/app/CommandLine.h"
#include "src/app/Script.h"

namespace {

// Until the game scenes exist, the program runs this small engine demo headless: a few nodes
// climbing on the fixed clock, reported once a second.
class Climber : public engine::Component {
 public:
  float speed = 1;
  void Update() override { GetNode()->Translate({0, speed * engine::Time::DeltaTime, 0}); }
};

int RunDemo(const CommandLine& cl) {
  std::printf("polestrike: the game scenes are not built yet; running the headless engine demo.\n");
  for (int i = 0; i < 3; ++i) {
    engine::Node* n = engine::Node::Create("Climber" + std::to_string(i));
    n->SetLocalPosition({-1.5f + 1.5f * float(i), -4, 0});
    n->AddComponent<Climber>()->speed = 0.5f + 0.5f * float(i);
  }
  long long frames = cl.frames >= 0 ? cl.frames : 180;
  for (long long f = 1; f <= frames; ++f) {
    engine::App::Step();
    if (f % 60 == 0) {
      std::printf("{\"frame\":%lld", f);
      for (int i = 0; i < 3; ++i) {
        auto* root = engine::SceneManager::Active().FindRoot("Climber" + std::to_string(i));
        std::printf(",\"y%d\":%.3f", i, double(root->Position().y));
      }
      std::printf("}\n");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = CommandLine::Parse(args, error);
  if (!cl) {
    std::fprintf(stderr, "polestrike: %s\n%s", error.c_str(), CommandLine::Usage());
    return 2;
  }
  if (cl->help) {
    std::fputs(CommandLine::Usage(), stdout);
    return 0;
  }
  if (cl->seed) engine::Random::Seed(*cl->seed);
  if (!cl->script.empty()) {
    auto script = Script::Load(cl->script, error);
    if (!script) {
      std::fprintf(stderr, "polestrike: %s\n", error.c_str());
      return 2;
    }
  }
  return RunDemo(*cl);
}
