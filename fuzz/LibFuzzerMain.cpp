// One libFuzzer program per target: the target is chosen when the program is built.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"

namespace {
const fuzz::Target* Chosen() {
  static const fuzz::Target* target = [] {
    const fuzz::Target* t = fuzz::Find(POLESTRIKE_FUZZ_TARGET);
    if (!t) {
      std::fprintf(stderr, "no fuzz target %s (there are: %s)\n", POLESTRIKE_FUZZ_TARGET, fuzz::Names().c_str());
      std::exit(2);
    }
    return t;
  }();
  return target;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (Chosen()->init) Chosen()->init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Chosen()->run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
