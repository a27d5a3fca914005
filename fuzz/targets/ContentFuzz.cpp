/*
 * Does the shared setup of fuzz targets at most once per process, inside the initialisers of local
 * statics.
 */
#include "fuzz/targets/ContentFuzz.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzTarget.h"
#include "src/app/Program.h"

namespace fuzz {

void RegisterGameTypes() {
  static const bool done = [] {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    Program::RegisterComponentTypes();
    return true;
  }();
  (void)done;
}

// Registers the game types itself, so a target needs only this one as its init.
void LoadShippedContent() {
  static const bool done = [] {
    RegisterGameTypes();
    engine::SoundManager::UseSilentBackend();
    Program::LoadContent(AssetsDir());
    return true;
  }();
  (void)done;
}

}  // namespace fuzz
