/*
 * Makes a uniquely named folder for a test and deletes it with its content at the end, and holds
 * the plain read and write helpers that TempDir and SaveFile share.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace fs = std::filesystem;

TempDir::TempDir(std::string_view tag) {
  std::string name(tag);
  // Null when no test is running; the name is then the tag alone.
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    name += "_";
    name += info->name();
  }
  // Parameterised tests carry '/' in their names; folder names cannot.
  for (char& c : name)
    if (c == '/' || c == ' ') c = '_';
  // mkdtemp replaces the six X in place, so the template must be a writable string, and it ends up
  // as the real path.
  std::string tmpl = (fs::temp_directory_path() / (name + "_XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder " + tmpl);
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken the rights away to provoke a failure.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // The iterator gives out a folder before entering it, so the rights are back by the time
  // increment opens it.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(const fs::path& relative, std::string_view bytes) const {
  fs::path p = path_ / relative;
  WriteFile(p, bytes);
  return p.string();
}

std::string TempDir::Read(const fs::path& relative) const { return ReadFile(path_ / relative); }

void TempDir::Clear() const {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(path_, ec)) fs::remove_all(e.path(), ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  // A bare file name has no parent, and create_directories would be handed an empty path.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace testsupport
