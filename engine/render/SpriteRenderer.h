#pragma once
#include "engine/core/Component.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteDraw.h"

namespace engine {

// Draws a sprite at its node, pivot on the node's origin. A negative scale on the node (or flipX,
// flipY) mirrors it about the pivot.
class SpriteRenderer : public Component, public WorldRenderer, public AnimationTarget {
 public:
  enum class DrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

  Sprite* sprite = nullptr;
  Color color = Color::White();
  bool flipX = false, flipY = false;
  int sortingLayer = 0;
  int sortingOrder = 0;
  DrawMode drawMode = DrawMode::Simple;  // authored as 0 simple, 1 sliced, 2 tiled
  Vec2 size{1, 1};                       // world units, for sliced and tiled
  // A pose that only the drawing sees, set by code: the sprite is scaled in the node's space
  // (about its pivot) and then moved by an offset in world units. Colliders, children and
  // everything that reads the node stay where the node is.
  Vec2 poseScale{1, 1};
  Vec2 poseOffset{0, 0};

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;

  void SetAlpha(float a) { color.a = a; }
  // The drawn area in the node's space (pivot at the origin, before flips).
  Rect LocalBounds() const;

  int SortingLayer() const override { return sortingLayer; }
  int SortingOrder() const override { return sortingOrder; }
  const Node* RenderNode() const override { return GetNode(); }
  void Draw(const Camera& camera) override;

  void SetAnimatedSprite(Sprite* s) override { sprite = s; }
  void SetAnimatedAlpha(float a) override { color.a = a; }

 private:
  SpriteMesh mesh_;
};

}  // namespace engine
