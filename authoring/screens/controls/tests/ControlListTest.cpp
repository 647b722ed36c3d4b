// The response list and the filter list on the test display, ticked by
// clicks and the space bar as a user does, with the messages to the screen.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "authoring/screens/controls/ControlList.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CControlList;
using duvodi::CResponseListModel;

namespace {

// Owns the frame and records messages 1039 to 1041 from the list. The panel is declared after the
// frame because its initializer uses it, and the handler holds this object's address, so a host
// must not be copied.
struct ListHost {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(400, 300));
  wxPanel* screen = new wxPanel(frame);
  std::vector<std::pair<unsigned, std::int32_t>> messages;
  ListHost() {
    platform::ui::BindMessageRange(*screen, 1039, 1041, [this](unsigned message, platform::ui::WPARAM w, platform::ui::LPARAM) {
      // The signed cast restores negative response codes such as -1 from the unsigned parameter.
      messages.emplace_back(message, static_cast<std::int32_t>(w));
      return platform::ui::LRESULT(0);
    });
  }
  ~ListHost() {
    // The frame goes away only as events run, so they are pumped before the recorded messages are
    // released.
    frame->Destroy();
    nuvtest::PumpRounds(5);
  }
  void Show() {
    frame->Show();
    frame->Raise();
    nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000);
    nuvtest::PumpRounds(10);
  }
  // A click in the middle of a row's text, as the mouse makes it.
  void ClickRow(CControlList& list, int row) {
    wxRect rect;
    // A failed assertion leaves only this helper, not the calling test, which goes on to its own
    // checks. The list must be shown first, so that the row has a place on the screen to click.
    ASSERT_TRUE(list.GetItemRect(row, rect));
    wxUIActionSimulator mouse;
    mouse.MouseMove(list.ClientToScreen(rect.GetPosition() + wxPoint(40, rect.height / 2)));
    nuvtest::PumpRounds(5);
    // Counting before the click lets the wait work whether or not earlier messages were cleared. A
    // click that sends nothing costs the full two seconds and is then judged by the caller.
    const std::size_t before = messages.size();
    mouse.MouseClick();
    nuvtest::PumpUntil([&] { return messages.size() > before; }, 2000);
    nuvtest::PumpRounds(3);
  }
};

// The list shows its responses sorted, so a row is not the place in the array given to the model.
// Going through ResponseOfRow finds the row by code; -1 means no row has it, which is unrelated to
// a response whose code is -1.
int RowOfCode(CControlList& list, std::int32_t code) {
  for (int r = 0; r < list.Model().GetRowCount(); ++r)
    if (list.Model().GetResponse(list.Model().ResponseOfRow(r)).m_code == code) return r;
  return -1;
}

void KeepPicture(wxWindow& window, const char* name) {
  // Pictures are kept only when this variable names a directory; otherwise the test runs on
  // without writing.
  const char* dir = std::getenv("NUV_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  window.Update();
  nuvtest::PumpRounds(10);
  wxClientDC dc(&window);
  wxBitmap bitmap(window.GetClientSize());
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, window.GetClientSize().x, window.GetClientSize().y, &dc, 0, 0);
  // The bitmap is released from the memory DC before saving, since its contents can be relied on
  // only once it is no longer selected.
  memory.SelectObject(wxNullBitmap);
  // The PNG handler is registered just once per run. wxImage takes ownership of it, so it is not
  // deleted here.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  bitmap.SaveFile(std::string(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

TEST(ControlList, ClicksAndTheSpaceBarTickRowsAndTellTheScreen) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListHost host;
  auto* list = new CControlList(host.screen, 1008, wxRect(10, 10, 300, 200), CControlList::kResponseList, true, true);
  // Each response is a code, a caption and whether it is exclusive. Once sorted, the codes run 1,
  // 3, 2, -1 from top to bottom.
  list->Model().SetResponses({{2, "thé", false}, {1, "Café", false}, {-1, "Ne sait pas", true}, {3, "Eau", false}});
  list->Refresh();
  host.Show();
  ASSERT_EQ(list->GetItemCount(), 4);
  // Sorted: positive codes by caption without case, then "don't know".
  EXPECT_EQ(list->GetItemText(0), wxString::FromUTF8("Café"));
  EXPECT_EQ(list->GetItemText(1), wxString("Eau"));
  EXPECT_EQ(list->GetItemText(2), wxString::FromUTF8("thé"));
  EXPECT_EQ(list->GetItemText(3), wxString("Ne sait pas"));

  host.ClickRow(*list, RowOfCode(*list, 1));
  host.ClickRow(*list, RowOfCode(*list, 3));
  using Msgs = std::vector<std::pair<unsigned, std::int32_t>>;
  // An ordinary tick sends 1040 with the response's code, not its row: "Eau" stands in row 1 but
  // sends 3.
  EXPECT_EQ(host.messages, (Msgs{{1040, 1}, {1040, 3}}));
  EXPECT_EQ(list->Model().RowImage(RowOfCode(*list, 1)), 1);
  KeepPicture(*host.frame, "duvodi-screen-response-list");
  // The exclusive "don't know" unticks the others without telling.
  host.messages.clear();
  host.ClickRow(*list, RowOfCode(*list, -1));
  // An exclusive tick sends 1039 alone. No 1041 follows for codes 1 and 3, so the screen must take
  // 1039 to mean that the other ticks are gone.
  EXPECT_EQ(host.messages, (Msgs{{1039, -1}}));
  EXPECT_EQ(list->Model().RowImage(RowOfCode(*list, 1)), 0);
  // The space bar on the focused row unticks it again (a multiple list).
  host.messages.clear();
  // The click above left the focus on this row, and the space bar acts on the focused row. If the
  // focus were elsewhere, the next check would fail for a misleading reason.
  ASSERT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), RowOfCode(*list, -1));
  wxUIActionSimulator keys;
  keys.Char(' ');
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return !host.messages.empty(); }, 2000));
  EXPECT_EQ(host.messages, (Msgs{{1041, -1}}));
}

// In a filter list the message carries the row number, as its texts have no codes. A second click
// on the marked row takes the mark away, leaving -1, and still tells the screen.
TEST(ControlList, AFilterListMarksOneRowAndSaysWhichRow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListHost host;
  auto* list = new CControlList(host.screen, 1023, wxRect(10, 10, 200, 120), CControlList::kFilterList, false, false);
  list->FilterModel().SetTexts({"Asie", "Europe"}, "");
  list->Refresh();
  host.Show();
  host.ClickRow(*list, 1);
  using Msgs = std::vector<std::pair<unsigned, std::int32_t>>;
  EXPECT_EQ(host.messages, (Msgs{{1039, 1}}));
  EXPECT_EQ(list->FilterModel().GetMarkedText(), "Europe");
  host.ClickRow(*list, 1);
  EXPECT_EQ(list->FilterModel().GetMarked(), -1);
  EXPECT_EQ(host.messages.size(), 2u);
}

}  // namespace
