#pragma once
#include <string>

// The installation's one identity towards our services: 32 random lowercase hexadecimal digits,
// made on first use and kept in the data folder ("install.id"). It is tied to nothing else: no
// name, no machine id, no address. Never write it to the log.
class InstallId {
 public:
  static const std::string& Get();
  static bool IsValid(const std::string& id);
  // Forgets the id read (tests that change the data folder).
  static void Reset();
};
