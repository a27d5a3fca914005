// The program installed as a package installs it: into a prefix of the test's own, then started
// from there, far from the source tree.
#include "E2eFixture.h"

namespace {

using namespace e2e;

class InstallTest : public E2eTest {
 protected:
  // Installs one component of the build into the test's prefix.
  Result Install(const std::string& component) {
    return Sh(Quote(CMAKE_COMMAND) + " --install " + Quote(POLESTRIKE_BUILD_DIR) + " --prefix " +
                  Quote((dir / "prefix").string()) + " --component " + component,
              "install_" + component);
  }
  fs::path Prefix() const { return dir / "prefix"; }
};

TEST_F(InstallTest, TheInstalledGameStartsFromItsOwnAssetsAndTheDesktopFindsIt) {
  ASSERT_EQ(Install("game").exitCode, 0);
  const fs::path share = Prefix() / "share";
  for (const char* file : {"applications/org.polestrike.Polestrike.desktop",
                           "metainfo/org.polestrike.Polestrike.metainfo.xml",
                           "icons/hicolor/16x16/apps/org.polestrike.Polestrike.png",
                           "icons/hicolor/512x512/apps/org.polestrike.Polestrike.png", "man/man6/polestrike.6",
                           "polestrike/assets/scenes/build.json"})
    EXPECT_TRUE(fs::exists(share / file)) << file;
  EXPECT_EQ(PngSize(share / "icons/hicolor/48x48/apps/org.polestrike.Polestrike.png"), std::make_pair(48, 48));

  const std::string game = Quote((Prefix() / "bin/polestrike").string());
  Result r = Sh(game + " --headless --frames 30 --data-dir save", "installed");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_FALSE(r.lines.empty());
  EXPECT_TRUE(r.lines.back().contains("results")) << r.out;

  // It read the installed copy, not the source tree: a broken installed scene stops it.
  fs::remove(share / "polestrike/assets/scenes/Menu.json");
  Result broken = Sh(game + " --headless --frames 30 --data-dir save", "broken");
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.err.find((share / "polestrike/assets").string()), std::string::npos) << broken.err;
}

TEST_F(InstallTest, TheInstalledServerAnswersForItsVersion) {
  ASSERT_EQ(Install("server").exitCode, 0);
  EXPECT_TRUE(fs::exists(Prefix() / "share/man/man1/polestrike-server.1"));
  EXPECT_TRUE(fs::exists(Prefix() / "lib/systemd/system/polestrike-server.service"));
  Result r = Sh(Quote((Prefix() / "bin/polestrike-server").string()) + " --version", "server");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(POLESTRIKE_VERSION), std::string::npos) << r.out;
}

}  // namespace
