/*
 * Holds the shipped data files to the rules the game code relies on, and makes sure the loader
 * refuses data that breaks them. Two tests load the real tables through `LoadShipped` and compare
 * them with other authored files, such as prefabs, scenes and the atlas. Another writes small
 * broken files into a temporary folder and expects an error that names the place. Loaded assets
 * sit in a shared database, so a test that loads several sets has to clear it in between.
 */
#include <nlohmann/json.hpp>

#include <map>

#include "ProgressFixture.h"
#include "engine/assets/AssetLoader.h"
#include "src/progress/ProgressTypes.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The build supplies this folder, so the tests do not depend on the directory they are started
// from.
const fs::path ASSETS = POLESTRIKE_ASSETS_DIR;

// Text ids the code looks up itself.
const int CODE_IDS[] = {9, 10, 27, 36, 37, 38, 39, 40, 41, 63, 72, 77, 85, 92, 93, 565, 566, 567};
// Fields of authored data (data assets, prefabs, scenes) that hold text ids.
const char* ID_FIELDS[] = {"about", "languageID", "aboutID", "guildText"};

// A missing or malformed file makes the parser throw, so it fails the test instead of passing as
// empty data.
Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in);
}

// Every text id held by an id field anywhere in the authored JSON, with where it was found.
void CollectIds(const Json& j, const std::string& where, std::map<int, std::string>& out) {
  // Recursion passes through every object and array except the value of an id field, which is read
  // on the spot as one integer or a list of them. `emplace` keeps the first place an id was found,
  // so later uses of the same id are not reported.
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool idField = false;
      for (const char* f : ID_FIELDS) idField |= it.key() == f;
      // A state's tip id of 0 means no tip, not text 0.
      const bool noTip = it.key() == "aboutID" && it->is_number_integer() && it->get<int>() == 0;
      if (idField && it->is_number_integer() && !noTip) out.emplace(it->get<int>(), where + "." + it.key());
      if (idField && it->is_array())
        for (auto& e : *it)
          if (e.is_number_integer()) out.emplace(e.get<int>(), where + "." + it.key());
      if (!idField) CollectIds(*it, where, out);
    }
  } else if (j.is_array()) {
    for (auto& e : j) CollectIds(e, where, out);
  }
}

class DataTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // The loader finds asset types by name, so they have to be registered before any data file is
    // read.
    RegisterProgressTypes();
  }
  // Loads the three shipped tables, then hands them to the controller, which does not see loaded
  // assets until `UseLoadedTables` runs.
  void LoadShipped() {
    engine::AssetLoader::LoadDataFiles({(ASSETS / "data/goods.json").string(), (ASSETS / "data/tasks.json").string(),
                                        (ASSETS / "data/languages.json").string()});
    control->UseLoadedTables();
  }
};

TEST_F(DataTest, EveryTextIdInUseIsInBothLanguages) {
  LoadShipped();
  // Fatal on purpose: the lines below index both tables.
  ASSERT_EQ(control->language.size(), 2u);
  EXPECT_EQ(control->language[0]->showName, "English");
  EXPECT_EQ(control->language[1]->showName, "简体中文");
  EXPECT_EQ(control->language[0]->language.size(), control->language[1]->language.size());

  std::map<int, std::string> used;
  // Code ids go in first, so an id that data files use as well is reported as used by "code".
  for (int id : CODE_IDS) used.emplace(id, "code");
  for (const char* folder : {"data", "prefabs", "scenes"}) {
    if (!fs::exists(ASSETS / folder)) continue;
    for (auto& e : fs::recursive_directory_iterator(ASSETS / folder))
      if (e.path().extension() == ".json") CollectIds(ReadJson(e.path()), e.path().filename().string(), used);
  }
  // Guards against a search that silently found nothing, since absent folders are skipped. The
  // code list gives 18 ids, so at least 13 others must come from the files.
  EXPECT_GT(used.size(), 30u);
  for (const LanguageData* table : control->language)
    for (auto& [id, where] : used) {
      // The sign is tested before the cast, as a negative id would turn into a huge index. An
      // empty text counts as missing.
      bool present = id >= 0 && size_t(id) < table->language.size() && !table->language[size_t(id)].empty();
      EXPECT_TRUE(present) << table->Name << " has no text " << id << " (used by " << where << ")";
    }

  // The formatted texts keep their place.
  for (const LanguageData* table : control->language)
    for (int id : {36, 37}) EXPECT_NE(table->language[size_t(id)].find("{0}"), std::string::npos) << table->Name;
}

TEST_F(DataTest, TheShippedCatalogueAndTasks) {
  LoadShipped();
  StoreData::Init();
  StoreData::Load();

  // Every icon is a frame of the ui atlas.
  std::set<std::string> frames;
  const Json atlas = ReadJson(ASSETS / "art/ui.json");
  for (auto it = atlas["frames"].begin(); it != atlas["frames"].end(); ++it) frames.insert(it.key());
  std::map<std::string, std::vector<const GoodData*>> lines;
  for (const GoodData* g : StoreData::allGood) {
    EXPECT_TRUE(frames.count(g->icon)) << g->Name << " icon " << g->icon;
    // Goods are grouped by line in catalogue order, so the first of a group is expected to be its
    // free base.
    lines[g->bigType()].push_back(g);
  }
  for (const char* big : {"100", "200", "300", "400"}) {
    SCOPED_TRACE(big);
    // A chain from the free base through at least four levels.
    const auto& line = lines[big];
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0]->price, 0);
    int levels = 0;
    // Follows the upgrades from the base. Having as many levels as the line has goods means that
    // no good is left out of the chain: five goods with only four linked would fail.
    for (const GoodData* g = line[0]; g; g = g->nextLv) ++levels;
    EXPECT_GE(levels, 4);
    EXPECT_EQ(size_t(levels), line.size());
  }
  std::map<std::string, std::set<std::string>> values;
  for (const char* big : {"1000", "2000", "3000"})
    for (const GoodData* g : lines[big]) values[big].insert(g->value);
  EXPECT_EQ(values["1000"], (std::set<std::string>{"P1", "P2", "P3"}));
  EXPECT_TRUE(values["2000"].count("map_forest") && values["2000"].count("map_sunset") && values["2000"].count("map_night"));
  EXPECT_GE(values["3000"].size(), 3u);
  EXPECT_EQ(StoreData::Trail, "");  // the free trail is the empty one
  EXPECT_EQ(StoreData::Role, "P1");
  EXPECT_EQ(StoreData::Map, "map_forest");

  // A few runs (tens of diamonds each) buy something.
  int cheapest = 1 << 30;
  // If nothing had a price, the huge starting value would remain and fail the limit of 100, so an
  // all-free catalogue does not pass.
  for (const GoodData* g : StoreData::allGood)
    if (g->price > 0) cheapest = std::min(cheapest, g->price);
  EXPECT_LE(cheapest, 100);

  ASSERT_GE(control->tasks.size(), 8u);
  std::set<std::string> behaviours;
  for (const TaskData* t : control->tasks) behaviours.insert(t->behavior);
  // At least eight tasks must cover exactly seven different behaviours, so more than one task may
  // share a behaviour.
  EXPECT_EQ(behaviours.size(), 7u);
}

TEST_F(DataTest, ABrokenEntryStopsLoadingNamingFileAndField) {
  struct Case {
    const char* type;
    const char* entry;  // one asset, after a good "Base" of line 100
    const char* where;  // expected in the message after the file name
    bool ownFile = true;  // a clash of two goods may be reported on either
  };
  // Each entry breaks one rule. Some only clash with Base: type "1000" is already taken, price 0
  // makes a second free good in its line, and a `nextLv` from 2001 to Base leaves the line. In
  // names, & and | are refused; saved tasks use these as separators, so "T|1" would read back as
  // two fields.
  const Case cases[] = {
      {"GoodData", R"({"name":"X","type":0,"smallType":"10a1","price":5,"value":"1"})", "X.smallType"},
      {"GoodData", R"({"name":"X","type":0,"smallType":"20001","price":5,"value":"1"})", "X.smallType"},
      {"GoodData", R"({"name":"X","type":1,"smallType":"1001","price":5,"value":"P1"})", "X.smallType"},
      {"GoodData", R"({"name":"X","type":2,"smallType":"1001","price":5,"value":"1"})", "X.type"},
      {"GoodData", R"({"name":"X","type":0,"smallType":"2001","price":5,"value":"lots"})", "X.value"},
      {"GoodData", R"({"name":"X","type":0,"smallType":"3001","price":5,"value":"0.5s"})", "X.value"},
      {"GoodData", R"({"name":"X","type":1,"smallType":"10001","price":5,"value":"P9"})", "X.value"},
      {"GoodData", R"({"name":"X","type":0,"smallType":"1000","price":5,"value":"1"})", "smallType", false},
      {"GoodData", R"({"name":"X","type":0,"smallType":"1009","price":0,"value":"1"})", "price", false},
      {"GoodData", R"({"name":"X","type":0,"smallType":"2001","price":5,"value":"1","nextLv":"Base"})", "X.nextLv"},
      {"GoodData", R"({"name":"X","type":0,"smallType":"1001","price":-1,"value":"1"})", "X.price"},
      {"GoodData", R"({"name":"X","type":0,"smallType":"1001","price":1,"value":"1","nextLv":"Nope"})", "X.nextLv"},
      {"GoodData", R"({"name":"X&Y","type":0,"smallType":"1001","price":1,"value":"1"})", "X&Y.name"},
      {"TaskData", R"({"name":"T","about":1,"goal":3,"behavior":"BT_9"})", "T.behavior"},
      {"TaskData", R"({"name":"T","about":1,"goal":0,"behavior":"BT_1"})", "T.goal"},
      {"TaskData", R"({"name":"T|1","about":1,"goal":1,"behavior":"BT_1"})", "T|1.name"},
      {"LanguageData", R"({"name":"L","showName":"","language":["a"]})", "L.showName"},
      {"LanguageData", R"({"name":"L","showName":"L","language":[]})", "L.language"},
      {"LanguageData", R"({"name":"L","showName":"L","language":[1]})", "L.language"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Base is loaded again for each case; left over from the last one, it would clash with itself
    // and hide the error under test.
    engine::AssetDatabase::Clear();
    const fs::path base = dir / "base.json";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the loader opens it.
    std::ofstream(base) << R"({"type":"GoodData","assets":[{"name":"Base","type":0,"smallType":"1000","value":"5"}]})";
    const fs::path file = dir / "broken.json";
    std::ofstream(file) << std::string(R"({"type":")") + c.type + R"(","assets":[)" + c.entry + "]}";
    try {
      engine::AssetLoader::LoadDataFiles({base.string(), file.string()});
      // Reached only when loading did not throw, that is, when the broken entry was accepted.
      ADD_FAILURE() << "loaded";
    } catch (const engine::DataError& e) {
      std::string msg = e.what();
      // For a clash the message may name either file, so only their common folder is looked for.
      EXPECT_NE(msg.find((c.ownFile ? file : dir.Path()).string()), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
    }
  }
}

TEST_F(DataTest, TheShippedServiceSettingsHold) {
  ServiceConfig::Load((ASSETS / "config/services.json").string(), "", nullptr);
  const ServiceSettings& s = ServiceConfig::Get();
  EXPECT_EQ(s.LB_URL, "http://127.0.0.1:8642/lb/");
  // The settings are shared state and are put back for later tests. A failed EXPECT does not
  // return, so this line still runs, and `s` must not be used after it.
  ServiceConfig::Reset();
}

}  // namespace
