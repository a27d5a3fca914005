#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Anonymous counts of play: events are queued in the data folder ("analytics/queue.jsonl") and
// posted in batches to the analytics address in the background, so a run offline is counted once
// the service can be reached again. The only identity sent is the random installation id.
//
// Off when the address is empty or the player switched it off (saved setting); switching off
// drops every event not yet sent. Nothing here waits for the network or blocks a frame.
class Analytics {
 public:
  // The events of one installation: its id at the service, and the level its runs have reached.
  struct Profile {
    std::string accountId;
    int level = 1;
    bool anonymous = true;
  };

  // Starts the service for this process (main thread): reads what an earlier run left queued.
  static void Start(const std::string& appId, const std::string& channel, const std::string& url);
  static bool IsStarted();
  static Profile& GetProfile();

  // The events the game reports.
  static void Count(int count, int level);
  static void MissionBegin(const std::string& mission);
  static void MissionComplete(const std::string& mission);

  // The player's switch (the settings screen binds it). Saved in the save file at once.
  static bool IsEnabled();
  static void SetEnabled(bool on);

  // Once a frame on the main thread (a frame hook Start adds): posts the next batch when one is due.
  static void Update();

  // Events waiting to be sent.
  static std::size_t QueuedCount();
  // Forgets everything in memory (tests between cases); the files stay.
  static void Reset();

  static constexpr const char* SAVE_ENABLED = "SET_STATS";
  static constexpr std::size_t MAX_QUEUED = 2000;           // oldest dropped beyond this
  static constexpr std::size_t MAX_BATCH_EVENTS = 200;      // what the service takes at most
  static constexpr std::size_t MAX_BATCH_BYTES = 64u << 10;
  static constexpr double FIRST_RETRY_SECONDS = 15;         // doubled at each failure
  static constexpr double MAX_RETRY_SECONDS = 15 * 60;
};
