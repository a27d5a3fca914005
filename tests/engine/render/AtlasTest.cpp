/*
 * Loads small atlases from a scratch folder and checks the sprites they give, the errors that
 * broken ones raise and the pixels that get drawn. An atlas is a JSON file naming a picture and
 * its frames, and loading it puts one Sprite per frame into the AssetDatabase. Load and LoadAll
 * work in one go; BeginLoadAll registers the sprites and leaves the pictures to FinishLoading,
 * with an optional Prefetch before both. The fixture provides a 64x64 software drawing surface,
 * which some tests shut down first to load without one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "RenderTestUtil.h"
#include "engine/render/Atlas.h"
#include "engine/render/PixelFile.h"

using namespace engine;

namespace {

class AtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::Clear();
    ASSERT_TRUE(Graphics::InitSoftware(64, 64));
    // The 16x8 size matters: the frame checks and their messages below are measured against it.
    rendertest::WritePng(dir + "/a.png", 16, 8, [](int, int) { return 0xFFFFFFFFu; });
  }
  void TearDown() override {
    // Sprites hold textures, and SDL textures belong to their renderer, so the sprites go before
    // the drawing surface does.
    AssetDatabase::Clear();
    Graphics::Shutdown();
  }
  // Writing a name again replaces the earlier file, which is how the tests feed one atlas after
  // another through a.json. The full path is returned for Atlases::Load.
  std::string Write(const std::string& name, const std::string& json) {
    std::string path = dir + "/" + name;
    rendertest::WriteFile(path, json);
    return path;
  }
  testsupport::TempDir tmp{"render_atlases"};
  std::string dir = tmp.String();
};

TEST_F(AtlasTest, FramesBecomeSpritesByName) {
  Write("a.json", R"({ "image": "a.png", "pixelsPerUnit": 200, "frames": {
      "图标_钻石": {"x": 0, "y": 0, "w": 10, "h": 8, "pivot": [0.25, 0.75]},
      "bar":     {"x": 10, "y": 2, "w": 6, "h": 6, "border": [1, 2, 3, 4]} } })");
  // The count is of sprites, not files: one atlas with two frames gives 2.
  EXPECT_EQ(Atlases::LoadAll(dir), 2);
  Sprite* icon = AssetDatabase::Find<Sprite>("图标_钻石");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->rect.w, 10);
  EXPECT_EQ(icon->rect.h, 8);
  EXPECT_EQ(icon->pivot, (Vec2{0.25f, 0.75f}));
  EXPECT_FLOAT_EQ(icon->pixelsPerUnit, 200);
  // Ten pixels at 200 pixels per unit make 0.05 units.
  EXPECT_FLOAT_EQ(icon->SizeInUnits().x, 0.05f);
  EXPECT_FALSE(icon->HasBorder());
  EXPECT_EQ(icon->atlasWidth, 16);
  EXPECT_EQ(icon->atlasHeight, 8);
  ASSERT_NE(icon->texture, nullptr);
  Sprite* bar = AssetDatabase::Find<Sprite>("bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->rect.x, 10);
  EXPECT_EQ(bar->rect.y, 2);
  // "bar" gives no pivot and gets the centre.
  EXPECT_EQ(bar->pivot, (Vec2{0.5f, 0.5f}));
  EXPECT_TRUE(bar->HasBorder());
  // The border runs left, bottom, right, top, so index 1 is the bottom and index 3 the top.
  EXPECT_EQ(bar->border[1], 2);
  EXPECT_EQ(bar->border[3], 4);
  EXPECT_EQ(bar->texture, icon->texture);  // one texture per atlas
}

TEST_F(AtlasTest, BrokenAtlasesSayWhereAndWhat) {
  struct Case {
    const char* json;
    const char* message;
  };
  // In the cases about size, a frame at x 10 with width 8 ends at 18, past the 16 pixels of the
  // image, and borders of 3 and 2 need 5 pixels in a frame 4 wide. Two values of 1500000000 add up
  // to 3000000000, more than a 32-bit int holds, so each number is checked before any are added.
  const Case cases[] = {
      {R"({ "image": "a.png", "frames": )", "a.json: not valid JSON"},
      {R"([1, 2])", "a.json: expected an object, found an array"},
      {R"({ "frames": {} })", "a.json: image: missing"},
      {R"({ "image": "gone.png", "frames": {} })", "a.json: image: cannot read \"gone.png\""},
      {R"({ "image": "a.png", "pixelsPerUnit": 0, "frames": {} })", "a.json: pixelsPerUnit: must be above 0"},
      {R"({ "image": "a.png", "pixelsPerUnit": "200", "frames": {} })",
       "a.json: pixelsPerUnit: expected a number, found a string"},
      {R"({ "image": "a.png" })", "a.json: frames: missing"},
      {R"({ "image": "a.png", "frames": [] })", "a.json: frames: expected an object of frames, found an array"},
      {R"({ "image": "a.png", "frame": {} })", "a.json: unknown field \"frame\""},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4} } })", "a.json: frame \"f\".h: missing"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": "4"} } })",
       "a.json: frame \"f\".h: expected a number, found a string"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0.5, "y": 0, "w": 4, "h": 4} } })",
       "a.json: frame \"f\".x: expected whole pixels, found 0.5"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 0, "h": 4} } })",
       "a.json: frame \"f\": w and h must be above 0"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 10, "y": 0, "w": 8, "h": 4} } })",
       "a.json: frame \"f\": lies outside the 16x8 image"},
      // Sizes whose sum would overflow, and numbers beyond the int range, never reach arithmetic.
      {R"({ "image": "a.png", "frames": { "f": {"x": 1500000000, "y": 0, "w": 1500000000, "h": 4} } })",
       "a.json: frame \"f\".x: expected pixels within 16777216, found 1500000000"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4e10, "h": 4} } })",
       "a.json: frame \"f\".w: expected pixels within 16777216"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": 4, "border": [1e300, 0, 0, 0]} } })",
       "a.json: frame \"f\".border: expected pixels within 16777216"},
      {R"({ "image": "a.png", "pixelsPerUnit": 1e400, "frames": {} })", "a.json: not valid JSON"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": 4, "pivot": [0.5]} } })",
       "a.json: frame \"f\".pivot: expected [x, y]"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": 4, "border": [1, 1, 1]} } })",
       "a.json: frame \"f\".border: expected [left, bottom, right, top]"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": 4, "border": [3, 0, 2, 0]} } })",
       "a.json: frame \"f\".border: is wider than the frame"},
      {R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": 4, "pivt": [0, 0]} } })",
       "a.json: frame \"f\": unknown field \"pivt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string path = Write("a.json", c.json);
    try {
      Atlases::Load(path);
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      // rfind with position 0 asks whether the text starts with the message, so a case may leave
      // off the end of a long one. The messages open with the bare file name, although Load was
      // given the whole path.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    EXPECT_TRUE(AssetDatabase::All<Sprite>().empty());  // nothing half-loaded
  }
}

// A damaged picture gives one message, with what the decoder said folded into it; nothing of
// the decoder's own reaches the terminal.
TEST_F(AtlasTest, ADamagedPictureGivesOneMessageHoldingTheDecodersWords) {
  // The varied pixels keep the file from compressing to almost nothing, so that its middle byte
  // falls within the image data.
  rendertest::WritePng(dir + "/big.png", 64, 64, [](int x, int y) { return std::uint32_t(x * 977 + y * 131) | 0xFFu; });
  std::string png = testsupport::ReadFile(dir + "/big.png");
  ASSERT_GT(png.size(), 200u);
  // XOR with a value other than 0 changes the byte whatever it was, so the checksum PNG keeps for
  // the chunk no longer fits.
  png[png.size() / 2] ^= 0x55;  // a bit flipped in the middle of the image data
  testsupport::WriteFile(dir + "/cut.png", png);
  std::string path = Write("a.json", R"({ "image": "cut.png", "frames": {} })");
  testing::internal::CaptureStderr();
  try {
    Atlases::Load(path);
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataError::Kind::Invalid);
    EXPECT_EQ(std::string(e.what()).rfind("a.json: image: cannot read \"cut.png\": ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("IDAT"), std::string::npos) << "the decoder names the damaged chunk: " << e.what();
  }
  // Reading the captured text also ends the capture; the failure above and the catch both run on
  // to this point.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AtlasTest, ASpriteNameLoadedTwiceIsAnError) {
  Write("a.json", R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": 4} } })");
  Write("b.json", R"({ "image": "a.png", "frames": { "f": {"x": 4, "y": 0, "w": 4, "h": 4} } })");
  try {
    Atlases::LoadAll(dir);
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    // The blame falls on b.json, so LoadAll has to take the files in name order, whatever order
    // the file system lists them in.
    EXPECT_STREQ(e.what(), "b.json: frame \"f\": a sprite of this name is already loaded");
  }
  // A missing folder is an error, not a load of 0 sprites.
  EXPECT_THROW(Atlases::LoadAll(dir + "/missing"), DataError);
}

std::string ColourPixels();
std::vector<rendertest::Rgb> DrawnColours(Sprite* s);

TEST_F(AtlasTest, WithoutADrawingSurfaceAtlasesAreStillChecked) {
  // TearDown shuts Graphics down once more, so a repeated Shutdown has to be harmless.
  Graphics::Shutdown();
  Write("a.json", R"({ "image": "a.png", "frames": { "f": {"x": 0, "y": 0, "w": 4, "h": 4} } })");
  EXPECT_EQ(Atlases::LoadAll(dir), 1);
  EXPECT_EQ(AssetDatabase::Find<Sprite>("f")->texture, nullptr);
  // A frame 40 wide must be refused with no renderer present, so the picture's size is known
  // without a texture. It is called "g" because "f" is still loaded, and a repeated name would
  // throw as well.
  Write("a.json", R"({ "image": "a.png", "frames": { "g": {"x": 0, "y": 0, "w": 40, "h": 4} } })");
  EXPECT_THROW(Atlases::LoadAll(dir), DataError);
}

// A picture becomes a texture when its sprite is first drawn: loaded before any drawing surface
// exists, the sprite still draws once one comes.
TEST_F(AtlasTest, ASpriteLoadedBeforeTheDrawingSurfaceDrawsOnceItComes) {
  Graphics::Shutdown();
  rendertest::WriteFile(dir + "/c.pix", ColourPixels());
  Write("c.json", R"({ "image": "c.pix", "frames": { "row": {"x": 0, "y": 0, "w": 8, "h": 2} } })");
  // An atlas without frames is valid and adds nothing, so the count below stays at 1.
  rendertest::WriteFile(dir + "/a.json", R"({ "image": "a.png", "frames": {} })");
  EXPECT_EQ(Atlases::LoadAll(dir), 1);
  Sprite* row = AssetDatabase::Find<Sprite>("row");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->texture, nullptr);
  ASSERT_TRUE(Graphics::InitSoftware(64, 64));
  // The same sprite is asked again without another load; it has to find its picture by itself now
  // that a surface exists.
  ASSERT_NE(row->texture, nullptr);
  EXPECT_EQ(DrawnColours(row), (std::vector<rendertest::Rgb>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}));
}

// A pixel file of 8 x 2 pixels: the top row red, green, blue, white twice over, the bottom row
// half-transparent grey.
std::string ColourPixels() {
  std::vector<std::uint8_t> bgra;
  // Each entry is blue, green, red, alpha, so {0, 0, 255, 255} is red.
  const std::uint8_t top[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
  for (int x = 0; x < 8; ++x) bgra.insert(bgra.end(), top[x % 4], top[x % 4] + 4);
  for (int x = 0; x < 8; ++x) bgra.insert(bgra.end(), {128, 128, 128, 128});
  return pixelfile::Encode(bgra.data(), 8, 2);
}

// Each colour of the top row drawn 1:1 on a black screen.
std::vector<rendertest::Rgb> DrawnColours(Sprite* s) {
  SDL_Renderer* r = Graphics::Renderer();
  // Clearing first keeps the colours of an earlier round from passing for freshly drawn ones.
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  // Source and target are the same size, so no scaling can blend neighbouring colours. Four pixels
  // are enough, as the row then repeats.
  const SDL_Rect src{0, 0, 4, 1}, dst{0, 0, 4, 1};
  SDL_RenderCopy(r, s->texture.get(), &src, &dst);
  std::vector<rendertest::Rgb> got;
  for (int x = 0; x < 4; ++x) got.push_back(rendertest::ScreenPixel(x, 0));
  return got;
}

// The pictures decode ahead, for the renderer to come, while the rest of the program loads; the
// sprites draw the same colours whichever format they were decoded for.
TEST_F(AtlasTest, PicturesDecodedAheadForEitherRendererDrawTheSameColours) {
  rendertest::WriteFile(dir + "/c.pix", ColourPixels());
  Write("c.json", R"({ "image": "c.pix", "frames": { "row": {"x": 0, "y": 0, "w": 8, "h": 2} } })");
  const std::vector<rendertest::Rgb> want = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // The two formats hold red and blue in swapped places, so a picture decoded for one and read as
  // the other would come out with those two exchanged.
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    // The second round loads "row" again, which would be refused as a repeated name if the first
    // one were still there.
    AssetDatabase::Clear();
    Atlases::Prefetch(dir, format);
    EXPECT_EQ(Atlases::BeginLoadAll(dir), 1);
    Sprite* row = AssetDatabase::Find<Sprite>("row");
    ASSERT_NE(row, nullptr);
    // The drawing surface exists here, unlike in the test above, so it is the unfinished loading
    // alone that keeps the texture null.
    EXPECT_EQ(row->texture, nullptr) << "no texture before the loading finishes";
    Atlases::FinishLoading();
    ASSERT_NE(row->texture, nullptr);
    EXPECT_EQ(DrawnColours(row), want);
  }
}

// A picture whose header reads well but whose pixels are damaged is found when the loading
// finishes, with the message a damaged picture always gives.
TEST_F(AtlasTest, APictureFoundDamagedAtTheEndStopsTheLoadingWithItsMessage) {
  std::string pix = ColourPixels();
  // The first 20 bytes stay as they are, so the size can still be read and BeginLoadAll succeeds;
  // each byte after them is changed.
  for (size_t i = 20; i < pix.size(); ++i) pix[i] = char(pix[i] ^ 0x33);
  rendertest::WriteFile(dir + "/c.pix", pix);
  Write("c.json", R"({ "image": "c.pix", "frames": { "row": {"x": 0, "y": 0, "w": 8, "h": 2} } })");
  EXPECT_EQ(Atlases::BeginLoadAll(dir), 1);
  try {
    Atlases::FinishLoading();
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    EXPECT_EQ(e.kind(), DataError::Kind::Invalid);
    EXPECT_EQ(std::string(e.what()).rfind("c.json: image: cannot read \"c.pix\": damaged", 0), 0u) << e.what();
  }
  // Frames past the picture's edge are refused from its header alone, before any decoding ends.
  Write("c.json", R"({ "image": "c.pix", "frames": { "wide": {"x": 0, "y": 0, "w": 9, "h": 2} } })");
  AssetDatabase::Clear();
  EXPECT_THROW(Atlases::BeginLoadAll(dir), DataError);
  // c.pix is still the damaged file, so a decode left over from the refused load would throw here
  // and fail the test.
  Atlases::FinishLoading();  // nothing left waiting
}

// The game's own atlases, when present, load cleanly.
TEST_F(AtlasTest, AuthoredAtlasesLoad) {
  std::string art = std::string(POLESTRIKE_ASSETS_DIR) + "/art";
  bool any = false;
  // The folder is tested first because directory_iterator throws on a missing one, and without any
  // atlas the test is to be skipped, not failed.
  if (std::filesystem::is_directory(art))
    for (auto& e : std::filesystem::directory_iterator(art)) any |= e.path().extension() == ".json";
  if (!any) GTEST_SKIP() << "no atlases under " << art;
  int n = 0;
  // The count is assigned inside the macro, so an exception is reported as a failure and leaves n
  // at 0.
  EXPECT_NO_THROW(n = Atlases::LoadAll(art));
  EXPECT_GT(n, 0);
}

}  // namespace
