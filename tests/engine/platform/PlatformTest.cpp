/*
 * Checks which per-user folders Platform picks and creates, and what it passes on to the desktop,
 * the log and the frame loop. The folder tests work through environment variables, a data folder
 * override and files in a scratch home. The service tests swap the log sink or the opener for a
 * recorder and then look at what was recorded. All of these settings are process-wide, so whatever
 * a test changes has to be put back before the next one runs.
 */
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
  // Members are initialised in the order they are declared, so tmp has to stand before root.
  fs::path root = tmp.Path();
  // The value each variable had before the test; nullopt marks one that was not set, which
  // TearDown unsets again instead of leaving it empty.
  std::map<std::string, std::optional<std::string>> saved;

  void SetUp() override {
    fs::create_directories(root / "home");
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      // The text is copied before unsetenv, because the pointer from getenv need not stay valid
      // once the environment changes.
      saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
      unsetenv(v);
    }
    setenv("HOME", (root / "home").c_str(), 1);
  }
  void TearDown() override {
    // The override is held by Platform, not by the environment, so restoring the variables would
    // not clear it. An empty string drops it.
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

    // Nothing under this path exists yet, so the call has to create the parent folders as well as
    // the last one.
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
  // The chosen folder is used exactly as given: unlike the XDG folders, no "polestrike" is
  // appended.
  const fs::path chosen = root / "run" / "data";
  Platform::SetDataDir(chosen.string());
  EXPECT_EQ(Platform::DataDir(), chosen.string());
  EXPECT_TRUE(fs::is_directory(chosen));
  Platform::SetDataDir("");
  EXPECT_EQ(Platform::DataDir(), (root / "home/.local/share/polestrike").string());

  // The unnamed stream closes at the end of the statement, leaving a plain file. A file cannot
  // hold a folder, so creating one below it fails even for a user whom permissions would not stop.
  std::ofstream(root / "a-file") << "x";
  setenv("XDG_CACHE_HOME", (root / "a-file").c_str(), 1);
  try {
    Platform::CacheDir();
    ADD_FAILURE() << "a folder inside a file was reported as created";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find((root / "a-file").string()), std::string::npos) << e.what();
  }
}

TEST_F(PlatformDirs, PicturesFollowTheUserDirsFileOrArePicturesAtHome) {
  const fs::path home = root / "home";
  const std::string elsewhere = (root / "shots").string();
  struct Case {
    std::string file;  // user-dirs.dirs; empty for none
    fs::path expected;
  } cases[] = {
      {"", home / "Pictures"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
      {"XDG_PICTURES_DIR=\"" + elsewhere + "\"\n", elsewhere},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", home / "Pictures"},  // no folder of its own
      {"XDG_PICTURES_DIR=relative\n", home / "Pictures"},      // not in the file's form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.empty() ? "no file" : c.file);
    fs::remove_all(home / ".config");
    if (!c.file.empty()) {
      fs::create_directories(home / ".config");
      std::ofstream(home / ".config" / "user-dirs.dirs") << c.file;
    }
    EXPECT_EQ(Platform::PicturesDir(), c.expected.string());
    EXPECT_TRUE(fs::is_directory(c.expected)) << "created on demand";
  }
}

class PlatformServices : public ::testing::Test {
 protected:
  void SetUp() override { engine::App::Reset(); }
  void TearDown() override { engine::App::Reset(); }
};

TEST_F(PlatformServices, VibrateWithoutARumbleDeviceLeavesADebugLine) {
  std::vector<std::string> lines;
  // SetSink hands back the previous sink. The new one refers to the local vector, so the old one
  // must return before the test ends.
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view t) {
    if (level == engine::LogLevel::Debug) lines.emplace_back(t);
  });
  Platform::Vibrate();
  Platform::Vibrate();
  engine::Log::SetSink(old);
  // Machines that do have a rumble device (a gamepad) vibrate instead.
  for (const auto& l : lines) EXPECT_EQ(l, "vibrate");
  // No line means a device was there, two mean both calls were logged; a single line would mean
  // the two calls were treated differently.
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

TEST_F(PlatformServices, AFileOrFolderThatExistsGoesToTheDesktopAsAnEncodedFileAddress) {
  const testsupport::TempDir temp("platform-open");
  const fs::path dir = temp / "a b;c";
  fs::create_directories(dir);
  std::ofstream(dir / "shared img.png") << "png";
  std::vector<std::string> handed;
  // The recorder takes the place of the desktop, and its true stands for a successful hand-over.
  Platform::SetOpenerForTests([&](const std::string& url) {
    handed.push_back(url);
    return true;
  });
  auto old = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  EXPECT_TRUE(Platform::OpenPath((dir / "shared img.png").string()));
  EXPECT_TRUE(Platform::OpenPath(dir.string()));
  EXPECT_FALSE(Platform::OpenPath((dir / "missing.png").string()));
  engine::Log::SetSink(old);
  Platform::SetOpenerForTests(nullptr);
  // Only the last folder is spelled encoded: the space becomes %20 and the semicolon %3B. The
  // scratch path before it is assumed to need no encoding. The missing file must add no entry.
  const std::string base = "file://" + dir.parent_path().string() + "/a%20b%3Bc";
  EXPECT_EQ(handed, (std::vector<std::string>{base + "/shared%20img.png", base}));
}

TEST_F(PlatformServices, QuitStopsTheFrameLoop) {
  EXPECT_FALSE(engine::App::QuitRequested());
  Platform::Quit();
  EXPECT_TRUE(engine::App::QuitRequested());
  int frames = 0;
  // Quit came before the loop, so the callback never runs. The limit of 100 makes the test fail,
  // not hang, if the request were ignored.
  engine::App::RunRealtime([&] { return ++frames < 100; });
  EXPECT_EQ(frames, 0);
}

}  // namespace
