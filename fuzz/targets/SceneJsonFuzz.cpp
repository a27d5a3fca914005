// A scene among the shipped content: it builds, or stops with a DataError.
#include "engine/assets/AssetLoader.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/ContentFuzz.h"

namespace {

void Run(std::string_view input) {
  try {
    engine::AssetLoader::ValidateSceneString(std::string(input), "fuzz.json");
  } catch (const engine::DataError&) {
  }
}

const fuzz::Registration registration{{"scene_json", &Run, &fuzz::LoadShippedContent}};

}  // namespace
