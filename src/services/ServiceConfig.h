#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Addresses, codes and keys of the outside services (leaderboard, version check, store pages,
// adverts, analytics, crash reports).
struct ServiceSettings {
  std::string LB_URL;              // leaderboard base address, ends in "/lb/"
  std::string LB_CLASSIC_PRIVATE;  // write codes: 44 URL-safe characters and "/" (secret)
  std::string LB_TIMED_PRIVATE;
  std::string LB_CLASSIC_PUBLIC;   // read codes: 24 lowercase hex digits and "/"
  std::string LB_TIMED_PUBLIC;
  std::string VERSION_URL;         // version service; the request goes to VERSION_URL + "/Version"
  std::string STORE_URL_GAME;      // the game's own store page (empty: the menu shows no button)
  std::string STORE_URL_OTHER;     // the page of the maker's other game (empty: no button)
  std::string AD_APP_KEY;          // 32 letters and digits (secret)
  std::string ANALYTICS_APP_ID;    // 32 uppercase hex digits (secret)
  std::string CRASH_APP_ID;        // 10 lowercase hex digits (secret)
  std::string ANALYTICS_URL;       // where analytics batches are posted; "" switches analytics off
  std::string CRASH_URL;           // where crash reports are posted; "" switches them off
};

// Loads the settings in three layers, each overriding the one before:
//   1. the shipped defaults, assets/config/services.json (every key required);
//   2. the user's file $XDG_CONFIG_HOME/polestrike/services.json (same keys, any subset);
//   3. environment variables POLESTRIKE_<KEY>, e.g. POLESTRIKE_LB_URL.
// Every value is checked against its format; a bad one throws engine::DataError naming where it
// came from and the key, never a secret's value.
class ServiceConfig {
 public:
  using Getenv = std::function<const char*(const char*)>;

  static const std::vector<std::string>& Keys();
  static bool IsSecret(const std::string& key);

  // The user file defaults to ConfigDir()/services.json; a missing user file is fine.
  static void Load(const std::string& defaultsPath);
  static void Load(const std::string& defaultsPath, const std::string& userPath, const Getenv& getenv);

  // The loaded settings (empty, with one warning, before any Load).
  static const ServiceSettings& Get();
  static bool IsLoaded();
  // For tests and tools: replaces the settings as they are (formats are not checked).
  static void Set(const ServiceSettings& settings);
  static void Reset();

  // One line per key, secrets shown only as "(set)" or "(empty)": safe to log.
  static std::string Describe();
  // Where each key's value came from ("defaults", the user file, or the variable's name).
  static std::string SourceOf(const std::string& key);
};
