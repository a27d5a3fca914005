#pragma once
#include <cstdint>

#include "engine/core/Component.h"

// Gives a fixed label the text of its id in the chosen language, and renews it whenever the
// language changes. A typewriter on the same node reveals the text; otherwise the label shows it
// at once.
class LanguageLabel : public engine::Component {
 public:
  std::int32_t languageID = 0;

  void Fields(engine::FieldVisitor& f) override { f("languageID", languageID); }
  void Awake() override;
  void Start() override;

  void Refresh();
};
