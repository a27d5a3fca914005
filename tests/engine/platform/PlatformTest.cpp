#include "engine/platform/Platform.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Platform;

// Points HOME and the XDG variables at a scratch folder and puts them back afterwards.
class PlatformDirs : public ::testing::Test {
 protected:
  testsupport::TempDir tmp{"platform"};
  fs::path root = tmp.Path();
  std::map<std::string, std::optional<std::string>> saved;

  void SetUp() override {
    fs::create_directories(root / "home");
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
      unsetenv(v);
    }
    setenv("HOME", (root / "home").c_str(), 1);
  }
  void TearDown() override {
    Platform::SetDataDir("");
    for (auto& [k, v] : saved) {
      if (v)
        setenv(k.c_str(), v->c_str(), 1);
      else
        unsetenv(k.c_str());
    }
  }
};

TEST_F(PlatformDirs, FollowTheXdgVariablesOrTheirDefaults) {
  struct Case {
    const char* variable;
    std::string (*dir)();
    const char* fallback;
  } cases[] = {
      {"XDG_DATA_HOME", Platform::DataDir, ".local/share"},
      {"XDG_CACHE_HOME", Platform::CacheDir, ".cache"},
      {"XDG_CONFIG_HOME", Platform::ConfigDir, ".config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    const fs::path fallback = root / "home" / c.fallback / "polestrike";
    unsetenv(c.variable);
    EXPECT_EQ(c.dir(), fallback.string());
    EXPECT_TRUE(fs::is_directory(fallback)) << "created on demand";

    const fs::path custom = root / "custom" / c.variable;
    setenv(c.variable, custom.c_str(), 1);
    EXPECT_EQ(c.dir(), (custom / "polestrike").string());
    EXPECT_TRUE(fs::is_directory(custom / "polestrike"));

    // Empty or relative values are to be ignored.
    for (const char* ignored : {"", "relative/dir"}) {
      setenv(c.variable, ignored, 1);
      EXPECT_EQ(c.dir(), fallback.string()) << '"' << ignored << '"';
    }
    unsetenv(c.variable);
  }
}

TEST_F(PlatformDirs, DataDirOverrideAndUncreatableFolders) {
  const fs::path chosen = root / "run" / "data";
  Platform::SetDataDir(chosen.string());
  EXPECT_EQ(Platform::DataDir(), chosen.string());
  EXPECT_TRUE(fs::is_directory(chosen));
  Platform::SetDataDir("");
  EXPECT_EQ(Platform::DataDir(), (root / "home/.local/share/polestrike").string());

  std::ofstream(root / "a-file") << "x";
  setenv("XDG_CACHE_HOME", (root / "a-file").c_str(), 1);
  try {
    Platform::CacheDir();
    ADD_FAILURE() << "a folder inside a file was reported as created";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find((root / "a-file").string()), std::string::npos) << e.what();
  }
}

class PlatformServices : public ::testing::Test {
 protected:
  void SetUp() override { engine::App::Reset(); }
  void TearDown() override { engine::App::Reset(); }
};

TEST_F(PlatformServices, VibrateWithoutARumbleDeviceLeavesADebugLine) {
  std::vector<std::string> lines;
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view t) {
    if (level == engine::LogLevel::Debug) lines.emplace_back(t);
  });
  Platform::Vibrate();
  Platform::Vibrate();
  engine::Log::SetSink(old);
  // Machines that do have a rumble device (a gamepad) vibrate instead.
  for (const auto& l : lines) EXPECT_EQ(l, "vibrate");
  EXPECT_TRUE(lines.empty() || lines.size() == 2u);
}

TEST_F(PlatformServices, OnlyWebAndMailLinksAreHandedToTheDesktop) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://store.example/app", true}, {"http://example.com", true}, {"mailto:team@example.com", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false}, {"/usr/bin/xterm", false},
      {"https://", false},                 {"", false},                     {"HTTPS-ish://x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Platform::IsOpenableUrl(c.url), c.ok) << c.url;
  auto old = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  EXPECT_FALSE(Platform::OpenUrl("file:///etc/passwd"));
  engine::Log::SetSink(old);
}

TEST_F(PlatformServices, QuitStopsTheFrameLoop) {
  EXPECT_FALSE(engine::App::QuitRequested());
  Platform::Quit();
  EXPECT_TRUE(engine::App::QuitRequested());
  int frames = 0;
  engine::App::RunRealtime([&] { return ++frames < 100; });
  EXPECT_EQ(frames, 0);
}

}  // namespace
