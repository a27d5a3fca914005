// The save file's text: whatever loads writes back to a file that loads to the same entries,
// without damage, and is written the same again.
#include "fuzz/FuzzTarget.h"
#include "src/progress/SaveFormat.h"
#include "src/progress/SaveManager.h"

namespace {

void Run(std::string_view input) {
  const SaveFormat::Parsed once = SaveFormat::Parse(input);
  const std::string written = SaveFormat::Write(once.entries);
  const SaveFormat::Parsed twice = SaveFormat::Parse(written);
  if (twice.Damaged()) fuzz::Fail("a written file reads back with damage");
  if (twice.entries != once.entries) fuzz::Fail("a written file reads back to other entries");
  if (SaveFormat::Write(twice.entries) != written) fuzz::Fail("writing the same entries twice gives two texts");
  for (const auto& [key, value] : once.entries) {
    int i = 0;
    float f = 0;
    SaveManager::ParseInt(value, i);
    SaveManager::ParseFloat(value, f);
  }
}

const fuzz::Registration registration{{"save_file", &Run, nullptr}};

}  // namespace
