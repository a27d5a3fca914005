#pragma once
// Inside of the physics module; game code uses Physics2D, Rigidbody2D and the colliders.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Node;
class Rigidbody2D;
class Collider2D;
}  // namespace engine

namespace engine::detail {

// The Box2D side of one node that has a live Rigidbody2D or live colliders.
struct PhysicsEntry {
  Node* node = nullptr;
  Rigidbody2D* rb = nullptr;            // null: the colliders make a static body
  std::vector<Collider2D*> colliders;   // the live ones, in the order they came
  // Box2D makes contacts only where a dynamic body takes part, but a trigger on a kinematic or
  // static node must still meet kinematic and static colliders. So such a node keeps its
  // triggers on `sensorBody`, a dynamic body without gravity, damping or mass of its own, and
  // its solid shapes on `body`, of the node's own type; the two move as one. A dynamic node has
  // only `body`; a kinematic or static node whose colliders are all triggers only `sensorBody`.
  b2Body* body = nullptr;
  b2Body* sensorBody = nullptr;
  bool dirty = true;                    // a body or fixtures to make before the next step
  int layer = 0;                        // the layer contacts were filtered with
  Affine matrix;                        // node world matrix at the last sync
  Vec2 scale{1, 1};                     // scale the shapes were built for
  b2Vec2 bodyPos{0, 0};                 // body pose at the last sync
  float bodyAngle = 0;
  size_t index = 0;                     // in the world's list
};

// The body that carries the node's motion (both move alike when there are two).
inline b2Body* PrimaryBody(const PhysicsEntry* e) {
  if (!e) return nullptr;
  return e->body ? e->body : e->sensorBody;
}

class PhysicsWorld final : private b2ContactFilter, private b2ContactListener {
 public:
  static PhysicsWorld& Get();

  void Attach(Rigidbody2D* rb);
  void Detach(Rigidbody2D* rb);
  void Attach(Collider2D* c);
  void Detach(Collider2D* c);
  // Before a body type changes: the bodies are made again at the next step, motion kept.
  void BodyTypeChanging(Rigidbody2D* rb);
  void UpdateMass(PhysicsEntry* e);
  void ShapeChanged(Collider2D* c);
  void TriggerChanged(Collider2D* c);

  Vec2 Gravity() const { return {gravity_.x, gravity_.y}; }
  void SetGravity(Vec2 g);
  void SetMeet(int a, int b, bool meet);
  bool Meets(int a, int b) const;
  void SetSettings(const std::uint32_t (&meet)[32], Vec2 gravity);
  void ResetSettings();

  void Simulate(float dt);
  void EnsureHooked();
  void Reset();

 private:
  struct Begun {
    Weak<Collider2D> a, b;
  };

  PhysicsWorld();
  b2World& World();
  PhysicsEntry* EntryFor(Node* node);
  void Release(PhysicsEntry* e);
  void DropBodies(PhysicsEntry* e);
  void DestroyFixture(PhysicsEntry* e, Collider2D* c);
  void Push(PhysicsEntry* e);
  b2Body* MakeBody(PhysicsEntry* e, bool sensor, const Affine& m);
  void MakeFixtures(PhysicsEntry* e, const Affine& m);
  void WriteBack(PhysicsEntry* e);
  void Deliver();
  bool DeliverSide(const Weak<Collider2D>& self, const Weak<Collider2D>& other);

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* contact) override;

  std::unique_ptr<b2World> world_;
  b2Vec2 gravity_;
  std::uint32_t meet_[32];
  bool refilterAll_ = false;
  std::vector<std::unique_ptr<PhysicsEntry>> entries_;
  // Entries let go, kept for the next node that comes (pooled enemies come and go all the time).
  std::vector<std::unique_ptr<PhysicsEntry>> spare_;
  std::vector<Begun> begun_;
  std::vector<Begun> delivering_;
  bool inSimulate_ = false;
  int hookId_ = 0;
  bool resetRegistered_ = false;
};

}  // namespace engine::detail
