#include "PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "BoxCollider2D.h"
#include "Collider2D.h"
#include "Physics2D.h"
#include "Rigidbody2D.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace engine::detail {
void KeepQuietStepTimer();
namespace {

constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;
// Unity-like default surface of solid colliders.
constexpr float FRICTION = 0.4f;
constexpr std::uint32_t ALL_LAYERS = 0xffffffffu;

bool Same(const Affine& x, const Affine& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
bool Same(b2Vec2 a, b2Vec2 b) { return a.x == b.x && a.y == b.y; }

// A node's world matrix as a rigid pose plus a scale along the pose's own axes. The angle comes
// from the y axis so that a node mirrored by its own negative x scale keeps its rotation.
struct Pose {
  b2Vec2 pos;
  float angle;
  Vec2 scale;
};
Pose Decompose(const Affine& m) {
  float sy = std::hypot(m.c, m.d);
  float sx = std::hypot(m.a, m.b);
  float angle = sy > 0 ? std::atan2(-m.c, m.d) : std::atan2(m.b, m.a);
  if (m.Determinant() < 0) sx = -sx;
  return {{m.tx, m.ty}, angle, {sx, sy}};
}

// The same direction as `angle`, the turn nearest to `reference` (bodies that spin keep counting).
float NearestTurn(float angle, float reference) {
  const float turn = 2.0f * b2_pi;
  return angle + turn * std::round((reference - angle) / turn);
}

// Box2D pads polygons with a skin of b2_polygonRadius; the core is shrunk by it so that the
// surface lies where the authored size says.
b2PolygonShape BoxShape(const Collider2D& c, Vec2 scale) {
  Vec2 size = c.ShapeSize();
  Vec2 offset = c.Offset();
  const float minHalf = 0.5f * b2_linearSlop;
  float hx = std::max(std::fabs(size.x * scale.x) * 0.5f - b2_polygonRadius, minHalf);
  float hy = std::max(std::fabs(size.y * scale.y) * 0.5f - b2_polygonRadius, minHalf);
  b2PolygonShape shape;
  shape.SetAsBox(hx, hy, b2Vec2(offset.x * scale.x, offset.y * scale.y), 0.0f);
  return shape;
}

b2BodyType TypeOf(const PhysicsEntry* e) {
  if (!e->rb) return b2_staticBody;
  switch (e->rb->BodyType()) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

PhysicsEntry* EntryOf(b2Fixture* f) { return reinterpret_cast<PhysicsEntry*>(f->GetBody()->GetUserData().pointer); }
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

bool Doomed(const Node* n) {
  for (; n; n = n->Parent())
    if (n->IsDestroying()) return true;
  return false;
}

// Whether a collider still takes part: not destroyed, disabled or deactivated meanwhile.
bool Live(const Collider2D* c) {
  return c && c->IsActiveAndEnabled() && !Node::IsDestroying(c) && !Doomed(c->GetNode());
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
  // Never freed: components may still detach from it while the process exits.
  static PhysicsWorld* world = new PhysicsWorld();
  return *world;
}

PhysicsWorld::PhysicsWorld() { ResetSettings(); }

b2World& PhysicsWorld::World() {
  if (!world_) {
    world_ = std::make_unique<b2World>(gravity_);
    world_->SetContactFilter(this);
    world_->SetContactListener(this);
    // A sleeping body would miss the triggers of a collider moved onto it by code.
    world_->SetAllowSleeping(false);
    // Discrete contacts, as bodies are by default in the engine the game was made for; nothing in
    // it is fast or thin enough to tunnel.
    world_->SetContinuousPhysics(false);
  }
  return *world_;
}

void PhysicsWorld::EnsureHooked() {
  if (!resetRegistered_) {
    resetRegistered_ = true;
    App::AddResetHandler([] { Get().Reset(); });
  }
  if (!hookId_) hookId_ = App::AddHook(FramePhase::FixedStep, Physics2D::HOOK_ORDER, [] { Physics2D::Simulate(Time::FixedDeltaTime); });
}

void PhysicsWorld::Reset() {
  for (auto& e : entries_) {
    for (Collider2D* c : e->colliders) {
      c->entry_ = nullptr;
      c->fixture_ = nullptr;
    }
    if (e->rb) e->rb->entry_ = nullptr;
  }
  entries_.clear();
  spare_.clear();
  begun_.clear();
  delivering_.clear();
  world_.reset();
  inSimulate_ = false;
  ResetSettings();
  if (hookId_) App::RemoveHook(hookId_);
  hookId_ = 0;
}

// ---- settings ----

void PhysicsWorld::SetGravity(Vec2 g) {
  gravity_.Set(g.x, g.y);
  if (world_) world_->SetGravity(gravity_);
}

void PhysicsWorld::SetMeet(int a, int b, bool meet) {
  auto bit = [](int l) { return std::uint32_t(1) << l; };
  if (meet) {
    meet_[a] |= bit(b);
    meet_[b] |= bit(a);
  } else {
    meet_[a] &= ~bit(b);
    meet_[b] &= ~bit(a);
  }
  refilterAll_ = true;
}

bool PhysicsWorld::Meets(int a, int b) const {
  if (a < 0 || b < 0 || a >= Physics2D::LAYER_COUNT || b >= Physics2D::LAYER_COUNT) return false;
  return (meet_[a] >> b) & 1u;
}

void PhysicsWorld::SetSettings(const std::uint32_t (&meet)[32], Vec2 gravity) {
  std::copy(std::begin(meet), std::end(meet), std::begin(meet_));
  refilterAll_ = true;
  SetGravity(gravity);
}

void PhysicsWorld::ResetSettings() {
  std::fill(std::begin(meet_), std::end(meet_), ALL_LAYERS);
  refilterAll_ = true;
  SetGravity(Physics2D::DEFAULT_GRAVITY);
}

// ---- entries ----

PhysicsEntry* PhysicsWorld::EntryFor(Node* node) {
  for (auto& comp : node->Components()) {
    if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->entry_) return rb->entry_;
    if (auto* c = dynamic_cast<Collider2D*>(comp.get()); c && c->entry_) return c->entry_;
  }
  std::unique_ptr<PhysicsEntry> e;
  if (spare_.empty()) {
    e = std::make_unique<PhysicsEntry>();
  } else {
    e = std::move(spare_.back());
    spare_.pop_back();
    std::vector<Collider2D*> colliders = std::move(e->colliders);  // its room is kept
    *e = PhysicsEntry{};
    e->colliders = std::move(colliders);
    e->colliders.clear();
  }
  e->node = node;
  e->index = entries_.size();
  entries_.push_back(std::move(e));
  return entries_.back().get();
}

void PhysicsWorld::Release(PhysicsEntry* e) {
  if (e->rb || !e->colliders.empty()) return;
  DropBodies(e);
  size_t i = e->index;
  if (i + 1 != entries_.size()) {
    std::swap(entries_[i], entries_.back());
    entries_[i]->index = i;
  }
  spare_.push_back(std::move(entries_.back()));
  entries_.pop_back();
}

void PhysicsWorld::DropBodies(PhysicsEntry* e) {
  for (Collider2D* c : e->colliders) c->fixture_ = nullptr;
  if (e->body) world_->DestroyBody(e->body);
  if (e->sensorBody) world_->DestroyBody(e->sensorBody);
  e->body = e->sensorBody = nullptr;
  e->dirty = true;
}

void PhysicsWorld::DestroyFixture(PhysicsEntry* e, Collider2D* c) {
  if (!c->fixture_) return;
  b2Body* body = c->fixture_->GetBody();
  body->DestroyFixture(c->fixture_);
  c->fixture_ = nullptr;
  // An empty companion goes, unless it is what carries the node's motion.
  if (body == e->sensorBody && !body->GetFixtureList() && (e->body || !e->rb)) {
    world_->DestroyBody(body);
    e->sensorBody = nullptr;
  }
  if (body == e->body) UpdateMass(e);
}

void PhysicsWorld::Attach(Rigidbody2D* rb) {
  EnsureHooked();
  PhysicsEntry* e = EntryFor(rb->GetNode());
  if (e->rb) {
    Log::Warning("node \"%s\" has a second Rigidbody2D; it is ignored", rb->GetNode()->Name().c_str());
    Release(e);
    return;
  }
  e->rb = rb;
  rb->entry_ = e;
  DropBodies(e);  // colliders standing alone become part of this body
}

void PhysicsWorld::Detach(Rigidbody2D* rb) {
  PhysicsEntry* e = rb->entry_;
  if (!e) return;
  DropBodies(e);
  e->rb = nullptr;
  rb->entry_ = nullptr;
  rb->velocity_ = {};
  rb->angularVelocity_ = 0;
  rb->force_ = {};
  Release(e);
}

void PhysicsWorld::Attach(Collider2D* c) {
  EnsureHooked();
  PhysicsEntry* e = EntryFor(c->GetNode());
  e->colliders.push_back(c);
  c->entry_ = e;
  e->dirty = true;
}

void PhysicsWorld::Detach(Collider2D* c) {
  PhysicsEntry* e = c->entry_;
  if (!e) return;
  DestroyFixture(e, c);
  std::erase(e->colliders, c);
  c->entry_ = nullptr;
  Release(e);
}

void PhysicsWorld::BodyTypeChanging(Rigidbody2D* rb) {
  PhysicsEntry* e = rb->entry_;
  if (!e) return;
  if (b2Body* b = PrimaryBody(e)) {
    b2Vec2 v = b->GetLinearVelocity();
    rb->velocity_ = {v.x, v.y};
    rb->angularVelocity_ = b->GetAngularVelocity();
  }
  DropBodies(e);
}

// Mass is the body's authored mass whatever its shapes; the shapes only place the centre of mass
// and give the rotational inertia its proportions.
void PhysicsWorld::UpdateMass(PhysicsEntry* e) {
  if (!e || !e->rb || !e->body || e->body->GetType() != b2_dynamicBody) return;
  e->body->ResetMassData();
  b2MassData md;
  e->body->GetMassData(&md);
  float mass = e->rb->Mass();
  if (e->body->GetFixtureList() && md.mass > 0) {
    md.I *= mass / md.mass;
  } else {
    md.I = 0;
    md.center.SetZero();
  }
  md.mass = mass;
  e->body->SetMassData(&md);
}

void PhysicsWorld::ShapeChanged(Collider2D* c) {
  PhysicsEntry* e = c->entry_;
  if (!e || !c->fixture_) return;
  *static_cast<b2PolygonShape*>(c->fixture_->GetShape()) = BoxShape(*c, e->scale);
  // Setting the pose again refreshes the shape's bounds in the broad phase.
  b2Body* body = c->fixture_->GetBody();
  body->SetTransform(body->GetPosition(), body->GetAngle());
  if (body == e->body) UpdateMass(e);
}

void PhysicsWorld::TriggerChanged(Collider2D* c) {
  PhysicsEntry* e = c->entry_;
  if (!e) return;
  // A trigger may live on another body than a solid shape; the fixture is made anew.
  DestroyFixture(e, c);
  e->dirty = true;
}

// ---- the step ----

// A body placed where the node's motion already is (the other body of the node), or else at the
// node's transform with the motion kept on the Rigidbody2D.
b2Body* PhysicsWorld::MakeBody(PhysicsEntry* e, bool sensor, const Affine& m) {
  b2BodyDef def;
  def.userData.pointer = reinterpret_cast<uintptr_t>(e);
  def.type = sensor ? b2_dynamicBody : TypeOf(e);
  Rigidbody2D* rb = e->rb;
  if (rb && !sensor) {
    def.gravityScale = rb->GravityScale();
    def.linearDamping = rb->LinearDrag();
    def.angularDamping = rb->AngularDrag();
  } else {
    def.gravityScale = 0;
  }
  if (b2Body* other = PrimaryBody(e)) {
    def.position = other->GetPosition();
    def.angle = other->GetAngle();
    def.linearVelocity = other->GetLinearVelocity();
    def.angularVelocity = other->GetAngularVelocity();
  } else {
    Pose pose = Decompose(m);
    def.position = pose.pos;
    def.angle = pose.angle;
    if (rb && TypeOf(e) != b2_staticBody) {
      def.linearVelocity.Set(rb->velocity_.x, rb->velocity_.y);
      def.angularVelocity = rb->angularVelocity_;
    }
    e->matrix = m;
    e->scale = pose.scale;
  }
  b2Body* body = World().CreateBody(&def);
  (sensor ? e->sensorBody : e->body) = body;
  b2Body* primary = PrimaryBody(e);
  e->bodyPos = primary->GetPosition();
  e->bodyAngle = primary->GetAngle();
  if (!sensor) UpdateMass(e);
  return body;
}

void PhysicsWorld::MakeFixtures(PhysicsEntry* e, const Affine& m) {
  bool dynamic = TypeOf(e) == b2_dynamicBody;
  // A Rigidbody2D without colliders still moves, so it needs its body.
  bool wantBody = dynamic || (e->rb && e->colliders.empty());
  bool wantSensor = false;
  for (Collider2D* c : e->colliders) {
    if (c->fixture_) continue;
    if (dynamic || !c->IsTrigger()) wantBody = true;
    else wantSensor = true;
  }
  if (wantBody && !e->body) MakeBody(e, false, m);
  if (wantSensor && !e->sensorBody) MakeBody(e, true, m);
  bool massChanged = false;
  for (Collider2D* c : e->colliders) {
    if (c->fixture_) continue;
    b2Body* target = (dynamic || !c->IsTrigger()) ? e->body : e->sensorBody;
    b2PolygonShape shape = BoxShape(*c, e->scale);
    b2FixtureDef def;
    def.shape = &shape;
    // The companion keeps the default mass of a massless body, centred on its origin, so that it
    // turns about the same point as a kinematic body.
    def.density = target == e->sensorBody ? 0.0f : 1.0f;
    def.friction = FRICTION;
    def.isSensor = c->IsTrigger();
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    c->fixture_ = target->CreateFixture(&def);
    massChanged |= target == e->body;
  }
  if (massChanged) UpdateMass(e);
  e->dirty = false;
}

void PhysicsWorld::Push(PhysicsEntry* e) {
  Node* node = e->node;
  Affine m = node->WorldMatrix();
  if (b2Body* primary = PrimaryBody(e); primary && !Same(m, e->matrix)) {
    // Moved, turned or scaled by code since the last sync: teleport, keeping the velocity.
    Pose pose = Decompose(m);
    bool rescaled = pose.scale.x != e->scale.x || pose.scale.y != e->scale.y;
    if (rescaled) {
      e->scale = pose.scale;
      for (Collider2D* c : e->colliders)
        if (c->fixture_) *static_cast<b2PolygonShape*>(c->fixture_->GetShape()) = BoxShape(*c, e->scale);
    }
    float angle = NearestTurn(pose.angle, primary->GetAngle());
    for (b2Body* b : {e->body, e->sensorBody})
      if (b) b->SetTransform(pose.pos, angle);
    if (rescaled) UpdateMass(e);
    e->matrix = m;
    e->bodyPos = primary->GetPosition();
    e->bodyAngle = primary->GetAngle();
  }
  if (e->dirty) MakeFixtures(e, m);
  b2Body* primary = PrimaryBody(e);
  if (!primary) return;

  int layer = node->Layer();
  if (layer != e->layer || refilterAll_) {
    if (layer != e->layer && (layer < 0 || layer >= Physics2D::LAYER_COUNT))
      Log::Warning("node \"%s\" is on layer %d, outside 0..31: its colliders meet nothing", node->Name().c_str(), layer);
    e->layer = layer;
    for (Collider2D* c : e->colliders)
      if (c->fixture_) c->fixture_->Refilter();
    // Refiltering alone finds the new pairs only at the end of the coming step; setting the
    // pose again makes Box2D look for them before it.
    for (b2Body* b : {e->body, e->sensorBody})
      if (b) b->SetTransform(b->GetPosition(), b->GetAngle());
  }

  if (e->body && e->sensorBody) {
    b2Body* s = e->sensorBody;
    if (!Same(s->GetPosition(), e->body->GetPosition()) || s->GetAngle() != e->body->GetAngle())
      s->SetTransform(e->body->GetPosition(), e->body->GetAngle());
    s->SetLinearVelocity(e->body->GetLinearVelocity());
    s->SetAngularVelocity(e->body->GetAngularVelocity());
  }

  if (Rigidbody2D* rb = e->rb; rb && (rb->force_.x != 0 || rb->force_.y != 0)) {
    if (e->body && e->body->GetType() == b2_dynamicBody)
      e->body->ApplyForceToCenter(b2Vec2(rb->force_.x, rb->force_.y), true);
    rb->force_ = {};
  }
}

void PhysicsWorld::WriteBack(PhysicsEntry* e) {
  b2Body* primary = PrimaryBody(e);
  if (!e->rb || !primary || TypeOf(e) == b2_staticBody) return;
  b2Vec2 p = primary->GetPosition();
  float angle = primary->GetAngle();
  bool moved = !Same(p, e->bodyPos);
  bool turned = angle != e->bodyAngle;
  if (!moved && !turned) return;
  Node* node = e->node;
  if (moved) node->SetPosition({p.x, p.y, node->Position().z});
  if (turned) {
    // Under a mirrored parent a turn of the node's own rotation turns the shape the other way.
    Node* parent = node->Parent();
    float sign = parent && parent->WorldMatrix().Determinant() < 0 ? -1.0f : 1.0f;
    node->SetLocalRotation(node->LocalRotation() + sign * (angle - e->bodyAngle) * RAD2DEG);
  }
  e->matrix = node->WorldMatrix();
  e->bodyPos = p;
  e->bodyAngle = angle;
}

void PhysicsWorld::Simulate(float dt) {
  KeepQuietStepTimer();
  if (inSimulate_) {
    Log::Error("Physics2D::Simulate called while a step is delivering its triggers; ignored");
    return;
  }
  if (!(dt > 0) || (entries_.empty() && !world_)) return;
  b2World& world = World();
  for (size_t i = 0; i < entries_.size(); ++i) Push(entries_[i].get());
  refilterAll_ = false;
  world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  for (size_t i = 0; i < entries_.size(); ++i) WriteBack(entries_[i].get());
  Deliver();
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  PhysicsEntry* a = EntryOf(fa);
  PhysicsEntry* b = EntryOf(fb);
  if (a == b) return false;  // a node's triggers and its own solid shapes
  if (TypeOf(a) == b2_staticBody && TypeOf(b) == b2_staticBody) return false;
  return Meets(a->layer, b->layer);
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (!fa->IsSensor() && !fb->IsSensor()) return;
  begun_.push_back({ColliderOf(fa), ColliderOf(fb)});
}

void PhysicsWorld::Deliver() {
  if (begun_.empty()) return;
  struct Guard {
    PhysicsWorld& w;
    ~Guard() {
      w.delivering_.clear();
      w.inSimulate_ = false;
    }
  } guard{*this};
  inSimulate_ = true;
  delivering_.swap(begun_);
  for (size_t i = 0; i < delivering_.size(); ++i) {
    const Begun& ev = delivering_[i];
    if (!DeliverSide(ev.a, ev.b)) continue;
    DeliverSide(ev.b, ev.a);
  }
}

// Calls every component of `self`'s node; false once either side has dropped out.
bool PhysicsWorld::DeliverSide(const Weak<Collider2D>& self, const Weak<Collider2D>& other) {
  if (!Live(self.Get()) || !Live(other.Get())) return false;
  size_t count = self.Get()->GetNode()->Components().size();
  for (size_t i = 0; i < count; ++i) {
    Collider2D* s = self.Get();
    Collider2D* o = other.Get();
    if (!Live(s) || !Live(o)) return false;
    const auto& comps = s->GetNode()->Components();
    if (i >= comps.size()) break;
    Component* comp = comps[i].get();
    if (Node::IsDestroying(comp)) continue;
    comp->OnTriggerEnter2D(o);
  }
  return Live(self.Get()) && Live(other.Get());
}

}  // namespace engine::detail
