/*
 * Sizes and places UI children in a row, a column or a grid, and fits a node's own size to its
 * content. The groups measure with PreferredSize and position with ApplyLayout, both skipping the
 * same children, and a ContentSizeFitter takes its size from the group or text on its node.
 * MarkLayout flags a rectangle for another layout; text changes are found by MarkChangedTexts,
 * which compares measured sizes for the enabled fitters.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// A child left out takes no space and isn't moved. A disabled LayoutElement has no say, so its
// ignoreLayout doesn't count.
bool InLayout(const Node* ch) {
  if (!ch->ActiveSelf()) return false;
  if (!ch->GetComponent<RectTransform>()) return false;
  auto* le = ch->GetComponent<LayoutElement>();
  return !(le && le->Enabled() && le->ignoreLayout);
}

// Needs a child that passed InLayout, since the RectTransform is used unchecked.
Vec2 ChildSize(const Node* ch) {
  auto* rt = ch->GetComponent<RectTransform>();
  Vec2 s = rt->Size();
  if (auto* le = ch->GetComponent<LayoutElement>(); le && le->Enabled()) {
    // A negative preference means unset; 0 is a real size.
    if (le->preferredWidth >= 0) s.x = le->preferredWidth;
    if (le->preferredHeight >= 0) s.y = le->preferredHeight;
  }
  return s;
}

// Puts a child's top-left corner at (left, top) of the parent's rectangle, anchored top-left.
void PlaceTopLeft(RectTransform* rt, Vec2 size, float left, float top) {
  rt->SetAnchors({0, 1}, {0, 1});
  rt->SetSizeDelta(size);
  rt->SyncLayout();
  // The anchored position is that of the pivot, with y up: size 100x40, pivot 0.5, left 10 and top
  // 20 give (60, -40).
  rt->SetAnchoredPosition({left + rt->Pivot().x * size.x, -top - (1 - rt->Pivot().y) * size.y});
}

std::vector<ContentSizeFitter*>& Fitters() {
  static std::vector<ContentSizeFitter*> list;
  return list;
}

}  // namespace

void LayoutPart::MarkLayout() {
  if (auto* rt = GetComponent<RectTransform>()) rt->MarkLayoutDirty();
}

// The parent is marked because its group reads these preferences to place this node.
void LayoutElement::MarkLayout() {
  if (auto* rt = GetComponent<RectTransform>()) rt->MarkParentLayoutDirty();
}

void ContentSizeFitter::OnEnable() {
  LayoutPart::OnEnable();
  Fitters().push_back(this);
  // Resets the remembered size, so a newly enabled fitter is marked on the next check even if its
  // text didn't change.
  textSize_ = {-1, -1};
}

void ContentSizeFitter::OnDisable() {
  LayoutPart::OnDisable();
  std::erase(Fitters(), this);
}

// Fitters must not be enabled or disabled inside this loop, as that would change the list being
// walked.
void ContentSizeFitter::MarkChangedTexts() {
  for (ContentSizeFitter* f : Fitters()) {
    auto* g = f->GetComponent<LayoutGroup>();
    auto* grid = f->GetComponent<GridLayoutGroup>();
    if ((g && g->Enabled()) || (grid && grid->Enabled())) continue;  // sized by its children
    auto* t = f->GetComponent<Text>();
    if (!t || !t->Enabled()) continue;
    const Vec2 size = t->PreferredSize();
    if (size.x == f->textSize_.x && size.y == f->textSize_.y) continue;
    f->textSize_ = size;
    if (auto* rt = f->GetComponent<RectTransform>()) rt->MarkLayoutDirty();
  }
}

void LayoutGroup::Fields(FieldVisitor& f) {
  f("paddingLeft", paddingLeft);
  f("paddingRight", paddingRight);
  f("paddingTop", paddingTop);
  f("paddingBottom", paddingBottom);
  f("spacing", spacing);
  f("childAlignment", childAlignment);
  f("controlChildWidth", controlChildWidth);
  f("controlChildHeight", controlChildHeight);
}

Vec2 LayoutGroup::PreferredSize() const {
  float along = 0, across = 0;
  int n = 0;
  const Node* node = GetNode();
  for (int i = 0; i < node->ChildCount(); ++i) {
    const Node* ch = node->Child(i);
    if (!InLayout(ch)) continue;
    Vec2 s = ChildSize(ch);
    along += vertical ? s.y : s.x;
    across = std::max(across, vertical ? s.x : s.y);
    ++n;
  }
  // Gaps lie between children: three of them with spacing 10 add 20.
  if (n > 1) along += spacing * float(n - 1);
  if (vertical) return {across + paddingLeft + paddingRight, along + paddingTop + paddingBottom};
  return {along + paddingLeft + paddingRight, across + paddingTop + paddingBottom};
}

void LayoutGroup::ApplyLayout() {
  Node* node = GetNode();
  auto* self = node->GetComponent<RectTransform>();
  if (!self) return;
  Vec2 size = self->Size();
  Vec2 pref = PreferredSize();
  // Nine alignments in rows of three: 5 gives column 2 and row 1, so right and middle. Halving
  // turns 0, 1, 2 into 0, 0.5, 1.
  int col = std::clamp(childAlignment, 0, 8) % 3, row = std::clamp(childAlignment, 0, 8) / 3;
  float innerW = size.x - paddingLeft - paddingRight, innerH = size.y - paddingTop - paddingBottom;
  // Free space along the stacking axis moves the whole stack by the alignment.
  float freeAlong = vertical ? innerH - (pref.y - paddingTop - paddingBottom) : innerW - (pref.x - paddingLeft - paddingRight);
  // Children that overflow give negative free space, which is cut to 0 so the stack starts at the
  // padding edge. With 300 units inside, 200 used and row 1, the shift is 50.
  float alongShift = std::max(freeAlong, 0.0f) * (vertical ? row * 0.5f : col * 0.5f);
  float cursor = alongShift;
  for (int i = 0; i < node->ChildCount(); ++i) {
    Node* ch = node->Child(i);
    if (!InLayout(ch)) continue;
    auto* rt = ch->GetComponent<RectTransform>();
    Vec2 s = ChildSize(ch);
    if (vertical && controlChildWidth) s.x = innerW;
    if (!vertical && controlChildHeight) s.y = innerH;
    float left, top;
    if (vertical) {
      left = paddingLeft + (innerW - s.x) * (col * 0.5f);
      top = paddingTop + cursor;
      cursor += s.y + spacing;
    } else {
      left = paddingLeft + cursor;
      top = paddingTop + (innerH - s.y) * (row * 0.5f);
      cursor += s.x + spacing;
    }
    PlaceTopLeft(rt, s, left, top);
  }
}

void GridLayoutGroup::Fields(FieldVisitor& f) {
  f("cellSize", cellSize);
  f("spacing", spacing);
  f("paddingLeft", paddingLeft);
  f("paddingRight", paddingRight);
  f("paddingTop", paddingTop);
  f("paddingBottom", paddingBottom);
  f("columns", columns);
}

int GridLayoutGroup::ColumnCount() const {
  if (columns > 0) return columns;
  auto* self = GetComponent<RectTransform>();
  float w = self ? self->Size().x - paddingLeft - paddingRight : 0;
  // Adding one spacing accounts for the last column having none after it: 320 wide with cells of
  // 100 and spacing 10 gives 330 / 110 = 3 columns.
  int n = int(std::floor((w + spacing.x) / std::max(cellSize.x + spacing.x, 1e-3f)));
  return std::max(n, 1);
}

Vec2 GridLayoutGroup::PreferredSize() const {
  int n = 0;
  for (int i = 0; i < GetNode()->ChildCount(); ++i) n += InLayout(GetNode()->Child(i));
  int cols = ColumnCount();
  // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows.
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  int usedCols = std::min(n, cols);
  float w = paddingLeft + paddingRight + usedCols * cellSize.x + std::max(usedCols - 1, 0) * spacing.x;
  float h = paddingTop + paddingBottom + rows * cellSize.y + std::max(rows - 1, 0) * spacing.y;
  return {w, h};
}

void GridLayoutGroup::ApplyLayout() {
  int cols = ColumnCount();
  int k = 0;
  for (int i = 0; i < GetNode()->ChildCount(); ++i) {
    Node* ch = GetNode()->Child(i);
    if (!InLayout(ch)) continue;
    int c = k % cols, r = k / cols;
    PlaceTopLeft(ch->GetComponent<RectTransform>(), cellSize, paddingLeft + c * (cellSize.x + spacing.x),
                 paddingTop + r * (cellSize.y + spacing.y));
    // Counts placed children, so a skipped one leaves no empty cell.
    ++k;
  }
}

void ContentSizeFitter::ApplyLayout() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  Vec2 pref;
  // An enabled group wins over a text on the same node; with no source the size stays as it is.
  if (auto* g = GetComponent<LayoutGroup>(); g && g->Enabled())
    pref = g->PreferredSize();
  else if (auto* gr = GetComponent<GridLayoutGroup>(); gr && gr->Enabled())
    pref = gr->PreferredSize();
  else if (auto* t = GetComponent<Text>(); t && t->Enabled())
    pref = t->PreferredSize();
  else
    return;
  Vec2 size = rt->Size();
  if (fitWidth) size.x = pref.x;
  if (fitHeight) size.y = pref.y;
  rt->SetSize(size);
}

}  // namespace engine
