/*
 * Keeps a sprite registered with the render system while the component is enabled, and draws it
 * through a camera. Draw rebuilds the mesh in the node's space with the pivot at the origin, then
 * sends each vertex through the flips and pose scale, the node's matrix, the pose offset and the
 * camera.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"

namespace engine {

void SpriteRenderer::Fields(FieldVisitor& f) {
  f("sprite", sprite);
  f("color", color);
  f("flipX", flipX);
  f("flipY", flipY);
  f("sortingLayer", sortingLayer);
  f("sortingOrder", sortingOrder);
  f("drawMode", drawMode);
  f("size", size);
}

void SpriteRenderer::OnEnable() { RenderSystem::AddWorldRenderer(this); }
void SpriteRenderer::OnDisable() { RenderSystem::RemoveWorldRenderer(this); }

Rect SpriteRenderer::LocalBounds() const {
  if (!sprite) return {};
  Vec2 sz = drawMode == DrawMode::Simple ? sprite->SizeInUnits() : size;
  return {-sprite->pivot.x * sz.x, -sprite->pivot.y * sz.y, sz.x, sz.y};
}

void SpriteRenderer::Draw(const Camera& camera) {
  if (!sprite || !sprite->texture || color.a <= 0) return;
  Rect area = LocalBounds();
  mesh_.Clear();
  switch (drawMode) {
    case DrawMode::Sliced:
      // Turns border pixels into world units: at 100 pixels per unit, 20 pixels become 0.2.
      AppendSliced(mesh_, *sprite, area, 1.0f / sprite->pixelsPerUnit, color);
      break;
    case DrawMode::Tiled:
      AppendTiled(mesh_, *sprite, area, sprite->SizeInUnits(), color);
      break;
    default:
      AppendSimple(mesh_, *sprite, area, color);
      break;
  }
  Affine m = GetNode()->WorldMatrix();
  const float fx = (flipX ? -1.0f : 1.0f) * poseScale.x, fy = (flipY ? -1.0f : 1.0f) * poseScale.y;
  // Scaling before the matrix acts about the pivot along the node's own axes; the offset comes
  // after it and so is unaffected by the node's rotation or scale.
  mesh_.MapPositions([&](Vec2 p) { return camera.WorldToDraw(m.Apply({p.x * fx, p.y * fy}) + poseOffset); });
  mesh_.Draw(sprite->texture.get());
}

}  // namespace engine
