#pragma once
#include <string>
#include <string_view>

#include "engine/assets/DataError.h"
#include "engine/core/Math.h"

namespace engine {

// World settings of the 2D physics and the step itself. The step runs in every fixed step of the
// frame loop (after the components' FixedUpdate): node transforms moved by code are pushed to their
// bodies, Box2D steps, moving bodies write their poses back to their nodes, and then the trigger
// contacts that began are delivered. Nothing runs inside Box2D's own callbacks, so trigger
// handlers may create, destroy, move and deactivate anything; a collider destroyed or disabled by
// an earlier handler of the same step receives and causes nothing more.
class Physics2D {
 public:
  static constexpr int LAYER_COUNT = 32;
  // Place of the step among the FixedStep hooks.
  static constexpr int HOOK_ORDER = 0;
  static constexpr Vec2 DEFAULT_GRAVITY{0.0f, -9.81f};

  static Vec2 Gravity();
  static void SetGravity(Vec2 gravity);

  // Whether colliders on layers a and b meet (all pairs do until told otherwise). A change takes
  // effect at the next step.
  static void SetLayerCollision(int a, int b, bool meet);
  static bool GetLayerCollision(int a, int b);
  // Every pair meets again and gravity is back to its default.
  static void ResetSettings();

  // Reads the physics settings file (e.g. assets/config/physics.json):
  //   {
  //     "gravity": [0, -9.81],        optional, the default shown
  //     "meetOnly": { "8": [9] },     optional: layer 8 meets layer 9 and nothing else
  //     "ignore": [[7, 7], [0, 9]]    optional: pairs of layers that never meet
  //   }
  // Every pair meets unless "meetOnly" or "ignore" says otherwise. Nothing is applied when the
  // file does not check out (throws DataError naming the file and the field).
  static void LoadLayerMatrix(const std::string& path);
  static void LoadLayerMatrixFromString(std::string_view json, const std::string& fileLabel);

  // One step of `dt` seconds with the deliveries that follow it. The frame loop calls it with
  // Time::FixedDeltaTime; tests and tools may call it directly.
  static void Simulate(float dt);
};

// Hooks the step into the frame loop (also done by the first body or collider that appears).
void RegisterPhysics();
// Rigidbody2D and BoxCollider2D for the data loader.
void RegisterPhysicsComponents();

}  // namespace engine
