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

SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return Uint8(std::lround(Clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Copies src onto dst where src is more opaque: neighbouring pieces meet without darkening.
void Merge(SDL_Surface* dst, SDL_Surface* src, int x0, int y0, Uint8 alphaScale) {
  SDL_Surface* conv = src->format->format == SDL_PIXELFORMAT_ARGB8888 ? src : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return;
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    int dy = y0 + y;
    if (dy < 0 || dy >= dst->h) continue;
    auto* srow = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + y * conv->pitch);
    auto* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int x = 0; x < conv->w; ++x) {
      int dx = x0 + x;
      if (dx < 0 || dx >= dst->w) continue;
      Uint32 s = srow[x];
      Uint32 sa = ((s >> 24) * alphaScale + 127) / 255;
      if (sa > (drow[dx] >> 24)) drow[dx] = (sa << 24) | (s & 0x00FFFFFF);
    }
  }
  SDL_UnlockSurface(conv);
  if (conv != src) SDL_FreeSurface(conv);
}

// What each character is drawn with.
struct Item {
  TTF_Font* font;
  SDL_Color color;
};

// Scratch kept between renders, so a label that changes every frame allocates little.
struct Scratch {
  RichText rich;
  std::vector<Item> items;       // index for index with `chars`
  std::vector<LayoutChar> chars;
  std::vector<int> ascent, descent;  // per line, pixels
  std::string piece;
};
Scratch& Work() {
  static Scratch s;
  return s;
}

}  // namespace

Text::~Text() { ReleaseTexture(); }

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
}

std::int64_t Text::TotalRenderCount() { return TotalRenders(); }

void Text::ReleaseTexture() {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  texture_.reset();
}

float Text::CurrentPixelScale() const {
  auto* rt = GetRectTransform();
  Canvas* c = rt ? rt->GetCanvas() : nullptr;
  if (!c) {
    for (const Node* p = GetNode(); p; p = p->Parent())
      if (auto* pc = p->GetComponent<Canvas>()) c = pc;
  }
  return c ? c->ScaleFactor() : 1.0f;
}

int Text::WrapPixels(float ps) const {
  auto* rt = GetRectTransform();
  if (!wrap || !rt) return -1;
  float w = rt->Size().x;
  return w > 0 ? int(std::floor(w * ps + 0.5f)) : -1;
}

bool Text::NeedsRender(float ps, int wrapPx) const {
  if (!rendered_) return true;
  if (fontSize != cachedSize_ || ps != cachedScale_ || wrapPx != cachedWrap_ || bold != cachedBold_ ||
      richText != cachedRich_ || lineSpacing != cachedSpacing_)
    return true;
  if (text != cachedText_) return true;
  if (cachedBaked_ && (color.r != cachedBakeColor_.r || color.g != cachedBakeColor_.g || color.b != cachedBakeColor_.b))
    return true;
  if (texture_ && !Graphics::IsLive(texture_.get())) return true;
  return false;
}

void Text::Render(float ps, int wrapPx) {
  ReleaseTexture();
  glyphs_.clear();
  lines_.clear();
  visibleCount_ = 0;
  texW_ = texH_ = 0;
  rendered_ = true;
  cachedText_ = text;
  cachedSize_ = fontSize;
  cachedScale_ = ps;
  cachedWrap_ = wrapPx;
  cachedBold_ = bold;
  cachedRich_ = richText;
  cachedSpacing_ = lineSpacing;
  cachedBakeColor_ = color;
  ++renders_;
  ++TotalRenders();

  Scratch& w = Work();
  RichText::ParseInto(text, richText, w.rich);
  cachedBaked_ = w.rich.UsesColor();
  if (w.rich.chars.empty() || !Fonts::Ready()) return;
  Measure(ps);
  LayOutLines(WrapText(w.chars, wrapPx), ps);
  Rasterise();
}

// Each character's face, colour and advance.
void Text::Measure(float ps) {
  Scratch& w = Work();
  const RichText& rt = w.rich;
  Color plain = cachedBaked_ ? Color{color.r, color.g, color.b, 1} : Color::White();
  w.items.clear();
  w.chars.clear();
  for (size_t i = 0; i < rt.chars.size(); ++i) {
    char32_t c = rt.chars[i];
    const RichStyle& st = rt.styles[rt.styleOf[i]];
    int px = std::max(1, int(std::lround(st.SizeFor(fontSize) * ps)));
    TTF_Font* font = Fonts::Get(c == '\n' ? 0 : Fonts::FaceFor(c), px, bold || st.bold);
    int adv = 0;
    if (font && c != '\n') {
      int minx, maxx, miny, maxy;
      if (TTF_GlyphMetrics32(font, Uint32(c), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    }
    w.items.push_back({font, ToSdl(st.hasColor ? st.color : plain)});
    w.chars.push_back({c, adv});
  }
}

// The lines' heights, places and widths, the texture's size and the glyphs the drawing reads.
void Text::LayOutLines(int lineCount, float ps) {
  Scratch& w = Work();
  lines_.assign(size_t(lineCount), Line{});
  w.ascent.assign(size_t(lineCount), 0);
  w.descent.assign(size_t(lineCount), 0);
  TTF_Font* baseFont = Fonts::Get(0, std::max(1, int(std::lround(fontSize * ps))), bold);
  for (size_t i = 0; i < w.chars.size(); ++i) {
    const LayoutChar& ch = w.chars[i];
    TTF_Font* font = w.items[i].font;
    if (!font) continue;
    size_t l = size_t(ch.line);
    w.ascent[l] = std::max(w.ascent[l], TTF_FontAscent(font));
    w.descent[l] = std::max(w.descent[l], -TTF_FontDescent(font));
    if (ch.c != ' ' && ch.c != '\n') lines_[l].width = std::max(lines_[l].width, ch.x + ch.adv);
  }
  int y = 0;
  for (int l = 0; l < lineCount; ++l) {
    if (w.ascent[size_t(l)] == 0 && baseFont) {
      w.ascent[size_t(l)] = TTF_FontAscent(baseFont);
      w.descent[size_t(l)] = -TTF_FontDescent(baseFont);
    }
    Line& ln = lines_[size_t(l)];
    ln.height = w.ascent[size_t(l)] + w.descent[size_t(l)];
    ln.y = y;
    y += int(std::lround(ln.height * (l + 1 < lineCount ? lineSpacing : 1.0f)));
    texW_ = std::max(texW_, ln.width);
  }
  texH_ = std::max(y, 1);
  texW_ = std::max(texW_, 1);
  // Renderers refuse bigger textures; what lies past the edge is cut off.
  const int MAX_SIDE = 8192;
  if (texW_ > MAX_SIDE || texH_ > MAX_SIDE) {
    Log::Warning("label \"%.40s\" is %dx%d pixels; cut to %d", text.c_str(), texW_, texH_, MAX_SIDE);
    texW_ = std::min(texW_, MAX_SIDE);
    texH_ = std::min(texH_, MAX_SIDE);
    for (Line& ln : lines_) {
      ln.width = std::min(ln.width, texW_);
      ln.height = std::clamp(texH_ - ln.y, 0, ln.height);
    }
  }
  for (const LayoutChar& ch : w.chars) {
    bool vis = ch.c != '\n';
    glyphs_.push_back({ch.c, ch.x, ch.adv, ch.line, vis});
    if (vis) ++visibleCount_;
  }
}

// Draws the text into the surface: runs of one face and colour on one line, one piece each.
void Text::Rasterise() {
  Scratch& w = Work();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, texW_, texH_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    Log::Error("cannot make a %dx%d label surface: %s", texW_, texH_, SDL_GetError());
    return;
  }
  SDL_FillRect(surface_, nullptr, 0);
  SDL_LockSurface(surface_);
  const auto& chars = w.chars;
  const auto& items = w.items;
  auto sameRun = [&](size_t j, size_t k) {
    const SDL_Color &a = items[j].color, &b = items[k].color;
    return chars[j].line == chars[k].line && items[j].font == items[k].font && chars[j].c != '\n' && a.r == b.r &&
           a.g == b.g && a.b == b.b && a.a == b.a && (j == k || chars[j].x == chars[j - 1].x + chars[j - 1].adv);
  };
  size_t k = 0;
  while (k < chars.size()) {
    if (chars[k].c == '\n' || !items[k].font) {
      ++k;
      continue;
    }
    std::string& piece = w.piece;
    piece.clear();
    size_t j = k;
    while (j < chars.size() && sameRun(j, k)) AppendUtf8(piece, chars[j++].c);
    bool blank = true;
    for (char ch : piece) blank = blank && ch == ' ';
    if (!blank) {
      SDL_Color opaque = items[k].color;
      opaque.a = 255;
      SDL_Surface* s = TTF_RenderUTF8_Blended(items[k].font, piece.c_str(), opaque);
      if (s) {
        int line = chars[k].line;
        const Line& ln = lines_[size_t(line)];
        int asc = w.ascent[size_t(line)];
        Merge(surface_, s, chars[k].x, ln.y + asc - TTF_FontAscent(items[k].font), items[k].color.a);
        SDL_FreeSurface(s);
      }
    }
    k = j;
  }
  SDL_UnlockSurface(surface_);
}

void Text::Upload() {
  if (!surface_ || !Graphics::IsReady()) return;
  texture_ = Graphics::CreateTexture(surface_);
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

void Text::Refresh() {
  float ps = CurrentPixelScale();
  int wrapPx = WrapPixels(ps);
  if (NeedsRender(ps, wrapPx)) Render(ps, wrapPx);
  Upload();
}

int Text::CharacterCount() {
  if (rendered_ && text == cachedText_ && richText == cachedRich_) return visibleCount_;
  static RichText rt;
  RichText::ParseInto(text, richText, rt);
  int n = 0;
  for (char32_t c : rt.chars) n += c != '\n';
  return n;
}

Vec2 Text::PreferredSize() {
  Refresh();
  float ps = cachedScale_ > 0 ? cachedScale_ : 1.0f;
  if (glyphs_.empty()) return {0, 0};
  return {float(texW_) / ps, float(texH_) / ps};
}

float Text::LineLeft(const Line& ln, Rect r, float inv) const {
  int col = int(alignment) % 3;
  float w = float(ln.width) * inv;
  return col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
}

float Text::BlockTop(Rect r, float inv) const {
  int row = int(alignment) / 3;
  float blockH = float(texH_) * inv;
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
  if (glyphs_.back().c == '\n') {
    lineIndex = std::min(glyphs_.back().line + 1, int(lines_.size()) - 1);
    x = 0;
  }
  for (const Glyph& g : glyphs_) {
    if (!g.visible) continue;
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
  if (c.a <= 0) return;

  auto* rt = GetRectTransform();
  Rect r = rt ? rt->GetRect() : Rect{};
  float inv = 1.0f / ps;
  float top = BlockTop(r, inv);
  auto lineX = [&](const Line& ln) { return LineLeft(ln, r, inv); };
  float tw = float(texW_), th = float(texH_);
  SDL_Texture* tex = texture_.get();
  const bool partial = maxVisibleCharacters >= 0 && maxVisibleCharacters < visibleCount_;
  if (!gradient) {
    // Whole lines, and the line being typed up to its last character shown: one piece each, so
    // no seam opens between neighbouring characters.
    std::vector<int>& until = lineEnds_;
    until.assign(lines_.size(), partial ? 0 : -1);
    if (partial) {
      int shown = 0;
      for (const Glyph& g : glyphs_) {
        if (!g.visible) continue;
        if (shown++ >= maxVisibleCharacters) break;
        until[size_t(g.line)] = std::max(until[size_t(g.line)], g.x + g.w);
      }
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& ln = lines_[i];
      const int width = until[i] < 0 ? ln.width : std::min(until[i], ln.width);
      if (width <= 0 || ln.height <= 0) continue;
      float x0 = lineX(ln), x1 = x0 + float(width) * inv;
      float y1 = top - float(ln.y) * inv, y0 = y1 - float(ln.height) * inv;
      float u1 = float(width) / tw, v0 = float(ln.y) / th, v1 = float(ln.y + ln.height) / th;
      const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      const Vec2 uv[4] = {{0, v1}, {u1, v1}, {u1, v0}, {0, v0}};
      ctx.AddQuad(tex, p, uv, c);
    }
    return;
  }
  Color corners[4] = {c, c, c, c};
  if (gradient) {
    corners[0] = c * bottomLeft;
    corners[1] = c * bottomRight;
    corners[2] = c * topRight;
    corners[3] = c * topLeft;
  }
  int shown = 0;
  int limit = maxVisibleCharacters < 0 ? visibleCount_ : maxVisibleCharacters;
  for (const Glyph& g : glyphs_) {
    if (!g.visible) continue;
    if (shown++ >= limit) break;
    if (g.w <= 0 || g.c == ' ' || g.x >= texW_) continue;
    const Line& ln = lines_[size_t(g.line)];
    if (ln.height <= 0) continue;
    int gw = std::min(g.w, texW_ - g.x);
    float x0 = lineX(ln) + float(g.x) * inv, x1 = x0 + float(gw) * inv;
    float y1 = top - float(ln.y) * inv, y0 = y1 - float(ln.height) * inv;
    float u0 = float(g.x) / tw, u1 = float(g.x + gw) / tw, v0 = float(ln.y) / th, v1 = float(ln.y + ln.height) / th;
    const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    ctx.AddQuad(tex, p, uv, corners);
  }
}

}  // namespace engine
