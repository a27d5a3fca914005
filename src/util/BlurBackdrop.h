#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Blur.h"

namespace engine {
class Image;
class View;
}  // namespace engine

// On the scene's camera: passes every frame through unchanged, except when a blur has been asked
// for. Then, once the frame is drawn and before it is shown, it takes the picture, shrinks it by
// 2^downRes, blurs it `iterations` times and hands it to the image that asked, whose completion
// action then runs. The request is one for the whole game; a newer one replaces it.
class BlurRenderer_Now : public engine::Component {
 public:
  // The one pending request (shared by every renderer; served by the one that draws the frame).
  struct Request {
    bool doIt = false;
    std::function<void()> doEvent;        // run when the picture is in place
    engine::Weak<engine::Image> saveRT;   // receives the blurred picture
    int saveIterations = 0;
    int saveDownRes = 0;
  };
  static Request& Pending();

  void OnEnable() override;
  void OnDisable() override;

  // Asks for the next frame, blurred, in `target`; `action` runs once it is there.
  static void DoIt(engine::Image* target, int iterations, int downRes, std::function<void()> action);
  // Whether a renderer is on screen to serve a request.
  static bool Live();
  // Serves the pending request from the frame as now drawn (the frame hook calls this).
  static void Capture();
  // The size and time of the last capture (benchmarks, tests).
  static const engine::BlurImage& LastImage();

 private:
};

// A full-screen backdrop image that shows the screen behind it blurred. Blur() hides the image so
// that it is not part of the picture, has the next frame taken and blurred into it, and shows it
// again. Bound to a view (a pop-up): blurs when the view starts showing and fades out as it hides.
class BlurDelay : public engine::Component {
 public:
  engine::Weak<engine::View> view;  // whose showing blurs; none: only Blur() calls do
  int Iterations = 2;
  int DownRes = 2;
  float fadeTime = 0.2f;  // real seconds the backdrop fades in and out

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;

  void Blur();
  // Fades the backdrop out and hides it.
  void Clear();

 private:
  engine::Image* Backdrop() const;
};
