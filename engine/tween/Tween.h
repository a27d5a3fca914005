#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class Tween;
class Sequence;

namespace detail {
// A slot in the tween pool and the generation it was handed out with; a handle to a tween that
// has ended (and whose slot may carry another tween by now) reads as inactive.
struct TweenRef {
  int index = -1;
  std::uint32_t generation = 0;
};
}  // namespace detail

// Settings and control shared by tweens and sequences. Handles are small values: copy them
// freely; once the tween ends every call on its handle does nothing.
template <class Self>
class TweenControl {
 public:
  // Ease of the normalised time (tweens default to DEFAULT_EASE; punches, shakes and sequences to
  // Linear, their motion is their own).
  Self& SetEase(Ease ease);
  // Follows an authored curve of the normalised time instead (the curve is copied).
  Self& SetEase(const AnimationCurve& curve);
  // Seconds to wait before starting; start values are read when the wait is over.
  Self& SetDelay(float seconds);
  // true: runs on unscaled (real) time, so it goes on while the time scale is 0.
  Self& SetUpdate(bool unscaled);
  // The string id that Tweens::Kill/Complete/IsTweening find it by.
  Self& SetId(std::string_view tag);
  // The object it belongs to (a Node or a Component). Found by Tweens::Kill/Complete(target); once
  // that object is destroyed the tween ends without running anything more. Transform tweens
  // belong to their node unless told otherwise.
  Self& SetTarget(Object* target);
  Self& OnUpdate(std::function<void()> fn);
  Self& OnComplete(std::function<void()> fn);

  // Still running or waiting (false once completed, killed or ended with its target).
  bool IsActive() const;
  // Stops where it is; nothing more runs.
  void Kill();
  // Jumps to the end and runs the completion steps.
  void Complete();
  float Duration() const;
  // Seconds played, delay included.
  float Elapsed() const;

  detail::TweenRef Ref() const { return ref_; }
  explicit operator bool() const { return IsActive(); }

 protected:
  detail::TweenRef ref_;
};

// One animation of a value over time, or a delayed call. Made by the functions of Tweens.
class Tween : public TweenControl<Tween> {
 public:
  Tween() = default;
  explicit Tween(detail::TweenRef r) { ref_ = r; }
};

// Tweens and callbacks laid out on one timeline. A tween added to a sequence is played by it (its
// own update mode is ignored, its delay counts as part of it) and is controlled through the
// sequence: kill and complete the sequence, not its parts.
class Sequence : public TweenControl<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(detail::TweenRef r) { ref_ = r; }
  // After everything added so far.
  Sequence& Append(const Tween& t);
  Sequence& Append(const Sequence& s);
  // At the same time as the last thing appended (or inserted with Join).
  Sequence& Join(const Tween& t);
  Sequence& Join(const Sequence& s);
  // At a given time of the sequence.
  Sequence& Insert(float atSeconds, const Tween& t);
  Sequence& Insert(float atSeconds, const Sequence& s);
  // An empty stretch at the end.
  Sequence& AppendInterval(float seconds);
  // A call at the end; it also runs when the sequence is completed before reaching it.
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

 private:
  Sequence& Add(detail::TweenRef child, int where, float at);
};

extern template class TweenControl<Tween>;
extern template class TweenControl<Sequence>;

}  // namespace engine
