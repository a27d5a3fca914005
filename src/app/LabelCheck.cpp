/*
 * Measures the labels on screen and reports those that do not fit and those that are hard to tell
 * from their surroundings. Run settles the layouts, then Collect walks each canvas and records
 * where every label's text block lands in drawing pixels. The fit test needs only those
 * measurements, while the contrast test compares two captured frames, one with the text and one
 * without. The records hold plain pointers into the node tree, so the tree must stay unchanged
 * until Run returns.
 */
#include "src/app/LabelCheck.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace {

// One label as Collect found it. The pointers are borrowed, and the rectangle holds only for the
// layout and screen size of that moment.
struct Shown {
  engine::Text* text;
  engine::Canvas* canvas;
  SDL_Rect ink;  // the text block on the screen, drawing pixels (clipped to the screen)
  bool offScreen;
  bool disabled;  // under a control that cannot be pressed now: not held to the contrast
};

// Builds the path by putting each ancestor in front, giving for example "Root/Panel/Label".
std::string PathOf(const engine::Node* n) {
  std::string path = n->Name();
  for (const engine::Node* p = n->Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

// Whether a button or toggle that cannot be pressed now holds the node: its dimmed label is meant
// to read as off.
bool UnderDisabledControl(const engine::Node* n) {
  // The search starts at the node itself and goes up to the root. A control component that is
  // switched off is passed over and does not count as disabled.
  for (; n; n = n->Parent())
    if (auto* s = n->GetComponent<engine::Selectable>(); s && s->Enabled() && !s->IsInteractable()) return true;
  return false;
}

// An inactive node cuts off its whole subtree, but a label that is skipped for being empty or
// faint does not: its children are still visited.
void Collect(engine::Node* n, engine::Canvas* canvas, std::vector<Shown>& out) {
  if (!n->ActiveSelf()) return;
  auto* text = n->GetComponent<engine::Text>();
  if (text && text->Enabled() && !text->GetText().empty() && text->maxVisibleCharacters != 0) {
    // The three opacities multiply: 0.8 * 0.9 * 0.6 is 0.43, below the limit of 0.5, so such a
    // label is ignored as fading or hidden.
    const float alpha = text->GetColor().a * text->Tint().a * engine::UiGroupAlpha(n);
    auto* rt = engine::RectTransform::Of(n);
    if (rt && alpha >= 0.5f) {
      const engine::Rect r = rt->GetRect();
      const engine::Vec2 need = text->PreferredSize();
      // Relies on the alignment values running row by row from the top left: 5 gives column 2 and
      // row 1, right-aligned and vertically centred. Here y grows upwards, so row 0 sits at r.y +
      // r.h.
      const int col = int(text->alignment) % 3, row = int(text->alignment) / 3;
      const float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - need.x) * 0.5f : r.x + r.w - need.x;
      const float y = row == 0 ? r.y + r.h - need.y : row == 1 ? r.y + (r.h - need.y) * 0.5f : r.y;
      const engine::Affine m = engine::UiWorldMatrix(n);
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      // With a rotated or mirrored label any corner can be the outermost, so all four are
      // transformed and the box is grown around them.
      for (engine::Vec2 corner : {engine::Vec2{x, y}, {x + need.x, y}, {x, y + need.y}, {x + need.x, y + need.y}}) {
        engine::Vec2 d = canvas->WorldToDraw(m.Apply(corner));
        x0 = std::min(x0, d.x), x1 = std::max(x1, d.x), y0 = std::min(y0, d.y), y1 = std::max(y1, d.y);
      }
      const engine::Vec2 screen = engine::Canvas::ScreenSize();
      // Judged from the box before it is clipped, with one pixel of tolerance for rounding.
      Shown s{text, canvas, {}, x0 < -1 || y0 < -1 || x1 > screen.x + 1 || y1 > screen.y + 1, UnderDisabledControl(n)};
      // Rounded outwards so that partly covered pixels count: 10.4 to 20.2 becomes 10 to 21, a
      // width of 11.
      const int ix0 = std::clamp(int(std::floor(x0)), 0, int(screen.x)), iy0 = std::clamp(int(std::floor(y0)), 0, int(screen.y));
      const int ix1 = std::clamp(int(std::ceil(x1)), 0, int(screen.x)), iy1 = std::clamp(int(std::ceil(y1)), 0, int(screen.y));
      s.ink = {ix0, iy0, ix1 - ix0, iy1 - iy0};
      // A block with no pixel left after clipping is not recorded, so every entry has an area to
      // sample.
      if (s.ink.w > 0 && s.ink.h > 0) out.push_back(s);
    }
  }
  for (int i = 0; i < n->ChildCount(); ++i) Collect(n->Child(i), canvas, out);
}

struct Rgb {
  float r, g, b;
};
Rgb PixelAt(const SDL_Surface* s, int x, int y) {
  // Expects three bytes a pixel in red, green, blue order. Rows are stepped by pitch because they
  // may be padded beyond w * 3.
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

// The colours the label's glyphs are filled with: its own, and those of its colour mark-up.
std::vector<engine::Color> FillColours(engine::Text* t) {
  // Runs of only spaces and line breaks draw no glyphs, so their colours are ignored. The label's
  // own colour is added if some visible run has no colour of its own or nothing was found, so the
  // result is never empty.
  std::vector<engine::Color> out;
  engine::RichText rich = engine::RichText::Parse(t->GetText(), t->richText);
  bool plain = false;
  for (const auto& run : rich.Runs()) {
    bool blank = std::all_of(run.text.begin(), run.text.end(), [](char c) { return c == ' ' || c == '\n'; });
    if (blank) continue;
    if (run.style.hasColor) out.push_back(run.style.color * t->Tint());
    else plain = true;
  }
  if (plain || out.empty()) out.push_back(t->GetColor() * t->Tint());
  return out;
}

}  // namespace

// Takes sRGB channels from 0 to 1 and undoes the gamma curve, which is straight near black, before
// weighting them. Black gives 0 and white gives 1.
float LabelCheck::Luminance(float r, float g, float b) {
  auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

// The order of the arguments does not matter. The added 0.05 keeps the division finite on black:
// white on black is 1.05 / 0.05 = 21, and equal luminances give 1.
float LabelCheck::Contrast(float l1, float l2) {
  return (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f);
}

HeadlessRunner::Json LabelCheck::Run() {
  using Json = HeadlessRunner::Json;
  Json out;
  // Must come before Collect, which reads rectangles that are only current once the layouts are
  // done.
  engine::Canvas::UpdateAllLayouts();
  std::vector<Shown> labels;
  for (engine::Canvas* c : engine::Canvas::RootsTopmostFirst()) Collect(c->GetNode(), c, labels);

  Json misfits = Json::array();
  for (const Shown& s : labels) {
    const engine::Vec2 has = engine::RectTransform::Of(s.text->GetNode())->Size(), needs = s.text->PreferredSize();
    // A drawing pixel of slack, as the labels' own fitting has: less does not show.
    const float ps = s.canvas->ScaleFactor();
    // Sizes are in canvas units, so one drawing pixel is 1 / scale: at scale 0.5 the slack is 2
    // units. It never drops below 1 unit, and a scale of zero is not divided by.
    const float slack = ps > 0 ? std::max(1.0f, 1.0f / ps) : 1.0f;
    // A wrapping label breaks its lines to the width, so only its height can overflow.
    const bool fits = (s.text->wrap || needs.x <= has.x + slack) && needs.y <= has.y + slack;
    if (fits && !s.offScreen) continue;
    Json m;
    m["path"] = PathOf(s.text->GetNode());
    m["text"] = s.text->GetText();
    m["needs"] = {std::round(needs.x), std::round(needs.y)};
    m["has"] = {std::round(has.x), std::round(has.y)};
    if (s.offScreen) m["offScreen"] = true;
    misfits.push_back(m);
  }

  // The frame as shown, then without text: what each label is drawn over. Both are drawn now,
  // whatever the program draws on its own.
  engine::RenderSystem::RenderFrame();
  SDL_Surface* shown = engine::Graphics::Capture(false);
  std::vector<int> limits;
  // Each limit is saved as it is set to 0, in the order of labels, so the loop after the second
  // capture can put them back by index. Text that Collect skipped stays in both frames and counts
  // as background.
  for (const Shown& s : labels) limits.push_back(std::exchange(s.text->maxVisibleCharacters, 0));
  engine::RenderSystem::RenderFrame();
  SDL_Surface* behind = engine::Graphics::Capture(false);
  for (size_t i = 0; i < labels.size(); ++i) labels[i].text->maxVisibleCharacters = limits[i];

  Json low = Json::array();
  // If a capture failed or the sizes differ, the contrast list stays empty, while the misfits are
  // still reported.
  if (shown && behind && shown->w == behind->w && shown->h == behind->h) {
    for (const Shown& s : labels) {
      // A label drawn under something opaque (a dialog over the HUD) does not change the frame.
      int changed = 0, total = 0;
      // Luminance of every pixel of the block in the frame without text, whether or not a glyph
      // covers it.
      std::vector<float> back;
      for (int y = s.ink.y; y < s.ink.y + s.ink.h && y < shown->h; ++y)
        for (int x = s.ink.x; x < s.ink.x + s.ink.w && x < shown->w; ++x) {
          Rgb a = PixelAt(shown, x, y), b = PixelAt(behind, x, y);
          ++total;
          if (std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) > 0.15f) ++changed;
          back.push_back(Luminance(b.r, b.g, b.b));
        }
      // Fewer than one changed pixel in a hundred means the label is covered: a block of 2000
      // pixels needs at least 20.
      if (total == 0 || changed * 100 < total || s.disabled) continue;
      engine::Text* t = s.text;
      const float ps = s.canvas->ScaleFactor();
      // An outline or shadow counts only if it is fairly opaque and at least one drawing pixel
      // wide: a width of 2 at scale 0.4 is 0.8 pixels and is ignored.
      const bool outline = t->HasOutline() && t->outlineWidth * ps >= 1 && t->outlineColor.a >= 0.6f;
      const bool shadow = t->HasShadow() && t->shadowColor.a >= 0.6f &&
                          std::max(std::fabs(t->shadowOffset.x), std::fabs(t->shadowOffset.y)) * ps >= 1;
      float worst = 21;
      for (const engine::Color& fill : FillColours(t)) {
        const float lf = Luminance(fill.r, fill.g, fill.b);
        // Either an outline or a shadow is enough to carry the text, so the better of the two
        // ratios is taken.
        float ratio = 1;
        if (outline) ratio = std::max(ratio, Contrast(lf, Luminance(t->outlineColor.r, t->outlineColor.g, t->outlineColor.b)));
        if (shadow) ratio = std::max(ratio, Contrast(lf, Luminance(t->shadowColor.r, t->shadowColor.g, t->shadowColor.b)));
        if (!outline && !shadow) {
          // Four fifths of what lies behind the text must stand apart from it by this much.
          std::vector<float> ratios;
          ratios.reserve(back.size());
          for (float lb : back) ratios.push_back(Contrast(lf, lb));
          // With 100 pixels this is index 20 in ascending order, so 80 pixels have at least that
          // ratio. nth_element places just that one without a full sort, and total was above zero,
          // so the index is valid.
          auto at = ratios.begin() + std::ptrdiff_t(ratios.size() / 5);
          std::nth_element(ratios.begin(), at, ratios.end());
          ratio = *at;
        }
        // The poorest colour decides, so one faint marked-up word is enough to list the label.
        worst = std::min(worst, ratio);
      }
      if (worst >= MIN_CONTRAST) continue;
      Json l;
      l["path"] = PathOf(t->GetNode());
      l["text"] = t->GetText();
      // Rounded for the report only; a ratio of 2.196 is listed although it prints as 2.2.
      l["ratio"] = std::round(worst * 100) / 100;
      low.push_back(l);
    }
  }
  // The captures belong to this function and are freed here even when the comparison was skipped.
  if (shown) SDL_FreeSurface(shown);
  if (behind) SDL_FreeSurface(behind);
  out["labels"] = labels.size();
  out["misfits"] = misfits;
  out["lowContrast"] = low;
  return out;
}
