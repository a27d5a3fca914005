#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Fixture;

namespace engine {

class Rigidbody2D;
namespace detail {
struct PhysicsEntry;
class PhysicsWorld;
}  // namespace detail

// A 2D contact shape on a node. With a Rigidbody2D on the same node it belongs to that body;
// without one it is a static body at the node's transform (still moved by the transform).
// A trigger reports the contacts that begin through Component::OnTriggerEnter2D, called on every
// component of both nodes after the physics step. A disabled collider, or one on an inactive
// node, takes no part in the simulation and reports nothing.
//
// Shapes follow the node's world scale: sizes by its magnitude, the offset with its sign, so a
// node mirrored by a negative x scale mirrors its collider too.
class Collider2D : public Component {
 public:
  ~Collider2D() override;

  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // The body this collider belongs to, or null for a collider standing on its own.
  Rigidbody2D* AttachedRigidbody() const;

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;

  // Full extent of the box in the node's own (unscaled) units.
  virtual Vec2 ShapeSize() const = 0;

 protected:
  // Subclasses call this when their shape changes.
  void ShapeChanged();

 private:
  friend class detail::PhysicsWorld;
  Vec2 offset_{};
  bool isTrigger_ = false;
  detail::PhysicsEntry* entry_ = nullptr;
  b2Fixture* fixture_ = nullptr;
};

}  // namespace engine
