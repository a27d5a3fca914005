/*
 * Checks the node tree: cloning with its remapped references, lookup by name and path, local
 * against world transforms, and sibling order. Linker gives the clone something to copy, by naming
 * its members in Fields, and notes in Awake which speed it saw, so tests can tell whether the
 * fields were filled in first. No test runs a frame; what they check happens within the calls
 * themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

class Linker : public Component {
 public:
  float speed = 0;
  std::string title;
  Vec3 offset;
  Node* other = nullptr;
  Linker* peer = nullptr;
  std::vector<Node*> list;
  // Stays at -1 until Awake has run, which works as a marker because the tests use no negative
  // speed. It is left out of Fields, so a copy gets its value from its own Awake.
  float speedAtAwake = -1;
  void Fields(FieldVisitor& f) override {
    f("speed", speed);
    f("title", title);
    f("offset", offset);
    f("other", other);
    f("peer", peer);
    f("list", list);
  }
  void Awake() override { speedAtAwake = speed; }
};

struct NodeTest : ::testing::Test {
  void SetUp() override {
    App::Reset();
    ComponentRegistry::Register<Linker>("Linker");
  }
  void TearDown() override { App::Reset(); }
};

// Compares with a tolerance, since rotating and scaling in floating point leaves small rounding
// errors.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(NodeTest, CloneRemapsReferencesInsideTheSubtreeOnly) {
  Node* outside = Node::Create("outside");
  auto* outsideLinker = outside->AddComponent<Linker>();
  Node* enemy = Node::Create("enemy");
  enemy->SetLocalPosition({1, 2, 0});
  Node* body = Node::Create("body", enemy);
  body->SetLocalScale({-1, 1, 1});
  Node* hidden = Node::Create("hidden", enemy);
  hidden->SetActive(false);
  auto* bodyLinker = body->AddComponent<Linker>();
  auto* head = enemy->AddComponent<Linker>();
  head->speed = 3;
  head->title = "bat";
  head->offset = {0, -1, 0};
  head->other = body;
  head->peer = bodyLinker;
  // One entry for each case a remap must handle: a node inside the cloned subtree, one outside it,
  // and null.
  head->list = {body, outside, nullptr};
  bodyLinker->other = outside;
  bodyLinker->peer = outsideLinker;

  Node* copy = Node::Clone(enemy);
  ASSERT_NE(copy, enemy);
  Node* copyBody = copy->FindChild("body");
  // Stops the test here on failure, as the lines below dereference the pointer.
  ASSERT_NE(copyBody, nullptr);
  ASSERT_NE(copyBody, body);
  auto* copyHead = copy->GetComponent<Linker>();
  auto* copyBodyLinker = copyBody->GetComponent<Linker>();
  ASSERT_NE(copyHead, head);

  // Inside references point at the copies...
  EXPECT_EQ(copyHead->other, copyBody);
  EXPECT_EQ(copyHead->peer, copyBodyLinker);
  EXPECT_EQ(copyHead->list, (std::vector<Node*>{copyBody, outside, nullptr}));
  // ...outside ones are left alone.
  EXPECT_EQ(copyBodyLinker->other, outside);
  EXPECT_EQ(copyBodyLinker->peer, outsideLinker);
  // Plain fields, transforms and active flags are copied; fields are in before Awake.
  EXPECT_EQ(copyHead->title, "bat");
  EXPECT_EQ(copyHead->offset, (Vec3{0, -1, 0}));
  // The source woke inside AddComponent with speed still 0, so a 3 can come only from the copy's
  // own Awake, run after its fields were set.
  EXPECT_EQ(copyHead->speedAtAwake, 3);
  EXPECT_EQ(copy->LocalPosition(), (Vec3{1, 2, 0}));
  EXPECT_EQ(copyBody->LocalScale(), (Vec3{-1, 1, 1}));
  EXPECT_FALSE(copy->FindChild("hidden")->ActiveSelf());
  // The source is untouched.
  EXPECT_EQ(head->other, body);
  EXPECT_EQ(head->peer, bodyLinker);
  // outside, enemy and the copy; children are not counted as roots.
  EXPECT_EQ(SceneManager::Active().RootCount(), 3);
}

TEST_F(NodeTest, CloneUnderAParentAndDetachedTemplates) {
  // A detached node belongs to the caller through the unique_ptr. Clone takes a plain pointer and
  // leaves that ownership alone.
  std::unique_ptr<Node> tpl = Node::CreateDetached("tpl");
  auto* l = tpl->AddComponent<Linker>();
  l->speed = 5;
  EXPECT_EQ(l->speedAtAwake, -1) << "templates never wake";

  Node* holder = Node::Create("holder");
  Node* copy = Node::Clone(tpl.get(), holder);
  EXPECT_EQ(copy->Parent(), holder);
  // The copy wakes because its new parent is active in the scene, while the template it came from
  // stays asleep.
  EXPECT_EQ(copy->GetComponent<Linker>()->speedAtAwake, 5);
  EXPECT_EQ(l->speedAtAwake, -1);
}

TEST_F(NodeTest, FindByNameAndPath) {
  Node* root = Node::Create("ui");
  Node* panel = Node::Create("panel", root);
  Node* label = Node::Create("label", panel);
  Node* other = Node::Create("other", root);
  // Shares its name with the label under panel, so the searches below must tell the two apart by
  // path or by order.
  Node* deepLabel = Node::Create("label", other);
  (void)deepLabel;

  struct Case {
    const char* path;
    Node* expected;
  };
  // Paths start below the node they are asked of, and each part must match a direct child:
  // "missing/label" gives null although labels exist deeper down. The empty path gives the node
  // itself.
  for (const Case& c : {Case{"panel", panel}, Case{"panel/label", label}, Case{"panel/missing", nullptr},
                        Case{"missing/label", nullptr}, Case{"other/label", deepLabel}, Case{"", root}})
    EXPECT_EQ(root->Find(c.path), c.expected) << c.path;

  EXPECT_EQ(root->FindChild("label"), nullptr) << "direct children only";
  EXPECT_EQ(root->FindDeep("label"), label) << "depth first, first match";
  // Asked of a scene, the path begins with the name of a root, here "ui".
  EXPECT_EQ(SceneManager::Active().Find("ui/panel/label"), label);
  EXPECT_EQ(SceneManager::Active().Find("ui"), root);
  EXPECT_EQ(SceneManager::Active().Find("nope/panel"), nullptr);
  EXPECT_TRUE(label->IsChildOf(root));
  EXPECT_FALSE(root->IsChildOf(label));
}

TEST_F(NodeTest, WorldTransformThroughParents) {
  Node* parent = Node::Create("parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalRotation(90);
  parent->SetLocalScale({2, 2, 1});
  Node* child = Node::Create("child", parent);
  child->SetLocalPosition({1, 0, 0});
  // The parent applies scale, rotation, then position: (1, 0) doubles to (2, 0), turns by 90
  // degrees to (0, 2), and moves by (10, 0) to (10, 2).
  ExpectNear(child->Position(), {10, 2, 0});
  EXPECT_NEAR(child->Rotation(), 90, 1e-4f);

  child->SetPosition({4, 4, 0});
  ExpectNear(child->Position(), {4, 4, 0});
  // The same steps undone in reverse: (4, 4) less (10, 0) is (-6, 4), turned back by 90 degrees it
  // is (4, 6), and halved (2, 3).
  ExpectNear(child->LocalPosition(), {2, 3, 0});

  // Re-parenting keeps the world placement unless told otherwise.
  Node* other = Node::Create("other");
  other->SetLocalPosition({-5, 0, 0});
  child->SetParent(other);
  ExpectNear(child->Position(), {4, 4, 0});
  EXPECT_NEAR(child->Rotation(), 90, 1e-4f);
  ExpectNear(child->LossyScale(), {2, 2, 1});
  child->SetParent(parent, false);
  // With false the local values stay and the world placement changes. Under `other` at (-5, 0) the
  // local position had become (4 + 5, 4) = (9, 4), and it is carried over as it is.
  ExpectNear(child->LocalPosition(), {9, 4, 0});
}

TEST_F(NodeTest, SiblingOrder) {
  Node* root = Node::Create("root");
  Node* a = Node::Create("a", root);
  Node* b = Node::Create("b", root);
  Node* c = Node::Create("c", root);
  // The order goes from a, b, c to b, c, a here, and to c, b, a once c is moved to the front.
  a->SetAsLastSibling();
  EXPECT_EQ(root->Child(0), b);
  EXPECT_EQ(root->Child(2), a);
  c->SetAsFirstSibling();
  EXPECT_EQ(c->SiblingIndex(), 0);
  EXPECT_EQ(a->SiblingIndex(), 2);
}

}  // namespace
