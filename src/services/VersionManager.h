#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// Asks the version service once, when it starts, whether a newer version of the game is out, and
// keeps the answer in HasNew for the menu's tip. It sits beside the advert gateway on the first
// scene, kept across loads, so the answer is usually in before the menu has opened.
class VersionManager : public engine::Component {
 public:
  static inline VersionManager* Instance = nullptr;
  // Set at most once, to true, when the service names a higher version for VERSIONID.
  static inline bool HasNew = false;
  static constexpr const char* VERSIONID = "TQD";
  static constexpr std::size_t MAX_REPLY_BYTES = 16u << 10;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  engine::Routine GetText();

  // Reads a reply ("key,version,key,version,...") for `appVersion`; whether it names a newer one.
  static bool ReplyHasNewer(const std::string& reply, const std::string& appVersion);
};
