// A gamepad as a player holds one: SDL's virtual game controller, plugged into the real program
// (its registration, the shipped menus), taken from the menu into a run without mouse or keys.
#include <SDL2/SDL.h>

#include <cstdlib>

#include "GameFixture.h"
#include "engine/core/Node.h"
#include "engine/input/Gamepads.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiAction.h"
#include "engine/ui/UiFocus.h"
#include "src/core/GameData.h"
#include "src/core/PlayerData.h"
#include "src/progress/SettingData.h"

namespace {

class GamepadTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(engine::Gamepads::Init());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    ASSERT_TRUE(StepUntil([] { return engine::Gamepads::Count() == 1; }, 30)) << "the pad arrives as a plug-in";
  }
  void TearDown() override {
    if (joystick) {
      const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
      SDL_JoystickClose(joystick);
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    StepUntil([] { return engine::Gamepads::Count() == 0; }, 30);
    engine::Gamepads::Shutdown();
    GameTest::TearDown();
  }
  // A press held for a few frames, then let go.
  void Press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joystick, b, 1);
    engine::App::Step(3);
    SDL_JoystickSetVirtualButton(joystick, b, 0);
    engine::App::Step(3);
  }
  void Stick(int x) {
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x));
    engine::App::Step(3);
  }
  // Moves the focus in one direction until `name` has it, at most `presses` times.
  bool FocusTo(SDL_GameControllerButton b, const std::string& name, int presses = 12) {
    for (int i = 0; i < presses && FocusedName() != name; ++i) Press(b);
    return FocusedName() == name;
  }
  // POLESTRIKE_PAD_SHOTS=DIR keeps pictures of the pad's screens there, to look at them.
  static void KeepShot(const std::string& name) {
    const char* keep = std::getenv("POLESTRIKE_PAD_SHOTS");
    if (!keep) return;
    SDL_Surface* shot = engine::Graphics::Capture();
    engine::Graphics::SavePNG(shot, std::string(keep) + "/" + name);
    SDL_FreeSurface(shot);
  }
  static std::string FocusedName() { return engine::UiFocus::Focused() ? engine::UiFocus::Focused()->Name() : "-"; }
  SDL_Joystick* joystick = nullptr;
};

// A first start with nothing but a pad: the language by the focus, then the name from the letter
// grid that comes up under the name field while a pad is plugged in.
TEST_F(GamepadTest, AFirstStartTakesTheNameFromTheLetterGrid) {
  engine::SceneManager::LoadSceneNow(0);
  engine::App::Step(60);
  Press(SDL_CONTROLLER_BUTTON_A);  // shows the focus on the first language
  ASSERT_EQ(FocusedName(), "Language0");
  Press(SDL_CONTROLLER_BUTTON_A);
  engine::App::Step(40);  // the name page fades in

  const std::string grid = "Canvas/FirstRun/Name/Keyboard/Board";
  engine::Node* board = engine::UiAction::FindPath(grid);
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->ActiveInHierarchy()) << "a plugged-in pad brings the letter grid";
  EXPECT_EQ(FocusedName(), "Key0") << "the grid takes the focus: the first press writes a letter";
  auto* done = engine::UiAction::FindPath(grid + "/Done")->GetComponent<engine::Button>();
  EXPECT_FALSE(done->IsInteractable()) << "nothing to confirm yet";

  // M (second row, third key): a capital first, small letters after it.
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_TRUE(FocusTo(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Key12"));
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(FocusTo(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Key14"));  // o
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_A);
  Press(SDL_CONTROLLER_BUTTON_X);  // the pad's X takes the last letter back
  auto* field = engine::UiAction::FindPath("Canvas/FirstRun/Name/Panel/Input")->GetComponent<engine::InputField>();
  EXPECT_EQ(field->GetText(), "Mo");
  KeepShot("name_grid.png");

  // Down to the keys' last row, across to Done, and the name is taken as a typed one would be.
  ASSERT_TRUE(FocusTo(SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Space"));
  ASSERT_TRUE(FocusTo(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Done")) << FocusedName();
  EXPECT_TRUE(done->IsInteractable());
  Press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(SettingData::Setting_Name.substr(0, 3), "Mo@") << SettingData::Setting_Name;
  EXPECT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
}

TEST_F(GamepadTest, ThePadTakesTheMenuIntoARunAndMovesThePlayer) {
  WriteSave("SET_L,0\nSET_N,Mia@1\n");
  engine::SceneManager::LoadSceneNow(0);
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
  engine::App::Step(240);  // the menu's intro

  // The first press shows where the focus is: the menu's first mode.
  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_NE(engine::UiFocus::Focused(), nullptr);
  EXPECT_EQ(engine::UiFocus::Focused()->Name(), "Classic");
  EXPECT_TRUE(engine::UiFocus::Shown());
  KeepShot("pad_menu.png");
  Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_NE(engine::UiFocus::Focused()->Name(), "Classic") << "down goes to what lies below";
  Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(engine::UiFocus::Focused()->Name(), "Classic");

  Press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Game" && GameData::State == GameState::Game; }, 600))
      << ActiveScene() << " " << int(GameData::State) << " " << (engine::UiFocus::Focused() ? engine::UiFocus::Focused()->Name() : "-");
  ASSERT_TRUE(StepUntil([] { return !GameData::IsPause; }, 900)) << "an opening that a pad cannot leave";

  // The stick pushed right and let go: one step to the other side of the middle pole.
  const int before = PlayerData::site;
  Stick(30000);
  Stick(0);
  EXPECT_EQ(PlayerData::site, before == 4 ? 3 : before) << "from the start site 4 the next one right is 3";
  // Start pauses the run (the settings screen over it).
  Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(GameData::IsPause);
  engine::App::Step(150);  // the settings' rows come in one by one
  KeepShot("pad_pause.png");
}

TEST_F(GamepadTest, PullingThePadOutLetsGoOfWhatItHeld) {
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);
  engine::App::Step(2);
  EXPECT_TRUE(engine::Input::GetPadButton(engine::PadButton::X));
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  ASSERT_TRUE(StepUntil([] { return engine::Gamepads::Count() == 0; }, 30));
  EXPECT_FALSE(engine::Input::GetPadButton(engine::PadButton::X)) << "a held dive ends with the pad";
}

}  // namespace
