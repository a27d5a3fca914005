#pragma once
#include "engine/core/Component.h"

namespace engine {
class ScrollView;
}

// Scrolls its scroll view back to the top whenever it is shown, and on Work().
class ScrollReset : public engine::Component {
 public:
  engine::ScrollView* scroll = nullptr;  // the scroll view on this object when not authored

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override { Work(); }
  void Work();
};
