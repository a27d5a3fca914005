// The version service's reply.
#include "fuzz/FuzzTarget.h"
#include "src/services/VersionManager.h"

namespace {

// Each reply is tried twice; the second version's whole part, twenty nines, does not fit in 64
// bits.
void Run(std::string_view input) {
  const std::string reply(input);
  (void)VersionManager::ReplyHasNewer(reply, "1.0");
  (void)VersionManager::ReplyHasNewer(reply, "99999999999999999999.5");
}

const fuzz::Registration registration{{"version_reply", &Run, nullptr}};

}  // namespace
