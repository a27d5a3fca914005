/*
 * Checks the helpers for child lists, parents, rotation, delayed refresh and collections against
 * small node trees built by hand. List builds a parent whose children have known names and shown
 * flags, a helper changes it, and Flags reads the result back as a row of booleans to compare.
 * Counter tells whether enable and disable handlers really ran, not just whether a flag changed.
 * Most results are read at once; where a helper finishes later, as Clear and Refresh do, the test
 * steps frames and checks both sides of the wait.
 */
#include "src/util/ScriptHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

using engine::Node;

namespace {

// Starts at zero, and a handler that runs twice shows as 2, so the tests can demand an exact
// number of calls.
struct Counter : engine::Component {
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

class ScriptHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::App::Reset();
    // Guarded because SetUp runs before each test while a registration may outlast the one that
    // made it.
    if (!engine::ComponentRegistry::Has("TestCounter"))
      engine::ComponentRegistry::Register<Counter>("TestCounter");
  }
  void TearDown() override { engine::App::Reset(); }

  // A list node whose children are named c0, c1... and shown per `shown`.
  static Node* List(const std::vector<bool>& shown) {
    Node* root = Node::Create("list");
    for (size_t i = 0; i < shown.size(); ++i) {
      Node* c = Node::Create("c" + std::to_string(i), root);
      c->SetActive(shown[i]);
    }
    return root;
  }
  static std::vector<bool> Flags(const Node* tf) {
    std::vector<bool> out;
    for (int i = 0; i < tf->ChildCount(); ++i) out.push_back(tf->Child(i)->ActiveSelf());
    return out;
  }
  using B = std::vector<bool>;
};

// The list grows by copies of its first child and shrinks by hiding the surplus, or by destroying
// it when asked. {true} with count 3 ends as three shown children; three shown with count 1 and
// destroy end as one. Destroyed children are gone at once, without a frame in between.
TEST_F(ScriptHelperTest, ShowChildKeepsTheListInStepWithTheCount) {
  struct Case {
    B start;
    int count;
    bool destroy;
    B result;
  };
  const Case cases[] = {
      {{true}, 3, false, {true, true, true}},
      {{true, false}, 1, false, {true, false}},
      {{true, true, true}, 0, false, {false, false, false}},
      {{true, true, true}, 1, true, {true}},
      {{true, true}, 0, true, {}},
      {{false, true, false}, 2, false, {true, true, false}},
  };
  for (const Case& c : cases) {
    Node* tf = List(c.start);
    ScriptHelper::ShowChild(tf, c.count, c.destroy);
    EXPECT_EQ(Flags(tf), c.result) << "count " << c.count << (c.destroy ? " destroy" : "");
    // Children that were there keep their names and places; the added ones carry the name of the
    // template c0. From one child to three, the names read c0, c0, c0.
    for (int i = 0; i < tf->ChildCount(); ++i) EXPECT_EQ(tf->Child(i)->Name(), i < int(c.start.size()) ? "c" + std::to_string(i) : "c0");
  }
  // No template: nothing happens.
  Node* tf = List({true});
  // Four are asked for, but without a template to copy the list stays at one.
  ScriptHelper::ShowChild(tf, nullptr, 4);
  EXPECT_EQ(tf->ChildCount(), 1);
}

TEST_F(ScriptHelperTest, AddChildCopiesTheTemplateAsAShownLastChild) {
  Node* tf = List({false, true, false});
  // The template is hidden and stands off the origin, turned and scaled, so the checks can tell
  // what the copy takes over (name, scale, rotation, components) from what it sets anew (shown,
  // position zero).
  Node* templ = tf->Child(0);
  templ->SetLocalPosition({4, 5, 6});
  templ->SetLocalScale({2, 3, 1});
  templ->SetLocalEuler({0, 0, 30});
  templ->AddComponent<Counter>();

  Node* copy = ScriptHelper::AddChild(tf, templ);
  EXPECT_EQ(tf->ChildCount(), 4);
  EXPECT_EQ(tf->Child(3), copy);
  EXPECT_EQ(copy->Name(), "c0");
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_EQ(copy->LocalPosition(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(copy->LocalScale(), engine::Vec3(2, 3, 1));
  EXPECT_EQ(copy->LocalRotation(), 30);
  ASSERT_NE(copy->GetComponent<Counter>(), nullptr);
  // Exactly one: the copy is switched on a single time on its way into the list.
  EXPECT_EQ(copy->GetComponent<Counter>()->enables, 1);

  // With index 0: one more copy of the first child, every child shown, the new one returned.
  Node* list = List({true, false, false});
  Node* added = ScriptHelper::AddChild(list);
  EXPECT_EQ(Flags(list), (B{true, true, true, true}));
  EXPECT_EQ(added, list->Child(3));
}

// GetChildActive counts shown children and skips hidden ones: with {true, false, true, false},
// index 1 is the child at position 2, and index 2 is past the end and gives null. The last shown
// and first hidden child are null too when there is none.
TEST_F(ScriptHelperTest, ShownAndHiddenChildQueries) {
  struct Case {
    B flags;
    int last, firstHidden, shownCount;
    std::vector<int> shownAt;  // GetChildActive(0..n) as child positions, -1 for null
  };
  const Case cases[] = {
      {{true, false, true, false}, 2, 1, 2, {0, 2, -1}},
      {{false, false}, -1, 0, 0, {-1}},
      {{true, true}, 1, -1, 2, {0, 1, -1}},
      {{}, -1, -1, 0, {-1}},
  };
  auto pos = [](Node* n) { return n ? n->SiblingIndex() : -1; };
  for (const Case& c : cases) {
    Node* tf = List(c.flags);
    EXPECT_EQ(pos(ScriptHelper::GetChildLast(tf)), c.last);
    EXPECT_EQ(pos(ScriptHelper::GetChildDisable(tf)), c.firstHidden);
    EXPECT_EQ(ScriptHelper::GetChildActiveCount(tf), c.shownCount);
    for (size_t i = 0; i < c.shownAt.size(); ++i)
      EXPECT_EQ(pos(ScriptHelper::GetChildActive(tf, int(i))), c.shownAt[i]) << i;
  }
}

TEST_F(ScriptHelperTest, CloseOpenAndClearAllWithTheirException) {
  Node* tf = List({true, false, true});
  // Two children share the name, so the exception has to hold for all that match, one of them
  // hidden and one shown.
  tf->Child(1)->SetName("keep");
  tf->Child(2)->SetName("keep");

  ScriptHelper::OpenAll(tf, "keep");
  EXPECT_EQ(Flags(tf), (B{true, false, true})) << "excepted children stay as they were";
  // Just c0 is hidden: the second child was hidden before and the third is spared.
  ScriptHelper::CloseAll(tf, "keep");
  EXPECT_EQ(Flags(tf), (B{false, false, true}));
  ScriptHelper::OpenAll(tf);
  EXPECT_EQ(Flags(tf), (B{true, true, true}));
  ScriptHelper::CloseAll(tf);
  EXPECT_EQ(Flags(tf), (B{false, false, false}));

  ScriptHelper::Clear(tf, "keep");
  EXPECT_EQ(tf->ChildCount(), 3) << "destroyed at the end of the frame";
  engine::App::Step(1);
  ASSERT_EQ(tf->ChildCount(), 2);
  EXPECT_EQ(tf->Child(0)->Name(), "keep");
}

TEST_F(ScriptHelperTest, ShowingAndHidingRunsEnableHandlers) {
  Node* n = Node::Create("n");
  Counter* c = n->AddComponent<Counter>();
  ScriptHelper::SetActive(c, false);
  EXPECT_FALSE(n->ActiveSelf());
  ScriptHelper::SetActive(c, true);
  EXPECT_TRUE(n->ActiveSelf());
  int enables = c->enables, disables = c->disables;
  // The node is shown before and after, so the flag alone would tell nothing; the counters show
  // that it went off and on once.
  ScriptHelper::ReActive(n);
  EXPECT_EQ(c->enables, enables + 1);
  EXPECT_EQ(c->disables, disables + 1);
}

// The two root queries differ at the top: for a node without a parent, GetLastParent gives null
// and GetLastParentCycle gives the node itself. From the leaf both climb past mid to root.
TEST_F(ScriptHelperTest, ParentsLayersAndRoots) {
  Node* root = Node::Create("root");
  Node* mid = Node::Create("mid", root);
  Node* leaf = Node::Create("leaf", mid);
  EXPECT_EQ(ScriptHelper::GetLastParent(root), nullptr);
  EXPECT_EQ(ScriptHelper::GetLastParentCycle(root), root);
  EXPECT_EQ(ScriptHelper::GetLastParent(leaf), root);
  EXPECT_EQ(ScriptHelper::GetLastParentCycle(leaf), root);

  // The layer goes down to the descendants and not up to the parent.
  ScriptHelper::SetLayer(mid, 9);
  EXPECT_EQ(root->Layer(), 0);
  EXPECT_EQ(mid->Layer(), 9);
  EXPECT_EQ(leaf->Layer(), 9);

  Node* other = Node::Create("other");
  other->SetPosition({3, 4, 0});
  other->SetLocalEuler({0, 0, 45});
  root->SetPosition({10, 0, 0});
  // The old place (3, 4) and the turn of 45 degrees are dropped rather than kept in world terms:
  // the child lands on its new parent, upright, with the last argument as its scale on all axes.
  ScriptHelper::SetParent(other, root, 2);
  EXPECT_EQ(other->Parent(), root);
  EXPECT_EQ(other->LocalPosition(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(other->LocalEuler(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(other->LocalScale(), engine::Vec3(2, 2, 2));
}

TEST_F(ScriptHelperTest, LookAtSmoothTurnsPartOfTheShortestWay) {
  struct Case {
    float from;
    engine::Vec3 target;
    float smooth, result;
  };
  // Angle 0 faces along +x, so a target straight up is at 90 degrees, and half the way is 45. The
  // share is held between 0 and 1: 2 goes the whole way and -1 does not turn at all. In the last
  // case the target lies at 190 degrees, 20 on from 170, so half the way ends at 180.
  const Case cases[] = {
      {0, {0, 1, 0}, 0.5f, 45},    {0, {0, 1, 0}, 2, 90},   {0, {0, 1, 0}, -1, 0},
      {170, {-1, -0.17632698f, 0}, 0.5f, 180},  // towards -170: across the ±180 seam
  };
  for (const Case& c : cases) {
    Node* tf = Node::Create("tf");
    Node* target = Node::Create("target");
    target->SetPosition(c.target);
    tf->SetLocalRotation(c.from);
    ScriptHelper::LookAtSmooth(tf, target, c.smooth);
    // Brings both angles into 0 to 360, so that -180 and 180 compare as the same direction.
    float r = std::fmod(tf->Rotation() + 360.0f, 360.0f);
    EXPECT_NEAR(r, std::fmod(c.result + 360.0f, 360.0f), 1e-3) << c.from << " smooth " << c.smooth;
  }
}

TEST_F(ScriptHelperTest, RefreshEnablesAgainAfterOneFixedStepOfRealTime) {
  // A frame is 1/60 s, about 0.0167, so the first ends before 0.02 has passed and the second, at
  // about 0.033, after it.
  engine::Time::FixedDeltaTime = 0.02f;
  engine::Time::TimeScale = 0;  // real time, so a paused game still refreshes
  Node* n = Node::Create("fitter");
  Counter* fitter = n->AddComponent<Counter>();
  ScriptHelper::Refresh(fitter);
  EXPECT_FALSE(fitter->Enabled());
  engine::App::Step(1);  // 1/60 s
  EXPECT_FALSE(fitter->Enabled());
  engine::App::Step(1);
  EXPECT_TRUE(fitter->Enabled());
  // One from being added, one from the refresh.
  EXPECT_EQ(fitter->enables, 2);

  // Hidden meanwhile: still enabled again; destroyed meanwhile: nothing is touched.
  ScriptHelper::Refresh(fitter);
  // Enabled() is the component's own switch, so it comes back on even though its node is hidden.
  n->SetActive(false);
  engine::App::Step(2);
  EXPECT_TRUE(fitter->Enabled());
  Node* gone = Node::Create("gone");
  ScriptHelper::Refresh(gone->AddComponent<Counter>());
  Node::Destroy(gone);
  // Runs past the moment the refresh was due; the component is gone by then, and the pending
  // refresh has to notice that.
  engine::App::Step(3);
}

TEST_F(ScriptHelperTest, CollectionHelpers) {
  std::vector<std::string> list{"a", "b", "c"};
  // The new item takes the place and the one it displaced moves to the end, so "a" goes last
  // instead of everything shifting by one.
  ScriptHelper::AddAt(list, 0, std::string("x"));
  EXPECT_EQ(list, (std::vector<std::string>{"x", "b", "c", "a"}));

  std::vector<int> nums{1, 2, 1, 3, 1};
  // One occurrence goes for each listed value, the first found: 1, 2, 1, 3, 1 loses its first 1
  // and the 3, and the 4, which is not there, is passed over.
  ScriptHelper::Remove(nums, std::vector<int>{1, 3, 4});
  EXPECT_EQ(nums, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(ScriptHelper::SameCount(nums, 1), 2);
  ScriptHelper::AddOnly(nums, 2);
  ScriptHelper::AddOnly(nums, 7);
  // AddOnly skipped the 2, already there, and added a single 7; Add takes the whole list as it is,
  // doubles included.
  ScriptHelper::Add(nums, std::vector<int>{7, 7});
  EXPECT_EQ(nums, (std::vector<int>{2, 1, 1, 7, 7, 7}));
  EXPECT_EQ(ScriptHelper::GetLast(nums), 7);
  EXPECT_TRUE(ScriptHelper::Contains(nums, 1));
  EXPECT_FALSE(ScriptHelper::Contains(nums, 5));

  std::map<std::string, int> dic{{"a", 1}};
  ScriptHelper::AddPlus(dic, std::string("b"), 0);
  EXPECT_FALSE(dic.contains("b")) << "a zero creates no key";
  ScriptHelper::AddPlus(dic, std::string("a"), 4);
  // Sums by key: "a" goes from 5 to 0 and stays as a key, "c" is new with 2, and "d" with 0 is not
  // created.
  ScriptHelper::Add(dic, std::map<std::string, int>{{"a", -5}, {"c", 2}, {"d", 0}});
  EXPECT_EQ(dic, (std::map<std::string, int>{{"a", 0}, {"c", 2}}));
  ScriptHelper::AddOnly(dic, std::string("c"), 9);
  // On a map AddOnly replaces the value, 2 by 9, and does not add to it.
  EXPECT_EQ(dic["c"], 9);
}

// A character here is a whole UTF-8 sequence, not a byte: "闪耀" is six bytes and loses the last
// three. A text of one character is left as it is, as is an empty one.
TEST_F(ScriptHelperTest, RemoveLastCutsOneCharacter) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"", ""}, {"a", "a"}, {"ab", "a"}, {"闪", "闪"}, {"闪耀", "闪"}, {"x闪", "x"}};
  for (const Case& c : cases) EXPECT_EQ(ScriptHelper::RemoveLast(c.in), c.out) << c.in;
}

}  // namespace
