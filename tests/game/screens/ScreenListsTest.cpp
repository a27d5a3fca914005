// The scrolling lists of the screens opened from the overlay's row, as a finger drags them.
#include "ScreensFixture.h"
#include "engine/input/Input.h"
#include "src/app/UiDriver.h"

namespace {

struct ListCase {
  const char* name;
  const char* button;    // the overlay's button that opens the screen
  const char* viewport;  // the list's viewport
  const char* tab;       // a tab of the screen with a list longer than the view, or none
};

class ScreenListsTest : public ScreensTest, public ::testing::WithParamInterface<ListCase> {};

// A drag that starts anywhere in the list, on a row or between rows, moves the list with the
// finger; rows that take no touches of their own must not leave the list deaf.
TEST_P(ScreenListsTest, ADragInTheListScrollsIt) {
  const ListCase& c = GetParam();
  StartAtMenu("SET_L,0\nSET_N,Ann@4821\nGUILD0,1\nDIAMOND,1000\n");
  Seconds(2.5f);
  ASSERT_EQ(UiDriver::Click(std::string("Message/Pieces/Buttons/") + c.button), "");
  Seconds(1.5f);
  if (c.tab) {
    ASSERT_EQ(UiDriver::Click(c.tab), "");
    Seconds(1.5f);
  }
  engine::Node* viewport = Find(c.viewport);
  ASSERT_NE(viewport, nullptr);
  engine::Node* content = viewport->Child(0);
  engine::Vec2 finger;
  ASSERT_TRUE(UiDriver::ScreenCentre(viewport, finger));
  const float before = content->LocalPosition().y;

  // Slowly, and held still before letting go, so the list stops where the finger left it.
  engine::Input::InjectPointerDown(finger);
  Step();
  for (int i = 0; i < 8; ++i) {
    finger.y += 20;
    engine::Input::InjectPointerMove(finger);
    Step(2);
  }
  Step(20);
  engine::Input::InjectPointerUp(finger);
  Step(30);
  EXPECT_GT(content->LocalPosition().y - before, 100.0f) << "the list did not follow the finger";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenListsTest,
                         ::testing::Values(ListCase{"Store", "Store", "Canvas/Store/StoreView/Panel/List/Viewport",
                                                    "Canvas/Store/StoreView/Panel/Tabs/Look"},
                                           ListCase{"Rank", "Rank", "Canvas/Rank/RankView/Panel/List/Viewport", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
