/*
 * Checks where UI elements end up, by building small trees in canvas units, stepping the app so
 * that layout runs, and comparing the result in screen pixels or canvas units. The parameterised
 * tests choose their own window. The others expect 540x960 pixels to begin with, where one canvas
 * unit is half a pixel, so an offset of 100 units shows up as 50 pixels. The last test compares
 * the layout left by ordinary steps with a forced pass over the whole canvas.
 */
#include "UiTestKit.h"

#include <functional>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// Edges in screen pixels with y growing upwards, so bottom is the smaller value. The expected
// values are brace-initialised in this order.
struct ScreenRect {
  float left, bottom, right, top;
};

// Maps the lower-left and upper-right corners of the local rectangle. Two corners are enough only
// while the element is not rotated.
ScreenRect OnScreen(RectTransform* rt) {
  Rect r = rt->GetRect();
  Vec2 a = UiLocalToScreen(rt->GetNode(), {r.x, r.y});
  Vec2 b = UiLocalToScreen(rt->GetNode(), {r.x + r.w, r.y + r.h});
  return {a.x, a.y, b.x, b.y};
}

// The checks are non-fatal, so one failure still reports the other edges, labelled with the
// element's name.
void ExpectRect(ScreenRect got, ScreenRect want, const char* what) {
  EXPECT_NEAR(got.left, want.left, 0.01f) << what;
  EXPECT_NEAR(got.bottom, want.bottom, 0.01f) << what;
  EXPECT_NEAR(got.right, want.right, 0.01f) << what;
  EXPECT_NEAR(got.top, want.top, 0.01f) << what;
}

struct Window {
  int w, h;
  float scale;   // screen pixels per canvas unit
  Vec2 canvas;   // canvas size in canvas units
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Window.
// A failing case is then shown as 540x960 and not as raw bytes.
void PrintTo(const Window& w, std::ostream* os) { *os << w.w << "x" << w.h; }

// SetUp does not call the base version, so Start with the parameter's size is all the set-up these
// tests do here.
class RectLayout : public UiTest, public ::testing::WithParamInterface<Window> {
 protected:
  void SetUp() override { Start(GetParam().w, GetParam().h); }
};

TEST_P(RectLayout, AnchorsFollowTheWindow) {
  const Window win = GetParam();
  const float W = float(win.w), H = float(win.h), s = win.scale;
  // A badge in the top-right corner, a bar stretched along the bottom, a panel off centre.
  RectTransform* badge = Rect("Badge", {-20, -20}, {200, 100}, nullptr, {1, 1}, {1, 1});
  // The anchored position places the pivot, so it is set again once the pivot is the top-right
  // corner. The badge then spans 220 to 20 units from the right edge: pixels 430 to 530 in the
  // 540-wide window.
  badge->SetPivot({1, 1});
  badge->SetAnchoredPosition({-20, -20});
  // With anchors spread over the full width, the size is an addition to the parent's width. Here
  // -40 leaves 20 units free on each side, whatever the canvas width.
  RectTransform* bar = Rect("Bar", {0, 30}, {-40, 120}, nullptr, {0, 0}, {1, 0});
  bar->SetPivot({0.5f, 0});
  bar->SetAnchoredPosition({0, 30});
  RectTransform* panel = Rect("Panel", {0, 100}, {600, 400});
  // A child stretched inside the panel with a 10-unit margin.
  RectTransform* inner = Rect("Inner", {0, 0}, {-20, -20}, panel->GetNode(), {0, 0}, {1, 1});
  App::Step(1);

  EXPECT_NEAR(canvas->ScaleFactor(), s, 1e-4f);
  // The canvas is the window divided by the scale: 1000 / (1000 / 1920) gives 1920 units each way
  // for the square window.
  EXPECT_NEAR(canvas->Size().x, win.canvas.x, 0.5f);
  EXPECT_NEAR(canvas->Size().y, win.canvas.y, 0.5f);
  ExpectRect(OnScreen(badge), {W - 220 * s, H - 120 * s, W - 20 * s, H - 20 * s}, "badge");
  ExpectRect(OnScreen(bar), {20 * s, 30 * s, W - 20 * s, 150 * s}, "bar");
  ExpectRect(OnScreen(panel), {W / 2 - 300 * s, H / 2 - 100 * s, W / 2 + 300 * s, H / 2 + 300 * s}, "panel");
  ExpectRect(OnScreen(inner), {W / 2 - 290 * s, H / 2 - 90 * s, W / 2 + 290 * s, H / 2 + 290 * s}, "inner");
}

// The reference area always fits: a tall phone gets extra height, a wide window extra width.
INSTANTIATE_TEST_SUITE_P(Windows, RectLayout,
                         ::testing::Values(Window{540, 960, 0.5f, {1080, 1920}},
                                           Window{1080, 2340, 1.0f, {1080, 2340}},
                                           Window{1000, 1000, 1000.0f / 1920.0f, {1920, 1920}}));

TEST_F(UiTest, AnchoredPositionSurvivesAResizeAndTracksNodeMoves) {
  RectTransform* badge = Rect("Badge", {-50, -60}, {100, 100}, nullptr, {1, 1}, {1, 1});
  App::Step(1);
  // The scale goes from 0.5 to 1 here, so the same -50 units becomes 50 pixels from the edge where
  // it was 25.
  ASSERT_TRUE(Graphics::InitSoftware(1080, 2340));
  App::Step(1);
  EXPECT_NEAR(badge->GetAnchoredPosition().x, -50, 1e-3f);
  EXPECT_NEAR(badge->GetAnchoredPosition().y, -60, 1e-3f);
  Vec2 centre = UiLocalToScreen(badge->GetNode(), {0, 0});
  EXPECT_NEAR(centre.x, 1080 - 50, 0.01f);
  EXPECT_NEAR(centre.y, 2340 - 60, 0.01f);

  // Moving the node (as a tween does) is a new anchored position, and the other way round.
  Vec3 p = badge->GetNode()->LocalPosition();
  badge->GetNode()->SetLocalPosition({p.x + 30, p.y, p.z});
  // Read without a step in between: the getter must already reflect the node's move, -50 + 30 =
  // -20.
  EXPECT_NEAR(badge->GetAnchoredPosition().x, -20, 1e-3f);
  badge->SetAnchoredPosition({-100, -100});
  App::Step(1);
  centre = UiLocalToScreen(badge->GetNode(), {0, 0});
  EXPECT_NEAR(centre.x, 1080 - 100, 0.01f);
  EXPECT_NEAR(centre.y, 2340 - 100, 0.01f);
}

TEST_F(UiTest, ReparentedNodeIsMeasuredFromItsNewParent) {
  // A pooled pop-up moved under a corner panel and put at the panel's origin.
  RectTransform* corner = Rect("Corner", {-100, -100}, {200, 200}, nullptr, {1, 1}, {1, 1});
  RectTransform* pop = Rect("Pop", {50, 50}, {80, 40});
  App::Step(1);
  pop->GetNode()->SetParent(corner->GetNode(), false);
  // The pop-up began at {50, 50}, so an offset kept from the old parent would show up in the
  // checks below, both at once and after the next layout.
  pop->GetNode()->SetLocalPosition({0, 0, 0});
  EXPECT_NEAR(pop->GetAnchoredPosition().x, 0, 1e-4f);
  EXPECT_NEAR(pop->GetAnchoredPosition().y, 0, 1e-4f);
  App::Step(1);
  EXPECT_NEAR(pop->GetAnchoredPosition().x, 0, 1e-4f);
  Vec2 at = UiLocalToScreen(pop->GetNode(), {0, 0});
  EXPECT_NEAR(at.x, 540 - 50, 0.01f);
  EXPECT_NEAR(at.y, 960 - 50, 0.01f);
}

TEST_F(UiTest, ACopyKeepsTheLiveAnchoredPosition) {
  RectTransform* row = Rect("Row", {0, 0}, {100, 50});
  App::Step(1);
  row->SetAnchoredPosition({40, -70});
  // Cloned with no step after the setter, so the copy must take the current {40, -70} and not the
  // {0, 0} it was built with.
  Node* copy = Node::Clone(row->GetNode(), canvasNode);
  App::Step(1);
  Vec2 a = copy->GetComponent<RectTransform>()->GetAnchoredPosition();
  EXPECT_NEAR(a.x, 40, 1e-3f);
  EXPECT_NEAR(a.y, -70, 1e-3f);
}

TEST_F(UiTest, VerticalGroupStacksActiveChildrenAndTheFitterSizesIt) {
  // Anchor and pivot are both at the top edge, so the list grows downwards as the fitter changes
  // its height.
  RectTransform* list = Rect("List", {0, 0}, {400, 10}, nullptr, {0.5f, 1}, {0.5f, 1});
  list->SetPivot({0.5f, 1});
  list->SetAnchoredPosition({0, 0});
  auto* group = list->GetNode()->AddComponent<VerticalLayoutGroup>();
  group->paddingTop = 10;
  group->paddingBottom = 5;
  group->spacing = 4;
  group->controlChildWidth = true;
  list->GetNode()->AddComponent<ContentSizeFitter>();
  RectTransform* rows[4];
  for (int i = 0; i < 4; ++i) rows[i] = Rect("Row" + std::to_string(i), {0, 0}, {50, 100.0f + i * 10}, list->GetNode());
  // A hidden row takes neither its height nor a gap, so the fitted height is 10 + 100 + 4 + 120 +
  // 4 + 130 + 5 = 373, replacing the 10 given above.
  rows[1]->GetNode()->SetActive(false);
  App::Step(1);

  // Rows 0, 2 and 3 (110, 120 and 130 high) below a 10-unit padding, 4 apart.
  EXPECT_NEAR(list->Size().y, 10 + 100 + 4 + 120 + 4 + 130 + 5, 1e-3f);
  // Distance from the list's top edge down to the row's, in canvas units. The list's local origin
  // is its top edge because of its pivot, and dividing by the scale factor undoes the canvas
  // scale.
  auto topOf = [&](RectTransform* rt) {
    // Qualified because the fixture's Rect helper hides the type's name inside a test body.
    engine::Rect r = rt->GetRect();
    Vec2 t = UiWorldMatrix(rt->GetNode()).Apply({r.x, r.y + r.h});
    Vec2 listTop = UiWorldMatrix(list->GetNode()).Apply({0, 0});
    return (listTop.y - t.y) / canvas->ScaleFactor();
  };
  EXPECT_NEAR(topOf(rows[0]), 10, 1e-2f);
  EXPECT_NEAR(topOf(rows[2]), 10 + 100 + 4, 1e-2f);
  EXPECT_NEAR(topOf(rows[3]), 10 + 100 + 4 + 120 + 4, 1e-2f);
  EXPECT_NEAR(rows[2]->Size().x, 400, 1e-3f);  // width controlled by the group
}

TEST_F(UiTest, GridFillsRowsFromTheTopLeft) {
  RectTransform* grid = Rect("Grid", {0, 0}, {330, 400});
  auto* g = grid->GetNode()->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 10};
  RectTransform* cells[5];
  for (int i = 0; i < 5; ++i) cells[i] = Rect("C" + std::to_string(i), {0, 0}, {1, 1}, grid->GetNode());
  App::Step(1);
  // Three columns need 3 * 100 + 2 * 10 = 320 of the 330 units; a fourth would need 430.
  EXPECT_EQ(g->ColumnCount(), 3);
  // Cell 4 is the second of the second row.
  Vec2 c4 = UiWorldMatrix(cells[4]->GetNode()).Apply({0, 0});
  Vec2 gridTopLeft = UiWorldMatrix(grid->GetNode()).Apply({-165, 200});
  float s = canvas->ScaleFactor();
  // Index 4 with three columns is row 1, column 1. Its centre is one cell and one gap in, plus
  // half a cell: 160 units across and 85 down.
  EXPECT_NEAR((c4.x - gridTopLeft.x) / s, 110 + 50, 1e-2f);
  EXPECT_NEAR((gridTopLeft.y - c4.y) / s, 60 + 25, 1e-2f);
}

TEST_F(UiTest, CameraCanvasLivesInThatCamerasWorld) {
  Node* camNode = Node::Create("Main Camera");
  camNode->SetPosition({3, 2, -10});
  auto* cam = camNode->AddComponent<Camera>();
  cam->orthographicSize = 5;
  canvas->renderMode = Canvas::RenderMode::Camera;
  canvas->camera = cam;
  RectTransform* badge = Rect("Badge", {-100, -100}, {100, 100}, nullptr, {1, 1}, {1, 1});
  App::Step(1);
  // The canvas centre is the camera's centre; a corner badge sits where the camera shows it.
  Vec3 centre = canvasNode->Position();
  EXPECT_NEAR(centre.x, 3, 1e-4f);
  EXPECT_NEAR(centre.y, 2, 1e-4f);
  Vec2 screen = UiLocalToScreen(badge->GetNode(), {0, 0});
  EXPECT_NEAR(screen.x, 540 - 50, 0.01f);
  EXPECT_NEAR(screen.y, 960 - 50, 0.01f);
  // Goes back through the camera's own conversion, so the canvas placement and the camera must
  // agree on the same world point.
  Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  EXPECT_NEAR(badge->GetNode()->Position().x, world.x, 1e-3f);
  EXPECT_NEAR(badge->GetNode()->Position().y, world.y, 1e-3f);
  // Placing a UI element at the world point of a screen point puts it under that point.
  Vec3 w = UiScreenToWorldPoint(badge->GetNode(), {100, 200});
  badge->GetNode()->SetPosition(w);
  Vec2 back = UiLocalToScreen(badge->GetNode(), {0, 0});
  EXPECT_NEAR(back.x, 100, 0.01f);
  EXPECT_NEAR(back.y, 200, 0.01f);
}

// The layout pass visits only what was marked as changed. After every kind of change a screen
// makes, a pass over everything must find nothing left to move.
TEST_F(UiTest, EveryChangeAScreenMakesIsLaidOutByTheNextPass) {
  RectTransform* list = Rect("List", {0, -40}, {300, 0}, nullptr, {0.5f, 1}, {0.5f, 1});
  list->SetPivot({0.5f, 1});
  list->SetAnchoredPosition({0, -40});
  list->GetNode()->AddComponent<VerticalLayoutGroup>()->spacing = 10;
  list->GetNode()->AddComponent<ContentSizeFitter>();
  RectTransform* a = Rect("A", {}, {100, 50}, list->GetNode());
  RectTransform* b = Rect("B", {}, {100, 50}, list->GetNode());
  RectTransform* loose = Rect("Loose", {0, -300}, {100, 20});
  RectTransform* tip = Rect("Tip", {0, 200}, {10, 60});
  auto* fit = tip->GetNode()->AddComponent<ContentSizeFitter>();
  fit->fitWidth = true;
  // Only the width follows the text; the height stays at the 60 given above. Wrapping is turned
  // off below so that longer text widens the tip.
  fit->fitHeight = false;
  Text* label = tip->GetNode()->AddComponent<Text>();
  label->SetText("Hi");
  label->wrap = false;
  RectTransform* corner = Rect("Corner", {-10, -10}, {50, 50}, nullptr, {1, 1}, {1, 1});
  // Stretched over its parent and 10 units smaller, so it keeps a 5-unit margin on each side. With
  // the corner at -10 in the end, its left edge is at -5.
  RectTransform* inner = Rect("Inner", {}, {-10, -10}, corner->GetNode(), {0, 0}, {1, 1});
  App::Step(2);

  // Elements compared after each change. A destroyed one must be erased from here, or the next
  // snapshot would use a dead pointer.
  std::vector<RectTransform*> all = {list, a, b, loose, tip, corner, inner};
  auto snapshot = [&] {
    std::vector<ScreenRect> out;
    for (RectTransform* rt : all) out.push_back(OnScreen(rt));
    return out;
  };
  struct Change {
    const char* what;
    // Returns void, which ASSERT_TRUE needs in a lambda. A failed assertion there leaves only the
    // lambda, and the loop goes on.
    std::function<void()> apply;
  };
  const float tipWidth = tip->Size().x;
  // The changes build on each other, so their order matters: Loose joins the list, moves to the
  // front and leaves again, then B is destroyed. That leaves A alone for the final height check.
  const Change changes[] = {
      {"a child's size", [&] { b->SetSizeDelta({100, 80}); }},
      {"a child hidden", [&] { a->GetNode()->SetActive(false); }},
      {"a child shown again", [&] { a->GetNode()->SetActive(true); }},
      {"a node put into the group", [&] { loose->GetNode()->SetParent(list->GetNode(), false); }},
      {"a child moved first", [&] { loose->GetNode()->SetAsFirstSibling(); }},
      {"a child taken out", [&] { loose->GetNode()->SetParent(canvasNode, false); }},
      {"a child destroyed", [&] { Node::DestroyImmediate(b->GetNode()); std::erase(all, b); }},
      {"the label's text", [&] { label->SetText("A much longer tip"); }},
      {"the anchors", [&] { corner->SetAnchors({0, 0}, {0, 0}); }},
      {"the pivot", [&] { corner->SetPivot({0, 0}); }},
      {"the window", [&] { ASSERT_TRUE(Graphics::InitSoftware(1080, 1920)); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    App::Step(2);
    // Must be taken before the forced pass below, which would otherwise hide an element that the
    // ordinary steps had missed.
    const std::vector<ScreenRect> seen = snapshot();
    // Marking the root makes the following pass cover the whole canvas, and its result serves as
    // the reference.
    canvasNode->GetComponent<RectTransform>()->MarkLayoutDirty();
    Canvas::UpdateAllLayouts();
    const std::vector<ScreenRect> full = snapshot();
    for (size_t i = 0; i < all.size(); ++i) ExpectRect(seen[i], full[i], all[i]->GetNode()->Name().c_str());
  }
  EXPECT_GT(tip->Size().x, tipWidth + 100) << "the fitter followed the text";
  // Spacing counts only between children, so a single row of 50 gives exactly 50.
  EXPECT_NEAR(list->Size().y, 50, 0.01f) << "only A is left in the list";
  // Anchored at the bottom-left by its own bottom-left corner, 10 units left of the screen.
  EXPECT_NEAR(OnScreen(inner).left, -5 * canvas->ScaleFactor(), 0.01f) << "the corner moved with its anchors";
}

}  // namespace
}  // namespace uitest
