// The game as a player sees it: each tour (tours/*.txt) is a script of the built program that
// walks through screens and pop-ups, taking pictures and checking the labels on screen. Every tour
// runs in both languages at 540x960 and 1080x1920 (and, where it says so, in a landscape window);
// its pictures, reduced, must match the references under references/ within a tolerance, and
// every check must find each label fitting its rectangle and standing out from what is behind it.
//
// A tour's header comments set its run:   # mode: classic|timed   # ads: ready   # save: FILE
// (FILE under saves/), and # sizes: 1280x720 for extra window shapes. "{lang}" in the script and
// the save is the language's index.
//
// When a picture differs, the new one (full size and reduced) and a difference picture (changed
// pixels in red over the faded reference) are written to visual-output/ in this test's build
// folder. `make references` writes every reference anew, after a change that is meant.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"
#include "tests/e2e/E2eFixture.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path SOURCE = VISUAL_SOURCE_DIR;
const fs::path OUTPUT = VISUAL_OUTPUT_DIR;
// Stored pictures are this wide (portrait sizes) or this high (landscape), whatever the screen.
constexpr int STORED_SHORT_SIDE = 135;
// A channel may move this much (0..255) before its pixel counts as changed; this share of the
// pixels may change before the picture does.
constexpr int PIXEL_TOLERANCE = 24;
constexpr double CHANGED_SHARE = 0.002;

struct Tour {
  std::string tour;      // file name without .txt
  int language;          // 0 English, 1 Chinese
  int width, height;
};

std::string LanguageTag(int language) { return language == 0 ? "en" : "zh"; }

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Substitute(std::string text, int language) {
  return std::regex_replace(text, std::regex("\\{lang\\}"), std::to_string(language));
}

// "# key: value" lines of a tour's header.
std::string Directive(const std::string& script, const std::string& key) {
  std::smatch m;
  if (std::regex_search(script, m, std::regex("(^|\\n)# " + key + ": *([^\\n]*)"))) return m[2];
  return "";
}

std::vector<Tour> AllRuns() {
  std::vector<Tour> runs;
  std::vector<fs::path> tours;
  for (auto& e : fs::directory_iterator(SOURCE / "tours"))
    if (e.path().extension() == ".txt") tours.push_back(e.path());
  std::sort(tours.begin(), tours.end());
  for (const fs::path& t : tours) {
    std::vector<std::pair<int, int>> sizes = {{540, 960}, {1080, 1920}};
    std::istringstream extra(Directive(ReadText(t), "sizes"));
    for (std::string s; extra >> s;) {
      int w = 0, h = 0;
      if (std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2) sizes.push_back({w, h});
    }
    for (int language : {0, 1})
      for (auto [w, h] : sizes) runs.push_back({t.stem().string(), language, w, h});
  }
  return runs;
}

void PrintTo(const Tour& t, std::ostream* os) {
  *os << t.tour << " " << LanguageTag(t.language) << " " << t.width << "x" << t.height;
}

class VisualCheck : public e2e::E2eTest, public ::testing::WithParamInterface<Tour> {};

TEST_P(VisualCheck, PicturesMatchAndLabelsReadWell) {
  const Tour& run = GetParam();
  const std::string script = Substitute(ReadText(SOURCE / "tours" / (run.tour + ".txt")), run.language);
  ASSERT_FALSE(script.empty()) << run.tour;
  const fs::path scriptFile = dir / "tour.txt";
  std::ofstream(scriptFile) << script;
  const std::string size = std::to_string(run.width) + "x" + std::to_string(run.height);

  fs::create_directories(dir / "data");
  if (std::string save = Directive(script, "save"); !save.empty())
    std::ofstream(dir / "data" / "save.sav") << Substitute(ReadText(SOURCE / "saves" / save), run.language);
  std::vector<std::string> args = {"--headless", "--size", size, "--seed", "7", "--clock", "2026-03-01T12:00",
                                   "--data-dir", (dir / "data").string(), "--script", scriptFile.string()};
  if (std::string mode = Directive(script, "mode"); !mode.empty()) args.insert(args.end(), {"--mode", mode});
  if (std::string ads = Directive(script, "ads"); !ads.empty()) args.insert(args.end(), {"--ads", ads});
  e2e::Result r = Game(args, "tour");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // The checks, named after the picture taken just before each.
  std::vector<std::string> shots;
  std::smatch m;
  for (auto it = script.cbegin(); std::regex_search(it, script.cend(), m, std::regex("(^|\\n)screenshot +([^\\n.]+)\\.png"));
       it = m[0].second)
    shots.push_back(m[2]);
  size_t checks = 0;
  for (const Json& line : r.lines) {
    if (!line.is_object() || !line.contains("check")) continue;
    ++checks;
    const Json& c = line["check"];
    EXPECT_TRUE(c["misfits"].empty()) << "check " << checks << ": labels that do not fit:\n" << c["misfits"].dump(1);
    EXPECT_TRUE(c["lowContrast"].empty()) << "check " << checks << ": labels that stand out too little:\n"
                                          << c["lowContrast"].dump(1);
  }

  const bool update = std::getenv("POLESTRIKE_UPDATE_REFERENCES") != nullptr;
  const int factor = std::max(1, std::min(run.width, run.height) / STORED_SHORT_SIDE);
  const std::string tag = "-" + LanguageTag(run.language) + "-" + size;
  fs::create_directories(OUTPUT);
  if (update) fs::create_directories(SOURCE / "references");
  for (const std::string& shot : shots) {
    const visual::Picture now = visual::Picture::Load((dir / (shot + ".png")).string());
    ASSERT_FALSE(now.Empty()) << shot << ".png was not taken";
    const visual::Picture reduced = now.Reduced(factor);
    const fs::path reference = SOURCE / "references" / (shot + tag + ".png");
    if (update) {
      ASSERT_TRUE(reduced.Save(reference.string())) << reference;
      continue;
    }
    const visual::Picture old = visual::Picture::Load(reference.string());
    const visual::Difference d = visual::Compare(old, reduced, PIXEL_TOLERANCE);
    if (old.Empty() || !d.sameSize || d.changedShare > CHANGED_SHARE) {
      const fs::path stem = OUTPUT / (shot + tag);
      fs::copy_file(dir / (shot + ".png"), stem.string() + ".png", fs::copy_options::overwrite_existing);
      reduced.Save(stem.string() + "-reduced.png");
      if (d.sameSize) d.picture.Save(stem.string() + "-difference.png");
      ADD_FAILURE() << shot << tag << ": "
                    << (old.Empty() ? "no reference yet"
                        : !d.sameSize ? "the reference has another size"
                                      : std::to_string(d.changedShare * 100) + "% of the pixels changed")
                    << "; the new picture and the difference are in " << OUTPUT.string()
                    << " (make references writes them all anew when the change is meant)";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tours, VisualCheck, ::testing::ValuesIn(AllRuns()), [](const auto& info) {
  const Tour& r = info.param;
  return r.tour + "_" + (r.language == 0 ? "English" : "Chinese") + "_" + std::to_string(r.width) + "x" +
         std::to_string(r.height);
});

}  // namespace
