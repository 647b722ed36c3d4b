// The auto-repeat button as its parent hears it: a short press sends one
// click, the timer's ticks send the repeats and the release then nothing.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "campaign/shell/AutoRepeatButton.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Lets the button's timer run for a while, as a held press would.
void Hold(int ms) {
  const wxLongLong end = wxGetLocalTimeMillis() + ms;
  while (wxGetLocalTimeMillis() < end) {
    nuvtest::PumpRounds(1);
    wxMilliSleep(10);
  }
}

// A frame holding one button, counting the clicks it hears.
class AutoRepeatButton : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    frame = new wxFrame(nullptr, wxID_ANY, "buttons");
    button = new tide::CAutoRepeatButton(frame, 1238, 300, 150, "Up");
    frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
      if (event.GetId() == 1238) ++clicks;
    });
    frame->Show();
  }
  void TearDown() override {
    if (!frame) return;
    frame->Destroy();
    nuvtest::PumpRounds(2);
  }
  wxFrame* frame = nullptr;
  tide::CAutoRepeatButton* button = nullptr;
  int clicks = 0;
};

TEST_F(AutoRepeatButton, AShortPressClicksOnceAndAHeldOneRepeats) {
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
}

// With the real pointer: a double click is two clicks, and the button lets
// the mouse go once the last press ends.
TEST_F(AutoRepeatButton, ADoubleClickClicksTwiceAndFreesTheMouse) {
  nuvtest::PumpRounds(5);
  wxUIActionSimulator user;
  const wxSize size = button->GetSize();
  user.MouseMove(button->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(clicks, 1);
  user.MouseDblClick();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(clicks, 3);
  EXPECT_FALSE(button->HasCapture());
  EXPECT_EQ(wxWindow::GetCapture(), nullptr);
  user.MouseClick();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(wxWindow::GetCapture(), nullptr);
  // Held on the button it repeats; dragged off, the repeats stop, and let go
  // there no click follows.
  Hold(600);  // past the double-click time
  user.MouseDown();
  Hold(700);
  const int held = clicks;
  EXPECT_GE(held, 4 + 2);
  user.MouseMove(button->ClientToScreen(wxPoint(size.x / 2, size.y * 4)));
  nuvtest::PumpRounds(5);
  const int off = clicks;
  Hold(700);
  EXPECT_EQ(clicks, off) << "repeats off the button";
  user.MouseUp();
  Hold(400);
  EXPECT_EQ(clicks, off) << "a click after the release off the button";
  EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

}  // namespace
