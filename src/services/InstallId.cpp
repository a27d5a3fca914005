/*
 * Gives the installation one random id: Get returns the copy in memory, else a valid one from
 * disk, else makes and stores a new one. An empty cached string means nothing has been read yet,
 * which is how Reset sends the next Get back to the disk.
 */
#include "src/services/InstallId.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace {

std::string& Cached() {
  static std::string id;
  return id;
}
// A reset may come with another data folder, which has an id of its own.
const engine::RegisteredReset reset{&InstallId::Reset};

std::string MakeId() {
  std::random_device device;  // the system's random source, not the game's seeded generator
  static const char* HEX = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {  // 16 bytes
    unsigned v = device();
    // Lowest byte first, two digits each: 0x1a2b gives "2b1a0000". Four draws make the 32 digits
    // IsValid asks for.
    for (int k = 0; k < 4; ++k, v >>= 8) {
      id += HEX[(v >> 4) & 15];
      id += HEX[v & 15];
    }
  }
  return id;
}

}  // namespace

bool InstallId::IsValid(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

const std::string& InstallId::Get() {
  std::string& id = Cached();
  if (!id.empty()) return id;
  std::string path;
  try {
    path = engine::Platform::DataDir() + "/install.id";
  } catch (const std::exception& e) {
    engine::Log::Warning("installation id: no data folder (%s); this run uses a new one", e.what());
    id = MakeId();
    return id;
  }
  {
    std::ifstream in(path);
    std::string read;
    // A missing or damaged file falls through and is replaced below.
    if (in >> read && IsValid(read)) return id = read;
  }
  id = MakeId();
  // Written beside the real file and closed before the rename, so an interrupted write leaves no
  // partial id under the final name.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << id << "\n";
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) engine::Log::Warning("installation id: cannot be kept in the data folder (%s)", ec.message().c_str());
  return id;
}

void InstallId::Reset() { Cached().clear(); }
