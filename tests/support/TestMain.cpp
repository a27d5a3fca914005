// The main of every test program. Before any test runs, the process (and every game it starts)
// is kept away from services it did not start itself and from the developer's own settings: the
// shipped addresses (127.0.0.1:8642, where `make play` runs a real server) give way to a port
// nothing listens on, and the user's config folder to an empty one. A test that starts a server
// sets its own address, which wins over these.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  const std::string config = (std::filesystem::temp_directory_path() / "polestrike-test-config-none").string();
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("POLESTRIKE_LB_URL", "http://127.0.0.1:1/lb/", 1);
  ::setenv("POLESTRIKE_VERSION_URL", "http://127.0.0.1:1", 1);
  ::setenv("POLESTRIKE_ANALYTICS_URL", "http://127.0.0.1:1/analytics", 1);
  ::setenv("POLESTRIKE_CRASH_URL", "http://127.0.0.1:1/crash", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
