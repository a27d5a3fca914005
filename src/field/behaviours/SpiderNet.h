#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SpriteRenderer;
}

// A spider's thread: the net sprite (drawn in tiled mode, pivot at its top) hangs from this
// node's anchor down to the spider, however far it has dropped.
class SpiderNet : public engine::Component {
 public:
  engine::SpriteRenderer* net = nullptr;
  engine::Weak<engine::Node> sprider;  // the spider's node, set when the thread is made

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void LateUpdate() override;
};
