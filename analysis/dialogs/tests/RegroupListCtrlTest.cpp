// The regroup item list in a window: rows as the items come, a real click
// selecting a row, the block moves, the style flags, and the drawing read
// back from the screen (the selected caption box in dark blue, indented by
// depth).
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/RegroupListCtrl.h"
#include "platform/ui/testing/DialogUser.h"

using namespace zizuzoz;

namespace {

// Seven rows of known depth are put in a frame, and the tests act on them through the list's own
// calls and one simulated mouse click. SetUp fills m_items and hands its address to the list, so
// the fixture keeps ownership of the items and the list only shows them. A test usually sets the
// selection with SelectOnly, calls a move or a style setter, then reads back Captions, Selected or
// Order. Moves change the order of the rows, while a style test finds its items by their index in
// m_items.
class RegroupList : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is tested
    // again here before any window is built.
    if (IsSkipped() || HasFatalFailure()) return;
    // Total 1 with three members, one of them holding a sub-member; Total 2 with one.
    const std::vector<std::tuple<int, const char*, int, int>> rows = {
        {0, "Total 1", 0, 30}, {1, "Often", 1, 10}, {2, "Sometimes", 1, 12},
        {3, "Rarely", 2, 3},   {4, "Never", 1, 5},  {0, "Total 2", 0, 7}, {5, "No answer", 1, 7}};
    for (const auto& [code, caption, depth, count] : rows) {
      m_items.push_back(std::make_unique<CModaliteGroupe>(nullptr, code, caption,
                                                          static_cast<std::int16_t>(depth)));
      m_items.back()->m_count = count;
    }
    m_frame = new wxFrame(nullptr, wxID_ANY, "Regrouping", wxPoint(40, 40), wxSize(420, 260));
    m_list = new CRegroupListCtrl(m_frame, 1074, wxPoint(0, 0), wxSize(400, 220));
    m_list->Attach(&m_items);
    m_frame->Show();
    m_frame->Raise();
    nuvtest::PumpRounds(10);
  }
  void TearDown() override {
    // wxWidgets deletes a destroyed frame later, from the event loop, so the rounds must run
    // before the base fixture is torn down. m_frame is still null if SetUp returned early.
    if (m_frame) m_frame->Destroy();
    nuvtest::PumpRounds(3);
    test::AppWindowTest::TearDown();
  }
  void SelectOnly(std::vector<int> rows) {
    // State 0 under a mask of both flags clears selection and focus on every row first, so nothing
    // is left over from an earlier call. The focus then goes to the first row asked for.
    for (int r = 0; r < m_list->RowCount(); ++r)
      m_list->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (int r : rows) m_list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (!rows.empty()) m_list->SetItemState(rows.front(), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  }
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (long r = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r != -1;
         r = m_list->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      rows.push_back(static_cast<int>(r));
    return rows;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int r = 0; r < m_list->RowCount(); ++r) out.push_back(m_list->ItemAt(r).GetCaption());
    return out;
  }
  // What the screen shows of the rows window.
  wxImage Screen() {
    wxWindow* rows = m_list->RowsWindow();
    // Refresh only marks the window as stale and Update paints it, so both must come before the
    // copy or the old selection would be read.
    rows->Refresh();
    rows->Update();
    nuvtest::PumpRounds(5);
    wxClientDC dc(rows);
    const wxSize size = rows->GetClientSize();
    wxBitmap bitmap(size);
    {
      // The inner block ends the memory DC, which releases the bitmap before it is converted to an
      // image.
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    wxImage image = bitmap.ConvertToImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (const char* shots = std::getenv("NUV_SCREENSHOT_DIR"))
      image.SaveFile(std::string(shots) + "/regroup-list.png", wxBITMAP_TYPE_PNG);
    return image;
  }
  static bool DarkBlue(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 127;
  }

  GroupItems m_items;
  wxFrame* m_frame = nullptr;
  CRegroupListCtrl* m_list = nullptr;
};

TEST_F(RegroupList, ShowsEachItemWithItsCountAndPosition) {
  ASSERT_EQ(m_list->GetColumnCount(), 3);
  EXPECT_EQ(m_list->GetColumnWidth(0), 200);
  EXPECT_EQ(m_list->GetColumnWidth(1), 120);
  EXPECT_EQ(m_list->GetColumnWidth(2), 60);
  ASSERT_EQ(m_list->RowCount(), 7);
  EXPECT_EQ(m_list->GetItemText(2, 0).utf8_string(), "Sometimes");
  EXPECT_EQ(m_list->GetItemText(2, 1).utf8_string(), "12");
  EXPECT_EQ(m_list->GetItemText(2, 2).utf8_string(), "3");
  for (int r = 0; r < 7; ++r) EXPECT_EQ(m_list->ItemIndex(r), r);
}

TEST_F(RegroupList, ClickSelectsAndTheCaptionBoxIsDrawnByDepth) {
  const wxRect top = m_list->CaptionRect(0);
  const wxRect deep = m_list->CaptionRect(3);
  // Row 3 has depth 2 and row 0 depth 0, so each level indents the box by 8 pixels.
  EXPECT_EQ(deep.x - top.x, 16);
  wxUIActionSimulator user;
  user.MouseMove(m_list->RowsWindow()->ClientToScreen(wxPoint(top.x + 4, top.y + top.height / 2)));
  nuvtest::PumpRounds(3);
  user.MouseClick();
  // The simulated click arrives through the system's event queue, so the selection is polled for
  // instead of read at once.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Selected() == std::vector<int>{0}; }));
  wxImage screen = Screen();
  const int y0 = top.y + 2;  // above the text
  EXPECT_TRUE(DarkBlue(screen, top.x + 2, y0));
  EXPECT_FALSE(DarkBlue(screen, top.x - 4, y0));  // the image's place is not the box
  SelectOnly({3});
  screen = Screen();
  const int y3 = deep.y + 2;
  EXPECT_TRUE(DarkBlue(screen, deep.x + 2, y3));
  EXPECT_FALSE(DarkBlue(screen, top.x + 2, y3));  // 16 pixels further right
  EXPECT_FALSE(DarkBlue(screen, top.x + 2, y0));  // row 0 no longer selected
}

TEST_F(RegroupList, MovesKeepATotalWithItsMembers) {
  SelectOnly({1});
  EXPECT_FALSE(m_list->MoveUp());  // the first child stops at its total
  EXPECT_EQ(Captions()[1], "Often");
  SelectOnly({0});
  ASSERT_TRUE(m_list->MoveDown());
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Total 2", "No answer", "Total 1", "Often",
                                                   "Sometimes", "Rarely", "Never"}));
  // Only row 0 was selected, but the whole block is selected after the move: five rows, now at 2
  // to 6 because the two rows of "Total 2" went above them.
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 2);
  EXPECT_EQ(m_list->GetItemText(2, 2).utf8_string(), "3");  // the order is the row's
  EXPECT_FALSE(m_list->MoveDown());                        // no total after it now
  // "Sometimes" with its sub-member goes up past "Often".
  SelectOnly({4});
  ASSERT_TRUE(m_list->MoveUp());
  EXPECT_EQ(Captions()[3], "Sometimes");
  EXPECT_EQ(Captions()[4], "Rarely");
  EXPECT_EQ(Captions()[5], "Often");
  // Order lists item indices by row: "Sometimes" (2) and "Rarely" (3) now stand before "Often"
  // (1).
  EXPECT_EQ(m_list->Order(), (std::vector<int>{5, 6, 0, 2, 3, 1, 4}));
  SelectOnly({});
  EXPECT_FALSE(m_list->MoveUp());
}

TEST_F(RegroupList, StylesGoToTheSelectedItems) {
  SelectOnly({1, 4});
  EXPECT_EQ(m_list->SetBold(true), 2);
  EXPECT_EQ(m_list->SetItalic(true), 2);
  EXPECT_EQ(m_list->SetShaded(true), 2);
  EXPECT_EQ(m_list->SetUnderline(true), 2);
  for (int i = 0; i < 7; ++i) {
    const bool on = i == 1 || i == 4;
    EXPECT_EQ(m_items[static_cast<std::size_t>(i)]->m_bold, on) << i;
    EXPECT_EQ(m_items[static_cast<std::size_t>(i)]->m_shaded, on) << i;
  }
  EXPECT_EQ(m_list->SetBold(false), 2);
  EXPECT_FALSE(m_items[1]->m_bold);
  SelectOnly({});
  // With nothing selected the setter reports 0 items, and the italic set earlier on item 1 stays.
  EXPECT_EQ(m_list->SetItalic(false), 0);
  EXPECT_TRUE(m_items[1]->m_italic);
}

}  // namespace
