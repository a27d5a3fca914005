#include "engine/audio/QuietAlsa.h"

#include <dlfcn.h>

namespace engine {
namespace {

// snd_lib_error_handler_t of <alsa/error.h>.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetHandler = int (*)(AlsaErrorHandler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  // SDL opens the same library later and gets this very copy, handler included; it stays loaded.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&Silent);
}

}  // namespace engine
