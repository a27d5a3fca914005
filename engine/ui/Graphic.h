#pragma once
#include <SDL2/SDL.h>

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Graphics.h"

namespace engine {

class Canvas;
class RectTransform;

// Collects the triangles of one canvas while its tree is walked, batching consecutive geometry of
// the same texture into one draw call. Positions are given in the element's local space (canvas
// units, y up) and mapped through the element's matrix and the canvas to drawing coordinates.
class UiDrawContext {
 public:
  void Begin(const Canvas* canvas);
  void End();
  // The element being drawn: its UI matrix (local to canvas world) and inherited alpha.
  void SetElement(const Affine& matrix, float alpha);
  float Alpha() const { return alpha_; }
  const Affine& Matrix() const { return matrix_; }

  // Corners in the order bottom-left, bottom-right, top-right, top-left.
  void AddQuad(SDL_Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color colors[4]);
  void AddQuad(SDL_Texture* texture, const Vec2 pos[4], const Vec2 uv[4], Color c);
  void AddTriangle(SDL_Texture* texture, const Vec2 pos[3], const Vec2 uv[3], Color c);
  // Geometry built elsewhere (SpriteMesh builders) in the element's local space.
  void AddMesh(SDL_Texture* texture, const std::vector<Vertex2D>& vertices, const std::vector<int>& indices);

  // Clip rectangles in drawing coordinates; flushes pending geometry first.
  void PushClip(Rect drawRect);
  void PopClip();
  // Local rectangle to its axis-aligned bounds in drawing coordinates.
  Rect LocalToDrawBounds(const Affine& matrix, Rect local) const;

  int DrawCalls() const { return drawCalls_; }
  const Canvas* GetCanvas() const { return canvas_; }
  // Screen pixels per canvas unit of the canvas being drawn.
  float PixelScale() const { return pixelScale_; }

 private:
  void Use(SDL_Texture* texture, int vertexCount);
  Vec2 Map(Vec2 local) const;
  void Flush();
  const Canvas* canvas_ = nullptr;
  Affine matrix_{};
  Affine toDraw_{};
  Affine full_{};
  float alpha_ = 1;
  float pixelScale_ = 1;
  SDL_Texture* texture_ = nullptr;
  std::vector<Vertex2D> vertices_;
  std::vector<int> indices_;
  int drawCalls_ = 0;
};

// What a canvas draws and the pointer can hit, found among a node's components.
class UiDrawable {
 public:
  virtual ~UiDrawable() = default;
  // Draws in the node's local space (the context holds the matrix).
  virtual void Draw(UiDrawContext& ctx) = 0;
  // Whether a point of the node's local space hits it (only asked when it is a raycast target).
  virtual bool HitLocal(Vec2 local) const = 0;
  virtual bool IsRaycastTarget() const = 0;
  // Drawn before the node's other drawables (a backdrop behind the dialog's own image).
  virtual bool DrawsFirst() const { return false; }
};

// Something of a canvas that draws and can be hit by the pointer: images, labels.
class Graphic : public Component, public UiDrawable {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  void Fields(FieldVisitor& f) override;

  Color GetColor() const { return color; }
  virtual void SetColor(Color c) { color = c; }
  void SetAlpha(float a) {
    Color c = color;
    c.a = a;
    SetColor(c);
  }
  // The state tint of a button or toggle that uses this graphic, multiplied into the colour.
  void SetTint(Color c) { tint_ = c; }
  Color Tint() const { return tint_; }
  Color DrawColor(float alpha) const {
    Color c = color * tint_;
    c.a *= alpha;
    return c;
  }

  RectTransform* GetRectTransform() const;
  bool HitLocal(Vec2 local) const override;
  bool IsRaycastTarget() const override { return raycastTarget; }

 private:
  Color tint_ = Color::White();
};

}  // namespace engine
