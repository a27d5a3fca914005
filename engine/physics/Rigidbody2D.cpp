/*
 * Holds a node's body settings and motion, and passes changes on to the live Box2D bodies once the
 * physics world has made them. Enabling attaches the component and disabling detaches it; the
 * bodies themselves are made during a later step, from the values stored here. Velocities are
 * therefore read from the body when there is one and from the fields otherwise.
 */
#include "Rigidbody2D.h"

#include <string>

#include "PhysicsWorld.h"
#include "engine/core/Log.h"

namespace engine {

Rigidbody2D::~Rigidbody2D() {
  if (entry_) detail::PhysicsWorld::Get().Detach(this);
}

void Rigidbody2D::Fields(FieldVisitor& f) {
  f("bodyType", bodyType_);
  f("gravityScale", gravityScale_);
  f("mass", mass_);
  f("linearDrag", linearDrag_);
  f("angularDrag", angularDrag_);
}

AssetProblem Rigidbody2D::Check() const {
  int type = static_cast<int>(bodyType_);
  if (type < 0 || type > 2)
    return {"bodyType", "expected 0 (dynamic), 1 (kinematic) or 2 (static), found " + std::to_string(type)};
  if (!(mass_ > 0)) return {"mass", "must be above 0, found " + std::to_string(mass_)};
  return {};
}

void Rigidbody2D::OnEnable() { detail::PhysicsWorld::Get().Attach(this); }
void Rigidbody2D::OnDisable() { detail::PhysicsWorld::Get().Detach(this); }

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == bodyType_) return;
  // Must run before the type is assigned: it saves the live motion into the fields and drops the
  // bodies, and the next step builds new ones from the new type. The clearing for Static comes
  // after, or the saved motion would remain.
  detail::PhysicsWorld::Get().BodyTypeChanging(this);
  bodyType_ = type;
  if (type == RigidbodyType2D::Static) {
    velocity_ = {};
    angularVelocity_ = 0;
  }
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  // Only the main body is touched; the companion sensor body has to stay without gravity.
  if (entry_ && entry_->body) entry_->body->SetGravityScale(scale);
}

void Rigidbody2D::SetMass(float mass) {
  // Written as a negation so that NaN is refused as well.
  if (!(mass > 0)) {
    Log::Warning("Rigidbody2D mass must be above 0; %g ignored", double(mass));
    return;
  }
  mass_ = mass;
  detail::PhysicsWorld::Get().UpdateMass(entry_);
}

void Rigidbody2D::SetLinearDrag(float drag) {
  linearDrag_ = drag;
  if (entry_ && entry_->body) entry_->body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  if (entry_ && entry_->body) entry_->body->SetAngularDamping(drag);
}

Vec2 Rigidbody2D::Velocity() const {
  if (b2Body* b = detail::PrimaryBody(entry_)) {
    b2Vec2 v = b->GetLinearVelocity();
    return {v.x, v.y};
  }
  return velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (bodyType_ == RigidbodyType2D::Static) return;
  velocity_ = v;
  if (entry_)
    for (b2Body* b : {entry_->body, entry_->sensorBody})
      if (b) b->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::AngularVelocity() const {
  b2Body* b = detail::PrimaryBody(entry_);
  float w = b ? b->GetAngularVelocity() : angularVelocity_;
  return w * RAD2DEG;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (bodyType_ == RigidbodyType2D::Static) return;
  angularVelocity_ = degreesPerSecond * DEG2RAD;
  if (entry_)
    for (b2Body* b : {entry_->body, entry_->sensorBody})
      if (b) b->SetAngularVelocity(angularVelocity_);
}

void Rigidbody2D::AddForce(Vec2 force) {
  if (bodyType_ != RigidbodyType2D::Dynamic) return;
  // Calls add up until the next step applies the sum and clears it: (3, 0) and then (1, 0) push
  // once with (4, 0).
  force_ += force;
}

}  // namespace engine
