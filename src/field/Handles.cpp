/*
 * Connects on-screen buttons to the input controller and lets the player move a layout to the
 * other side. The HandleBase handlers look up HandleControl::Instance at the moment of the press,
 * so a press without a controller does nothing and a new controller needs no rewiring. In Handle1,
 * both the toggles and the saved choice read at Start go through ChangeDirection.
 */
#include "src/field/Handles.h"

#include "engine/core/Node.h"
#include "engine/ui/Selectable.h"
#include "src/field/HandleControl.h"
#include "src/progress/SaveManager.h"

namespace {
// The layouts are wired once, to whichever input controller is current when they are pressed.
template <class Fn>
void Wire(engine::Button* b, Fn fn) {
  if (b) b->AddClickHandler([fn] {
      if (HandleControl::Instance) (HandleControl::Instance->*fn)();
    });
}
}  // namespace

void HandleBase::Fields(engine::FieldVisitor& f) {
  f("upButton", upButton);
  f("downButton", downButton);
  f("leftButton", leftButton);
  f("RightButton", RightButton);
}

void HandleBase::Awake() {
  Wire(upButton, &HandleControl::DoUp);
  Wire(leftButton, &HandleControl::DoLeft);
  Wire(RightButton, &HandleControl::DoRight);
  if (downButton) {
    downButton->AddPressHandler([] {
      if (HandleControl::Instance) HandleControl::Instance->ChangeDown();
    });
    downButton->AddReleaseHandler([] {
      if (HandleControl::Instance) HandleControl::Instance->ChangeIdle();
    });
  }
}

void Handle1::Fields(engine::FieldVisitor& f) {
  f("leftButton", leftButton);
  f("rightButton", rightButton);
  f("leftToggle", leftToggle);
  f("rightToggle", rightToggle);
}

void Handle1::Awake() {
  // The toggle shown beside the buttons moves them to the other side.
  if (auto* b = rightToggle ? rightToggle->GetComponent<engine::Button>() : nullptr)
    b->AddClickHandler([this] { ChangeDirection(true); });
  if (auto* b = leftToggle ? leftToggle->GetComponent<engine::Button>() : nullptr)
    b->AddClickHandler([this] { ChangeDirection(false); });
}

void Handle1::Start() {
  // Stays false, with the buttons on the left, unless Load changes it.
  bool saved = false;
  SaveManager::Load(HANDLE1_DIRECTION, saved);
  ChangeDirection(saved);
}

// Shows one button group and the toggle of the opposite side: with b true, rightButton and
// leftToggle. Start comes through here too, so the value just loaded is written back.
void Handle1::ChangeDirection(bool b) {
  direction = b;
  if (leftButton) leftButton->SetActive(!b);
  if (rightToggle) rightToggle->SetActive(!b);
  if (rightButton) rightButton->SetActive(b);
  if (leftToggle) leftToggle->SetActive(b);
  SaveManager::Save(HANDLE1_DIRECTION, b);
}
