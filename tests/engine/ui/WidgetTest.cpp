/*
 * Drives the engine's widgets through real frames: a test builds nodes, steps the app, injects
 * pointer, key or text input, then checks values, callbacks, node state or drawn pixels. Points
 * are measured from the canvas centre with y upwards, and Screen turns them into the positions
 * that input and Pixel take. Sixty stepped frames make one second, which is how the tween and
 * shine checks count time. ImageFill runs one pixel check over a table of fill settings, while the
 * CallbackList test needs neither nodes nor frames.
 */
#include "UiTestKit.h"

#include "engine/ui/CallbackList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiShine.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/CanvasGroup.h"

namespace uitest {
namespace {

class WidgetTest : public UiTest {};

TEST_F(WidgetTest, ToggleFlipsOnClickAndTellsOnlyRealChanges) {
  Image* img = Box("Music", {0, 0}, {200, 100});
  Node* check = Node::Create("Check", img->GetNode());
  auto* t = img->GetNode()->AddComponent<Toggle>();
  t->checkmark = check;
  std::vector<bool> seen;
  t->AddValueChanged([&](bool v) { seen.push_back(v); });
  t->SetIsOn(true);  // already on: nothing
  App::Step(1);
  Tap(Screen({0, 0}));
  EXPECT_FALSE(t->IsOn());
  EXPECT_FALSE(check->ActiveSelf());
  // Shows the checkmark without calling the callback. The toggle is on again after it, so the
  // SetIsOn(false) below is a real change.
  t->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(check->ActiveSelf());
  t->SetIsOn(false);
  // One entry comes from the tap and one from the last SetIsOn(false); the two calls that set true
  // left none.
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(WidgetTest, AButtonSinksWhilePressedSpringsPastItsSizeWhenLetGoAndComesBackWhole) {
  Image* img = Box("Play", {0, 0}, {300, 120});
  Node* n = img->GetNode();
  n->AddComponent<Button>();
  n->SetLocalScale({2, 2, 1});  // the bounce works from the scale it finds
  App::Step(1);
  Input::InjectPointerDown(Screen({0, 0}));
  // Eight frames let the sink settle. The node started at 2, so it ends at 2 * PRESS_SCALE, not at
  // PRESS_SCALE itself.
  App::Step(8);
  EXPECT_NEAR(n->LocalScale().x, 2 * Button::PRESS_SCALE, 1e-4);
  Input::InjectPointerUp(Screen({0, 0}));
  float widest = 0;
  // The overshoot may peak on any of these frames, so the largest scale is kept; 2.02 asks for
  // more than one percent beyond the size of 2.
  for (int i = 0; i < 30; ++i) {
    App::Step(1);
    widest = std::max(widest, n->LocalScale().x);
  }
  EXPECT_GT(widest, 2.02f) << "springs past its size";
  EXPECT_NEAR(n->LocalScale().x, 2.0f, 1e-4);
  EXPECT_NEAR(n->LocalScale().y, 2.0f, 1e-4);

  // Hidden while pressed, it comes back at its own size.
  Input::InjectPointerDown(Screen({0, 0}));
  App::Step(3);
  // The node goes inactive with the pointer still down and the release comes while it is hidden,
  // so its scale must be restored without a release on a visible button.
  n->SetActive(false);
  Input::InjectPointerUp(Screen({0, 0}));
  App::Step(30);
  EXPECT_EQ(n->LocalScale(), (Vec3{2, 2, 1}));
  n->SetActive(true);
  App::Step(30);
  EXPECT_EQ(n->LocalScale(), (Vec3{2, 2, 1}));
}

TEST_F(WidgetTest, EveryButtonWithSomethingToDoTellsTheProgramItWasClickedHoldPadsStayQuiet) {
  int clicks = 0;
  Button::OnAnyClick = [&] { ++clicks; };
  Node* play = Box("Play", {-200, 0}, {200, 100})->GetNode();
  auto* playButton = play->AddComponent<Button>();
  int played = 0;
  Subscription sub = playButton->OnClick([&] { ++played; });
  Node* pad = Box("Pad", {200, 0}, {200, 100})->GetNode();
  int held = 0;
  // Only a press handler is added here. The tap runs it, but without a click handler the button
  // stays out of OnAnyClick, so clicks ends at 1 after two taps.
  pad->AddComponent<Button>()->AddPressHandler([&] { ++held; });
  App::Step(1);
  Tap(Screen({-200, 0}));
  Tap(Screen({200, 0}));
  // The hook is static and its lambda holds a reference to a local, so it is cleared before the
  // test returns; a click in a later test would otherwise write to a dead variable.
  Button::OnAnyClick = nullptr;
  EXPECT_EQ(played, 1);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, SliderAndScrollBarFollowThePointer) {
  RectTransform* bar = Rect("Sensitivity", {0, 0}, {800, 60});
  auto* sb = bar->GetNode()->AddComponent<ScrollBar>();
  bar->GetNode()->AddComponent<Image>();
  RectTransform* handle = Rect("Handle", {0, 0}, {0, 0}, bar->GetNode(), {0, 0}, {0.2f, 1});
  sb->handleRect = handle;
  sb->size = 0.2f;
  // The handle takes 0.2 of the bar and has 0.8 left to travel, so a value of 0.5 puts its left
  // edge at 0.5 * 0.8 = 0.4 and its right edge at 0.6.
  sb->SetValue(0.5f);
  EXPECT_NEAR(handle->AnchorMin().x, 0.4f, 1e-5f);
  EXPECT_NEAR(handle->AnchorMax().x, 0.6f, 1e-5f);
  std::vector<float> values;
  sb->AddValueChanged([&](float v) { values.push_back(v); });
  App::Step(1);
  // Press left of the handle: it jumps to centre under the pointer (at 0.2 of the bar).
  Tap(Screen({-240, 0}));
  ASSERT_FALSE(values.empty());
  // The bar spans -400 to 400, so x = -240 lies at 160 / 800 = 0.2. A handle centred there starts
  // at 0.1, and 0.1 of the 0.8 it can travel gives 0.125.
  EXPECT_NEAR(sb->GetValue(), (0.2f - 0.1f) / 0.8f, 1e-3f);
  // Grab the handle and drag it to the right end.
  Vec2 onHandle = Screen({-240, 0});
  Input::InjectPointerDown(onHandle);
  App::Step(1);
  // Ten moves of 100, a frame each, take the pointer from -240 to 760, far past the bar's right
  // end at 400. The value has to stop at 1.
  for (int k = 1; k <= 10; ++k) {
    Input::InjectPointerMove(Screen({-240.0f + 100 * k, 0}));
    App::Step(1);
  }
  Input::InjectPointerUp(Screen({760, 0}));
  App::Step(1);
  EXPECT_NEAR(sb->GetValue(), 1.0f, 1e-4f);
  sb->SetInteractable(false);
  Tap(Screen({-300, 0}));
  EXPECT_NEAR(sb->GetValue(), 1.0f, 1e-4f);

  RectTransform* sr = Rect("Slider", {0, -300}, {1000, 60});
  sr->GetNode()->AddComponent<Image>();
  auto* slider = sr->GetNode()->AddComponent<Slider>();
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  slider->fillRect = Rect("Fill", {0, 0}, {0, 0}, sr->GetNode(), {0, 0}, {1, 1});
  App::Step(1);
  Tap(Screen({240, -300}));  // 74 % along
  // The slider spans -500 to 500, so x = 240 is 740 / 1000 of the way: 7.4 on a range of 0 to 10,
  // made 7 by wholeNumbers. The fill follows the whole value, 0.7 and not 0.74.
  EXPECT_EQ(slider->GetValue(), 7);
  EXPECT_NEAR(slider->fillRect->AnchorMax().x, 0.7f, 1e-5f);
}

TEST_F(WidgetTest, InputFieldTakesTypedTextUpToItsLimit) {
  Image* bg = Box("Name", {0, 0}, {600, 100});
  RectTransform* textRt = Rect("Text", {0, 0}, {580, 90}, bg->GetNode());
  Text* shown = textRt->GetNode()->AddComponent<Text>();
  Node* hint = Node::Create("Placeholder", bg->GetNode());
  auto* field = bg->GetNode()->AddComponent<InputField>();
  field->textComponent = shown;
  field->placeholder = hint;
  field->characterLimit = 12;
  std::vector<std::string> changes, ends;
  // As the first-run screen does: the handler writes a filtered value back into the field.
  field->AddValueChanged([&](const std::string& s) {
    // Recorded before the filtered text is written back, so the first entry is the text as typed,
    // Li@n,g, although the field ends up with Ling.
    changes.push_back(s);
    std::string filtered;
    for (char c : s)
      if (c != '@' && c != ',') filtered += c;
    field->SetText(filtered);
  });
  field->AddEndEdit([&](const std::string& s) { ends.push_back(s); });
  App::Step(1);
  EXPECT_TRUE(hint->ActiveSelf());

  Tap(Screen({0, 0}));
  ASSERT_TRUE(field->IsFocused());
  EXPECT_EQ(EventSystem::CurrentSelected(), field->GetNode());
  Input::InjectText("Li@n,g");
  App::Step(1);
  EXPECT_EQ(field->GetText(), "Ling");
  EXPECT_EQ(shown->GetText(), "Ling");
  EXPECT_FALSE(hint->ActiveSelf());
  Input::InjectText("小龙1234567890");  // over the limit: cut at 12 characters
  App::Step(1);
  // Ling is 4 characters and 小龙 is 2, which leaves room for 6 digits. The limit counts characters,
  // not bytes: each of the two Chinese ones takes 3 bytes in UTF-8.
  EXPECT_EQ(field->GetText(), "Ling小龙123456");
  Input::InjectKey(SDLK_BACKSPACE, true);
  App::Step(1);
  Input::InjectKey(SDLK_BACKSPACE, false);
  App::Step(1);
  EXPECT_EQ(field->GetText(), "Ling小龙12345");
  EXPECT_TRUE(ends.empty());
  // Return gives up the focus and reports the final text once. Typing and Backspace before it have
  // reported no end.
  Input::InjectKey(SDLK_RETURN, true);
  App::Step(1);
  Input::InjectKey(SDLK_RETURN, false);
  App::Step(1);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"Ling小龙12345"}));
  // Typing while not focused goes nowhere; a tap elsewhere ends an edit too.
  Input::InjectText("zz");
  App::Step(1);
  EXPECT_EQ(field->GetText(), "Ling小龙12345");
  Tap(Screen({0, 0}));
  // The field reaches only 50 above its centre, so y = 600 is outside it. This second edit changed
  // no text, yet its end is reported too, making two entries.
  Tap(Screen({0, 600}));
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_EQ(changes.front(), "Li@n,g");
}

// One row of the fill table. The meaning of origin depends on the method: 0 is the left for
// Horizontal, but the bottom for Vertical and Radial360, where 2 is the top.
struct FillCase {
  const char* what;
  Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  bool quadrants[4];  // painted: top-left, top-right, bottom-left, bottom-right
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FillCase's namespace.
// Without it a failing case is printed as raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.what; }

class ImageFill : public UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFill, PaintsTheFilledPart) {
  const FillCase& c = GetParam();
  Image* img = Box("Ratio", {0, 0}, {800, 800});
  img->type = Image::Type::Filled;
  img->fillMethod = c.method;
  img->fillOrigin = c.origin;
  img->fillClockwise = c.clockwise;
  img->SetFillAmount(c.amount);
  App::Step(1);
  // The centres of the four quadrants, in the order of FillCase::quadrants. Each lies 200 away
  // from the borders between quadrants, clear of any soft edge of the fill.
  const Vec2 at[4] = {{-200, 200}, {200, 200}, {-200, -200}, {200, -200}};
  for (int q = 0; q < 4; ++q) {
    Rgb p = Pixel(Screen(at[q]));
    EXPECT_EQ(p.r > 128, c.quadrants[q]) << c.what << ", quadrant " << q;
  }
}

// The partial amounts put the edges of the fill on quadrant borders. A quarter clockwise from the
// top covers the top-right alone; three quarters clockwise from the bottom pass bottom-left,
// top-left and top-right, leaving bottom-right bare.
INSTANTIATE_TEST_SUITE_P(
    Methods, ImageFill,
    ::testing::Values(
        FillCase{"horizontal from the left", Image::FillMethod::Horizontal, 0, true, 0.5f, {true, false, true, false}},
        FillCase{"horizontal from the right", Image::FillMethod::Horizontal, 1, true, 0.5f, {false, true, false, true}},
        FillCase{"vertical from the bottom", Image::FillMethod::Vertical, 0, true, 0.5f, {false, false, true, true}},
        FillCase{"radial from the top, clockwise", Image::FillMethod::Radial360, 2, true, 0.25f, {false, true, false, false}},
        FillCase{"radial from the top, anticlockwise", Image::FillMethod::Radial360, 2, false, 0.25f, {true, false, false, false}},
        FillCase{"radial from the bottom, three quarters", Image::FillMethod::Radial360, 0, true, 0.75f, {true, true, true, false}},
        FillCase{"radial, full", Image::FillMethod::Radial360, 1, true, 1.0f, {true, true, true, true}},
        FillCase{"empty", Image::FillMethod::Radial360, 0, true, 0.0f, {false, false, false, false}}));

TEST_F(WidgetTest, UiTweensAnimateAndBelongToWhatTheyMove) {
  RectTransform* panel = Rect("Task", {820, 720}, {300, 200});
  auto* group = panel->GetNode()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  UiTweens::AnchorPosX(panel, 560, 0.5f).SetEase(Ease::Linear);
  UiTweens::Fade(group, 1, 0.5f).SetEase(Ease::Linear);
  // Fifteen frames are 0.25 s, half of each tween: x has gone half of the 260 from 820 to 560 and
  // stands at 690, and alpha is at 0.5. The y of 720 must not move.
  App::Step(15);
  EXPECT_NEAR(panel->GetAnchoredPosition().x, 690, 1.0f);
  EXPECT_NEAR(panel->GetAnchoredPosition().y, 720, 1e-3f);
  EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
  // Killing the node's tweens stops the slide but not the group's fade.
  EXPECT_EQ(Tweens::Kill(panel->GetNode()), 1);
  App::Step(15);
  EXPECT_NEAR(panel->GetAnchoredPosition().x, 690, 1.0f);
  EXPECT_NEAR(group->alpha, 1.0f, 1e-4f);
}

TEST_F(WidgetTest, ImageShowsAWholeTextureItWasGiven) {
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(shot, nullptr, SDL_MapRGBA(shot->format, 250, 20, 20, 255));
  Image* img = Box("Share", {0, 0}, {300, 300});
  img->SetTexture(Graphics::CreateTexture(shot), 4, 4);
  // Freed before a frame is drawn, so the pixel read below has to come from the texture without
  // the surface.
  SDL_FreeSurface(shot);
  App::Step(1);
  Rgb p = Pixel(Screen({0, 0}));
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 60);
  img->SetTexture(nullptr, 0, 0);
  EXPECT_EQ(img->GetSprite(), nullptr);
}

TEST(CallbackList, ChangesDuringACallTakeEffectOnTheNext) {
  CallbackList<int> list;
  std::vector<std::string> log;
  // Declared ahead of the first callback, which captures it by reference. The second Add fills it
  // in before Invoke runs, so the callback sees the real id.
  int second = 0;
  list.Add([&](int v) {
    log.push_back("a" + std::to_string(v));
    list.Remove(second);
    list.Add([&](int w) { log.push_back("c" + std::to_string(w)); });
  });
  second = list.Add([&](int v) { log.push_back("b" + std::to_string(v)); });
  // The first callback removes the second before its turn, so b1 is never logged, and the one it
  // adds waits for the next call.
  list.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
  log.clear();
  // Now c runs once. The callback removes an id that is already gone, which must do no harm, and
  // adds another c that is not called in this round.
  list.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "c2"}));
}

TEST_F(WidgetTest, InputFieldPastesTheClipboardAndShowsTextBeingComposed) {
  // The clipboard and the input method's events live in SDL's video and event systems; the dummy
  // driver serves them without a display.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // Where SDL cannot start these systems the test is skipped, not failed. SDL counts subsystem
  // starts, so this one is paired with the SDL_QuitSubSystem at the end.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
  Image* bg = Box("Name", {0, 0}, {600, 100});
  Text* shown = Rect("Text", {0, 0}, {580, 90}, bg->GetNode())->GetNode()->AddComponent<Text>();
  auto* field = bg->GetNode()->AddComponent<InputField>();
  field->textComponent = shown;
  App::Step(1);
  field->Focus();

  ASSERT_EQ(SDL_SetClipboardText("Mei\nLing"), 0) << SDL_GetError();
  // Control goes down before V and comes up after it, so that V arrives as the paste shortcut. The
  // line break in the clipboard text is dropped on the way in.
  Input::InjectKey(SDLK_LCTRL, true);
  Input::InjectKey(SDLK_v, true);
  App::Step(1);
  Input::InjectKey(SDLK_v, false);
  Input::InjectKey(SDLK_LCTRL, false);
  App::Step(1);
  EXPECT_EQ(field->GetText(), "MeiLing") << "pasted as one line";

  // Pinyin being composed shows at the caret but is not the field's text until it is committed.
  auto editing = [](const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, text, sizeof(e.edit.text));
    // SDL copies the event into its queue, so the local may go out of scope here. It is read in
    // the next stepped frame.
    SDL_PushEvent(&e);
  };
  editing("xiao");
  App::Step(1);
  EXPECT_EQ(shown->GetText(), "MeiLingxiao");
  EXPECT_EQ(field->GetText(), "MeiLing");
  editing("");
  Input::InjectText("小");
  App::Step(1);
  EXPECT_EQ(field->GetText(), "MeiLing小");
  // The committed character stands where the four composed letters were shown, and the field and
  // its Text agree again.
  EXPECT_EQ(shown->GetText(), "MeiLing小");
  field->EndEdit();
  // Clears what is still queued, so that no event of this test reaches a later one in the same
  // process.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace uitest

namespace uitest {

// A shine sweeps once across its rectangle, left to right, drawn only inside it; with an interval
// it comes again.
TEST_F(WidgetTest, AShineSweepsItsRectangleOnceOrAgainAfterItsInterval) {
  Image* row = Box("Row", {0, 0}, {600, 200});
  // The row has no red, so the red channel tells the white stripe from the background.
  row->color = Color(0, 0, 0.4f, 1);
  auto* shine = Rect("Shine", {0, 0}, {600, 200})->GetNode()->AddComponent<UiShine>();
  shine->color = Color(1, 1, 1, 1);
  shine->duration = 1;
  App::Step(1);
  EXPECT_FALSE(shine->IsPlaying());
  shine->Play();
  App::Step(30);  // half-way: the stripe is at the middle, not at the edges
  EXPECT_NEAR(shine->Progress(), 0.5f, 0.02f);
  EXPECT_GT(Pixel(Screen({0, 0})).r, 200);
  EXPECT_LT(Pixel(Screen({-280, 0})).r, 30);
  // The rectangle ends 100 above its centre, so this point is 20 outside it.
  EXPECT_LT(Pixel(Screen({0, 120})).r, 30) << "nothing above the rectangle";
  // With the 30 frames before, 61 in all: just past the one-second duration.
  App::Step(31);
  EXPECT_FALSE(shine->IsPlaying());
  EXPECT_LT(Pixel(Screen({0, 0})).r, 30);
  // Repeating every two seconds.
  shine->interval = 2;
  shine->Play();
  // At 1.5 s the first sweep is over. Forty frames later, at about 2.2 s, the second is running,
  // so the interval counts from start to start, not from the end of a sweep.
  App::Step(90);
  EXPECT_FALSE(shine->IsPlaying());
  App::Step(40);
  EXPECT_TRUE(shine->IsPlaying());
  shine->Stop();
  App::Step(200);
  EXPECT_FALSE(shine->IsPlaying());
}

}  // namespace uitest
