#pragma once

namespace engine {

// Easing of a tween's normalised time. A tween can also follow an authored AnimationCurve instead
// (Tween::SetEase(const AnimationCurve&)).
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  OutBack,
};

// The one ease of every animation that names none. Out-quadratic: quick to react, soft to land,
// which suits the short UI and jump moves the game is made of.
constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// Eased value of t in [0, 1]; 0 maps to 0 and 1 to 1 (OutBack overshoots in between).
float Evaluate(Ease ease, float t);

}  // namespace engine
