/*
 * Reads a save file anew from the disk on each query, so a test sees what has been written since
 * the last one; key lookups go through SaveFormat::Parse, while HasLine searches the raw text.
 */
#include "tests/support/SaveFile.h"

#include "src/progress/SaveManager.h"
#include "tests/support/TempDir.h"

namespace testsupport {

SaveFile::SaveFile() : path_(SaveManager::FilePath()) {}

bool SaveFile::Exists() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path_, ec);
}

std::string SaveFile::Text() const { return ReadFile(path_); }

void SaveFile::Write(std::string_view text) const { WriteFile(path_, text); }

bool SaveFile::HasLine(std::string_view line) const {
  // The newlines on both sides tie the match to a whole line: "a,1" is not found in "aa,1" or
  // "a,12", and the one put in front lets the first line match too.
  std::string text = "\n" + Text();
  return text.find("\n" + std::string(line) + "\n") != std::string::npos;
}

std::vector<SaveFormat::Entry> SaveFile::Entries() const { return SaveFormat::Parse(Text()).entries; }

bool SaveFile::Contains(const std::string& key) const {
  for (auto& [k, v] : Entries())
    if (k == key) return true;
  return false;
}

// The first entry with the key wins. A key stored with an empty value also gives "", so Contains
// is what tells the two apart.
std::string SaveFile::Value(const std::string& key) const {
  for (auto& [k, v] : Entries())
    if (k == key) return v;
  return "";
}

::testing::AssertionResult SaveFileIsWhole(const SaveFile& file) {
  if (!file.Exists()) return ::testing::AssertionFailure() << file.Path() << " does not exist";
  const std::string text = file.Text();
  SaveFormat::Parsed p = SaveFormat::Parse(text);
  if (p.Damaged())
    return ::testing::AssertionFailure() << file.Path() << ": " << p.skipped << " damaged line(s) (first: line "
                                         << p.firstBadLine << ", " << p.firstBadReason << "), " << p.duplicates
                                         << " repeated key(s) in:\n" << text;
  // An empty text has no last character to look at, so it skips this test.
  if (!text.empty() && text.back() != '\n')
    return ::testing::AssertionFailure() << file.Path() << " ends in the middle of a line:\n" << text;
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
