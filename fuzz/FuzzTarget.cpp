/*
 * Collects fuzz targets as their static registration objects are constructed, and finds them by
 * name afterwards.
 */
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {
namespace {
// The local static is built on first use, so registrations work whatever order the source files
// are initialised in.
std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}
}  // namespace

Registration::Registration(Target target) { Targets().push_back(target); }

// The result points into the vector, so a later registration may invalidate it.
const Target* Find(std::string_view name) {
  for (const Target& t : Targets())
    if (name == t.name) return &t;
  return nullptr;
}

std::string Names() {
  std::string out;
  for (const Target& t : Targets()) out += (out.empty() ? "" : ", ") + std::string(t.name);
  return out;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz target failed: %s\n", what.c_str());
  std::abort();
}

std::string AssetsDir() {
  if (const char* dir = std::getenv("POLESTRIKE_ASSETS")) return dir;
  return POLESTRIKE_ASSETS_DIR;
}

}  // namespace fuzz
