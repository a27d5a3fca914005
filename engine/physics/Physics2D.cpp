/*
 * Gives the game static access to the physics world's settings and step, and reads those settings
 * from JSON. Most calls pass straight on to the one PhysicsWorld. Loading works in two stages: the
 * text is parsed and checked into a local layer table and gravity, with a DataError thrown at the
 * first problem, and the result is handed over in a single call at the end.
 */
#include "Physics2D.h"

#include "BoxCollider2D.h"
#include "PhysicsWorld.h"
#include "Rigidbody2D.h"
#include "engine/assets/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {
namespace {

using Kind = DataError::Kind;

[[noreturn]] void Fail(Kind kind, const std::string& where, const std::string& what) { ThrowDataError(kind, where, what); }

const char* KindOf(const Json& j) { return JsonReader::KindOf(j); }

// Tells wrong kinds from wrong values: "3" in quotes and 3.5 are WrongType, while 32 and -1 are
// OutOfRange.
int ReadLayer(const Json& j, const std::string& where) {
  if (!j.is_number()) Fail(Kind::WrongType, where, std::string("expected a layer number, found ") + KindOf(j));
  if (!j.is_number_integer() && !j.is_number_unsigned())
    Fail(Kind::WrongType, where, "expected a whole layer number, found " + j.dump());
  std::optional<long long> v = JsonReader::Whole(j);
  if (!v || *v < 0 || *v >= Physics2D::LAYER_COUNT)
    Fail(Kind::OutOfRange, where, "layer " + j.dump() + " is outside 0..31");
  return int(*v);
}

// JSON object keys are strings, so layer numbers used as keys need their own parsing.
int ReadLayerKey(const std::string& key, const std::string& where) {
  size_t used = 0;
  long long v = -1;
  try {
    v = std::stoll(key, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole key must have been consumed: "8x" stops after one character and is refused. A failed
  // conversion leaves used at 0, and the empty key, whose size is also 0, is tested separately.
  if (used != key.size() || key.empty()) Fail(Kind::WrongType, where, "\"" + key + "\" is not a layer number");
  if (v < 0 || v >= Physics2D::LAYER_COUNT) Fail(Kind::OutOfRange, where, "layer " + key + " is outside 0..31");
  return int(v);
}

bool ValidLayer(int l) { return l >= 0 && l < Physics2D::LAYER_COUNT; }

}  // namespace

Vec2 Physics2D::Gravity() { return detail::PhysicsWorld::Get().Gravity(); }
void Physics2D::SetGravity(Vec2 gravity) { detail::PhysicsWorld::Get().SetGravity(gravity); }

void Physics2D::SetLayerCollision(int a, int b, bool meet) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Error("Physics2D::SetLayerCollision(%d, %d): layers are 0..31", a, b);
    return;
  }
  detail::PhysicsWorld::Get().SetMeet(a, b, meet);
}

bool Physics2D::GetLayerCollision(int a, int b) { return detail::PhysicsWorld::Get().Meets(a, b); }

void Physics2D::ResetSettings() { detail::PhysicsWorld::Get().ResetSettings(); }

void Physics2D::LoadLayerMatrix(const std::string& path) {
  LoadLayerMatrixFromString(JsonReader::ReadText(path), path);
}

void Physics2D::LoadLayerMatrixFromString(std::string_view json, const std::string& fileLabel) {
  Json root = JsonReader::Parse(json, fileLabel);
  if (!root.is_object()) Fail(Kind::WrongType, fileLabel, std::string("expected an object, found ") + KindOf(root));

  Vec2 gravity = DEFAULT_GRAVITY;
  std::uint32_t meet[LAYER_COUNT];
  // Bit b of meet[a] says whether layers a and b meet; all bits set means every pair does.
  for (auto& m : meet) m = 0xffffffffu;
  // Writes both halves of a pair to keep the table symmetric: set(0, 9, false) clears bit 9 of
  // meet[0] and bit 0 of meet[9].
  auto set = [&](int a, int b, bool on) {
    if (on) {
      meet[a] |= 1u << b;
      meet[b] |= 1u << a;
    } else {
      meet[a] &= ~(1u << b);
      meet[b] &= ~(1u << a);
    }
  };

  // A misspelt field stops the load here, where it would otherwise be ignored without notice.
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    if (key != "gravity" && key != "meetOnly" && key != "ignore")
      Fail(Kind::UnknownField, fileLabel, "unknown field \"" + key + "\" (expected \"gravity\", \"meetOnly\" or \"ignore\")");
  }

  if (auto it = root.find("gravity"); it != root.end()) {
    const std::string where = fileLabel + ": gravity";
    if (!it->is_array() || it->size() != 2) Fail(Kind::WrongType, where, "expected [x, y]");
    for (auto& v : *it)
      if (!v.is_number()) Fail(Kind::WrongType, where, "expected [x, y] of finite numbers");
    gravity = {JsonReader::Float((*it)[0], where), JsonReader::Float((*it)[1], where)};
  }

  // "meetOnly" first, so that "ignore" can still take pairs away from what it allows.
  if (auto it = root.find("meetOnly"); it != root.end()) {
    if (!it->is_object()) Fail(Kind::WrongType, fileLabel + ": meetOnly", std::string("expected an object of layer lists, found ") + KindOf(*it));
    // The lists are collected before any is applied, because a pair of listed layers can be
    // decided only when both lists are known.
    std::uint32_t rows[LAYER_COUNT] = {};
    bool listed[LAYER_COUNT] = {};
    for (auto m = it->begin(); m != it->end(); ++m) {
      const std::string where = fileLabel + ": meetOnly." + m.key();
      int a = ReadLayerKey(m.key(), where);
      if (!m->is_array()) Fail(Kind::WrongType, where, std::string("expected an array of layers, found ") + KindOf(*m));
      // Marked even when the array is empty, so a layer with an empty list meets nothing.
      listed[a] = true;
      // ReadLayer guarantees 0 to 31, which keeps the shift within the 32 bits. Repeated layers
      // set the same bit again.
      for (size_t i = 0; i < m->size(); ++i) rows[a] |= 1u << ReadLayer((*m)[i], where + "[" + std::to_string(i) + "]");
    }
    // A listed layer meets exactly its list; two listed layers meet only if both allow it.
    for (int a = 0; a < LAYER_COUNT; ++a) {
      if (!listed[a]) continue;
      for (int b = 0; b < LAYER_COUNT; ++b) {
        bool allowed = (rows[a] >> b) & 1u;
        // With only "8": [9], layer 9 is unlisted and the pair 8 and 9 stays on. If "9": [10] is
        // listed too, rows[9] lacks bit 8 and the pair is switched off.
        if (listed[b]) allowed = allowed && ((rows[b] >> a) & 1u);
        set(a, b, allowed);
      }
    }
  }

  // These pairs are only ever switched off. [7, 7] clears bit 7 of meet[7], so colliders on layer
  // 7 no longer meet each other.
  if (auto it = root.find("ignore"); it != root.end()) {
    if (!it->is_array()) Fail(Kind::WrongType, fileLabel + ": ignore", std::string("expected an array of [a, b] pairs, found ") + KindOf(*it));
    for (size_t i = 0; i < it->size(); ++i) {
      const std::string where = fileLabel + ": ignore[" + std::to_string(i) + "]";
      const Json& pair = (*it)[i];
      if (!pair.is_array() || pair.size() != 2) Fail(Kind::WrongType, where, "expected a pair of layers [a, b]");
      set(ReadLayer(pair[0], where), ReadLayer(pair[1], where), false);
    }
  }

  // Reached only when every check has passed, so a throw above leaves the current settings as they
  // were. A file without "gravity" sets the default, not the value in force before.
  detail::PhysicsWorld::Get().SetSettings(meet, gravity);
}

void Physics2D::Simulate(float dt) { detail::PhysicsWorld::Get().Simulate(dt); }

void RegisterPhysics() { detail::PhysicsWorld::Get().EnsureHooked(); }

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
}

}  // namespace engine
