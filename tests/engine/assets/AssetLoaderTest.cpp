/*
 * Loads small JSON data files, prefabs and scenes through AssetLoader and checks the objects,
 * pointers and errors that come out. The fixture writes the JSON into a temporary directory and
 * registers Level, Mover and Other under the type names that the JSON uses, so registration has to
 * come before loading. Good input is followed from text to resolved pointer; broken input has to
 * end in a DataError whose text, and in places its kind, is compared. App and AssetDatabase keep
 * state between static calls, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetLoader.h"
#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class Level : public Asset {
 public:
  int time = 0;
  std::vector<std::string> names;
  Level* next = nullptr;
  Color tint;
  // The strings are the JSON keys. Apart from "name", a key that is not visited here is refused,
  // as the "extra" case further down shows. A Level pointer such as next is written in JSON as the
  // name of its target.
  void Fields(FieldVisitor& f) override {
    f("time", time);
    f("names", names);
    f("next", next);
    f("tint", tint);
  }
};

class Mover : public Component {
 public:
  float speed = 1;
  bool flag = false;
  Vec3 offset;
  Node* target = nullptr;
  Weak<Node> far;  // may point anywhere in the file
  Mover* buddy = nullptr;
  std::vector<Node*> points;
  Level* level = nullptr;
  // Left out of Fields, so JSON cannot set it. It tells woken copies (1) from prefab templates
  // (0).
  int awakes = 0;
  // Node references are written as paths. For buddy the path names a node and the Mover on that
  // node is taken, while level is looked up by asset name.
  void Fields(FieldVisitor& f) override {
    f("speed", speed);
    f("flag", flag);
    f("offset", offset);
    f("target", target);
    f("far", far);
    f("buddy", buddy);
    f("points", points);
    f("level", level);
  }
  void Awake() override { ++awakes; }
};

// Has no fields of its own; it gives the Body node a component that is not a Mover.
class Other : public Component {};

struct AssetsTest : ::testing::Test {
  testsupport::TempDir dir{"assets_test"};
  // Clears first, so that assets left by an earlier test in the same process cannot satisfy or
  // clash with a name used here.
  void SetUp() override {
    App::Reset();
    AssetDatabase::Clear();
    ComponentRegistry::Register<Mover>("Mover");
    ComponentRegistry::Register<Other>("Other");
    AssetTypeRegistry::Register<Level>("Level");
  }
  void TearDown() override {
    App::Reset();
    AssetDatabase::Clear();
  }
  std::string Write(const std::string& name, const std::string& text) { return dir.Write(name, text); }
};

TEST_F(AssetsTest, DataFilesResolveReferencesAcrossFiles) {
  // L1 names L2, which sits in the later file, so the reference can only be resolved once both
  // files have been read.
  std::string a = Write("data/a.json", R"({"type":"Level","assets":[{"name":"L1","time":30,"next":"L2","tint":"#ff000080"}]})");
  std::string b = Write("data/b.json", R"({"type":"Level","assets":[{"name":"L2","time":40,"names":["E01","E02"]}]})");
  AssetLoader::LoadDataFiles({a, b});
  Level* l1 = AssetDatabase::Find<Level>("L1");
  Level* l2 = AssetDatabase::Find<Level>("L2");
  ASSERT_TRUE(l1 && l2);
  EXPECT_EQ(l1->next, l2);
  EXPECT_EQ(l1->time, 30);
  // The fourth hex pair is alpha: 0x80 is 128, so the expected value is 128 / 255, about 0.502.
  EXPECT_FLOAT_EQ(l1->tint.a, 128 / 255.0f);
  EXPECT_EQ(l2->names, (std::vector<std::string>{"E01", "E02"}));
}

TEST_F(AssetsTest, PrefabReferencesPointInsideEachInstance) {
  // Paths start at the node that holds the Mover: "." is that node itself and "Body" is its child.
  std::string p = Write("prefabs/Enemy.json", R"({
    "name": "Enemy", "layer": 9, "position": [1, 2], "scale": [-1, 1],
    "components": [ {"type": "Mover", "speed": 2.5, "target": "Body", "buddy": ".", "points": [".", "Body"]} ],
    "children": [ {"name": "Body", "components": [{"type": "Other"}]} ] })");
  Prefab* prefab = AssetLoader::LoadPrefab(p);
  ASSERT_TRUE(prefab);
  // Two copies of one template show that references are redirected into each copy; a plain pointer
  // copy would leave both aimed at the template's Body.
  Node* a = Node::Clone(prefab->root.get());
  Node* b = Node::Clone(prefab->root.get());
  Mover* ma = a->GetComponent<Mover>();
  Mover* mb = b->GetComponent<Mover>();
  EXPECT_EQ(ma->target, a->FindChild("Body"));
  EXPECT_EQ(mb->target, b->FindChild("Body"));
  EXPECT_EQ(ma->buddy, ma);
  EXPECT_EQ(mb->points[1], b->FindChild("Body"));
  EXPECT_FLOAT_EQ(mb->speed, 2.5f);
  EXPECT_EQ(a->Layer(), 9);
  EXPECT_FLOAT_EQ(a->LocalScale().x, -1);
  EXPECT_EQ(ma->awakes, 1);
  EXPECT_EQ(prefab->root->GetComponent<Mover>()->awakes, 0) << "templates never wake";
}

TEST_F(AssetsTest, SceneBuildListLoadsScenesWithCrossRootReferences) {
  // The path starts at the scene's roots, and B is listed after A, so it can only be found once
  // both roots exist. A weak reference may cross roots like this; the error cases below show plain
  // pointers being refused outside their own tree.
  Write("scenes/One.json", R"({"name":"One","roots":[
      {"name":"A","components":[{"type":"Mover","far":"B/C"}]},
      {"name":"B","children":[{"name":"C"}]}]})");
  std::string build = Write("build.json", R"({"scenes":["scenes/One.json"]})");
  // The build list holds the relative path scenes/One.json, so the root directory is set before
  // the list is loaded.
  AssetLoader::SetRoot(dir.String());
  AssetLoader::LoadBuildList(build);
  // Index 0 is the first and only entry of the build list.
  SceneManager::LoadSceneNow(0);
  Scene& s = SceneManager::Active();
  ASSERT_EQ(s.RootCount(), 2);
  Mover* m = s.FindRoot("A")->GetComponent<Mover>();
  EXPECT_EQ(m->far, s.Find("B/C"));
  EXPECT_EQ(m->awakes, 1);
}

// Every broken asset stops loading with one message naming file, path and field.
TEST_F(AssetsTest, BrokenAssetsGiveOneClearMessage) {
  // One Level does exist, so the "Unknown" case fails on the name and not because there are no
  // levels at all.
  Write("data/l.json", R"({"type":"Level","assets":[{"name":"Known"}]})");
  AssetLoader::LoadDataFiles({(dir / "data/l.json").string()});
  using K = DataError::Kind;
  // The message is matched as a prefix, so a row may stop early, as those ending in "lies outside"
  // do. In the range rows, 1e300 fits a double but not a float, and 3000000000 is above the 32-bit
  // limit of 2147483647.
  struct Case {
    const char* json;
    const char* message;
    K kind;
  } cases[] = {
      {R"({"name":"R","components":[{"type":"Nope"}]})", "t.json: R: unknown component type \"Nope\"", K::UnknownType},
      {R"({"name":"R","components":[{"type":"Mover","sped":1}]})", "t.json: R: Mover: unknown field \"sped\"", K::UnknownField},
      {R"({"name":"R","components":[{"type":"Mover","speed":"fast"}]})", "t.json: R: Mover.speed: expected a number, found a string", K::WrongType},
      {R"({"name":"R","components":[{"type":"Mover","flag":1}]})", "t.json: R: Mover.flag: expected true or false, found an integer", K::WrongType},
      {R"({"name":"R","components":[{"type":"Mover","target":"Missing"}]})", "t.json: R: Mover.target: no node at path \"Missing\"", K::BrokenReference},
      {R"({"name":"R","components":[{"type":"Mover","buddy":"K"}],"children":[{"name":"K"}]})", "t.json: R: Mover.buddy: node \"K\" has no Mover", K::BrokenReference},
      {R"({"name":"R","components":[{"type":"Mover","level":"Unknown"}]})", "t.json: R: Mover.level: no Level named \"Unknown\"", K::BrokenReference},
      // A plain pointer outside its holder's subtree and parents could outlive its target.
      {R"({"name":"R","children":[{"name":"A","components":[{"type":"Mover","target":"B"}]},{"name":"B"}]})",
       "t.json: R/A: Mover.target: \"B\" lies outside this object's own tree", K::Invalid},
      {R"({"name":"R","children":[{"name":"A","components":[{"type":"Mover","points":["A","B"]}]},{"name":"B"}]})",
       "t.json: R/A: Mover.points: \"B\" lies outside", K::Invalid},
      {R"({"name":"R","children":[{"name":"A","components":[{"type":"Mover","buddy":"B"}]},
         {"name":"B","components":[{"type":"Mover"}]}]})",
       "t.json: R/A: Mover.buddy: \"B\" lies outside", K::Invalid},
      // Not even up to a parent: a copy of the child alone would keep pointing at the original.
      {R"({"name":"R","children":[{"name":"A","components":[{"type":"Mover","target":"."}]}]})",
       "t.json: R/A: Mover.target: \".\" lies outside this object's own tree", K::Invalid},
      {R"({"name":"R","components":[{"type":"Mover","offset":[1]}]})", "t.json: R: Mover.offset: expected an array of 2 or 3 numbers", K::WrongType},
      {R"({"name":"R","colour":1})", "t.json: R: unknown node field \"colour\"", K::UnknownField},
      {R"({"name":"R","children":[{"name":"S","layer":40}]})", "t.json: R/S.layer: layer must be 0..31", K::OutOfRange},
      {R"({"name":"R","children":[{"prefab":"Ghost"}]})", "t.json: R/Ghost: no prefab named \"Ghost\"", K::MissingPrefab},
      {R"({"name":"R",)", "t.json: not valid JSON", K::Syntax},
      // Numbers beyond what a field holds never reach it: past the doubles, the floats, the ints.
      {R"({"name":"R","components":[{"type":"Mover","speed":1e400}]})", "t.json: not valid JSON", K::Syntax},
      {R"({"name":"R","components":[{"type":"Mover","speed":1e300}]})", "t.json: R: Mover.speed: number out of range", K::OutOfRange},
      {R"({"name":"R","layer":1e300})", "t.json: R.layer: integer out of range", K::OutOfRange},
      {R"({"name":"R","layer":3000000000})", "t.json: R.layer: integer out of range", K::OutOfRange},
      {R"({"name":"R","scale":-1e39})", "t.json: R.scale: number out of range", K::OutOfRange},
  };
  for (auto& c : cases) {
    try {
      // The second argument is only a label for the text; it comes back as the start of each
      // message.
      AssetLoader::BuildTreeFromString(c.json, "t.json");
      // Reached only when nothing was thrown. It records a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const DataError& e) {
      // Searching backwards from position 0 can match only at the start, so this is a "starts
      // with" test: 0 on a match, npos otherwise.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << "got: " << e.what();
      EXPECT_EQ(e.kind(), c.kind) << e.what();
    }
  }
}

TEST_F(AssetsTest, BrokenDataFilesNameFileAssetAndField) {
  // The message leaves out the file, whose path depends on the temporary directory; the path is
  // checked separately as the start of the text.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"assets":[]})", "a data file needs a \"type\""},
      {R"({"type":"Nope","assets":[]})", "unknown asset type \"Nope\""},
      {R"({"type":"Level","assets":[{"time":1}]})", "every asset needs a non-empty \"name\""},
      {R"({"type":"Level","assets":[{"name":"X"},{"name":"X"}]})", "X: two assets share this name"},
      {R"({"type":"Level","assets":[{"name":"X","time":1.5}]})", "X.time: expected an integer, found a number"},
      {R"({"type":"Level","assets":[{"name":"X","next":"Y"}]})", "X.next: no Level named \"Y\""},
      {R"({"type":"Level","assets":[{"name":"X","extra":true}]})", "X: unknown field \"extra\""},
  };
  int i = 0;
  for (auto& c : cases) {
    // The counter gives each case its own file, bad0.json, bad1.json and so on, so the path check
    // cannot pass on an earlier case's name.
    std::string path = Write("bad" + std::to_string(i++) + ".json", c.json);
    try {
      AssetLoader::LoadDataFiles({path});
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const DataError& e) {
      std::string msg = e.what();
      EXPECT_EQ(msg.rfind(path, 0), 0u) << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << "got: " << msg;
    }
  }
  try {
    // This file is never written, so the error must come from opening it and not from its content.
    AssetLoader::LoadDataFiles({(dir / "missing.json").string()});
    ADD_FAILURE() << "loaded a missing file";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataError::Kind::Unreadable) << e.what();
  }
}

}  // namespace
