#pragma once
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"

// One language's texts; a text's index is its id. All tables use the same ids.
//
// Id ranges: 0-99 texts the code itself shows, 100-199 goods, 200-249 daily tasks, 250-299 player
// states, 300-349 tutorial steps, 400 and up the screens' fixed labels.
class LanguageData : public engine::Asset {
 public:
  std::string showName;               // the language's own name ("English", "简体中文")
  std::vector<std::string> language;  // the texts

  void Fields(engine::FieldVisitor& f) override {
    f("showName", showName);
    f("language", language);
  }
  engine::AssetProblem Check() const override;
};

// Composite formatting: "{0}", "{1}"... replaced by the argument of that number; "{{" and "}}"
// are literal braces; ",width" and ":format" inside a place are accepted and ignored. A place
// whose number has no argument, or a brace that opens no place, stays as written.
std::string FormatText(const std::string& text, const std::vector<std::string>& args);
