// The auto-repeat button as its parent hears it: a short press sends one
// click, the timer's ticks send the repeats and the release then nothing.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "campaign/shell/AutoRepeatButton.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

TEST(AutoRepeatButton, AShortPressClicksOnceAndAHeldOneRepeats) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons");
  auto* button = new tide::CAutoRepeatButton(frame, 1238, 300, 150, "Up");
  int clicks = 0;
  frame->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent& event) {
    if (event.GetId() == 1238) ++clicks;
  });
  frame->Show();
  button->OnPress();
  button->OnRelease();
  EXPECT_EQ(clicks, 1);
  button->OnPress();
  button->OnTick();
  button->OnTick();
  button->SetPointerOnButton(false);
  button->OnTick();  // off the button: nothing
  button->SetPointerOnButton(true);
  button->OnTick();
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(button->RepeatCount(), 3);
  button->OnRelease();
  EXPECT_EQ(clicks, 4);
  button->OnTick();  // after the release a late tick sends nothing
  EXPECT_EQ(clicks, 4);
  frame->Destroy();
  nuvtest::PumpRounds(2);
}

}  // namespace
