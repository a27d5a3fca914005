#include "engine/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/View.h"

namespace engine {
namespace {

// Holding a direction moves once, then again and again after a pause (seconds, real time).
constexpr float REPEAT_AFTER = 0.45f, REPEAT_EVERY = 0.12f;
constexpr float FRAME_MARGIN = 14;   // canvas units the frame stands out of the element
constexpr float PROMPT_SIZE = 72;

enum Dir { UP, DOWN, LEFT, RIGHT, DIRS };
const char* const DIR_ACTIONS[DIRS] = {"ui_up", "ui_down", "ui_left", "ui_right"};

struct State {
  Weak<Node> focus;
  Weak<Node> ring;      // the frame, a child of the focused element
  Weak<Node> padGlyph;  // the pad's accept button, on the frame's top-right corner (labels sit below)
  Weak<Node> keyCap;    // the keyboard's, with its key name
  std::map<const void*, Weak<Node>> remembered;  // per pop-up, view or screen root
  const void* scope = nullptr;
  bool active = false;  // the menu keys or a pad were used since the last touch
  float held[DIRS] = {};
  std::string frameSprite, padSprite, keySprite;
};
State& S() {
  static State s;
  return s;
}

Selectable* SelectableOf(Node* n) {
  if (!n) return nullptr;
  for (auto& c : n->Components())
    if (auto* s = dynamic_cast<Selectable*>(c.get())) return s;
  return nullptr;
}

Vec2 Centre(Node* n) {
  auto* rt = RectTransform::Of(n);
  Rect r = rt ? rt->GetRect() : Rect{};
  return UiLocalToScreen(n, {r.x + r.w / 2, r.y + r.h / 2});
}

bool Under(Node* n, Node* root) {
  for (; n; n = n->Parent())
    if (n == root) return true;
  return false;
}

// Whether a tap at the element's centre would reach it; an element scrolled out of its list
// counts when the list itself can be reached.
bool Reachable(Node* n) {
  Selectable* s = SelectableOf(n);
  if (!s || !s->navigable || !s->IsInteractable() || !n->ActiveInHierarchy()) return false;
  const Vec2 screen = Canvas::ScreenSize();
  const Vec2 c = Centre(n);
  if (c.x >= 0 && c.y >= 0 && c.x <= screen.x && c.y <= screen.y && Under(EventSystem::Raycast(c), n)) return true;
  for (Node* p = n->Parent(); p; p = p->Parent())
    if (auto* sv = p->GetComponent<ScrollView>()) {
      Node* port = sv->viewport ? sv->viewport->GetNode() : p;
      const Vec2 pc = Centre(port);
      return pc.x >= 0 && pc.y >= 0 && pc.x <= screen.x && pc.y <= screen.y && Under(EventSystem::Raycast(pc), p);
    }
  return false;
}

// Whether `a` comes before `b` in a depth-first walk of their tree (an ancestor before its
// descendants).
int Depth(const Node* n) {
  int d = 0;
  for (; n->Parent(); n = n->Parent()) ++d;
  return d;
}
bool WalkedBefore(const Node* a, const Node* b) {
  const int da = Depth(a), db = Depth(b);
  const Node *x = a, *y = b;
  for (int d = da; d > db; --d) x = x->Parent();
  for (int d = db; d > da; --d) y = y->Parent();
  if (x == y) return da < db;  // one holds the other: the holder comes first
  while (x->Parent() != y->Parent()) {
    x = x->Parent();
    y = y->Parent();
  }
  return x->SiblingIndex() < y->SiblingIndex();
}

// The reachable elements in the order a walk of the root canvases (topmost first, each depth
// first) meets them, which settles ties between equally good neighbours. They come from the
// enabled selectables rather than from walking every element: that walk cost more than all the
// rest of a frame together, every frame a menu key had been pressed with nothing to focus.
// The list is kept from call to call, so a frame allocates nothing for it.
const std::vector<Node*>& Candidates() {
  struct Entry {
    size_t root;  // its root canvas, by drawing order
    Node* node;
  };
  static std::vector<Entry> found;
  static std::vector<Node*> out;
  found.clear();
  out.clear();
  const std::vector<Canvas*>& roots = Canvas::RootsTopmostFirst();
  for (Selectable* s : Selectable::AllEnabled()) {
    Node* n = s->GetNode();
    if (std::any_of(found.begin(), found.end(), [n](const Entry& e) { return e.node == n; }) || !Reachable(n)) continue;
    // Its root canvas is the topmost canvas above it (nested canvases draw with their root's).
    size_t root = roots.size();
    for (Node* p = n; p; p = p->Parent())
      if (auto* c = p->GetComponent<Canvas>()) {
        auto it = std::find(roots.begin(), roots.end(), c);
        if (it != roots.end()) root = size_t(it - roots.begin());
      }
    if (root == roots.size() || !roots[root]->IsActiveAndEnabled()) continue;  // on no canvas that draws
    found.push_back({root, n});
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    return a.root != b.root ? a.root < b.root : WalkedBefore(a.node, b.node);
  });
  for (const Entry& e : found) out.push_back(e.node);
  return out;
}

// The pop-up on top, else the view shown last, else the screen's root: where the focus lives.
const void* CurrentScope(Node*& first) {
  first = nullptr;
  if (PopupView* p = UiNavigation::TopPopup()) {
    first = p->firstSelected;
    return p;
  }
  if (View* v = UiNavigation::TopView()) {
    first = v->firstSelected;
    return v;
  }
  UiRoot* root = UiRoot::Current();
  if (root) first = root->firstSelected;
  return root;
}

Node* Default(Node* first) {
  if (first && Reachable(first)) return first;
  // The authored start is on its way in (its view still sliding or fading in): wait for it
  // rather than settle on whatever else the screen shows meanwhile.
  if (first && first->ActiveInHierarchy()) {
    const Selectable* s = SelectableOf(first);
    if (s && s->IsInteractable()) return nullptr;
  }
  Node* best = nullptr;
  Vec2 bestC{};
  for (Node* n : Candidates()) {
    const Vec2 c = Centre(n);
    // Reading order: the highest row first (a few pixels count as one row), then the leftmost.
    if (!best || c.y > bestC.y + 8 || (std::fabs(c.y - bestC.y) <= 8 && c.x < bestC.x)) {
      best = n;
      bestC = c;
    }
  }
  return best;
}

// A rectangle on the screen: its lower and upper corners.
struct Span {
  Vec2 lo, hi;
};
Span ScreenSpan(Node* n) {
  auto* rt = RectTransform::Of(n);
  Rect r = rt ? rt->GetRect() : Rect{};
  const Vec2 a = UiLocalToScreen(n, {r.x, r.y}), b = UiLocalToScreen(n, {r.x + r.w, r.y + r.h});
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// In the pressed direction: first the nearest element in line with this one (their rectangles
// share a stretch across the direction: the same row or column), then the nearest within 45
// degrees, then, anywhere on that side, the one least far along plus twice across.
Node* Neighbour(Node* from, Dir d) {
  const Vec2 o = Centre(from);
  const Span fs = ScreenSpan(from);
  const bool vertical = d == UP || d == DOWN;
  Node* best = nullptr;
  int bestRank = 0;
  float bestScore = 0;
  for (Node* n : Candidates()) {
    if (n == from) continue;
    const Vec2 v = Centre(n) - o;
    const float along = d == UP ? v.y : d == DOWN ? -v.y : d == RIGHT ? v.x : -v.x;
    const float across = std::fabs(vertical ? v.x : v.y);
    if (along < 1) continue;
    const Span ns = ScreenSpan(n);
    const float overlap = vertical ? std::min(fs.hi.x, ns.hi.x) - std::max(fs.lo.x, ns.lo.x)
                                   : std::min(fs.hi.y, ns.hi.y) - std::max(fs.lo.y, ns.lo.y);
    const int rank = overlap > 1 ? 2 : across <= along ? 1 : 0;
    const float score = rank == 2 ? along : rank == 1 ? std::hypot(along, across) : along + 2 * across;
    if (!best || rank > bestRank || (rank == bestRank && score < bestScore)) {
      best = n;
      bestScore = score;
      bestRank = rank;
    }
  }
  return best;
}

// Left and right change a slider's or a scroll bar's value; true when taken.
bool Adjust(Node* n, Dir d) {
  if (d != LEFT && d != RIGHT) return false;
  const float sign = d == RIGHT ? 1.0f : -1.0f;
  if (auto* s = n->GetComponent<Slider>()) {
    const float step = s->wholeNumbers ? 1.0f : (s->maxValue - s->minValue) * 0.1f;
    s->SetValue(s->GetValue() + sign * step);
    return true;
  }
  if (auto* b = n->GetComponent<ScrollBar>()) {
    b->SetValue(std::clamp(b->GetValue() + sign * 0.1f, 0.0f, 1.0f));
    return true;
  }
  return false;
}

// Brings a focused element that sits in a scrolled list into its viewport.
void Reveal(Node* n) {
  for (Node* p = n->Parent(); p; p = p->Parent())
    if (auto* sv = p->GetComponent<ScrollView>()) {
      sv->ScrollIntoView(n);
      return;
    }
}

Sprite* SpriteNamed(const std::string& name) { return name.empty() ? nullptr : AssetDatabase::Find<Sprite>(name); }

Node* MakePiece(const char* name, Node* parent, const std::string& sprite, bool sliced) {
  Node* n = Node::Create(name, parent);
  n->SetLayer(parent->Layer());
  n->AddComponent<RectTransform>();
  auto* img = n->AddComponent<Image>();
  img->sprite = SpriteNamed(sprite);
  img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
  img->raycastTarget = false;
  return n;
}

Node* Ring() {
  State& s = S();
  if (Node* r = s.ring.Get()) return r;
  if (s.frameSprite.empty()) return nullptr;
  Node* host = s.focus.Get();
  if (!host) return nullptr;
  Node* ring = MakePiece("FocusFrame", host, s.frameSprite, true);
  ring->AddComponent<LayoutElement>()->ignoreLayout = true;
  if (!s.padSprite.empty()) {
    Node* g = MakePiece("Pad", ring, s.padSprite, false);
    auto* rt = RectTransform::Of(g);
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetSize({PROMPT_SIZE, PROMPT_SIZE});
    rt->SetAnchoredPosition({-PROMPT_SIZE * 0.2f, -PROMPT_SIZE * 0.2f});
    s.padGlyph = Weak<Node>(g);
  }
  if (!s.keySprite.empty()) {
    Node* k = MakePiece("Key", ring, s.keySprite, true);
    auto* rt = RectTransform::Of(k);
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetSize({PROMPT_SIZE * 1.9f, PROMPT_SIZE * 0.9f});
    rt->SetAnchoredPosition({-PROMPT_SIZE * 0.6f, -PROMPT_SIZE * 0.2f});
    Node* label = Node::Create("Label", k);
    label->SetLayer(k->Layer());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->SetAnchors({0, 0}, {1, 1});
    lrt->SetSize({0, 0});
    auto* t = label->AddComponent<Text>();
    t->fontSize = 30;
    t->bold = true;
    t->color = Color{0.16f, 0.11f, 0.2f, 1};
    t->SetText(InputMap::KeyName(InputMap::Keys("ui_accept").empty() ? SDLK_RETURN : InputMap::Keys("ui_accept")[0]));
    s.keyCap = Weak<Node>(k);
  }
  s.ring = Weak<Node>(ring);
  return ring;
}

// The frame follows the focused element (as its last child) and shows the device's prompt.
void Place() {
  State& s = S();
  Node* focus = s.focus.Get();
  const bool show = s.active && focus && focus->ActiveInHierarchy();
  Node* ring = s.ring.Get();
  if (!show) {
    if (ring) ring->SetActive(false);
    return;
  }
  if (ring && ring->Parent() != focus) {
    ring->SetParent(focus, false);
  }
  ring = Ring();
  if (!ring) return;
  ring->SetAsLastSibling();
  if (auto* rt = RectTransform::Of(ring)) {
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({2 * FRAME_MARGIN, 2 * FRAME_MARGIN});
    rt->SetAnchoredPosition({0, 0});
  }
  ring->SetActive(true);
  const bool pad = Input::LastDevice() == InputDevice::Gamepad;
  if (Node* g = s.padGlyph.Get()) g->SetActive(pad);
  if (Node* k = s.keyCap.Get()) k->SetActive(!pad);
}

void Focus(Node* n) {
  State& s = S();
  s.focus = Weak<Node>(n);
  if (n) {
    Reveal(n);
    if (s.scope) s.remembered[s.scope] = Weak<Node>(n);
  }
}

}  // namespace

void UiFocus::Process() {
  State& s = S();
  const InputDevice device = Input::LastDevice();
  if (device == InputDevice::Pointer) s.active = false;
  if (Input::CapturingKey()) {
    Place();
    return;
  }

  // Which directions fire this frame: a press, then repeats while held.
  bool fire[DIRS] = {};
  bool any = false;
  for (int d = 0; d < DIRS; ++d) {
    if (InputMap::JustPressed(DIR_ACTIONS[d])) {
      fire[d] = true;
      s.held[d] = 0;
    } else if (InputMap::Held(DIR_ACTIONS[d])) {
      const float before = s.held[d];
      s.held[d] += Time::UnscaledDeltaTime;
      if (s.held[d] >= REPEAT_AFTER &&
          std::floor((s.held[d] - REPEAT_AFTER) / REPEAT_EVERY) != std::floor((before - REPEAT_AFTER) / REPEAT_EVERY))
        fire[d] = before >= REPEAT_AFTER || s.held[d] >= REPEAT_AFTER;
    } else {
      s.held[d] = 0;
    }
    any = any || fire[d];
  }
  const bool accept = InputMap::JustPressed("ui_accept");
  if (any || accept) s.active = true;
  if (device == InputDevice::Gamepad && !s.active) {
    for (int b = 0; b < int(PadButton::Count); ++b)
      if (Input::GetPadButtonDown(PadButton(b))) s.active = true;
  }

  // The scope changed (a pop-up opened or closed): its remembered focus, or where it starts.
  Node* first = nullptr;
  const void* scope = CurrentScope(first);
  Node* focus = s.focus.Get();
  if (scope != s.scope) {
    s.scope = scope;
    auto it = s.remembered.find(scope);
    Node* back = it != s.remembered.end() ? it->second.Get() : nullptr;
    focus = back && Reachable(back) ? back : nullptr;
    s.focus = Weak<Node>(focus);
  }
  if (focus && !Reachable(focus)) focus = nullptr;
  const bool wanted = any || accept || s.active;
  if (!focus && wanted) {
    focus = Default(first);
    Focus(focus);
    // The press that brought the focus back only shows where it is.
    any = false;
  } else if (focus) {
    for (int d = 0; d < DIRS; ++d) {
      if (!fire[d]) continue;
      if (Adjust(focus, Dir(d))) continue;
      if (Node* next = Neighbour(focus, Dir(d))) {
        focus = next;
        Focus(focus);
      }
    }
    // A text field being typed in keeps Enter for itself.
    auto* field = focus->GetComponent<InputField>();
    if (accept && !(field && field->IsFocused())) EventSystem::Click(focus);
  }
  Place();
}

Node* UiFocus::Focused() { return S().focus.Get(); }
bool UiFocus::Shown() {
  Node* r = S().ring.Get();
  return r && r->ActiveInHierarchy();
}
void UiFocus::SetFocused(Node* node) { Focus(node); }

void UiFocus::SetLook(const std::string& frame, const std::string& padAccept, const std::string& keyCap) {
  State& s = S();
  s.frameSprite = frame;
  s.padSprite = padAccept;
  s.keySprite = keyCap;
}

void UiFocus::Reset() {
  State& s = S();
  std::string f = s.frameSprite, p = s.padSprite, k = s.keySprite;
  s = State{};
  s.frameSprite = f;
  s.padSprite = p;
  s.keySprite = k;
}

}  // namespace engine
