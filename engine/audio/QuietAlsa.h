#pragma once

namespace engine {

// ALSA writes its own lines to standard error when it finds no sound card (nine of them for the
// default device), before SDL can say anything. Its error handler is replaced by one that keeps
// quiet, so the sound manager's own line is the only word about it. Does nothing where ALSA is
// not installed; safe to call again.
void QuietAlsa();

}  // namespace engine
