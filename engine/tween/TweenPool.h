#pragma once
// The tween store shared by the playback (TweenPlayback.cpp) and the makers (TweenMakers.cpp);
// not part of the library's interface (Tweens.h, Tween.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/core/SafeList.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::detail {

// Frame deltas are floats; sums of them land a hair either side of round durations. Within this
// a tween counts as having reached a time, so that d seconds take exactly d * 60 frames at 60 fps.
constexpr double TWEEN_EPS = 1e-6;

enum class TweenState : std::uint8_t { Free, Running, Dead };

// What a tween animates. The node kinds name the property; their data is NodeTween.
enum class TweenKind : std::uint8_t {
  Call,
  Sequence,
  Position,
  PositionX,
  PositionY,
  LocalPosition,
  LocalPositionX,
  LocalPositionY,
  Scale,
  ScaleX,
  ScaleY,
  Rotation,
  LocalRotation,
  LocalRotationBy,
  LocalEuler,
  PunchPosition,
  PunchScale,
  PunchRotation,
  Shake,
  Float,
  Vector2,
  Vector3,
  Colour,
};

// The data of each kind. Start and end values are kept as floats, component by component.
struct CallTween {
  std::function<void()> call;
};
struct SequenceTween {
  int firstChild = -1;  // parts linked in order of their start time
  float joinAt = 0;     // where Join puts the next part
};
struct NodeTween {
  Weak<Node> node;
  float from[3]{};
  float to[3]{};
};
struct PunchTween {
  Weak<Node> node;
  float from[3]{};
  float punch[3]{};
  int vibrato = 10;
  float elasticity = 1;
};
struct ShakeTween {
  Weak<Node> node;
  float from[3]{};
  float strength[3]{};
  int vibrato = 10;
  float randomness = 90;
  bool snapping = false;
  bool fadeOut = true;
  // The run between two random points the shake is on.
  int segment = -1;
  float angle = 0;
  Vec2 segmentFrom, segmentTo;
};
template <class T>
struct ValueTween {
  std::function<T()> get;  // empty for a value from a known start
  std::function<void(T)> set;
  bool hasFrom = false;
  float from[4]{};
  float to[4]{};
};
using TweenData = std::variant<CallTween, SequenceTween, NodeTween, PunchTween, ShakeTween, ValueTween<float>,
                               ValueTween<Vec2>, ValueTween<Vec3>, ValueTween<Color>>;

// One use of a slot: everything a tween or sequence carries. A new use starts from a fresh value
// (one assignment), so nothing of the previous tween can leak into the next.
struct TweenUse {
  TweenKind kind = TweenKind::Call;
  bool unscaled = false;
  bool started = false;     // start values read
  bool finished = false;    // a part of a sequence that is done (or killed)
  bool completing = false;  // inside its own completion, so a nested Complete leaves it alone
  bool useCurve = false;
  bool hasTarget = false;
  Ease ease = DEFAULT_EASE;
  std::int64_t bornFrame = 0;
  double elapsed = 0;
  float delay = 0;
  float duration = 0;
  // As a part of a sequence: the sequence, the next part, and its start on the sequence's time.
  int parent = -1;
  int nextSibling = -1;
  float startAt = 0;
  AnimationCurve curve;
  std::string id;  // empty: none
  Weak<Object> target;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  TweenData data;
};

struct TweenSlot {
  int index = -1;  // its place in the store
  std::uint32_t generation = 1;
  TweenState state = TweenState::Free;
  std::uint64_t entry = 0;  // its entry among the top-level tweens, while it has one
  TweenUse use;
};

// A top-level tween (or sequence) in the order it was made.
struct TweenEntry {
  int index = -1;
  std::uint32_t generation = 0;
};

// Slots in fixed blocks, so that they stay put while callbacks add tweens.
class TweenSlots {
 public:
  static constexpr size_t BLOCK = 64;
  size_t size() const { return count_; }
  TweenSlot& operator[](size_t i) { return blocks_[i / BLOCK][i % BLOCK]; }
  void emplace_back() {
    if (count_ == blocks_.size() * BLOCK) blocks_.push_back(std::make_unique<TweenSlot[]>(BLOCK));
    (*this)[count_].index = int(count_);
    ++count_;
  }

 private:
  std::vector<std::unique_ptr<TweenSlot[]>> blocks_;
  size_t count_ = 0;
};

// --- The pool (TweenPool.cpp) ----------------------------------------------------------------

// Constant-initialised: usable from any start-up code, whatever the order of initialisation.
extern constinit TweenSlots gTweenSlots;
inline TweenSlot& At(int index) { return gTweenSlots[size_t(index)]; }
// The slot a handle names while it is still handed out.
TweenSlot* Get(TweenRef r);
// Still running: not ended, and for a part of a sequence, neither done nor in an ended sequence.
bool Going(int index, std::uint32_t generation);
inline bool Going(TweenRef r) { return Get(r) && Going(r.index, r.generation); }
// A fresh slot of that kind, listed among the top-level tweens.
int Allocate(TweenKind kind);
// Ended: its slot is freed once no walk or callback is under way.
void MarkDead(TweenSlot& s);
// Ends without running anything more.
void EndQuietly(TweenSlot& s);
// A tween handed to a sequence leaves the top-level list.
void Unlist(TweenSlot& s);
// Whether the top-level list is being walked (or completed, or killed from).
bool Walking();
// The top-level tweens.
SafeList<TweenEntry>& Active();
// The node a node, punch or shake tween moves, or null.
Node* NodeOf(const TweenUse& u);

// Held around walks, kills and completions: ended tweens are freed when the last scope goes,
// since a callback of the tween being freed may be running.
class TweenScope {
 public:
  TweenScope();
  ~TweenScope();
  TweenScope(const TweenScope&) = delete;
  TweenScope& operator=(const TweenScope&) = delete;

 private:
  std::optional<SafeList<TweenEntry>::Guard> guard_;
};

// --- Playback (TweenPlayback.cpp) ------------------------------------------------------------

// Moves every running top-level tween on by its delta.
void AdvanceTweens(float scaledDelta, float unscaledDelta);
// Jumps a top-level tween to its end and runs its completion steps.
void CompleteTop(int index, std::uint32_t generation);
// Recomputes the length of the sequences holding a part whose span changed.
void Grow(int index);

}  // namespace engine::detail
