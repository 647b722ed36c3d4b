// The entry field, date and time pickers and gauge of a screen, driven by
// keys and the mouse as the person answering uses them.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <utility>
#include <vector>

#include "authoring/fastentry/FastFinder.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CControlOpen;

namespace {

using EntryMessages = std::vector<std::pair<unsigned, platform::ui::WPARAM>>;

// Holds the frame, the panel that receives the controls' messages, and a record of those messages
// in order of arrival. The handler captures this object's address, so an instance must stay where
// it was built and must not be copied.
struct SEntryScreen {
  wxFrame* frame = nullptr;
  wxPanel* screen = nullptr;
  EntryMessages messages;
  SEntryScreen() {
    frame = new wxFrame(nullptr, wxID_ANY, "entries", wxPoint(0, 0), wxSize(500, 300));
    screen = new wxPanel(frame);
    platform::ui::BindMessageRange(*screen, 1034, 1049,
                                   [this](unsigned message, platform::ui::WPARAM w, platform::ui::LPARAM) {
                                     messages.emplace_back(message, w);
                                     return platform::ui::LRESULT(0);
                                   });
  }
  // Reports failure as a result instead of asserting, so that the calling test can stop itself
  // with ASSERT_TRUE. Controls are created before this call, and keys or clicks are sent after it.
  bool Show() {
    frame->Show();
    if (!nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000)) return false;
    frame->Raise();
    // Without a window manager the keyboard follows the pointer: keep it over the frame.
    wxUIActionSimulator pointer;
    // The point lies near the panel's lower right corner, away from the controls the tests place,
    // so the pointer hovers over none of them.
    pointer.MouseMove(screen->ClientToScreen(wxPoint(480, 280)));
    nuvtest::PumpRounds(10);
    return true;
  }
  ~SEntryScreen() {
    // Destroying a frame is deferred to the event loop. Pumping here, while the messages member is
    // still alive, lets the last events reach a valid handler.
    frame->Destroy();
    nuvtest::PumpRounds(5);
  }
  int Count(unsigned message) const {
    int n = 0;
    // The comparison yields 0 or 1, which is added to the count.
    for (const auto& m : messages) n += m.first == message;
    return n;
  }
};

// Focus may change only after events have run, so this waits for it, and the extra rounds let
// messages sent on leaving or entering a field arrive before a test counts them. A timeout is not
// reported here; it shows up in the caller's checks.
void FocusAndSettle(wxWindow* window) {
  window->SetFocus();
  nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == window; }, 2000);
  nuvtest::PumpRounds(3);
}

// Timer 153 holds back message 1047 while the person types. The test never waits out the second:
// it checks the period and fires the timer by hand, so the result doesn't depend on the machine's
// speed.
TEST(ControlEntry, AFilterEntryReportsOnceOneSecondAfterTheLastKey) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SEntryScreen s;
  auto* filter = new CControlOpen(s.screen, 2, wxRect(10, 10, 200, 24), {}, true, false);
  filter->SetFilterEntry(true);
  auto* other = new CControlOpen(s.screen, 3, wxRect(10, 50, 200, 24), {}, true, false);
  ASSERT_TRUE(s.Show());
  FocusAndSettle(filter);
  EXPECT_GE(s.Count(1036), 1) << "focus told";
  wxUIActionSimulator keys;
  for (char c : {'p', 'a', 'r'}) {
    keys.Char(c);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return filter->Timers().IsRunning(153); }, 2000));
    EXPECT_EQ(filter->Timers().Period(153), 1000u);
    EXPECT_EQ(s.Count(1047), 0) << "not before the delay";
    // Without stopping it here, the timer left running by the previous key would satisfy the next
    // wait, and a key that failed to restart it would go unnoticed.
    filter->Timers().KillTimer(153);  // each key must start it again
  }
  EXPECT_EQ(filter->GetText(), "par");
  keys.Char('i');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return filter->Timers().IsRunning(153); }, 2000));
  // Firing must send the report, stop the timer and clear the modified mark. The cleared mark is
  // what keeps leaving the field from reporting the same text twice.
  filter->Timers().Fire(153);
  EXPECT_EQ(s.Count(1047), 1);
  EXPECT_FALSE(filter->Timers().IsRunning(153));
  EXPECT_FALSE(filter->IsModified());
  // Reported already: leaving the field sends nothing more.
  FocusAndSettle(other);
  EXPECT_EQ(s.Count(1047), 1);
  // An unchanged field sends nothing when left; a changed one once.
  FocusAndSettle(filter);
  FocusAndSettle(other);
  EXPECT_EQ(s.Count(1047), 1);
  // The focus is now in the other field, which was not made a filter entry. It too reports its
  // change with 1047 when left, bringing the total to 2.
  keys.Char('x');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return other->GetText() == "x"; }, 2000));
  FocusAndSettle(filter);
  EXPECT_EQ(s.Count(1047), 2);
}

// Both keys send 1035, told apart by the parameter: 0 for Enter, 1 for Tab. The field is
// multi-line, where a text control could otherwise take Enter as a line break.
TEST(ControlEntry, EnterAndTabGoToTheScreenNotIntoTheText) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SEntryScreen s;
  auto* open = new CControlOpen(s.screen, 4, wxRect(10, 10, 200, 80), {}, false, true);
  // The control's id is 1000 plus the number given to the constructor, here 4.
  EXPECT_EQ(open->GetId(), 1004);
  EXPECT_TRUE(open->IsMultiLine());
  ASSERT_TRUE(s.Show());
  FocusAndSettle(open);
  wxUIActionSimulator keys;
  keys.Char('o');
  keys.Char(WXK_RETURN);
  keys.Char('k');
  keys.Char(WXK_TAB);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return s.Count(1035) == 2; }, 2000));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(open->GetText(), "OK") << "upper case, no line break, no tab";
  EntryMessages seen;
  for (const auto& m : s.messages)
    if (m.first == 1035) seen.push_back(m);
  EXPECT_EQ(seen, (EntryMessages{{1035, 0}, {1035, 1}}));
  // An answer put back is no change of the person's.
  open->SetText("Retour");
  EXPECT_EQ(open->GetText(), "Retour");
}

TEST(ControlEntry, TheFinderCompletesAndBackspaceTakesTheProposalAway) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SEntryScreen s;
  auto* open = new CControlOpen(s.screen, 5, wxRect(10, 10, 200, 24), {}, true, false);
  // The field takes ownership of the finder. Its list becomes usable only once loaded, so the test
  // pumps until then before it types anything to complete.
  open->SetFinder(std::make_unique<duvodi::CFastFinder>(std::vector<std::string>{"Lyon", "Paris", "Pau"}, ""));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return open->GetFinder()->IsLoaded(); }, 2000));
  ASSERT_TRUE(s.Show());
  FocusAndSettle(open);
  wxUIActionSimulator keys;
  keys.Char('l');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return open->GetText() == "lyon"; }, 2000)) << open->GetText();
  long from = 0, to = 0;
  // One letter was typed and three were proposed, so the selection runs from 1 to 4. Typing on
  // would replace the proposal and leave the typed part.
  open->GetSelection(&from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 4);
  // Backspace removes the selected "yon" and the typed "l" together. If it took only the
  // selection, "l" would remain and could be completed again at once.
  keys.Char(WXK_BACK);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return open->GetText().empty(); }, 2000)) << open->GetText();
  keys.Char('p');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return open->GetText() == "paris"; }, 2000)) << open->GetText();
  // Typing "p" proposes the first match and Down moves on to the next one. The completed text
  // keeps the typed lower case, while the chosen entry appears as spelled in the list.
  keys.Char(WXK_DOWN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return open->GetText() == "Pau"; }, 2000)) << open->GetText();
}

// Both pickers go through the same round: no value at first, a value set, then none again. Each is
// checked only for the parts it shows, hour and minute or day and year.
TEST(ControlEntry, PickersAllowNoValueAndTheGaugeRunsFrom0To100) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SEntryScreen s;
  auto* date = new duvodi::CControlDateTime(s.screen, 6, wxRect(10, 10, 160, 28), false);
  auto* time = new duvodi::CControlDateTime(s.screen, 7, wxRect(10, 50, 160, 28), true);
  auto* gauge = new duvodi::CControlGauge(s.screen, 8, wxRect(10, 100, 300, 40), true);
  EXPECT_EQ(date->GetId(), 1006);
  EXPECT_EQ(time->GetId(), 1007);
  EXPECT_EQ(gauge->GetId(), 1008);
  for (auto* picker : {date, time}) {
    EXPECT_FALSE(picker->HasValue()) << picker->IsTime();
    const wxDateTime when(17, wxDateTime::Dec, 2026, 13, 45, 0);
    picker->SetValue(when);
    EXPECT_TRUE(picker->HasValue()) << picker->IsTime();
    if (picker->IsTime()) {
      EXPECT_EQ(picker->GetValue().GetHour(), 13);
      EXPECT_EQ(picker->GetValue().GetMinute(), 45);
    } else {
      EXPECT_EQ(picker->GetValue().GetDay(), 17);
      EXPECT_EQ(picker->GetValue().GetYear(), 2026);
    }
    // An invalid wxDateTime stands for "no value", both when set and when read back, so callers
    // must test for it before using the parts.
    picker->SetValue(wxDateTime());
    EXPECT_FALSE(picker->HasValue()) << picker->IsTime();
    EXPECT_FALSE(picker->GetValue().IsValid()) << picker->IsTime();
  }
  ASSERT_NE(time->GetNoValueBox(), nullptr) << "the time picker has its no-value box";
  // The loop ended by clearing the value, so the time part is disabled here. Ticking the box below
  // must enable it again.
  EXPECT_FALSE(time->GetPicker()->IsEnabled());
  EXPECT_EQ(gauge->GetValue(), 0);
  EXPECT_EQ(gauge->GetMin(), 0);
  EXPECT_EQ(gauge->GetMax(), 100);
  EXPECT_EQ(gauge->GetLineSize(), 10);
  EXPECT_EQ(gauge->GetPageSize(), 10);
  ASSERT_TRUE(s.Show());
  // The person ticks the time's box, then clicks the gauge near its right end.
  wxUIActionSimulator mouse;
  wxCheckBox* box = time->GetNoValueBox();
  mouse.MouseMove(box->ClientToScreen(wxPoint(box->GetSize().x / 2, box->GetSize().y / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return time->HasValue(); }, 2000));
  EXPECT_TRUE(time->GetPicker()->IsEnabled());
  mouse.MouseMove(gauge->ClientToScreen(wxPoint(gauge->GetSize().x * 3 / 4, gauge->GetSize().y / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return s.Count(1035) == 1; }, 2000));
  // The bounds are loose on purpose of the toolkit: a click on the track may jump to the pointer
  // or move by one page of 10.
  EXPECT_GT(gauge->GetValue(), 0);
  EXPECT_LE(gauge->GetValue(), 100);
}

}  // namespace
