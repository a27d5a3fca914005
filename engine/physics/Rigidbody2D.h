#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

namespace detail {
struct PhysicsEntry;
class PhysicsWorld;
}  // namespace detail

// Authored as 0 dynamic, 1 kinematic, 2 static.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// A 2D body for the colliders of its node. Dynamic bodies fall with gravity (times their gravity
// scale) and take forces; kinematic bodies move only by their velocity or their transform; static
// bodies only by their transform. Moving the node's transform from code teleports the body at the
// next physics step, keeping its velocity; after each step a moving body writes its position and
// rotation back to the node.
//
// The body exists while the component is active and enabled. It comes back at rest: a body that
// leaves the simulation (its node deactivated, as pooling does) drops its velocity and forces.
class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;

  RigidbodyType2D BodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D type);
  float GravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float Mass() const { return mass_; }
  void SetMass(float mass);  // values <= 0 are refused
  float LinearDrag() const { return linearDrag_; }
  void SetLinearDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  // World units per second; always zero on a static body.
  Vec2 Velocity() const;
  void SetVelocity(Vec2 v);
  // Degrees per second, counter-clockwise.
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // An ordinary force at the centre of mass, applied over the next physics step: the velocity
  // changes by force / mass * step. Only dynamic bodies take forces.
  void AddForce(Vec2 force);

  void Fields(FieldVisitor& f) override;
  AssetProblem Check() const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::PhysicsWorld;
  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  float gravityScale_ = 1.0f;
  float mass_ = 1.0f;
  float linearDrag_ = 0.0f;
  float angularDrag_ = 0.05f;
  // Kept here while there is no body in the world yet, handed over when it is made.
  Vec2 velocity_{};
  float angularVelocity_ = 0.0f;  // radians per second
  Vec2 force_{};                  // applied at the next step
  detail::PhysicsEntry* entry_ = nullptr;
};

}  // namespace engine
