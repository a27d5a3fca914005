// The physics settings (layer matrix and gravity): they load, or stop with a DataError.
#include "engine/physics/Physics2D.h"
#include "fuzz/FuzzTarget.h"

namespace {

void Run(std::string_view input) {
  try {
    engine::Physics2D::LoadLayerMatrixFromString(input, "fuzz.json");
  } catch (const engine::DataError&) {
  }
  engine::Physics2D::ResetSettings();
}

const fuzz::Registration registration{{"physics_json", &Run, nullptr}};

}  // namespace
