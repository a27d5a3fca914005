// The visual behaviours that authored objects carry, each on a small scene of its own, with the
// program's own registration and the shipped sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/View.h"
#include "src/app/Program.h"
#include "src/core/GameData.h"
#include "src/core/PlayerData.h"
#include "src/util/AnimatorToSkeleton.h"
#include "src/util/AutoHide.h"
#include "src/util/BlurBackdrop.h"
#include "src/util/Drift.h"
#include "src/util/ScreenAnchors.h"
#include "src/util/ScrollReset.h"
#include "src/util/SoundAutoPlay.h"

namespace {

using engine::Node;
using engine::Vec3;

// Graphics, sounds and type registration are set up once for the suite, as they are costly and
// shared; the nodes are cleared around each test. The tests run on simulated frames, so waits of
// seconds pass without real time.
class VisualTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A 9:16 screen. The positions expected further down rest on it: at half height 5, half the
    // width is 5 * 540 / 960 = 2.8125.
    ASSERT_TRUE(engine::Graphics::InitSoftware(540, 960));
    engine::SoundManager::UseSilentBackend();
    Program::RegisterTypes();
    engine::SoundManager::LoadDatabases(std::string(POLESTRIKE_ASSETS_DIR) + "/sounds/databases.json");
  }
  static void TearDownTestSuite() {
    // Nodes go before the assets, since components hold plain pointers to controllers, clips and
    // sounds.
    engine::App::Reset();
    engine::AssetDatabase::Clear();
    engine::SoundManager::Shutdown();
    engine::Graphics::Shutdown();
  }
  void SetUp() override {
    engine::App::Reset();
    // A static value that outlives the nodes; one test here raises it to 1.5.
    PlayerData::globalSpeed = 1;
  }
  void TearDown() override {
    engine::App::Reset();
    // Points at a camera that the reset has just destroyed, so it must not stay set for the next
    // test.
    GameData::mainCamera = nullptr;
  }
  static void Step(int frames = 1) { engine::App::Step(frames); }
  // At 60 frames a second, rounded to the nearest frame so that a product slightly under a whole
  // number does not lose one.
  static void Seconds(float s) { Step(int(std::lround(s * 60))); }
  static Node* CameraNode() {
    Node* n = Node::Create("Camera");
    n->SetPosition({0, 0, -10});
    n->AddComponent<engine::Camera>()->orthographicSize = 5;
    return n;
  }
};

TEST_F(VisualTest, AutoHideStopsTheObjectsAnimationsAndRestartsItsWaitWhenShownAgain) {
  Node* fx = Node::Create("Effect");
  // The object is hidden while its component is added and set, so that the first showing already
  // sees the lifetime of one second. The other tests here build their objects in the same way.
  fx->SetActive(false);
  auto* hide = fx->AddComponent<AutoHide>();
  hide->lifeTime = 1;
  fx->SetActive(true);
  engine::Tweens::MoveX(fx, 50, 10);  // started after showing: it runs
  Seconds(0.6f);
  const float moved = fx->Position().x;
  EXPECT_GT(moved, 0);
  // Shown again before its time: a leftover animation stops there and the wait starts over.
  fx->SetActive(false);
  fx->SetActive(true);
  // 0.6 and 0.6 seconds make 1.2 since the first showing, past the lifetime of 1, so a wait left
  // over from that showing would have hidden the object by now.
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(fx->Position().x, moved) << "an earlier use's motion goes on";
  EXPECT_TRUE(fx->ActiveSelf()) << "the first wait fired";
  // Game time: nothing happens while the game stands still.
  engine::Time::TimeScale = 0;
  Seconds(2);
  EXPECT_TRUE(fx->ActiveSelf());
  engine::Time::TimeScale = 1;
  // The new wait had run 0.6 seconds before the pause; with 0.5 more it reaches 1.1 and the object
  // hides. The two seconds at time scale 0 do not count.
  Seconds(0.5f);
  EXPECT_FALSE(fx->ActiveSelf());
}

// With a picture taken, the backdrop shows the frame shrunk by 2^DownRes, then fades in; with no
// blur pass the picture is only shrunk, and the backdrop still comes back.
TEST_F(VisualTest, APopupsBackdropShowsTheNextFrameShrunkAndBlurred) {
  // Frames are drawn only when the blur takes one, as in a headless run.
  engine::RenderSystem::SetDrawEveryFrame(false);
  // Two parts work together here: this one sits on the camera, and the BlurDelay added below sits
  // on the backdrop and shows the picture taken.
  CameraNode()->AddComponent<BlurRenderer_Now>();
  Node* canvas = Node::Create("Canvas");
  canvas->SetLayer(engine::LAYER_UI);
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::Camera;
  Node* back = Node::Create("Blur", canvas);
  back->SetLayer(engine::LAYER_UI);
  auto* rt = back->AddComponent<engine::RectTransform>();
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  auto* image = back->AddComponent<engine::Image>();
  Node* popNode = Node::Create("Popup", canvas);
  popNode->SetLayer(engine::LAYER_UI);
  popNode->AddComponent<engine::RectTransform>()->SetSizeDelta({400, 300});
  popNode->SetActive(false);
  auto* pop = popNode->AddComponent<engine::PopupView>();
  popNode->SetActive(true);
  // The pop-up starts out hidden at once, so that the Show in the loop is a real change for the
  // backdrop to answer.
  pop->Hide(true);
  Step();

  struct Case {
    int iterations, downRes, w, h;
  };
  // The 540x960 screen divided by 2^2 gives 135x240, and by 2^1 gives 270x480. The second case has
  // no iterations, so it covers the way without a blur pass.
  for (const Case c : {Case{2, 2, 135, 240}, Case{0, 1, 270, 480}}) {
    SCOPED_TRACE("iterations " + std::to_string(c.iterations));
    back->SetActive(false);
    auto* blur = back->AddComponent<BlurDelay>();
    blur->Iterations = c.iterations;
    blur->DownRes = c.downRes;
    blur->view = pop;
    // Showing the backdrop comes after its settings and its view are in place, as enabling is when
    // the component starts to work with them.
    back->SetActive(true);
    EXPECT_FALSE(image->Enabled()) << "hidden until a pop-up asks";
    pop->Show();
    EXPECT_FALSE(image->Enabled()) << "kept out of its own picture";
    // One frame is enough for the whole exchange: the screen is drawn without the backdrop, the
    // picture is taken, and the image is back with it at the start of its fade.
    Step();
    ASSERT_TRUE(image->Enabled());
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(image->GetSprite()->rect.w, c.w);
    EXPECT_EQ(image->GetSprite()->rect.h, c.h);
    EXPECT_LT(image->GetColor().a, 1) << "fading in";
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(image->GetColor().a, 1);
    pop->Hide();
    Seconds(0.5f);
    EXPECT_FALSE(image->Enabled()) << "gone with its pop-up";
    // Taken off so that the next case does not have two of them driving the same image; the frame
    // after it lets the removal finish.
    engine::Component::Destroy(blur);
    Step();
  }
}

TEST_F(VisualTest, MoveXLoopWrapsBetweenItsBounds) {
  struct Case {
    float speed;
    float jumpFrom, jumpTo;  // the bound it reaches and the one it lands on
  };
  // From 0 at speed 2 the bound 5 is reached after 2.5 seconds and, ten units on, again after 7.5.
  // At speed -3 the jumps come after about 1.7 and 5 seconds, and a third would need 8.3. Both
  // cases therefore jump twice in eight seconds.
  for (const Case c : {Case{2, 5, -5}, Case{-3, -5, 5}}) {
    SCOPED_TRACE("speed " + std::to_string(c.speed));
    Node* n = Node::Create("Cloud");
    auto* m = n->AddComponent<MoveXLoop>();
    m->speed = c.speed;
    m->minX = -5;
    m->maxX = 5;
    n->SetLocalPosition({0, 7, 0});
    // Eight seconds: it crosses the field, jumps to the far bound, and goes on from there.
    int jumps = 0;
    float prev = 0;
    for (int f = 0; f < 8 * 60; ++f) {
      Step();
      const float x = n->LocalPosition().x;
      ASSERT_GE(x, -5);
      ASSERT_LE(x, 5);
      // An ordinary frame moves by 1/30 or 1/20 of a unit and a jump by about ten, so anything
      // over 1 is a jump.
      if (std::abs(x - prev) > 1) {
        ++jumps;
        EXPECT_FLOAT_EQ(x, c.jumpTo);
        // The last place before the jump is within one frame's travel of the bound, so the object
        // neither turns back early nor lingers.
        EXPECT_NEAR(prev, c.jumpFrom, std::abs(c.speed) / 60 + 1e-3f);
      } else {
        EXPECT_NEAR(x - prev, c.speed / 60, 1e-4f);
      }
      prev = x;
    }
    EXPECT_EQ(jumps, 2);
    // Just x is driven; the authored height stays.
    EXPECT_FLOAT_EQ(n->LocalPosition().y, 7);
    Node::Destroy(n);
  }
}

TEST_F(VisualTest, ScreenRatioKeepsTheAuthoredWidthOnTallerScreens) {
  struct Case {
    int w, h;
    float size;
  };
  // On a taller screen the size grows by its ratio over 16:9: 2340/1080 is 19.5/9, so 5 becomes 5
  // * 19.5 / 16 = 6.09. On a wider one, 1920x1080, it stays at 5, as less height would otherwise
  // be shown.
  for (const Case c : {Case{1080, 1920, 5}, Case{1080, 2340, 5 * 19.5f / 16}, Case{1920, 1080, 5}, Case{540, 960, 5}})
    EXPECT_NEAR(ScreenRatio::SizeFor(5, c.w, c.h), c.size, 1e-4f) << c.w << "x" << c.h;
  // On the camera: the 9:16 test screen leaves it alone.
  Node* cam = CameraNode();
  cam->SetActive(false);
  cam->AddComponent<ScreenRatio>()->size169 = 4;
  cam->GetComponent<engine::Camera>()->orthographicSize = 4;
  cam->SetActive(true);
  EXPECT_FLOAT_EQ(cam->GetComponent<engine::Camera>()->orthographicSize, 4);
}

TEST_F(VisualTest, SoundAutoPlayPlaysAsOftenAsItsLoopSays) {
  struct Case {
    bool loop;
    int loopTime;
    int plays;  // after ten seconds
  };
  // loopTime is the total number of plays, the first included, and counts only with loop set; 0
  // means no limit. With a delay of 0.5 and a pause of 2 seconds, the unlimited case plays at
  // about 0.5, 2.5, 4.5, 6.5 and 8.5 seconds.
  for (const Case c : {Case{true, 3, 3}, Case{false, 3, 1}, Case{true, 1, 1}, Case{true, 0, 5}}) {
    SCOPED_TRACE(std::string(c.loop ? "loop " : "once ") + std::to_string(c.loopTime));
    Node* n = Node::Create("Ambient");
    n->SetActive(false);
    auto* s = n->AddComponent<SoundAutoPlay>();
    s->sound = engine::AssetDatabase::Find<engine::SoundData>("UI/Click");
    ASSERT_NE(s->sound, nullptr);
    s->delay = 0.5f;
    s->loop = c.loop;
    // The pause is drawn between these two; setting them equal takes chance out of the count.
    s->loopMin = s->loopMax = 2;
    s->loopTime = c.loopTime;
    n->SetActive(true);
    int plays = 0;
    std::shared_ptr<engine::SoundController> last;
    // 580 frames, about 9.7 seconds: well after the fifth play and well before a sixth at 10.5.
    for (int f = 0; f < 9 * 60 + 40; ++f) {
      Step();
      // Each play leaves a new controller in saveSound, so a changed pointer counts as one play.
      // Holding the old one in `last` keeps it alive, so a new controller can't turn up at the
      // same address and be missed.
      if (s->saveSound != last) ++plays, last = s->saveSound;
    }
    EXPECT_EQ(plays, c.plays);
    // Gone at once, so that no sound of this case starts during the next.
    Node::DestroyImmediate(n);
  }
  // Hidden with soundKill, the sound still playing stops.
  Node* n = Node::Create("Ambient");
  n->SetActive(false);
  auto* s = n->AddComponent<SoundAutoPlay>();
  s->sound = engine::AssetDatabase::Find<engine::SoundData>("Music/Menu");
  s->soundKill = true;
  n->SetActive(true);
  Step(2);
  ASSERT_TRUE(s->saveSound && s->saveSound->IsPlaying());
  n->SetActive(false);
  // Checked without a frame in between: hiding itself stops the sound. The controller stays in
  // saveSound afterwards and can still be asked.
  EXPECT_FALSE(s->saveSound->IsPlaying());
}

TEST_F(VisualTest, SoundAutoPlayHiddenBeforeItsDelayStaysSilentAndStartsAfreshWhenShown) {
  // A pooled effect goes back to the pool before its sound was due.
  Node* n = Node::Create("Effect");
  n->SetActive(false);
  auto* s = n->AddComponent<SoundAutoPlay>();
  s->sound = engine::AssetDatabase::Find<engine::SoundData>("UI/Click");
  s->delay = 0.5f;
  n->SetActive(true);
  Seconds(0.25f);
  n->SetActive(false);
  Seconds(2);
  EXPECT_EQ(s->saveSound, nullptr) << "a hidden object is never heard";
  n->SetActive(true);
  // Shown for 0.25 seconds twice, which adds up to the delay of 0.5. Silence here means that the
  // time before hiding is not carried over.
  Seconds(0.25f);
  EXPECT_EQ(s->saveSound, nullptr) << "the delay starts again when shown";
  Seconds(0.5f);
  ASSERT_NE(s->saveSound, nullptr);
  const auto first = s->saveSound;
  // A start left waiting from the first showing would have put another controller here by now.
  Seconds(2);
  EXPECT_EQ(s->saveSound, first) << "one play, not one for each time it was shown";
  Node::DestroyImmediate(n);
}

TEST_F(VisualTest, ScreenAnchorsPinToTheScreen) {
  Node* cam = CameraNode();
  GameData::mainCamera = cam->GetComponent<engine::Camera>();
  // SpriteSite: once, after the first frame, then it is off.
  struct Case {
    SpriteAnchor anchor;
    float x, y;  // world point (the camera shows 5 units up and down, 2.8125 across)
  };
  for (const Case c : {Case{SpriteAnchor::BottomLeft, -2.8125f, -5}, Case{SpriteAnchor::Top, 0, 5},
                       Case{SpriteAnchor::Right, 2.8125f, 0}, Case{SpriteAnchor::TopLeft, -2.8125f, 5}}) {
    Node* n = Node::Create("Sprite");
    // Starts off the screen, at a depth of its own: x and y must be replaced by the anchor's
    // point, while z stays 3.
    n->SetPosition({9, 9, 3});
    auto* site = n->AddComponent<SpriteSite>();
    site->anchor = c.anchor;
    Step();
    EXPECT_NEAR(n->Position().x, c.x, 1e-3f) << int(c.anchor);
    EXPECT_NEAR(n->Position().y, c.y, 1e-3f) << int(c.anchor);
    EXPECT_FLOAT_EQ(n->Position().z, 3);
    EXPECT_FALSE(site->Enabled());
    // Moved away by hand and left there for a frame: the component has switched itself off after
    // its one placing and does not pull the object back.
    n->SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(n->Position().x, 0) << "once per showing";
  }
  // FixationFull: upright, unscaled, pinned by anchor.
  Node* parent = Node::Create("Parent");
  parent->SetPosition({1, 2, 0});
  Node* holder = Node::Create("Holder", parent);
  holder->SetActive(false);
  // An uneven scale and a turn on the holder, which the parts have to cancel out: 1/2 and 1/4 as
  // local scale, and no rotation in the world.
  holder->SetLocalScale({2, 4, 1});
  holder->SetLocalRotation(30);
  auto* fix = holder->AddComponent<FixationFull>();
  std::vector<Node*> parts;
  // The min anchor decides where a part goes: (0, 0) to the holder's place, (0, 1) and (1, 1) to
  // the upper corners of the screen. The fourth, in the middle, has no corner of its own.
  for (engine::Vec2 a : {engine::Vec2{0, 0}, engine::Vec2{0, 1}, engine::Vec2{1, 1}, engine::Vec2{0.5f, 0.5f}}) {
    Node* p = Node::Create("Part", holder);
    auto* rt = p->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin(a);
    p->SetLocalPosition({0.25f, 0.25f, 0});
    fix->fixList.push_back(rt);
    parts.push_back(p);
  }
  // Shown once the list is filled, so that the component finds all four parts.
  holder->SetActive(true);
  Step();
  EXPECT_EQ(fix->count, 4);
  for (Node* p : parts) {
    EXPECT_NEAR(p->Rotation(), 0, 1e-3f);
    EXPECT_FLOAT_EQ(p->LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(p->LocalScale().y, 0.25f);
  }
  // (1, 2) is where both the parent and the holder stand, so the part's own offset of 0.25 is
  // gone.
  EXPECT_NEAR(parts[0]->Position().x, 1, 1e-4f);
  EXPECT_NEAR(parts[0]->Position().y, 2, 1e-4f);
  EXPECT_NEAR(parts[1]->Position().x, -2.8125f, 1e-3f);
  EXPECT_NEAR(parts[1]->Position().y, 5, 1e-3f);
  EXPECT_NEAR(parts[2]->Position().x, 2.8125f, 1e-3f);
  EXPECT_NEAR(parts[2]->Position().y, 5, 1e-3f);
  EXPECT_FALSE(std::abs(parts[3]->Position().y - 5) < 1e-3f) << "another anchor is not moved";
}

TEST_F(VisualTest, WiggleFollowsLayeredNoise) {
  // One layer: x = amplitude x (2 P(t / (1 - f) / 10, 0.5) - 1).
  for (float t : {0.0f, 0.37f, 2.5f}) {
    const engine::Vec2 one = Wiggle::Shake2D(3, 0.98f, 1, 0.2f, t);
    const float e = t / (1 - 0.98f) / 10;
    EXPECT_NEAR(one.x, 3 * (2 * engine::PerlinNoise(e, 0.5f) - 1), 1e-4f);
    // The same two noise coordinates the other way round, so that y does not simply copy x.
    EXPECT_NEAR(one.y, 3 * (2 * engine::PerlinNoise(0.5f, e) - 1), 1e-4f);
  }
  // Two layers: the second weighs `hold` as much, at twenty times the frequency.
  const float t = 1.3f, e0 = t / 0.02f / 10, e1 = t / (1 - 19.6f) / 10;
  // For the second layer 0.98 * 20 = 19.6 goes into the same formula, so its divisor is 1 - 19.6 =
  // -18.6: at t = 1.3 the first layer reads the noise at 6.5 and the second at about -0.007.
  const engine::Vec2 two = Wiggle::Shake2D(1, 0.98f, 2, 0.2f, t);
  // The sum is divided by the weights, 1 + 0.2, so that more layers do not widen the swing beyond
  // the amplitude.
  EXPECT_NEAR(two.x, ((2 * engine::PerlinNoise(e0, 0.5f) - 1) + 0.2f * (2 * engine::PerlinNoise(e1, 0.5f) - 1)) / 1.2f,
              1e-4f);
  // The noise is smooth and stays within its range; whole numbers sit at the middle.
  EXPECT_FLOAT_EQ(engine::PerlinNoise(3, 4), 0.5f);
  // Walks the noise in steps of 0.01 and keeps the largest change between neighbours; a break at a
  // cell border would show as a large one.
  float prev = engine::PerlinNoise(0.01f, 0.5f), worst = 0;
  for (int i = 2; i < 2000; ++i) {
    const float v = engine::PerlinNoise(i * 0.01f, 0.5f);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 1);
    worst = std::max(worst, std::abs(v - prev));
    prev = v;
  }
  EXPECT_LT(worst, 0.05f);
  // On an object: its local position, z at 0, every frame.
  Node* n = Node::Create("Hover");
  n->AddComponent<Wiggle>();
  Seconds(1);
  // The component is left at its defaults, which match these numbers, and takes its time from the
  // engine's clock, so the place expected is worked out from the same clock after the last frame.
  const engine::Vec2 want = Wiggle::Shake2D(1, 0.98f, 2, 0.2f, float(engine::Time::TimeSinceStart));
  EXPECT_NEAR(n->LocalPosition().x, want.x, 1e-4f);
  EXPECT_NEAR(n->LocalPosition().y, want.y, 1e-4f);
}

TEST_F(VisualTest, RandomTransformScrollResetAndTheSkeletonDriver) {
  engine::Random::Seed(5);
  for (int i = 0; i < 20; ++i) {
    Node* n = Node::Create("Star");
    // The place is drawn at the moment of showing, so the bounds are set while the object is
    // hidden, and the result is read without a frame.
    n->SetActive(false);
    auto* r = n->AddComponent<RandomTransform>();
    r->posMin = {-1, 2, 0};
    r->posMax = {1, 3, 0};
    n->SetActive(true);
    const Vec3 p = n->LocalPosition();
    EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= 2 && p.y <= 3 && p.z == 0) << p.x << ", " << p.y;
  }

  // The driving animator's state starts the skeleton's own at its speed times the global speed.
  auto* clip = new engine::AnimationClip();
  clip->Name = "Wave";
  clip->length = 1;
  // The database takes ownership; `clip` stays usable as a plain pointer as long as the database
  // keeps it, which is until the suite is torn down.
  engine::AssetDatabase::Add(std::unique_ptr<engine::Asset>(clip));
  auto* body = new engine::AnimatorController();
  body->Name = "Body";
  body->states = {"Idle", "Wave"};
  // Clips go with states by position: "Idle" has none, "Wave" has the clip added above.
  body->clips = {nullptr, clip};
  engine::AssetDatabase::Add(std::unique_ptr<engine::Asset>(body));
  auto* panel = new engine::AnimatorController();
  panel->Name = "Panel";
  panel->states = {"Hidden", "ShowText"};
  panel->speeds = {1, 2};
  engine::AssetDatabase::Add(std::unique_ptr<engine::Asset>(panel));
  Node* guide = Node::Create("Guide");
  guide->SetActive(false);
  guide->AddComponent<engine::Animator>()->controller = panel;
  auto* driver = guide->AddComponent<AnimatorToSkeleton>();
  driver->state = "ShowText";
  driver->animation = "Wave";
  driver->loop = true;
  Node* mascot = Node::Create("Mascot", guide);
  auto* skeleton = mascot->AddComponent<engine::Animator>();
  skeleton->controller = body;
  guide->SetActive(true);
  // Changed after the guide is shown but before the state starts, so the speed has to be worked
  // out when the animation is started.
  PlayerData::globalSpeed = 1.5f;
  Step();
  EXPECT_EQ(skeleton->CurrentState(), "Idle");
  // The skeleton follows within this call, no frame needed. Its speed is the state's 2 times the
  // global 1.5, which makes 3.
  guide->GetComponent<engine::Animator>()->Play("ShowText");
  EXPECT_EQ(skeleton->CurrentState(), "Wave");
  EXPECT_FLOAT_EQ(skeleton->speed, 3);
  // Half a second at speed 3 is 1.5 seconds of a clip that lasts 1, so it has passed its end and
  // gone round once.
  Seconds(0.5f);
  EXPECT_LT(skeleton->StateTime(), 0.5f) << "looping, it started over after its length";

  // A scroll view back at the top whenever it is shown.
  Node* view = Node::Create("Scroll");
  view->SetActive(false);
  view->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 100});
  Node* content = Node::Create("Content", view);
  auto* crt = content->AddComponent<engine::RectTransform>();
  // Ten times the height of the view, so there is something to scroll and the position has a
  // meaning.
  crt->SetSizeDelta({100, 1000});
  auto* scroll = view->AddComponent<engine::ScrollView>();
  scroll->content = crt;
  view->AddComponent<ScrollReset>();
  view->SetActive(true);
  // 0 is the bottom and 1 the top. Scrolled down first, since a view still at the top would pass
  // without any reset.
  scroll->SetVerticalNormalizedPosition(0);
  view->SetActive(false);
  view->SetActive(true);
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 1, 1e-4f);
}

}  // namespace
