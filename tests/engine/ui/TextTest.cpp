/*
 * Checks text labels on a headless software renderer: when a label renders its texture again, how
 * it is measured, wrapped and shrunk, and what ends up on the screen. Tests set fields on a label
 * and step a frame before they count renders or read pixels; measuring through PreferredSize needs
 * no frame. The 540 by 960 window gives a canvas scale of one half, so 6 canvas units are 3 pixels
 * until a test changes the window. Screen rows count from the bottom.
 */
#include "UiTestKit.h"

#include <functional>

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"

namespace uitest {
namespace {

class TextTest : public UiTest {
 protected:
  // Puts one label in the middle of the canvas; size is its rectangle, which wrapping and best fit
  // work against.
  Text* Label(const std::string& text, Vec2 size = {600, 200}) {
    RectTransform* rt = Rect("Label", {0, 0}, size);
    Text* t = rt->GetNode()->AddComponent<Text>();
    t->SetText(text);
    return t;
  }
};

TEST_F(TextTest, TypewriterRevealsAtItsSpeedWithoutRenderingAgain) {
  Text* label = Label("x");
  auto* typer = label->GetNode()->AddComponent<TextTyper>();
  typer->speed = 10;
  int completed = 0;
  typer->AddCompleteListener([&] { ++completed; });
  App::Step(1);
  const int rendersBefore = label->RenderCount();

  typer->Play("<#FF0000>He</color>llo");  // mark-up is not typed
  // Only the five letters of Hello count, so typing ends at 0.5 s. Frame 5 is 0.083 s and shows
  // none, frame 6 is 0.1 s and shows one, frame 29 is 0.483 s and shows four.
  struct At {
    int frame;
    int visible;
  };
  // 10 characters a second on the 1/60 s clock.
  const At table[] = {{0, 0}, {5, 0}, {6, 1}, {12, 2}, {29, 4}};
  int frame = 0;
  for (const At& at : table) {
    App::Step(at.frame - frame);
    frame = at.frame;
    EXPECT_EQ(typer->VisibleCharacters(), at.visible) << "frame " << at.frame;
    EXPECT_TRUE(typer->IsPlaying());
  }
  App::Step(30 - frame);
  EXPECT_FALSE(typer->IsPlaying());
  EXPECT_EQ(label->maxVisibleCharacters, -1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(label->RenderCount(), rendersBefore + 1) << "one render for the new text, none per letter";

  // Typing goes on in a paused game (real time), unless it follows game time.
  Time::TimeScale = 0;
  typer->Play("abcdef");
  App::Step(12);
  EXPECT_EQ(typer->VisibleCharacters(), 2);
  // Game time stands still at scale 0, so the two letters already shown must neither advance nor
  // be lost.
  typer->unscaledTime = false;
  App::Step(12);
  EXPECT_EQ(typer->VisibleCharacters(), 2);
  typer->Complete();
  EXPECT_EQ(typer->VisibleCharacters(), 6);
  EXPECT_EQ(completed, 2);
}

TEST_F(TextTest, RendersAgainOnlyWhenTextSizeOrColourChanges) {
  Text* label = Label("Score 100");
  Text* tinted = Label("2/<#008080><size=120%>5");
  auto* group = canvasNode->AddComponent<CanvasGroup>();
  App::Step(1);
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool renders;
  };
  // The rows run in order, each on the state the one before it left. The last row doubles the
  // window, and with it the pixel size of the text.
  const Change changes[] = {
      {"nothing", [] {}, false},
      {"the same text again", [&] { label->SetText("Score 100"); }, false},
      {"alpha", [&] { label->SetAlpha(0.3f); }, false},
      {"colour of a plain label (a vertex tint)", [&] { label->SetColor({1, 0, 0, 1}); }, false},
      {"a move and a punch", [&] { label->GetNode()->SetLocalPosition({10, 20, 0}); label->GetNode()->SetLocalScale({1.3f, 1.3f, 1}); }, false},
      {"a fading group", [&] { group->alpha = 0.5f; }, false},
      {"the typewriter's reveal", [&] { label->maxVisibleCharacters = 3; }, false},
      {"a gradient", [&] { label->SetGradient(true); }, false},
      {"the text", [&] { label->SetText("Score 110"); }, true},
      {"the font size", [&] { label->SetFontSize(48); }, true},
      {"the wrap width", [&] { label->GetRectTransform()->SetSizeDelta({300, label->GetRectTransform()->SizeDelta().y}); }, true},
      {"the window (pixel size)", [&] { ASSERT_TRUE(Graphics::InitSoftware(1080, 1920)); }, true},
  };
  for (const Change& c : changes) {
    int before = label->RenderCount();
    c.apply();
    // The second frame would reveal a render that repeats: a change must cost exactly one, not one
    // per frame.
    App::Step(2);
    EXPECT_EQ(label->RenderCount() - before, c.renders ? 1 : 0) << c.what;
  }
  // A label whose mark-up has colours bakes its own colour into the texture.
  int before = tinted->RenderCount();
  // The 5 has its own teal and the 2 takes the label's colour, so one tint over the texture could
  // not colour both rightly; alpha fades both alike and can stay a tint.
  tinted->SetAlpha(0.5f);
  App::Step(1);
  EXPECT_EQ(tinted->RenderCount(), before);
  tinted->SetColor({0, 0, 1, 0.5f});
  App::Step(1);
  EXPECT_EQ(tinted->RenderCount(), before + 1);
}

TEST_F(TextTest, ChineseFallsBackToTheCjkFacePerCharacter) {
  ASSERT_TRUE(Fonts::Ready());
  ASSERT_GE(Fonts::FaceCount(), 2) << "fonts-dejavu-core and fonts-wqy-microhei are needed";
  int latin = Fonts::FaceFor(U'A'), cjk = Fonts::FaceFor(U'中');
  EXPECT_NE(latin, cjk);
  EXPECT_NE(Fonts::FaceFile(latin).find("DejaVu"), std::string::npos);
  EXPECT_NE(Fonts::FaceFile(cjk).find("wqy"), std::string::npos);
  Text* mixed = Label("分数 Score");
  Text* latinOnly = Label("Score");
  Vec2 m = mixed->PreferredSize(), l = latinOnly->PreferredSize();
  // Each Chinese character must add at least 0.8 of the font size beyond Score, which a missing
  // glyph without width would fail.
  EXPECT_GT(m.x, l.x + 2 * mixed->fontSize * 0.8f) << "both Chinese characters take room";
}

TEST_F(TextTest, WrapsWordsAndBreaksLinesInTheRectangle) {
  Text* label = Label("one two three four five six", {260, 400});
  label->fontSize = 40;
  Vec2 wrapped = label->PreferredSize();
  label->wrap = false;
  Vec2 single = label->PreferredSize();
  EXPECT_LE(wrapped.x, 260.5f);
  EXPECT_GT(wrapped.y, 2.5f * single.y);
  EXPECT_GT(single.x, 260);
  // One real line break and one written as backslash n, which must both break even with wrap off.
  label->SetText("a\nb\\nc");
  Vec2 three = label->PreferredSize();
  EXPECT_NEAR(three.y, 3 * single.y, 2);
  // Chinese breaks between any two characters.
  label->wrap = true;
  label->SetText("一二三四五六七八九十一二三四五六七八九十");
  EXPECT_GT(label->PreferredSize().y, 1.5f * single.y);
}

TEST_F(TextTest, AnOverlongLineIsCutNotRefused) {
  Text* label = Label(std::string(3000, 'W'), {100, 100});
  label->wrap = false;
  label->fontSize = 80;
  App::Step(1);
  Vec2 size = label->PreferredSize();
  // PreferredSize is in canvas units and the limit in pixels, hence the factor. The lower bound
  // proves that the line is cut near the limit rather than dropped.
  EXPECT_LE(size.x * canvas->ScaleFactor(), 8192.5f);
  EXPECT_GT(size.x * canvas->ScaleFactor(), 8000);
}

// Where the rightmost painted pixel of the screen's rows [y0, y1) is (screen x), -1 when none.
int RightmostPainted(int y0, int y1) {
  SDL_Surface* s = Graphics::Capture();
  int right = -1;
  // Surface rows run from the top and screen rows from the bottom: for a height of 960, y0 0 and
  // y1 10 give rows 950 to 959.
  for (int y = Graphics::Height() - y1; y < Graphics::Height() - y0; ++y)
    for (int x = 0; x < s->w; ++x) {
      const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
      if (p[0] + p[1] + p[2] > 150) right = std::max(right, x);
    }
  SDL_FreeSurface(s);
  return right;
}

TEST_F(TextTest, TheTypewriterShowsWholeLettersAndNothingPastThem) {
  // Glyphs are drawn where the layout put them, so a reveal cuts the texture between two letters.
  for (const char* words : {"Play 2 Classic runs, strike 30 climbers", "Wfj rrr."}) {
    Text* label = Label(words, {1000, 100});
    label->fontSize = 32;
    label->alignment = Text::Align::MiddleLeft;
    label->wrap = false;
    const int n = label->CharacterCount();
    for (int shown = 1; shown <= n; ++shown) {
      if (words[shown - 1] == ' ') continue;  // the ink ends before a space's advance
      label->maxVisibleCharacters = shown;
      App::Step(1);
      // The caret before and after the last shown letter bound it: ink must not pass the second by
      // more than a pixel and must reach at least the first.
      engine::Rect caret = label->CaretRect(shown), before = label->CaretRect(shown - 1);
      Vec2 end = Screen({caret.x, caret.y}), top = Screen({caret.x, caret.y + caret.h});
      int right = RightmostPainted(int(end.y), int(top.y));
      EXPECT_LE(right, int(end.x) + 1) << words << ": " << shown << " letters shown paint past their end";
      EXPECT_GE(right, int(Screen({before.x, 0}).x)) << words << ": letter " << shown << " is missing";
    }
    // Off, so that its ink is not counted with the next label's.
    label->GetNode()->SetActive(false);
  }
}

TEST_F(TextTest, OutlineAndShadowAreBakedAroundTheGlyphs) {
  Text* label = Label("\u2588", {400, 400});  // a full block
  label->fontSize = 200;
  label->SetColor(Color::White());
  label->outlineColor = {1, 0, 0, 1};
  label->outlineWidth = 6;   // 3 pixels at this canvas scale
  label->shadowColor = {0, 0, 1, 1};
  label->shadowOffset = {0, -10};  // 5 pixels below
  App::Step(1);
  // Down the middle column: the white glyph, then the red outline, then the blue shadow below it.
  const int x = 270;
  int bottom = -1;
  // White is the only one of the three colours with green, so from the centre down the run ends
  // where the outline starts.
  for (int y = 480; y >= 0; --y)
    if (Pixel({float(x), float(y)}).g > 200) bottom = y;
    else break;
  ASSERT_GT(bottom, 0);
  // The outline covers 3 pixels below the glyph. The shadow falls 5 lower and takes the outline
  // along, so it reaches 8: 2 is red, 6 is blue and 12 is clear.
  Rgb outline = Pixel({float(x), float(bottom - 2)}), shadow = Pixel({float(x), float(bottom - 6)});
  Rgb past = Pixel({float(x), float(bottom - 12)});
  EXPECT_GT(outline.r, 200) << "outline below the glyph";
  EXPECT_LT(outline.b, 60);
  EXPECT_GT(shadow.b, 200) << "shadow below the outline";
  EXPECT_LT(past.r + past.g + past.b, 30) << "nothing past the shadow";
  EXPECT_TRUE(label->HasOutline() && label->HasShadow());
  const int renders = label->RenderCount();
  label->SetAlpha(0.5f);
  App::Step(1);
  EXPECT_EQ(label->RenderCount(), renders) << "a fade does not render again";
  label->SetColor({1, 1, 0, 1});
  App::Step(1);
  EXPECT_EQ(label->RenderCount(), renders + 1) << "a new colour is baked in again";
}

TEST_F(TextTest, BestFitShrinksTheSizeUntilTheTextFits) {
  Text* label = Label("Watch for free", {200, 60});
  label->wrap = false;
  label->fontSize = 60;
  EXPECT_GT(label->PreferredSize().x, 200) << "too wide at its size";
  label->bestFit = true;
  EXPECT_LE(label->PreferredSize().x, 201);
  EXPECT_LT(label->DrawnFontSize(), 60);
  EXPECT_GT(label->DrawnFontSize(), 20);
  label->GetNode()->GetComponent<RectTransform>()->SetSizeDelta({900, 100});
  EXPECT_EQ(label->DrawnFontSize(), 60) << "room enough: the authored size";
  // Nothing fits in a width of 10, so the shrinking must stop at minFontSize.
  label->GetNode()->GetComponent<RectTransform>()->SetSizeDelta({10, 100});
  label->minFontSize = 24;
  EXPECT_EQ(label->DrawnFontSize(), 24) << "never below the smallest size";
}

TEST_F(TextTest, GradientColoursTopAndBottomOfTheGlyphs) {
  Text* label = Label("\u2588", {400, 400});  // a full block
  label->fontSize = 300;
  label->SetGradient(true);
  // The first two colours are the top corners, the last two the bottom ones.
  label->SetGradient({1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1});
  App::Step(1);
  // Walk down the middle column of the screen and find the painted run.
  int top = -1, bottom = -1;
  for (int y = 959; y >= 0; --y) {
    Rgb p = Pixel({270, float(y)});
    if (p.r + p.b > 60) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  ASSERT_GT(top - bottom, 40);
  Rgb high = Pixel({270, float(top - 3)}), low = Pixel({270, float(bottom + 3)});
  EXPECT_GT(high.r, high.b);
  EXPECT_GT(low.b, low.r);
}

}  // namespace
}  // namespace uitest
