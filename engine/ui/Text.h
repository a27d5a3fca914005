#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A rich-text label (see RichText for the mark-up): line breaks, word wrap in its rectangle, nine
// alignments, a four-corner vertex gradient, an outline and a drop shadow, and optionally a size
// that shrinks until the text fits its rectangle. The text is rendered with SDL_ttf glyph by glyph
// into a texture (so what is drawn is exactly what was measured) that is kept until the text, the
// size, the wrap width or a baked colour changes; alpha, fades, tints and the typewriter's reveal
// never render it again. Colours of mark-up, outlines and shadows are baked into the texture.
class Text : public Graphic {
 public:
  enum class Align {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
  };

  std::string text;
  float fontSize = 36;  // canvas units
  Align alignment = Align::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  bool bold = false;
  float lineSpacing = 1;
  bool gradient = false;
  Color topLeft = Color::White(), topRight = Color::White();
  Color bottomLeft = Color::White(), bottomRight = Color::White();
  // Outline around the glyphs and a shadow behind them (both off while their alpha is 0); widths
  // and offsets in canvas units, the offset y up (a shadow below has a negative y).
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{0, 0};
  // Shrinks the size (down to minFontSize) until the text fits the rectangle: its width and height
  // on one line, its height when wrapping.
  bool bestFit = false;
  float minFontSize = 10;
  // Characters shown (the typewriter); -1 shows all.
  int maxVisibleCharacters = -1;

  Text() { raycastTarget = false; }
  ~Text() override;
  void Fields(FieldVisitor& f) override;
  void Draw(UiDrawContext& ctx) override;

  void SetText(std::string t) { text = std::move(t); }
  const std::string& GetText() const { return text; }
  void SetFontSize(float s) { fontSize = s; }
  void SetGradient(bool on) { gradient = on; }
  void SetGradient(Color tl, Color tr, Color bl, Color br) {
    topLeft = tl; topRight = tr; bottomLeft = bl; bottomRight = br;
  }

  // Characters after mark-up (line breaks not counted), for the typewriter.
  int CharacterCount();
  // The size the text needs, in canvas units (the width unwrapped; the height at the wrap width).
  Vec2 PreferredSize();
  // The size the text is drawn at: fontSize, or less when bestFit had to shrink it.
  float DrawnFontSize();
  bool HasOutline() const { return outlineColor.a > 0 && outlineWidth > 0; }
  bool HasShadow() const { return shadowColor.a > 0 && (shadowOffset.x != 0 || shadowOffset.y != 0); }
  // Lays out and renders now if anything that shows changed (drawing does this by itself).
  void Refresh();

  // Where a caret before character `index` (after mark-up) stands, in the node's space: its
  // bottom-left corner and height as a zero-width rectangle.
  Rect CaretRect(int index);

  // Renders of this label, and of all labels of the process.
  int RenderCount() const { return renders_; }
  static std::int64_t TotalRenderCount();

 private:
  struct Glyph {
    char32_t c;
    int x, w;  // pen position on its line and advance, pixels
    int line;
    bool visible;  // counted by the typewriter
  };
  // Each line has a band of its own in the texture: the line, with padX columns on either side and
  // padY rows above and below for ink and effects that reach past the pen's box.
  struct Line {
    int y = 0, width = 0, height = 0;  // layout: top from the block's top, advance width, height
    int bandY = 0, bandW = 0;          // the band in the texture (its height is height + 2 padY)
  };
  float CurrentPixelScale() const;
  // Left edge of a line and the top of the text block, in the node's space.
  float LineLeft(const Line& ln, Rect r, float inv) const;
  float BlockTop(Rect r, float inv) const;
  bool NeedsRender(float pixelScale, int wrapPixels) const;
  // Rendering, in its steps: measure the characters, wrap them (TextWrap), lay out the lines,
  // rasterise into the surface.
  void Render(float pixelScale, int wrapPixels);
  // Fits the size (bestFit), measures the characters and wraps them; the size in canvas units.
  float FitAndWrap(float pixelScale, int wrapPixels, int& lineCount);
  void Measure(float size, float pixelScale);
  void LayOutLines(int lineCount, float size, float pixelScale);
  void Rasterise();
  void ApplyEffects();
  int EffectPadding(float pixelScale) const;
  void Upload();
  void ReleaseTexture();
  int WrapPixels(float pixelScale) const;

  // What the cached texture was made from.
  std::string cachedText_;
  float cachedSize_ = -1, cachedScale_ = -1, cachedSpacing_ = -1;
  int cachedWrap_ = -2;
  bool cachedBold_ = false, cachedRich_ = true, cachedBaked_ = false;
  Color cachedBakeColor_;
  Color cachedOutline_, cachedShadow_;
  float cachedOutlineWidth_ = 0;
  Vec2 cachedShadowOffset_;
  bool cachedBestFit_ = false;
  float cachedMinSize_ = 0;
  Vec2 cachedRect_;
  float drawnSize_ = 0;
  bool rendered_ = false;
  int padX_ = 0, padY_ = 0;
  int blockH_ = 0;  // the lines' layout height, pixels

  std::vector<Glyph> glyphs_;
  std::vector<Line> lines_;
  std::vector<int> lineEnds_;  // scratch of the typewriter's drawing: pixels shown of each line
  int visibleCount_ = 0;
  int texW_ = 0, texH_ = 0;
  SDL_Surface* surface_ = nullptr;
  TexturePtr texture_;
  int renders_ = 0;
};

}  // namespace engine
