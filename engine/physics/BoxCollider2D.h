#pragma once
#include "Collider2D.h"

namespace engine {

// An axis-aligned box in the node's space (rotating and scaling with it).
class BoxCollider2D : public Collider2D {
 public:
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size);
  Vec2 ShapeSize() const override { return size_; }
  void Fields(FieldVisitor& f) override;

 private:
  Vec2 size_{1, 1};
};

}  // namespace engine
