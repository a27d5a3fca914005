/*
 * Turns the drawn frame into a blurred texture and fades it in as a backdrop. BlurDelay::Blur
 * files a request in the shared Pending slot; the render hook then has Capture read the screen,
 * shrink, blur and upload it, and run the callback that fades the image in. The request and the
 * callback hold weak references, because the image or the component may be destroyed before the
 * frame is taken.
 */
#include "src/util/BlurBackdrop.h"

#include <SDL2/SDL.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/View.h"

namespace {

// After the frame's drawing (RenderSystem draws at order 0), before it is shown.
constexpr int CAPTURE_ORDER = 100;
int liveRenderers = 0;
// One buffer serves all captures, so what LastImage returns is overwritten by the next one.
engine::BlurImage& Scratch() {
  static engine::BlurImage image;
  return image;
}

}  // namespace

BlurRenderer_Now::Request& BlurRenderer_Now::Pending() {
  static Request r;
  return r;
}

void BlurRenderer_Now::OnEnable() {
  ++liveRenderers;
  OwnWhileEnabled(engine::App::Subscribe(engine::FramePhase::Render, CAPTURE_ORDER, [] {
    // Capture clears the request before serving it, so a second enabled renderer does not repeat
    // the same one.
    if (Pending().doIt) Capture();
  }));
}

void BlurRenderer_Now::OnDisable() { --liveRenderers; }

bool BlurRenderer_Now::Live() { return liveRenderers > 0; }

const engine::BlurImage& BlurRenderer_Now::LastImage() { return Scratch(); }

void BlurRenderer_Now::DoIt(engine::Image* target, int iterations, int downRes, std::function<void()> action) {
  // The slot is overwritten without running its old action, so the completion of a replaced
  // request is dropped.
  Request& r = Pending();
  r.doIt = true;
  r.saveRT = target;
  r.saveIterations = iterations;
  r.saveDownRes = downRes;
  r.doEvent = std::move(action);
}

void BlurRenderer_Now::Capture() {
  Request& r = Pending();
  // Taken first: the completion may ask for the next blur.
  Request request = std::move(r);
  // Moving leaves doIt as it was; without this reset the hook would capture again on every frame.
  r = Request{};
  // A program that draws only the frames it captures draws this one now.
  if (!engine::RenderSystem::DrawnThisFrame()) engine::RenderSystem::RenderFrame();
  if (SDL_Surface* frame = engine::Graphics::Capture(false)) {
    engine::BlurImage& image = Scratch();
    engine::Blur::Downscale(frame, request.saveDownRes, image);
    SDL_FreeSurface(frame);
    engine::Blur::Gaussian(image, request.saveIterations);
    if (engine::Image* target = request.saveRT.Get()) {
      if (SDL_Surface* s = engine::Blur::ToSurface(image)) {
        target->SetTexture(engine::Graphics::CreateTexture(s), image.width, image.height);
        SDL_FreeSurface(s);
      }
    }
  } else {
    engine::Log::Warning("blur: the screen could not be read; the backdrop stays plain");
  }
  // Runs even if the capture failed or the target is gone, so the caller is not left waiting with
  // a hidden backdrop.
  if (request.doEvent) request.doEvent();
}

void BlurDelay::Fields(engine::FieldVisitor& f) {
  f("view", view);
  f("Iterations", Iterations);
  f("DownRes", DownRes);
  f("fadeTime", fadeTime);
}

void BlurDelay::Awake() {
  if (engine::Image* image = Backdrop()) image->SetEnabled(false);
  if (engine::View* v = view.Get()) {
    Own(v->Subscribe(engine::View::Event::ShowStarted, [this] { Blur(); }));
    Own(v->Subscribe(engine::View::Event::HideStarted, [this] { Clear(); }));
  }
}

engine::Image* BlurDelay::Backdrop() const { return GetComponent<engine::Image>(); }

void BlurDelay::Blur() {
  engine::Image* image = Backdrop();
  if (!image) return;
  // A fade left over from Clear would disable the image when it completes, even after the new
  // picture is shown.
  engine::Tweens::Kill(image);
  image->SetEnabled(false);
  engine::Weak<BlurDelay> self(this);
  auto show = [self] {
    BlurDelay* b = self.Get();
    engine::Image* i = b ? b->Backdrop() : nullptr;
    // The pop-up may have gone before its picture was taken.
    if (!i || (b->view.Get() && !b->view->IsVisible())) return;
    const float fade = b->fadeTime;
    i->SetEnabled(true);
    // Transparent before the fade starts, so the new picture does not flash at full strength.
    i->SetAlpha(0);
    engine::UiTweens::Fade(i, 1, fade).SetUpdate(true);
  };
  // With nothing on screen to take the picture, the backdrop shows as authored.
  if (!BlurRenderer_Now::Live()) {
    show();
    return;
  }
  BlurRenderer_Now::DoIt(image, Iterations, DownRes, show);
}

void BlurDelay::Clear() {
  engine::Image* image = Backdrop();
  // A backdrop still waiting for its picture is disabled and has nothing to fade. The pending
  // request stays, and the visibility test in Blur's callback decides whether it shows.
  if (!image || !image->Enabled()) return;
  engine::Tweens::Kill(image);
  engine::Weak<engine::Image> weak(image);
  engine::UiTweens::Fade(image, 0, fadeTime).SetUpdate(true).OnComplete([weak] {
    if (engine::Image* i = weak.Get()) i->SetEnabled(false);
  });
}
