#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "src/progress/SaveFormat.h"

namespace testsupport {

// The save file on the disk, read the way the game reads it. Without a path it is the save
// store's current file (SaveManager::FilePath()).
class SaveFile {
 public:
  SaveFile();
  explicit SaveFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& Path() const { return path_; }
  bool Exists() const;
  std::string Text() const;
  void Write(std::string_view text) const;
  // Whether a whole "key,value" line of the file is exactly `line`.
  bool HasLine(std::string_view line) const;
  // The entries as the game would load them.
  std::vector<SaveFormat::Entry> Entries() const;
  bool Contains(const std::string& key) const;
  std::string Value(const std::string& key) const;  // "" when missing

 private:
  std::filesystem::path path_;
};

// Holds when the file exists and every line of it reads back: no damaged line, no key twice.
::testing::AssertionResult SaveFileIsWhole(const SaveFile& file);

}  // namespace testsupport
