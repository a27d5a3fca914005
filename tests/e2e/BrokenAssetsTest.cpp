// The built program started on a copy of the shipped assets with one file broken: each stops the
// start with one line naming the file, exit code 1, and nothing written to the save file.
#include <regex>

#include "E2eFixture.h"
#include "tests/support/CaseName.h"

namespace {

using namespace e2e;

struct BrokenCase {
  const char* name;
  const char* file;                         // under assets/
  std::string (*edit)(std::string content);  // the broken content, from the shipped one
  std::vector<const char*> says;            // in the one line on stderr
  const char* environment = "";             // before the command
};

std::string FirstNumberBeyondTheDoubles(std::string text) {
  return std::regex_replace(text, std::regex(R"(:\s*-?[0-9]+(\.[0-9]+)?)"), ": 1e400",
                            std::regex_constants::format_first_only);
}

const BrokenCase BROKEN_CASES[] = {
    {"a data file", "data/goods.json", FirstNumberBeyondTheDoubles, {"goods.json", "not valid JSON"}},
    {"a prefab", "prefabs/ui/HUD.json", FirstNumberBeyondTheDoubles, {"HUD.json", "not valid JSON"}},
    {"a scene", "scenes/Menu.json", FirstNumberBeyondTheDoubles, {"Menu.json", "not valid JSON"}},
    {"an atlas", "art/ui.json", FirstNumberBeyondTheDoubles, {"ui.json", "not valid JSON"}},
    {"the physics settings", "config/physics.json",
     [](std::string text) { return std::regex_replace(text, std::regex(R"(-9\.81)"), "-1e400"); },
     {"physics.json", "not valid JSON"}},
    {"the sound databases", "sounds/databases.json", FirstNumberBeyondTheDoubles,
     {"databases.json", "not valid JSON"}},
    {"the service settings", "config/services.json",
     [](std::string text) { return text.replace(text.find('{'), 1, "{\"n\": 1e400, "); },
     {"services.json", "not valid JSON"}},
    {"an atlas frame whose sum overflows", "art/ui.json",
     [](std::string text) {
       text = std::regex_replace(text, std::regex(R"("x":[0-9]+)"), "\"x\":1500000000", std::regex_constants::format_first_only);
       return std::regex_replace(text, std::regex(R"("w":[0-9]+)"), "\"w\":1500000000", std::regex_constants::format_first_only);
     },
     {"ui.json", "frame", ".x: expected pixels within"}},
    {"a garbage sound", "sounds/UI/Click.wav", [](std::string) { return std::string(4096, '\x7f'); },
     {"databases.json", "Click.wav is not a sound the game can play"}},
    {"a damaged picture", "art/ui.pix",
     [](std::string pix) {
       for (size_t i = pix.size() / 2; i < pix.size() / 2 + 64; ++i) pix[i] = char(pix[i] ^ 0x5a);
       return pix;
     },
     {"ui.json: image: cannot read \"ui.pix\"", "damaged"}},
    {"no fonts", "config/physics.json", [](std::string text) { return text; },
     {"no font found for labels"}, "FONTCONFIG_FILE=\"$PWD/fonts.conf\""},
};

// The shipped tree as links under `to`; a file to break is replaced by a copy of its own.
void LinkAssets(const fs::path& to) {
  for (const auto& e : fs::recursive_directory_iterator(POLESTRIKE_ASSETS_DIR)) {
    const fs::path at = to / fs::relative(e.path(), POLESTRIKE_ASSETS_DIR);
    if (e.is_directory())
      fs::create_directories(at);
    else
      fs::create_symlink(e.path(), at);
  }
}

class BrokenAssetsTest : public E2eTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenAssetsTest, StopsTheStartWithOneLineNamingTheFile) {
  const BrokenCase& c = GetParam();
  LinkAssets(dir / "assets");
  const fs::path broken = dir / "assets" / c.file;
  const std::string content = c.edit(ReadFile(broken));
  fs::remove(broken);
  testsupport::WriteFile(broken, content);
  // A font configuration that knows no fonts at all.
  testsupport::WriteFile(dir / "fonts.conf", "<?xml version=\"1.0\"?><fontconfig><dir>" + (dir / "nofonts").string() +
                                                 "</dir><cachedir>" + (dir / "fccache").string() + "</cachedir></fontconfig>");
  fs::create_directories(dir / "nofonts");

  std::string command = std::string(c.environment) + " " + Quote(POLESTRIKE_BINARY) + " --headless --assets " +
                        Quote((dir / "assets").string()) + " --data-dir save";
  Result r = Sh(command, "broken");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line:\n" << r.err;
  EXPECT_EQ(r.err.rfind("polestrike: cannot start: ", 0), 0u) << r.err;
  for (const char* part : c.says) EXPECT_NE(r.err.find(part), std::string::npos) << part << " in " << r.err;
  EXPECT_FALSE(fs::exists(dir / "save" / "save.sav")) << "nothing is written before the data checks out";
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenAssetsTest, ::testing::ValuesIn(BROKEN_CASES),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

// A relative assets folder finds every sound: a bot run plays them without one complaint.
TEST_F(E2eTest, ARelativeAssetsFolderKeepsEverySound) {
  LinkAssets(dir / "assets");
  Result r = Game({"--headless", "--assets", "assets", "--mode", "classic", "--bot", "--seed", "7", "--frames", "900",
                   "--data-dir", "save"},
                  "relative");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("sound clip"), std::string::npos) << r.err;
}

}  // namespace
