/*
 * Turns a marked-up string into one texture and draws it as textured quads. Render runs the steps
 * in a fixed order: parse, measure and wrap, lay out the lines, rasterise into an SDL surface,
 * bake the effects. Upload then swaps the surface for a texture, and Draw cuts quads from it.
 * NeedsRender compares the fields with copies taken at the last render, so an unchanged label goes
 * straight to drawing. The steps hand data on through one scratch object shared by all labels, so
 * two renders must not overlap, and whatever is needed later is copied into the label.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextWrap.h"

namespace engine {
namespace {

std::int64_t& TotalRenders() {
  static std::int64_t n = 0;
  return n;
}

// Rounds to the nearest step instead of cutting off: 0.5 gives 127.5 and so 128.
SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return Uint8(std::lround(Clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Copies src onto dst where src is more opaque: neighbouring pieces meet without darkening.
void Merge(SDL_Surface* dst, SDL_Surface* src, int x0, int y0, Uint8 alphaScale) {
  // A converted copy belongs to this function and is freed at the end; src stays the caller's.
  SDL_Surface* conv = src->format->format == SDL_PIXELFORMAT_ARGB8888 ? src : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return;
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    int dy = y0 + y;
    // Rows and columns outside dst are skipped, because a texture cut to the size limit still gets
    // glyphs placed past its edge.
    if (dy < 0 || dy >= dst->h) continue;
    auto* srow = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + y * conv->pitch);
    auto* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int x = 0; x < conv->w; ++x) {
      int dx = x0 + x;
      if (dx < 0 || dx >= dst->w) continue;
      Uint32 s = srow[x];
      // Adding 127 rounds the division to the nearest value: alpha 200 at scale 128 gives 25727 /
      // 255 = 100, and scale 255 leaves 200 unchanged.
      Uint32 sa = ((s >> 24) * alphaScale + 127) / 255;
      if (sa > (drow[dx] >> 24)) drow[dx] = (sa << 24) | (s & 0x00FFFFFF);
    }
  }
  SDL_UnlockSurface(conv);
  if (conv != src) SDL_FreeSurface(conv);
}

// What each character is drawn with, and where its ink reaches from its pen position.
struct Item {
  TTF_Font* font;
  SDL_Color color;
  int inkLeft, inkRight;  // pixels from the pen: left <= 0, right >= the advance
};

// Scratch kept between renders, so a label that changes every frame allocates little.
struct Scratch {
  RichText rich;
  std::vector<Item> items;       // index for index with `chars`
  std::vector<LayoutChar> chars;
  std::vector<int> ascent, descent;  // per line, pixels
  std::vector<Uint8> alpha, grown;   // effects: the text's alpha and the outline's
};
Scratch& Work() {
  static Scratch s;
  return s;
}

bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// src over dst, straight alpha, in ARGB8888.
Uint32 Over(Uint32 src, Uint32 dst) {
  Uint32 sa = src >> 24, da = dst >> 24;
  // Past these two tests sa is above 0, so outA is too and the division below is defined.
  // Half-opaque white (128) over opaque black gives outA 255 and channels of 255 * 128 / 255 =
  // 128.
  if (sa == 255 || da == 0) return src;
  if (sa == 0) return dst;
  Uint32 outA = sa + da * (255 - sa) / 255;
  auto ch = [&](int shift) {
    Uint32 s = (src >> shift) & 255, d = (dst >> shift) & 255;
    return (s * sa + d * da * (255 - sa) / 255) / outA;
  };
  return (outA << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// c.a is ignored: callers have already multiplied the colour's alpha with the coverage and pass
// the product, which must lie in 0 to 255.
Uint32 Argb(Color c, Uint32 alpha) {
  auto b = [](float v) { return Uint32(std::lround(Clamp01(v) * 255.0f)); };
  return (alpha << 24) | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

}  // namespace

Text::~Text() { ReleaseTexture(); }

// maxVisibleCharacters is not visited, so how far a typewriter has got is not among the visited
// fields.
void Text::Fields(FieldVisitor& f) {
  Graphic::Fields(f);
  f("text", text);
  f("fontSize", fontSize);
  f("alignment", alignment);
  f("wrap", wrap);
  f("richText", richText);
  f("bold", bold);
  f("lineSpacing", lineSpacing);
  f("gradient", gradient);
  f("topLeft", topLeft);
  f("topRight", topRight);
  f("bottomLeft", bottomLeft);
  f("bottomRight", bottomRight);
  f("outlineColor", outlineColor);
  f("outlineWidth", outlineWidth);
  f("shadowColor", shadowColor);
  f("shadowOffset", shadowOffset);
  f("bestFit", bestFit);
  f("minFontSize", minFontSize);
}

std::int64_t Text::TotalRenderCount() { return TotalRenders(); }

// The surface exists only between rasterising and a successful upload, so it may still be held
// here. Clearing the pointer makes a second call harmless.
void Text::ReleaseTexture() {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  texture_.reset();
}

float Text::CurrentPixelScale() const {
  auto* rt = GetRectTransform();
  Canvas* c = rt ? rt->GetCanvas() : nullptr;
  if (!c) {
    // The walk does not stop at the first canvas found, so the topmost one above the node decides
    // the scale.
    for (const Node* p = GetNode(); p; p = p->Parent())
      if (auto* pc = p->GetComponent<Canvas>()) c = pc;
  }
  return c ? c->ScaleFactor() : 1.0f;
}

// Returns -1 for no wrapping, also when the rectangle has no width yet, where wrapping would put
// each letter on its own line. Otherwise rounds to whole pixels: 100.3 units at scale 1.5 are 150.
int Text::WrapPixels(float ps) const {
  auto* rt = GetRectTransform();
  if (!wrap || !rt) return -1;
  float w = rt->Size().x;
  return w > 0 ? int(std::floor(w * ps + 0.5f)) : -1;
}

// The two parts add up because the shadow is cast by the outlined shape. With outline width 2,
// shadow offset (3, -4) and scale 1.5 the outline needs 3 + 1 and the shadow 4 * 1.5 + 1, so 11
// pixels. The larger offset axis serves all four sides.
int Text::EffectPadding(float ps) const {
  float pad = 0;
  if (HasOutline()) pad += std::max(1.0f, outlineWidth * ps) + 1;
  if (HasShadow()) pad += std::max(std::fabs(shadowOffset.x), std::fabs(shadowOffset.y)) * ps + 1;
  return int(std::ceil(pad));
}

// Alignment, gradient, alpha and maxVisibleCharacters are left out because Draw applies them to
// the finished texture. A new field that changes the pixels or the layout needs a cached copy in
// Render and a test here.
bool Text::NeedsRender(float ps, int wrapPx) const {
  if (!rendered_) return true;
  if (fontSize != cachedSize_ || ps != cachedScale_ || wrapPx != cachedWrap_ || bold != cachedBold_ ||
      richText != cachedRich_ || lineSpacing != cachedSpacing_)
    return true;
  if (text != cachedText_) return true;
  if (!SameColor(outlineColor, cachedOutline_) || !SameColor(shadowColor, cachedShadow_) ||
      outlineWidth != cachedOutlineWidth_ || shadowOffset.x != cachedShadowOffset_.x ||
      shadowOffset.y != cachedShadowOffset_.y)
    return true;
  if (bestFit != cachedBestFit_ || (bestFit && minFontSize != cachedMinSize_)) return true;
  // The rectangle's height influences the pixels only through the fitted size; its width is
  // otherwise covered by wrapPx.
  if (bestFit) {
    auto* rt = GetRectTransform();
    Vec2 size = rt ? rt->Size() : Vec2{};
    if (size.x != cachedRect_.x || size.y != cachedRect_.y) return true;
  }
  // Only red, green and blue count, and only once baked; without baking the glyphs are white and
  // take the colour when drawn.
  if (cachedBaked_ && (color.r != cachedBakeColor_.r || color.g != cachedBakeColor_.g || color.b != cachedBakeColor_.b))
    return true;
  // The surface was freed at upload, so a texture that is no longer live can only be made again
  // from the text.
  if (texture_ && !Graphics::IsLive(texture_.get())) return true;
  return false;
}

void Text::Render(float ps, int wrapPx) {
  ReleaseTexture();
  glyphs_.clear();
  lines_.clear();
  visibleCount_ = 0;
  texW_ = texH_ = 0;
  padX_ = padY_ = 0;
  blockH_ = 0;
  // The state is recorded before the early return below, so an empty text counts as rendered and
  // is not parsed again each frame.
  rendered_ = true;
  cachedText_ = text;
  cachedSize_ = fontSize;
  cachedScale_ = ps;
  cachedWrap_ = wrapPx;
  cachedBold_ = bold;
  cachedRich_ = richText;
  cachedSpacing_ = lineSpacing;
  cachedBakeColor_ = color;
  cachedOutline_ = outlineColor;
  cachedShadow_ = shadowColor;
  cachedOutlineWidth_ = outlineWidth;
  cachedShadowOffset_ = shadowOffset;
  cachedBestFit_ = bestFit;
  cachedMinSize_ = minFontSize;
  auto* rect = GetRectTransform();
  cachedRect_ = rect ? rect->Size() : Vec2{};
  drawnSize_ = fontSize;
  ++renders_;
  ++TotalRenders();

  Scratch& w = Work();
  RichText::ParseInto(text, richText, w.rich);
  // Effects are drawn in their own colours, so the text's colour goes into the texture with them.
  cachedBaked_ = w.rich.UsesColor() || HasOutline() || HasShadow();
  if (w.rich.chars.empty() || !Fonts::Ready()) return;
  int lineCount = 1;
  // cachedBaked_ has to be set by now, since Measure picks the colour of plain glyphs from it.
  float size = FitAndWrap(ps, wrapPx, lineCount);
  drawnSize_ = size;
  LayOutLines(lineCount, size, ps);
  Rasterise();
  ApplyEffects();
}

// Measures and wraps again for each size tried, because advances are whole pixels and do not
// shrink evenly. From 36 the sizes go 33.12, 30.47 and so on, ending at minFontSize even if the
// text still does not fit.
float Text::FitAndWrap(float ps, int wrapPx, int& lineCount) {
  Scratch& w = Work();
  float size = fontSize;
  auto* rt = GetRectTransform();
  const Vec2 room = rt ? rt->Size() : Vec2{};
  for (;;) {
    Measure(size, ps);
    lineCount = WrapText(w.chars, wrapPx);
    // Without a usable rectangle there is nothing to fit into, and a fontSize already at or below
    // minFontSize is kept as it is.
    if (!bestFit || room.x <= 0 || room.y <= 0 || size <= minFontSize) return size;
    // The block's size at this size, as laid out below.
    int widest = 0;
    for (size_t i = 0; i < w.chars.size(); ++i)
      if (w.chars[i].c != ' ' && w.chars[i].c != '\n') widest = std::max(widest, w.chars[i].x + w.chars[i].adv);
    TTF_Font* base = Fonts::Get(0, std::max(1, int(std::lround(size * ps))), bold);
    float lineH = base ? float(TTF_FontHeight(base)) : size * ps;
    // Spacing applies between lines only: three lines of 40 pixels at spacing 1.2 take 40 * (1 + 2
    // * 1.2) = 136.
    float height = lineH * (1 + (lineCount - 1) * lineSpacing);
    // One pixel of slack absorbs rounding. When wrapping, the width is not tested because WrapText
    // breaks even a word that is too long for a line.
    bool fits = height <= room.y * ps + 1 && (wrapPx > 0 || float(widest) <= room.x * ps + 1);
    if (fits) return size;
    size = std::max(minFontSize, size * 0.92f);
  }
}

// Each character's face, colour, advance and ink.
void Text::Measure(float size, float ps) {
  Scratch& w = Work();
  const RichText& rt = w.rich;
  // Baked text carries the label's colour at full alpha, as Draw still multiplies by color.a.
  // Unbaked text is white, so a colour change costs no render.
  Color plain = cachedBaked_ ? Color{color.r, color.g, color.b, 1} : Color::White();
  w.items.clear();
  w.chars.clear();
  for (size_t i = 0; i < rt.chars.size(); ++i) {
    char32_t c = rt.chars[i];
    const RichStyle& st = rt.styles[rt.styleOf[i]];
    int px = std::max(1, int(std::lround(st.SizeFor(size) * ps)));
    // A line break gets the base face too: it draws nothing, but its font gives an otherwise empty
    // line a height.
    TTF_Font* font = Fonts::Get(c == '\n' ? 0 : Fonts::FaceFor(c), px, bold || st.bold);
    int adv = 0, minx = 0, maxx = 0;
    if (font && c != '\n') {
      int miny, maxy;
      // A glyph without metrics still gets an entry of zero width, which keeps both lists index
      // for index.
      if (TTF_GlyphMetrics32(font, Uint32(c), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = minx = maxx = 0;
    }
    w.items.push_back({font, ToSdl(st.hasColor ? st.color : plain), std::min(0, minx), std::max(adv, maxx)});
    // Only the character and its advance are known here; WrapText fills in line and x.
    w.chars.push_back({c, adv});
  }
}

// The lines' heights, places and bands, the texture's size and the glyphs the drawing reads.
void Text::LayOutLines(int lineCount, float size, float ps) {
  Scratch& w = Work();
  lines_.assign(size_t(lineCount), Line{});
  w.ascent.assign(size_t(lineCount), 0);
  w.descent.assign(size_t(lineCount), 0);
  std::vector<int> inkLeft(size_t(lineCount), 0), inkRight(size_t(lineCount), 0);
  TTF_Font* baseFont = Fonts::Get(0, std::max(1, int(std::lround(size * ps))), bold);
  for (size_t i = 0; i < w.chars.size(); ++i) {
    const LayoutChar& ch = w.chars[i];
    const Item& it = w.items[i];
    if (!it.font) continue;
    size_t l = size_t(ch.line);
    w.ascent[l] = std::max(w.ascent[l], TTF_FontAscent(it.font));
    // SDL_ttf gives the descent as a negative number, hence the sign change.
    w.descent[l] = std::max(w.descent[l], -TTF_FontDescent(it.font));
    // Spaces do not widen a line, so a trailing one at a wrap does not shift centred or
    // right-aligned text.
    if (ch.c != ' ' && ch.c != '\n') {
      lines_[l].width = std::max(lines_[l].width, ch.x + ch.adv);
      inkLeft[l] = std::min(inkLeft[l], ch.x + it.inkLeft);
      inkRight[l] = std::max(inkRight[l], ch.x + it.inkRight);
    }
  }
  // Ink past the pen's box (a "j" reaching left) and the effects need room around each line.
  int inkPad = 0;
  for (int l = 0; l < lineCount; ++l)
    inkPad = std::max({inkPad, -inkLeft[size_t(l)], inkRight[size_t(l)] - lines_[size_t(l)].width});
  const int effect = EffectPadding(ps);
  padX_ = inkPad + effect + 1;
  padY_ = effect;
  int y = 0, bandY = 0;
  for (int l = 0; l < lineCount; ++l) {
    // No character gave this line a height, as after a closing line break, so it takes the base
    // font's.
    if (w.ascent[size_t(l)] == 0 && baseFont) {
      w.ascent[size_t(l)] = TTF_FontAscent(baseFont);
      w.descent[size_t(l)] = -TTF_FontDescent(baseFont);
    }
    Line& ln = lines_[size_t(l)];
    ln.height = w.ascent[size_t(l)] + w.descent[size_t(l)];
    ln.y = y;
    ln.bandY = bandY;
    ln.bandW = std::max(ln.width, inkRight[size_t(l)]) + 2 * padX_;
    // y follows the line spacing and says where the line is shown; bandY stacks full padded
    // heights, so bands never overlap in the texture even when spacing below 1 makes lines overlap
    // on screen. Two 40-pixel lines at spacing 1.5 and padY 11 put the second at y 60 and bandY
    // 62. The last line adds no gap.
    y += int(std::lround(ln.height * (l + 1 < lineCount ? lineSpacing : 1.0f)));
    bandY += ln.height + 2 * padY_;
    texW_ = std::max(texW_, ln.bandW);
  }
  blockH_ = std::max(y, 1);
  texH_ = std::max(bandY, 1);
  texW_ = std::max(texW_, 1);
  // Renderers refuse bigger textures; what lies past the edge is cut off.
  const int MAX_SIDE = 8192;
  if (texW_ > MAX_SIDE || texH_ > MAX_SIDE) {
    Log::Warning("label \"%.40s\" is %dx%d pixels; cut to %d", text.c_str(), texW_, texH_, MAX_SIDE);
    texW_ = std::min(texW_, MAX_SIDE);
    texH_ = std::min(texH_, MAX_SIDE);
    for (Line& ln : lines_) {
      ln.bandW = std::min(ln.bandW, texW_);
      ln.width = std::min(ln.width, texW_ - 2 * padX_);
      // Keeps the rows that still fit: a band at 8180 with padY 2 in a texture of 8192 keeps 8
      // rows. Lines wholly past the edge get height 0, which Draw skips.
      ln.height = std::clamp(texH_ - ln.bandY - 2 * padY_, 0, ln.height);
    }
  }
  // Copied out of the scratch, because drawing and caret queries come after other labels may have
  // reused it. Spaces count as visible, line breaks do not.
  for (const LayoutChar& ch : w.chars) {
    bool vis = ch.c != '\n';
    glyphs_.push_back({ch.c, ch.x, ch.adv, ch.line, vis});
    if (vis) ++visibleCount_;
  }
}

// Draws each glyph into its line's band at the pen position the layout gave it.
void Text::Rasterise() {
  Scratch& w = Work();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, texW_, texH_, 32, SDL_PIXELFORMAT_ARGB8888);
  // surface_ stays null, which ApplyEffects and Upload both check; the layout remains usable for
  // measuring.
  if (!surface_) {
    Log::Error("cannot make a %dx%d label surface: %s", texW_, texH_, SDL_GetError());
    return;
  }
  SDL_FillRect(surface_, nullptr, 0);
  SDL_LockSurface(surface_);
  for (size_t k = 0; k < w.chars.size(); ++k) {
    const LayoutChar& ch = w.chars[k];
    const Item& it = w.items[k];
    if (ch.c == '\n' || ch.c == ' ' || !it.font) continue;
    SDL_Color opaque = it.color;
    // The glyph is rendered opaque and its alpha handed to Merge, so that it is applied exactly
    // once.
    opaque.a = 255;
    SDL_Surface* g = TTF_RenderGlyph32_Blended(it.font, Uint32(ch.c), opaque);
    if (!g) continue;
    const Line& ln = lines_[size_t(ch.line)];
    int asc = w.ascent[size_t(ch.line)];
    // Glyphs of different sizes share a baseline: with a line ascent of 40 and a font ascent of 30
    // the glyph starts 10 rows lower. inkLeft moves the image left of the pen where the ink
    // reaches there.
    Merge(surface_, g, padX_ + ch.x + it.inkLeft, ln.bandY + padY_ + asc - TTF_FontAscent(it.font), it.color.a);
    SDL_FreeSurface(g);
  }
  SDL_UnlockSurface(surface_);
}

// Bakes the outline (the glyphs' alpha grown by the width, with a soft edge) and the shadow (that
// shape moved by the offset) under the text.
void Text::ApplyEffects() {
  const bool outline = HasOutline(), shadow = HasShadow();
  if (!surface_ || (!outline && !shadow)) return;
  Scratch& w = Work();
  const int W = surface_->w, H = surface_->h;
  const float ps = cachedScale_;
  SDL_LockSurface(surface_);
  auto row = [&](int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch); };
  // The pixels are overwritten in place further down while the outline and shadow read other
  // positions, so both work from copies of the alpha.
  w.alpha.resize(size_t(W) * size_t(H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) w.alpha[size_t(y) * size_t(W) + size_t(x)] = Uint8(row(y)[x] >> 24);
  // Without an outline the grown shape is the text itself, and the shadow uses it as it is.
  w.grown = w.alpha;
  if (outline) {
    const float r = std::max(1.0f, outlineWidth * ps);
    // Coverage reaches 0 at distance r + 0.5, so R is the farthest offset worth reading. For r = 3
    // a pixel 2 away is fully covered, one 3 away half, one 4 away not at all. The work per pixel
    // grows with the square of R.
    const int R = int(std::ceil(r + 0.5f));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        float best = 0;
        for (int dy = -R; dy <= R; ++dy) {
          int yy = y + dy;
          if (yy < 0 || yy >= H) continue;
          for (int dx = -R; dx <= R; ++dx) {
            int xx = x + dx;
            if (xx < 0 || xx >= W) continue;
            Uint8 a = w.alpha[size_t(yy) * size_t(W) + size_t(xx)];
            // Coverage is at most 1, so a neighbour no more opaque than the best so far cannot
            // improve it.
            if (a == 0 || a <= best) continue;
            float cover = Clamp01(r + 0.5f - std::sqrt(float(dx * dx + dy * dy)));
            best = std::max(best, a * cover);
          }
        }
        w.grown[size_t(y) * size_t(W) + size_t(x)] = Uint8(std::lround(best));
      }
  }
  // Offsets have y up but rows run down, hence the minus: (3, -4) at scale 1.5 becomes 5 columns
  // right and 6 rows down.
  const int sx = int(std::lround(shadowOffset.x * ps)), sy = int(std::lround(-shadowOffset.y * ps));
  for (int y = 0; y < H; ++y) {
    Uint32* px = row(y);
    for (int x = 0; x < W; ++x) {
      Uint32 under = 0;
      if (shadow) {
        // Looks back from the target pixel to the one that casts its shadow; a source outside the
        // surface casts none.
        int xs = x - sx, ys = y - sy;
        if (xs >= 0 && xs < W && ys >= 0 && ys < H) {
          Uint32 a = w.grown[size_t(ys) * size_t(W) + size_t(xs)];
          under = Argb(shadowColor, a * Uint32(std::lround(Clamp01(shadowColor.a) * 255)) / 255);
        }
      }
      if (outline) {
        Uint32 a = w.grown[size_t(y) * size_t(W) + size_t(x)];
        // The stacking order is shadow, then outline, then the text on top.
        under = Over(Argb(outlineColor, a * Uint32(std::lround(Clamp01(outlineColor.a) * 255)) / 255), under);
      }
      px[x] = Over(px[x], under);
    }
  }
  SDL_UnlockSurface(surface_);
}

void Text::Upload() {
  // Until graphics are ready the surface is kept, so a later call can upload it without rendering
  // again.
  if (!surface_ || !Graphics::IsReady()) return;
  texture_ = Graphics::CreateTexture(surface_);
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

// Uses the canvas's scale where Draw uses its context's. The scale is part of the cache, so if the
// two differed, alternating calls would render each time.
void Text::Refresh() {
  float ps = CurrentPixelScale();
  int wrapPx = WrapPixels(ps);
  if (NeedsRender(ps, wrapPx)) Render(ps, wrapPx);
  Upload();
}

// After a text change this only parses the mark-up, with no fonts or rendering, into a buffer of
// its own that leaves the render scratch alone.
int Text::CharacterCount() {
  if (rendered_ && text == cachedText_ && richText == cachedRich_) return visibleCount_;
  static RichText rt;
  RichText::ParseInto(text, richText, rt);
  int n = 0;
  for (char32_t c : rt.chars) n += c != '\n';
  return n;
}

// Effect and ink padding are not included. Pixels are divided by the scale they were rendered at:
// 150 at scale 1.5 are 100 units.
Vec2 Text::PreferredSize() {
  Refresh();
  float ps = cachedScale_ > 0 ? cachedScale_ : 1.0f;
  if (glyphs_.empty()) return {0, 0};
  int widest = 0;
  for (const Line& ln : lines_) widest = std::max(widest, ln.width);
  return {float(widest) / ps, float(blockH_) / ps};
}

float Text::DrawnFontSize() {
  Refresh();
  return rendered_ ? drawnSize_ : fontSize;
}

// The enum counts three columns per row, so value 5 is column 5 % 3 = 2, right, and row 5 / 3 = 1,
// middle. The width excludes padding, which Draw subtracts itself.
float Text::LineLeft(const Line& ln, Rect r, float inv) const {
  int col = int(alignment) % 3;
  float w = float(ln.width) * inv;
  return col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
}

// y points up, so the top is the high edge: a block of 40 in a rectangle from 0 to 100 starts at
// 100, 70 or 40.
float Text::BlockTop(Rect r, float inv) const {
  int row = int(alignment) / 3;
  float blockH = float(blockH_) * inv;
  return row == 0 ? r.y + r.h : row == 1 ? r.y + (r.h + blockH) * 0.5f : r.y + blockH;
}

Rect Text::CaretRect(int index) {
  Refresh();
  auto* rt = GetRectTransform();
  Rect r = rt ? rt->GetRect() : Rect{};
  float ps = cachedScale_ > 0 ? cachedScale_ : 1.0f, inv = 1.0f / ps;
  float height = fontSize;
  if (glyphs_.empty() || lines_.empty()) {
    // An empty field: the caret stands where the first line would start.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    float x = col == 0 ? r.x : col == 1 ? r.x + r.w * 0.5f : r.x + r.w;
    float y = row == 0 ? r.y + r.h - height : row == 1 ? r.y + (r.h - height) * 0.5f : r.y;
    return {x, y, 0, height};
  }
  float top = BlockTop(r, inv);
  // The glyph the caret stands before, or the end of the last one.
  int seen = 0;
  int lineIndex = glyphs_.back().line;
  float x = float(glyphs_.back().x + glyphs_.back().w);
  // After a closing line break the caret belongs at the start of the next line, not behind the
  // break.
  if (glyphs_.back().c == '\n') {
    lineIndex = std::min(glyphs_.back().line + 1, int(lines_.size()) - 1);
    x = 0;
  }
  for (const Glyph& g : glyphs_) {
    if (!g.visible) continue;
    // Line breaks do not count towards index: in "ab\ncd" index 2 is the "c" at the start of the
    // second line. An index past the last character leaves the end position chosen above.
    if (seen == index) {
      lineIndex = g.line;
      x = float(g.x);
      break;
    }
    ++seen;
  }
  const Line& ln = lines_[size_t(lineIndex)];
  float y1 = top - float(ln.y) * inv;
  return {LineLeft(ln, r, inv) + x * inv, y1 - float(ln.height) * inv, 0, float(ln.height) * inv};
}

void Text::Draw(UiDrawContext& ctx) {
  float ps = ctx.PixelScale();
  int wrapPx = WrapPixels(ps);
  if (NeedsRender(ps, wrapPx)) Render(ps, wrapPx);
  if (glyphs_.empty()) return;
  Upload();
  if (!texture_) return;
  Color base = cachedBaked_ ? Color{1, 1, 1, color.a} : color;
  Color c = base * Tint();
  c.a *= ctx.Alpha();
  // Tested after the upload, so a label that fades in from nothing already has its texture.
  if (c.a <= 0) return;

  auto* rt = GetRectTransform();
  Rect r = rt ? rt->GetRect() : Rect{};
  float inv = 1.0f / ps;
  float top = BlockTop(r, inv);
  float tw = float(texW_), th = float(texH_);
  const float padX = float(padX_) * inv, padY = float(padY_) * inv;
  SDL_Texture* tex = texture_.get();
  // A piece of a line's band: texture columns [c0, c1) of the band, drawn where they belong.
  auto bandPiece = [&](const Line& ln, int c0, int c1, const Color corners[4]) {
    float left = LineLeft(ln, r, inv) - padX;
    float x0 = left + float(c0) * inv, x1 = left + float(c1) * inv;
    // The quad is larger than the line by the padding on each side, so baked effects keep their
    // place around it.
    float y1 = top - float(ln.y) * inv + padY, y0 = y1 - float(ln.height) * inv - 2 * padY;
    float u0 = float(c0) / tw, u1 = float(c1) / tw;
    float v0 = float(ln.bandY) / th, v1 = float(ln.bandY + ln.height + 2 * padY_) / th;
    const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Texture rows run down while y runs up, so the bottom corners take v1. Positions, texture
    // coordinates and colours share one order: bottom-left, bottom-right, top-right, top-left.
    const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    ctx.AddQuad(tex, p, uv, corners);
  };
  const bool partial = maxVisibleCharacters >= 0 && maxVisibleCharacters < visibleCount_;
  if (!gradient) {
    // Whole lines, and the line being typed up to its last letter shown: one piece each, so no
    // seam opens between neighbouring letters. -1 is a whole line, 0 a line not reached yet.
    const Color corners[4] = {c, c, c, c};
    std::vector<int>& until = lineEnds_;
    until.assign(lines_.size(), partial ? 0 : -1);
    if (partial) {
      int shown = 0;
      for (size_t i = 0; i < glyphs_.size(); ++i) {
        const Glyph& g = glyphs_[i];
        if (!g.visible) continue;
        if (shown++ >= maxVisibleCharacters) break;
        const bool lastOnLine =
            i + 1 == glyphs_.size() || glyphs_[i + 1].line != g.line || !glyphs_[i + 1].visible;
        int& end = until[size_t(g.line)];
        // A line's last letter opens the whole band with its right padding. Before that the cut is
        // at the letter's end: padX 14, x 30 and advance 12 show columns 0 to 56.
        end = lastOnLine ? -1 : std::max(end, padX_ + g.x + g.w);
      }
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& ln = lines_[i];
      const int width = until[i] < 0 ? ln.bandW : std::min(until[i], ln.bandW);
      if (width > 0 && ln.height > 0) bandPiece(ln, 0, width, corners);
    }
    return;
  }
  Color corners[4] = {c, c, c, c};
  if (gradient) {
    // Every glyph quad gets these same four corners, so the gradient repeats on each letter
    // instead of stretching over the text.
    corners[0] = c * bottomLeft;
    corners[1] = c * bottomRight;
    corners[2] = c * topRight;
    corners[3] = c * topLeft;
  }
  // Glyph by glyph: each takes the band's columns from its pen position to the next glyph's, the
  // first and last of a line also the padding, so ink and effects are drawn exactly once.
  int shown = 0;
  int limit = maxVisibleCharacters < 0 ? visibleCount_ : maxVisibleCharacters;
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    const Glyph& g = glyphs_[i];
    if (!g.visible) continue;
    if (shown++ >= limit) break;
    const Line& ln = lines_[size_t(g.line)];
    // The letter has already been counted in shown, so lines that were cut off still use up the
    // limit.
    if (ln.height <= 0) continue;
    const bool firstOnLine = i == 0 || glyphs_[i - 1].line != g.line;
    const bool lastOnLine = i + 1 == glyphs_.size() || glyphs_[i + 1].line != g.line || !glyphs_[i + 1].visible;
    int c0 = firstOnLine ? 0 : padX_ + g.x;
    int c1 = lastOnLine ? ln.bandW : padX_ + g.x + g.w;
    c1 = std::min(c1, ln.bandW);
    if (c1 <= c0) continue;
    bandPiece(ln, c0, c1, corners);
  }
}

}  // namespace engine
