// A data file (levels, goods, tasks, texts...): it loads, or stops with a DataError.
#include "engine/assets/AssetLoader.h"
#include "engine/core/Asset.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/ContentFuzz.h"

namespace {

void Run(std::string_view input) {
  engine::AssetDatabase::Clear();
  try {
    engine::AssetLoader::LoadDataString(std::string(input), "fuzz.json");
  } catch (const engine::DataError&) {
  }
  engine::AssetDatabase::Clear();
}

const fuzz::Registration registration{{"data_json", &Run, &fuzz::RegisterGameTypes}};

}  // namespace
