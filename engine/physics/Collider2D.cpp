/*
 * Passes a collider's changes on to the physics world, which holds the simulated shapes: enabling
 * attaches it, disabling or destroying detaches it, and edits to offset, size or trigger state are
 * reported after the new value is stored.
 */
#include "Collider2D.h"

#include "BoxCollider2D.h"
#include "PhysicsWorld.h"

namespace engine {

Collider2D::~Collider2D() {
  // A collider without an entry has nothing to detach, so the world is left alone.
  if (entry_) detail::PhysicsWorld::Get().Detach(this);
}

void Collider2D::Fields(FieldVisitor& f) {
  f("offset", offset_);
  f("isTrigger", isTrigger_);
}

void Collider2D::OnEnable() { detail::PhysicsWorld::Get().Attach(this); }
void Collider2D::OnDisable() { detail::PhysicsWorld::Get().Detach(this); }

Rigidbody2D* Collider2D::AttachedRigidbody() const { return entry_ ? entry_->rb : nullptr; }

void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  detail::PhysicsWorld::Get().TriggerChanged(this);
}

void Collider2D::ShapeChanged() { detail::PhysicsWorld::Get().ShapeChanged(this); }

void BoxCollider2D::SetSize(Vec2 size) {
  size_ = size;
  ShapeChanged();
}

void BoxCollider2D::Fields(FieldVisitor& f) {
  Collider2D::Fields(f);
  f("size", size_);
}

}  // namespace engine
