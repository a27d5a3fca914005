#pragma once
#include <functional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/tween/Tween.h"

namespace engine {

// The tweening library: animations of node transforms and of any value reached through a getter
// and a setter, punches and shakes, delayed calls and sequences. Everything advances once a frame
// in the frame's Tweens phase, on scaled game time unless SetUpdate(true) asks for real time.
//
// A tween made during a frame first moves on the next frame, so a tween of d seconds ends on the
// first frame at which d seconds have passed since it was made. Tweens made, killed or completed
// from inside tween callbacks take effect safely: new ones start on the next walk, killed ones are
// skipped. A tween whose node or target is destroyed ends without touching it again.
//
// Storage is a pool of slots reused from tween to tween; after warm-up (or SetCapacity) running
// tweens allocate nothing per frame.
class Tweens {
 public:
  // Transform tweens (the node is the tween's target). World position:
  static Tween Move(Node* node, Vec3 to, float duration);
  static Tween MoveX(Node* node, float to, float duration);
  static Tween MoveY(Node* node, float to, float duration);
  // Local position:
  static Tween LocalMove(Node* node, Vec3 to, float duration);
  static Tween LocalMoveX(Node* node, float to, float duration);
  static Tween LocalMoveY(Node* node, float to, float duration);
  // Local scale:
  static Tween Scale(Node* node, Vec3 to, float duration);
  static Tween Scale(Node* node, float uniform, float duration);
  static Tween ScaleX(Node* node, float to, float duration);
  static Tween ScaleY(Node* node, float to, float duration);
  // z rotation in degrees, the shortest way round: world and local.
  static Tween Rotate(Node* node, float toZ, float duration);
  static Tween LocalRotate(Node* node, float toZ, float duration);
  // Adds `byZ` degrees to the local z rotation, however many turns that is.
  static Tween RotateBy(Node* node, float byZ, float duration);
  // All three local Euler angles, each straight from its start to its end (flips about x or y).
  static Tween LocalEuler(Node* node, Vec3 to, float duration);

  // Punches swing away from the start towards `punch` and back, `vibrato` times over the
  // duration, dying out, and end exactly where they started. Elasticity 1 swings as far past the
  // start as towards the punch; 0 never goes past the start.
  static Tween PunchPosition(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween PunchScale(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween PunchRotation(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  // Shakes the local position in the xy plane through `vibrato` random points, each pointing
  // roughly opposite the previous one (within `randomness` degrees), up to `strength` away;
  // optionally snapped to whole units and fading out; ends at the start. Random draws come from
  // engine::Random, so a seed reproduces them.
  static Tween ShakePosition(Node* node, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                             bool snapping = false, bool fadeOut = true);
  static Tween ShakePosition(Node* node, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                             bool snapping = false, bool fadeOut = true);

  // Any value: the getter is read when the tween starts, the setter is called every update. Give
  // such tweens SetTarget(owner) so that they end safely with their owner.
  static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);
  static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration);
  static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
  // A value from a known start (count-ups, speed ramps).
  static Tween Value(float from, float to, float duration, std::function<void(float)> set);
  static Tween Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> set);
  static Tween Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> set);
  static Tween Value(Color from, Color to, float duration, std::function<void(Color)> set);

  // Calls `fn` once `delay` seconds have passed (completing it calls it at once).
  static Tween DelayedCall(float delay, std::function<void()> fn);
  static Sequence NewSequence();

  // By string id or by target (Node or Component), among running tweens and sequences (the parts
  // of a sequence go with their sequence, found by its own id and target). Kill stops them where
  // they are; Complete jumps them to their end and runs their completion steps (tweens started by
  // those steps are left running). Both return how many they ended.
  static int Kill(std::string_view tag);
  static int Kill(const Object* target);
  static int Complete(std::string_view tag);
  static int Complete(const Object* target);
  static bool IsTweening(std::string_view tag);
  static bool IsTweening(const Object* target);
  // Every tween whose target is `root`, a node below it, or a component of one of them: what a
  // part of a scene started, ended as that part goes.
  static int KillUnder(const Node* root);

  // Reserves room for this many tweens and sequences up front (they share one pool).
  static void SetCapacity(int tweens, int sequences);
  // Running tweens and sequences (the parts of a sequence not counted).
  static int ActiveCount();
};

// Hooks the tween walk into the frame loop. Making any tween does it too; App::Reset clears every
// tween and unhooks it until the next one.
void RegisterTweenSystem();

}  // namespace engine
