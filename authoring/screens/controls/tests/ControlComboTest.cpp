// The screen's drop-down lists on the test display, chosen with the keyboard.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <algorithm>

#include "authoring/screens/controls/ControlCombo.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CControlCombo;

namespace {

// The test first fills and selects by program, where no message may arrive, then shows the frame
// and presses real keys, where each choice must send 1037 with the item's value.
TEST(ControlCombo, ValuesSelectionByValueAndTheKeyboardsChoiceToTheScreen) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "combo", wxPoint(0, 0), wxSize(400, 200));
  wxPanel* screen = new wxPanel(frame);
  // The handler below writes here by reference, so this vector must outlive the panel. The pumping
  // at the end of the test lets the destroyed frame go while the vector still exists.
  std::vector<std::pair<unsigned, std::int32_t>> messages;
  platform::ui::BindMessageRange(*screen, 1037, 1043,
                                 [&](unsigned message, platform::ui::WPARAM w, platform::ui::LPARAM) {
                                   // The parameter arrives as an unsigned WPARAM. Casting it to 32
                                   // signed bits brings back negative values such as -40.
                                   messages.emplace_back(message, static_cast<std::int32_t>(w));
                                   return platform::ui::LRESULT(0);
                                 });
  auto* combo = new CControlCombo(screen, 1007, wxRect(20, 20, 200, 150), 7);
  auto* semiOpen = new CControlCombo(screen, 1006, wxRect(20, 80, 200, 150), 6);
  EXPECT_FALSE(semiOpen->IsShown()) << "hidden until its response is chosen";
  combo->AddItem("Oui", 1);
  combo->AddItem("Non", 2);
  combo->AddItem("Nouveau...", 0);
  // The third argument is the position to insert at. Index 2 pushes "Nouveau..." down to 3, so the
  // values in list order are 1, 2, -40, 0, and each must move together with its text.
  combo->AddItem("   Peut-\xC3\xAAtre", -40, 2);  // before the last item
  ASSERT_EQ(combo->GetCount(), 4u);
  EXPECT_EQ(combo->GetItemValue(2), -40);
  EXPECT_EQ(combo->GetItemValue(3), 0);
  EXPECT_TRUE(combo->SelectByData(2));
  EXPECT_EQ(combo->GetSelection(), 1);
  // A value that no item has returns false and leaves the selection as it was, rather than
  // clearing it.
  EXPECT_FALSE(combo->SelectByData(99));
  EXPECT_EQ(combo->GetSelection(), 1) << "kept";
  EXPECT_TRUE(messages.empty()) << "choosing by program tells nobody";

  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  combo->SetFocus();
  wxUIActionSimulator user;
  // The pointer is put over the combo so that the simulated keys reach it even where the keyboard
  // follows the pointer.
  user.MouseMove(combo->ClientToScreen(wxPoint(5, 5)));
  nuvtest::PumpRounds(10);
  user.KeyDown(WXK_DOWN);
  user.KeyUp(WXK_DOWN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !messages.empty(); }, 2000)) << "Down chooses the next item";
  // The selection stood at index 1 ("Non"), so one Down reaches index 2, whose value is -40. The
  // message carries that value, not the index.
  EXPECT_EQ(messages.back(), (std::pair<unsigned, std::int32_t>{1037, -40}));
  user.KeyDown(WXK_DOWN);
  user.KeyUp(WXK_DOWN);
  // Waiting for exactly two messages also shows that the first Down sent only one.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return messages.size() == 2; }, 2000));
  EXPECT_EQ(messages.back(), (std::pair<unsigned, std::int32_t>{1037, 0})) << "the new-response entry";
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

}  // namespace

// A screen sizes its combo to the element's rectangle: the width is the
// element's, the height never less than the toolkit's for the font, so a
// 20-pixel element still shows its chosen answer whole.
TEST(ControlCombo, KeepsTheToolkitsHeightUnderAShortElement) {
  // The display check comes before any window is made, since none can be created without one.
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "combo", wxPoint(0, 0), wxSize(400, 200));
  wxPanel* screen = new wxPanel(frame);
  auto* combo = new CControlCombo(screen, 1007, wxRect(20, 20, 200, 20), 7);
  combo->AddItem("Retrait\xC3\xA9(e)", 1);
  combo->SelectByData(1);
  // The minimum is read from the toolkit at run time, because it depends on the theme and font of
  // the machine.
  const int toolkit = combo->GetBestSize().y;
  for (const int height : {1, 20, toolkit + 12}) {
    combo->SetSize(wxRect(20, 20, 200, height));
    EXPECT_EQ(combo->GetSize().x, 200) << height;
    EXPECT_EQ(combo->GetSize().y, std::max(height, toolkit)) << height;
  }
  // The loop leaves the combo at its tallest, so the short element's rectangle is set again before
  // the picture is taken.
  combo->SetSize(wxRect(20, 20, 200, 20));
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  nuvtest::PumpRounds(10);
  nuvtest::KeepPicture(*frame, "duvodi-live-combo");
  frame->Destroy();
  nuvtest::PumpRounds(5);
}
