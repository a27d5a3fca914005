#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A fresh folder of the test's own under the system temp folder, removed with everything in it
// when the object goes. Each one has a name of its own (mkdtemp), so tests of one program and
// programs run side by side by ctest -j never share one.
class TempDir {
 public:
  // `tag` starts the folder's name, to tell them apart when one is kept for a look.
  explicit TempDir(std::string_view tag = "polestrike");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string String() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

  // Writes `bytes` to a file under the folder (its folders made as needed); returns its full path.
  std::string Write(const std::filesystem::path& relative, std::string_view bytes) const;
  // The whole content of a file under the folder (or an absolute path); "" when it is missing.
  std::string Read(const std::filesystem::path& relative) const;
  // Empties the folder, keeping it.
  void Clear() const;

 private:
  std::filesystem::path path_;
};

// The bytes of a file, "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Writes a file whole, its folders made as needed.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace testsupport
