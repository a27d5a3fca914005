#pragma once
#include <memory>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {
class SoundController;
class SoundData;
}  // namespace engine

// The small behaviours of the first-start and menu screens.

// The scene's music: starts with the scene, stops when the scene goes.
class SceneMusic : public engine::Component {
 public:
  engine::SoundData* music = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::SoundController> playing_;
};

// Registers the screens' behaviours above by name for the data loader.
void RegisterMenuTypes();
