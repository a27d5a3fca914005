// A prefab among the shipped content: it builds, or stops with a DataError.
#include "engine/assets/AssetLoader.h"
#include "engine/core/Node.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/ContentFuzz.h"

namespace {

void Run(std::string_view input) {
  try {
    (void)engine::AssetLoader::BuildTreeFromString(std::string(input), "fuzz.json");
  } catch (const engine::DataError&) {
  }
}

const fuzz::Registration registration{{"prefab_json", &Run, &fuzz::LoadShippedContent}};

}  // namespace
