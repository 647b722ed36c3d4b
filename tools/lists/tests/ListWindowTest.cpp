// The report list in its test window under a real pointer and keyboard:
// the header's menu hides a column, two header clicks sort both ways with
// the mark and the tint, a cut-off cell shows its tip, a label is edited in
// place, Space ticks a selection, and the next window finds the layout.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/lists/LabelTipCtrl.h"
#include "tools/lists/tests/ListTestWindow.h"

using nuvtest::CListTestWindow;

namespace {

class ListWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::profile::CProfileStore::Instance().SetFolder(m_profile.Path());
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("NuvraTools");
    // Each test starts from no saved layout.
    platform::profile::CProfileStore::Instance().DeleteKey(platform::profile::ProfileRoot() +
                                                           "\\Lists");
    Open();
  }
  void TearDown() override {
    Close();
    nuvtest::PumpRounds();
  }
  void Open() {
    m_window = new CListTestWindow();
    m_window->Show();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_window->List().IsShownOnScreen(); }));
    nuvtest::PumpRounds(20);
  }
  void Close() {
    if (!m_window) return;
    m_window->Destroy();
    m_window = nullptr;
    nuvtest::PumpRounds(20);
  }
  nuvratools::CListCtrlEx& List() { return m_window->List(); }
  wxWindow* Inner() { return List().Inner(); }
  std::vector<std::string> Headers() {
    std::vector<std::string> h;
    for (int at = 0; at < List().wxListCtrl::GetColumnCount(); ++at) {
      wxListItem item;
      item.SetMask(wxLIST_MASK_TEXT);
      List().wxListCtrl::GetColumn(at, item);
      h.push_back(item.GetText().utf8_string());
    }
    return h;
  }
  // The middle of a header item, by window position.
  wxPoint HeaderAt(int at) {
    int x = 0;
    for (int k = 0; k < at; ++k) x += List().wxListCtrl::GetColumnWidth(k);
    x += List().wxListCtrl::GetColumnWidth(at) / 2;
    return List().ClientToScreen(wxPoint(x, Inner()->GetPosition().y / 2));
  }
  wxPoint CellAt(long item, int column, int dx = -1) {
    const wxRect r = List().CellRect(item, column);
    return Inner()->ClientToScreen(wxPoint(r.x + (dx < 0 ? r.width / 2 : dx), r.y + r.height / 2));
  }
  void ClickAt(wxPoint at, int button = wxMOUSE_BTN_LEFT) {
    m_user.MouseMove(at);
    nuvtest::PumpRounds(5);
    m_user.MouseClick(button);
    nuvtest::PumpRounds(10);
  }

  nuvtest::CTempFolder m_profile;
  wxUIActionSimulator m_user;
  CListTestWindow* m_window = nullptr;
};

TEST_F(ListWindowTest, HeaderMenuHidesAColumnAndTheLayoutComesBack) {
  ASSERT_EQ(Headers(), (std::vector<std::string>{"Assert", "Question", "Interviews", "Message"}));
  // The menu runs its own loop: keys go to it once it is up.
  wxTimer keys;
  int ticks = 0;
  keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (++ticks == 1) {
      m_user.Char(WXK_DOWN);  // "Assert" is greyed: the first item is "Question"
      nuvtest::PumpRounds(3);
      m_user.Char(WXK_RETURN);
      keys.Stop();
    }
  });
  keys.Start(600);
  ClickAt(HeaderAt(1), wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Headers().size() == 3; }, 5000));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Assert", "Interviews", "Message"}));
  EXPECT_FALSE(List().Base().IsColumnShown(1));
  EXPECT_EQ(List().GetItemText(0, 1), "Q97");  // the hidden cells stay

  // Sorted by Interviews, descending, then a restart.
  ClickAt(HeaderAt(1));
  wxMilliSleep(600);  // not a double click
  ClickAt(HeaderAt(1));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().Base().GetSortColumn() == -3; }, 3000));
  Close();
  Open();
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Assert", "Interviews", "Message"}));
  EXPECT_EQ(List().Base().GetSortColumn(), -3);
  EXPECT_EQ(List().wxListCtrl::GetColumnWidth(2), 150);
  // Sorted again on opening: natural order of the numbers, largest first.
  EXPECT_EQ(List().GetItemText(0, 2), "185");
  EXPECT_EQ(List().GetItemText(11, 2), "7");
}

TEST_F(ListWindowTest, TwoHeaderClicksSortBothWaysWithMarkAndTint) {
  ClickAt(HeaderAt(0));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().Base().GetSortColumn() == 1; }, 3000));
  std::vector<std::string> texts;
  for (long i = 0; i < 12; ++i) texts.push_back(List().GetItemText(i, 0).utf8_string());
  EXPECT_EQ(texts.front(), "item1");
  EXPECT_EQ(texts[1], "item2");
  EXPECT_EQ(texts.back(), "item12");
  EXPECT_EQ(List().GetSortIndicator(), 0);
  EXPECT_TRUE(List().IsAscendingSortIndicator());
  EXPECT_EQ(List().Base().TintedWindowColumn(), 0);
  const nuvratools::SListColour tint = List().Base().TintColour();
  const wxColour background = List().GetBackgroundColour();
  EXPECT_EQ(tint,
            nuvratools::SortColumnTint({background.Red(), background.Green(), background.Blue()}));
  nuvtest::KeepPicture(*m_window, "nuvratools-list-sorted");

  wxMilliSleep(600);  // not a double click
  ClickAt(HeaderAt(0));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().Base().GetSortColumn() == -1; }, 3000));
  EXPECT_EQ(List().GetItemText(0, 0), "item12");
  EXPECT_FALSE(List().IsAscendingSortIndicator());
  EXPECT_EQ(m_window->clickedColumns, (std::vector<int>{0, 0}));
}

// The tinted strip runs below the last row too, and follows its column
// when the user widens a column before it.
TEST_F(ListWindowTest, TheTintedStripRunsBelowTheRowsAndFollowsAWiderColumn) {
  ClickAt(HeaderAt(1));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().Base().GetSortColumn() == 2; }, 3000));
  const nuvratools::SListColour t = List().Base().TintColour();
  const wxColour tint(t.red, t.green, t.blue), background = List().GetBackgroundColour();
  auto screenPixel = [&](int x, int y) {
    const wxPoint at = Inner()->ClientToScreen(wxPoint(x, y));
    wxBitmap pixel(1, 1, 24);
    {
      wxScreenDC screen;
      nuvtest::ForgetScreenCopy(screen);
      wxMemoryDC memory(pixel);
      memory.Blit(0, 0, 1, 1, &screen, at.x, at.y);
    }
    const wxImage read = pixel.ConvertToImage();
    return wxColour(read.GetRed(0, 0), read.GetGreen(0, 0), read.GetBlue(0, 0));
  };
  const int below = List().CellRect(11, 0).GetBottom() + 20;
  const wxRect question = List().CellRect(0, 1);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return screenPixel(question.x + 5, below) == tint; }, 3000));
  EXPECT_EQ(screenPixel(question.x - 5, below), background);
  // The divider after the first column dragged 60 pixels right.
  const int width = List().GetColumnWidth(0);
  const wxPoint divider(width - 1, Inner()->GetPosition().y / 2);
  // Each move and the release handled before the next step: with a fixed
  // number of event rounds a busy machine left the column short of the drag.
  std::vector<wxPoint> path;
  for (int dx = 10; dx <= 60; dx += 10) path.push_back(divider + wxPoint(dx, 0));
  ASSERT_TRUE(nuvtest::DragAlong(List(), divider, path));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().GetColumnWidth(0) >= width + 55; }))
      << List().GetColumnWidth(0);
  const int moved = List().GetColumnWidth(0) - width;
  EXPECT_TRUE(nuvtest::PumpUntil(
      [&] {
        return screenPixel(question.x + moved + 5, below) == tint &&
               screenPixel(question.x + moved - 5, below) == background;
      },
      3000))
      << screenPixel(question.x + moved - 5, below).GetAsString().utf8_string();
}

TEST_F(ListWindowTest, ACutOffCellShowsItsTipOverTheCell) {
  // Row 0 holds item1's long message in a 150-pixel column.
  long row = -1;
  for (long i = 0; i < 12 && row < 0; ++i)
    if (List().GetItemText(i, 3).length() > 40) row = i;
  ASSERT_GE(row, 0);
  const wxString message = List().GetItemText(row, 3);
  m_user.MouseMove(CellAt(row, 3, 40));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().LabelTipText() == message; }, 3000));
  const wxRect cell = List().CellRect(row, 3);
  const wxPoint tipAt = List().LabelTip()->GetScreenPosition();
  EXPECT_EQ(tipAt.x, Inner()->ClientToScreen(cell.GetPosition()).x);
  EXPECT_EQ(tipAt.y + List().LabelTip()->VerticalShift(),
            Inner()->ClientToScreen(cell.GetPosition()).y);
  EXPECT_GT(List().LabelTip()->GetSize().x, cell.width);
  nuvtest::KeepPicture(*m_window, "nuvratools-list-tip");
  // The cursor goes on over the tip: it stays.
  m_user.MouseMove(CellAt(row, 3, 100));
  nuvtest::PumpRounds(10);
  EXPECT_EQ(List().LabelTipText(), message);
  // A click through the tip reaches the cell: its row is selected.
  m_user.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return List().GetItemState(row, wxLIST_STATE_SELECTED) != 0; }, 3000));
  // A text that fits shows none.
  m_user.MouseMove(CellAt(row, 0));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().LabelTipText().empty(); }, 3000));
}

// The owner changes the text under a still pointer: the tip follows it
// without a move of the mouse.
TEST_F(ListWindowTest, ATextChangedUnderTheStillPointerGivesTheTipAgain) {
  long row = -1;
  for (long i = 0; i < 12 && row < 0; ++i)
    if (List().GetItemText(i, 3).length() > 40) row = i;
  ASSERT_GE(row, 0);
  m_user.MouseMove(CellAt(row, 3, 40));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !List().LabelTipText().empty(); }, 3000));
  List().SetItemText(row, 3, "short");
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return List().LabelTipText().empty(); }, 3000));
  const wxString longer(wxString("A much longer message than the column can hold, ") +
                        "twice over.");
  List().SetItemText(row, 3, longer);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return List().LabelTipText() == longer; }, 3000))
      << List().LabelTipText().utf8_string();
}

TEST_F(ListWindowTest, ALabelIsEditedInPlaceAndEscapeCancels) {
  const wxString before = List().GetItemText(2, 0);
  ClickAt(CellAt(2, 0, 60));
  wxMilliSleep(700);
  ClickAt(CellAt(2, 0, 60));  // a second, slow click on the selected label edits it
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().GetEditControl() != nullptr; }, 3000));
  wxTextCtrl* box = List().GetEditControl();
  box->SelectAll();
  m_user.Text("Renamed assert");
  nuvtest::PumpRounds(10);
  m_user.Char(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !m_window->edits.empty(); }, 3000));
  EXPECT_EQ(m_window->edits.back(), "Renamed assert");
  EXPECT_EQ(List().GetItemText(2, 0), "Renamed assert");
  EXPECT_NE(before, "Renamed assert");

  wxMilliSleep(700);
  ClickAt(CellAt(2, 0, 60));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().GetEditControl() != nullptr; }, 3000));
  m_user.Text("zzz");
  nuvtest::PumpRounds(5);
  m_user.Char(WXK_ESCAPE);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_window->edits.size() == 2; }, 3000));
  EXPECT_EQ(m_window->edits.back(), "<cancelled>");
  EXPECT_EQ(List().GetItemText(2, 0), "Renamed assert");
}

TEST_F(ListWindowTest, SpaceAndABoxTickTheWholeSelection) {
  ClickAt(CellAt(1, 1));
  m_user.MouseMove(CellAt(3, 1));
  nuvtest::PumpRounds(5);
  m_user.KeyDown(WXK_SHIFT);
  m_user.MouseClick();
  m_user.KeyUp(WXK_SHIFT);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().GetSelectedItemCount() == 3; }, 3000));
  m_user.Char(' ');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().GetCheck(2); }, 3000));
  for (long i : {1, 2, 3}) EXPECT_TRUE(List().GetCheck(i)) << i;
  EXPECT_FALSE(List().GetCheck(0));
  EXPECT_EQ(List().GetSelectedItemCount(), 3);
  std::vector<long> told = m_window->checkedItems;
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<long>{1, 2, 3}));

  // The box of a selected row clears all three and keeps the selection.
  nuvratools::SListRect box;
  ASSERT_TRUE(List().Base().GetStateImageRect(2, box));
  ClickAt(Inner()->ClientToScreen(wxPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !List().GetCheck(2); }, 3000));
  for (long i : {1, 2, 3}) EXPECT_FALSE(List().GetCheck(i)) << i;
  EXPECT_EQ(List().GetSelectedItemCount(), 3);
  // An unselected row's box: that row alone.
  ASSERT_TRUE(List().Base().GetStateImageRect(5, box));
  ClickAt(Inner()->ClientToScreen(wxPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return List().GetCheck(5); }, 3000));
  EXPECT_FALSE(List().GetCheck(1));
  EXPECT_EQ(List().GetSelectedItemCount(), 3);
}

TEST_F(ListWindowTest, TheFocusMarkLeavesWithTheFocusAndComesBackWithIt) {
  auto* other = new wxButton(m_window, wxID_ANY, "Other");
  m_window->GetSizer()->Add(other);
  m_window->Layout();
  ClickAt(CellAt(2, 1));
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] {
        return List().GetItemState(2, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED) ==
               (wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
      },
      3000));
  ClickAt(other->GetScreenRect().GetPosition() + wxPoint(5, 5));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == other; }, 3000));
  EXPECT_EQ(List().GetItemState(2, wxLIST_STATE_FOCUSED), 0);
  EXPECT_NE(List().GetItemState(2, wxLIST_STATE_SELECTED), 0);
  Inner()->SetFocus();
  ASSERT_TRUE(
      nuvtest::PumpUntil([&] { return List().GetItemState(2, wxLIST_STATE_FOCUSED) != 0; }, 3000));
}

// The tip's place: a tall tip over a short row is moved up until its bottom
// meets the row's; a sub-item's tip is 3 pixels wider on the left.
TEST_F(ListWindowTest, ATallTipMovesUpAndASubItemsTipHasThreePixelsMoreMargin) {
  nuvratools::CLabelTipCtrl* tip = List().LabelTip();
  ASSERT_NE(tip, nullptr);
  const wxString text = "Missing answer to the screener question";
  const int textHeight = tip->GetTextExtent(text).y;
  const int textWidth = tip->GetTextExtent(text).x;
  struct SCase {
    const char* name;
    int rowHeight;
    bool labelColumn;
    int shift;
    int width;
  };
  const SCase cases[] = {
      {"a short row, label column", textHeight - 6, true, 2 + 6 - 1, textWidth + 2 + 6},
      {"a short row, sub-item", textHeight - 6, false, 2 + 6 - 1, textWidth + 5 + 6},
      {"a row just one pixel short", textHeight + 1, true, 0, textWidth + 2 + 6},
      {"a tall row", textHeight + 20, false, 0, textWidth + 5 + 6},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wxRect cell(200, 300, 80, c.rowHeight);
    tip->ShowOver(cell, text, c.labelColumn);
    nuvtest::PumpRounds(5);
    EXPECT_EQ(tip->VerticalShift(), c.shift);
    const wxRect placed = tip->GetScreenRect();
    EXPECT_EQ(placed.x, cell.x);
    EXPECT_EQ(placed.y, cell.y - c.shift);
    EXPECT_EQ(placed.width, c.width);
    EXPECT_EQ(placed.height, std::max(c.rowHeight, textHeight + 2));
    // A tip taller than its row ends where the row ends, less the one pixel.
    if (c.shift > 0) {
      EXPECT_EQ(placed.GetBottom(), cell.GetBottom() + 1);
    }
    tip->Hide();
  }
}

}  // namespace

namespace {

// A list view whose second column carries real values.
class CScoreView : public nuvratools::CListViewEx {
 public:
  explicit CScoreView(wxWindow* parent) : CListViewEx(parent, wxID_ANY) {}
  std::vector<std::pair<std::string, double>> rows = {{"b", 0.9}, {"a", 0.5}, {"d", 10}, {"c", 2}};
  bool GetItemTextAndValue(std::intptr_t data, int column, std::string& text,
                           nuvratools::CListValue* value) const override {
    const auto& row = rows[static_cast<std::size_t>(data)];
    text = column == 0 ? row.first : std::to_string(row.second);
    if (value && column == 1) {
      value->type = nuvratools::CListValue::R8;
      value->real = row.second;
    }
    return true;
  }
  int GetItemImage(std::intptr_t data, int column) const override {
    return column == 0 ? static_cast<int>(data % 2) : -1;
  }
};

// The desktop's theme changed as its settings service tells the toolkit:
// the theme's name set on GTK's settings, which the toolkit turns into a
// system colour change for every top window. No gesture in the program
// reaches it. Set away and back, so the display keeps the tests' theme.
void ChangeDesktopTheme() {
  using Default = void* (*)();
  using Set = void (*)(void*, const char*, ...);
  auto settings = reinterpret_cast<Default>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  auto set = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "g_object_set"));
  ASSERT_TRUE(settings && set && settings());
  for (const char* name : {"HighContrast", "Adwaita"})
    set(settings(), "gtk-theme-name", name, static_cast<char*>(nullptr));
}

class ListViewTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "Scores", wxPoint(0, 0), wxSize(400, 240));
    m_view = new CScoreView(m_frame);
    EXPECT_EQ(m_view->AddColumn("Name", 120, true), 0);  // owner-drawn: column 0 may hide
    EXPECT_EQ(m_view->AddColumn("Score", 100, true), 1);
    for (std::size_t i = 0; i < m_view->rows.size(); ++i) {
      const long item = m_view->InsertItem(static_cast<long>(i), m_view->rows[i].first);
      m_view->SetItemData(item, static_cast<std::intptr_t>(i));
      m_view->Base().SetItemTextCallback(item, 1);
    }
    m_frame->Show();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->IsShownOnScreen(); }));
    nuvtest::PumpRounds(20);
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
    nuvtest::PumpRounds();
  }
  std::vector<std::string> Scores() {
    std::vector<std::string> s;
    for (long i = 0; i < m_view->GetItemCount(); ++i)
      s.push_back(m_view->GetItemText(i, 0).utf8_string());
    return s;
  }
  void ClickHeader(int at) {
    int x = 0;
    for (int k = 0; k < at; ++k) x += m_view->wxListCtrl::GetColumnWidth(k);
    m_user.MouseMove(m_view->ClientToScreen(wxPoint(x + 30, m_view->Inner()->GetPosition().y / 2)));
    nuvtest::PumpRounds(5);
    m_user.MouseClick();
    nuvtest::PumpRounds(10);
  }
  wxUIActionSimulator m_user;
  wxFrame* m_frame = nullptr;
  CScoreView* m_view = nullptr;
};

TEST_F(ListViewTest, TwoHeaderClicksSortByValueUpThenDown) {
  // Set up on creation: tint, label tips and the theme's look without further calls.
  EXPECT_TRUE(m_view->Base().IsSortColumnColored());
  EXPECT_TRUE(m_view->Base().IsExplorerStyle());
  EXPECT_TRUE(m_view->Base().GetExtendedStyle() & nuvratools::kExLabelTip);
  EXPECT_TRUE(m_view->Base().IsLabelColumnMovable());

  ClickHeader(1);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->Base().GetSortColumn() == 2; }, 3000));
  EXPECT_EQ(Scores(), (std::vector<std::string>{"a", "b", "c", "d"}));  // 0.5 before 0.9
  EXPECT_EQ(m_view->GetSortIndicator(), 1);
  EXPECT_TRUE(m_view->IsAscendingSortIndicator());
  wxMilliSleep(600);
  ClickHeader(1);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->Base().GetSortColumn() == -2; }, 3000));
  EXPECT_EQ(Scores(), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_FALSE(m_view->IsAscendingSortIndicator());
}

TEST_F(ListViewTest, ANewBackgroundGivesANewTint) {
  m_view->SetBackgroundColour(wxColour(100, 150, 240));
  EXPECT_EQ(m_view->Base().TintColour(), (nuvratools::SListColour{110, 165, 255}));
  m_view->SetBackgroundColour(*wxWHITE);
  EXPECT_EQ(m_view->Base().TintColour(), (nuvratools::SListColour{247, 247, 247}));
}

TEST_F(ListViewTest, SelectItemByDataSelectsThatItemAlone) {
  m_view->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(m_view->SelectItemByData(2), 4);
  EXPECT_EQ(m_view->GetSelectedItemCount(), 1);
  EXPECT_NE(m_view->GetItemState(2, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED), 0);
  EXPECT_EQ(m_view->GetItemText(2, 0), "d");  // the label now comes from the view
}

TEST_F(ListViewTest, ColumnStateLoadsAndSorts) {
  std::vector<std::uint8_t> state;
  EXPECT_TRUE(m_view->LoadColumnState(state));  // empty: nothing changes
  EXPECT_EQ(m_view->Base().GetSortColumn(), 0);
  m_view->Base().SetSortColumn(-2);
  ASSERT_TRUE(m_view->SaveColumnState(state));
  m_view->Base().SetSortColumn(0);
  ASSERT_TRUE(m_view->LoadColumnState(state));
  EXPECT_EQ(Scores(), (std::vector<std::string>{"d", "c", "b", "a"}));
  state[4] = 9;  // sort column 9 of 2
  EXPECT_FALSE(m_view->LoadColumnState(state));
}

// Rows scrolled by the wheel under a still pointer: the hot item and the
// hand follow the row under it now.
TEST_F(ListViewTest, AfterAWheelScrollTheHotItemIsTheRowUnderThePointer) {
  for (int i = 4; i < 60; ++i) {
    m_view->rows.push_back({"row" + std::to_string(i), i});
    const long item = m_view->InsertItem(i, wxString::FromUTF8(m_view->rows.back().first));
    m_view->SetItemData(item, i);
  }
  m_view->SetExtendedStyle(nuvratools::kExOneClickActivate, nuvratools::kExOneClickActivate);
  const wxRect cell = m_view->CellRect(2, 0);
  const wxPoint pointer(cell.x + 10, cell.y + cell.height / 2);
  m_user.MouseMove(m_view->Inner()->ClientToScreen(pointer));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->Base().HotItem() == 2; }, 3000));
  // A real wheel turn: X button 5 through the test extension, which the
  // toolkit's action simulator does not press.
  auto display = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
  auto button = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
      dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
  auto flush = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "XFlush"));
  if (!display || !button || !flush || !display()) GTEST_SKIP() << "no X test extension";
  button(display(), 5, 1, 0);
  button(display(), 5, 0, 0);
  flush(display());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->GetTopItem() > 0; }, 3000));
  const long under = m_view->GetTopItem() + 2;
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->Base().HotItem() == under; }, 3000));
  EXPECT_TRUE(m_view->Base().ShowsHandCursor());
}

// Column 0 dragged behind the score: a double click on the first column's
// divider sizes it to its texts, plus its label's offset and 8.
TEST_F(ListViewTest, ADividerDoubleClickSizesTheColumnDisplayedFirst) {
  ASSERT_TRUE(m_view->Base().SetColumnOrderArray({1, 0}));
  nuvtest::PumpRounds(10);
  const int first = m_view->wxListCtrl::GetColumnWidth(0);
  int widest = 0;
  for (long i = 0; i < m_view->GetItemCount(); ++i)
    widest = std::max(widest, m_view->Inner()->GetTextExtent(m_view->GetItemText(i, 1)).x);
  ASSERT_NE(first, widest + 8);
  m_user.MouseMove(m_view->ClientToScreen(wxPoint(first, m_view->Inner()->GetPosition().y / 2)));
  nuvtest::PumpRounds(5);
  m_user.MouseDblClick();
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return m_view->wxListCtrl::GetColumnWidth(0) == widest + 8; }, 3000));
  nuvtest::PumpRounds(20);  // and it stays
  EXPECT_EQ(m_view->wxListCtrl::GetColumnWidth(0), widest + 8);
  EXPECT_EQ(m_view->GetColumnWidth(1), widest + 8);  // the list's own width follows
}

// An owner-data list of 100,000 rows: the owner answers the texts, and
// the rows the window is about to draw reach the list as its cache hint.
TEST_F(ListViewTest, AnOwnerDataListAsksForItsTextsAndHearsTheCacheHint) {
  auto* list = new nuvratools::CListCtrlEx(m_frame, wxID_ANY);
  m_view->Hide();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list, 1, wxEXPAND);
  m_frame->SetSizer(sizer);
  list->InsertColumn(0, "Row", wxLIST_FORMAT_LEFT, 120);
  list->Base().SetOwnerData(true);
  // Shared: the window may still ask and hint after the test's end.
  auto asked = std::make_shared<std::vector<long>>();
  list->Base().SetTextProvider([asked](long item, int, std::intptr_t) {
    asked->push_back(item);
    return "row " + std::to_string(item);
  });
  list->Base().SetOwnerDataCount(100000);
  auto hinted = std::make_shared<int>(0);
  m_frame->Bind(wxEVT_LIST_CACHE_HINT, [hinted](wxListEvent& e) {
    ++*hinted;
    e.Skip();
  });
  m_frame->Layout();
  list->Refresh();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !asked->empty(); }, 3000));
  EXPECT_EQ(list->GetItemCount(), 100000);
  EXPECT_LT(*std::max_element(asked->begin(), asked->end()), 100);  // only what is seen
  EXPECT_EQ(list->Base().CacheHintFrom(), 0);
  EXPECT_GT(*hinted, 0);  // the parent hears of it too
  list->EnsureVisible(50000);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->Base().CacheHintFrom() > 49000; }, 3000));
  EXPECT_GE(list->Base().CacheHintTo(), 50000);
  EXPECT_EQ(list->GetItemText(50000, 0), "row 50000");
  EXPECT_FALSE(list->SortItems([](std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }, 0));
}

TEST_F(ListViewTest, OneClickActivationShowsTheHandOverALabel) {
  m_view->SetExtendedStyle(nuvratools::kExOneClickActivate, nuvratools::kExOneClickActivate);
  const wxRect cell = m_view->CellRect(1, 0);
  m_user.MouseMove(m_view->Inner()->ClientToScreen(wxPoint(cell.x + 10, cell.y + cell.height / 2)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->Base().ShowsHandCursor(); }, 3000));
  EXPECT_TRUE(m_view->Inner()->GetCursor().IsOk());
  const wxRect empty = m_view->CellRect(3, 1);
  m_user.MouseMove(m_view->Inner()->ClientToScreen(wxPoint(empty.x + 10, empty.GetBottom() + 40)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !m_view->Base().ShowsHandCursor(); }, 3000));
}

// The view paints its own rows: icons, check boxes, the tinted sort column
// and the selection, from the engine's rectangles.
TEST_F(ListViewTest, AnOwnerDrawnViewPaintsItsRowsWithIconsBoxesAndTheSelection) {
  auto* images = new wxImageList(16, 16, false, 2);
  for (const wxColour& colour : {wxColour(200, 40, 40), wxColour(40, 140, 60)}) {
    wxImage square(16, 16);
    square.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
    images->Add(wxBitmap(square));
  }
  m_view->AssignImageList(images, wxIMAGE_LIST_SMALL);
  m_view->SetExtendedStyle(nuvratools::kExCheckBoxes | nuvratools::kExFullRowSelect,
                           nuvratools::kExCheckBoxes | nuvratools::kExFullRowSelect);
  m_view->SetCheck(1, true);
  ClickHeader(1);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->Base().GetSortColumn() == 2; }, 3000));
  // A click on the second row's label selects it.
  const wxRect cell = m_view->CellRect(1, 0);
  m_user.MouseMove(m_view->Inner()->ClientToScreen(wxPoint(cell.x + 60, cell.y + cell.height / 2)));
  nuvtest::PumpRounds(5);
  m_user.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return m_view->GetItemState(1, wxLIST_STATE_SELECTED) != 0; }, 3000));
  // The label starts after the box and the icon.
  nuvratools::SListRect label, icon, state;
  ASSERT_TRUE(m_view->Base().GetStateImageRect(1, state));
  ASSERT_TRUE(m_view->Base().GetIconRect(1, 0, icon));
  ASSERT_TRUE(m_view->Base().GetLabelRect(1, 0, label));
  EXPECT_LT(state.right, icon.left);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(label.left, icon.right);
  nuvtest::KeepPicture(*m_frame, "nuvratools-list-owner-drawn");

  // Without the theme the list highlights by hand and blends the selected
  // row's icon with a quarter of the selection colour: read off the screen.
  m_view->Base().SetExplorerStyle(false);
  m_view->Inner()->SetFocus();
  m_view->Refresh();
  nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == m_view->Inner(); }, 3000);
  auto screenPixel = [&](long item) {
    nuvratools::SListRect r;
    EXPECT_TRUE(m_view->Base().GetIconRect(item, 0, r));
    const wxPoint at = m_view->Inner()->ClientToScreen(wxPoint(r.left + 8, r.top + 8));
    wxBitmap pixel(1, 1, 24);
    {
      wxScreenDC screen;
      nuvtest::ForgetScreenCopy(screen);
      wxMemoryDC memory(pixel);
      memory.Blit(0, 0, 1, 1, &screen, at.x, at.y);
    }
    const wxImage image = pixel.ConvertToImage();
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
  };
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  // Row 1 ("b", data 0) has the red icon; row 0 ("a", data 1) the green one.
  const wxColour blended((3 * 200 + highlight.Red() + 2) / 4, (3 * 40 + highlight.Green() + 2) / 4,
                         (3 * 40 + highlight.Blue() + 2) / 4);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return screenPixel(1) == blended; }, 3000))
      << screenPixel(1).GetAsString().utf8_string();
  EXPECT_EQ(screenPixel(0), wxColour(40, 140, 60));
  // The selection colour by hand from the label on; box and icon blended.
  nuvtest::KeepPicture(*m_frame, "nuvratools-list-owner-drawn-plain");
}

// A background image under the view's rows: beside the selection, below
// the last row, and back under a row once it is no longer selected; the
// generic list (not owner-drawn) has no place for one. The desktop's
// colour change reaches a background the owner never set.
TEST_F(ListViewTest, TheBackgroundImageShowsUnderTheRowsAndComesBackAfterTheSelection) {
  wxImage picture(600, 400);
  picture.SetRGB(wxRect(0, 0, 600, 400), 250, 220, 120);
  const wxBitmap image(picture);
  const wxColour shown(250, 220, 120);
  auto* plain = new nuvratools::CListCtrlEx(m_frame, wxID_ANY);
  EXPECT_FALSE(plain->SetBkImage(image));
  plain->Destroy();

  EXPECT_TRUE(m_view->SetBkImage(image));
  EXPECT_TRUE(m_view->HasBkImage());
  m_view->Base().SetExplorerStyle(false);  // the selection by hand, a known colour
  m_view->Inner()->SetFocus();
  auto screenPixel = [&](int x, int y) {
    const wxPoint at = m_view->Inner()->ClientToScreen(wxPoint(x, y));
    wxBitmap pixel(1, 1, 24);
    {
      wxScreenDC screen;
      nuvtest::ForgetScreenCopy(screen);
      wxMemoryDC memory(pixel);
      memory.Blit(0, 0, 1, 1, &screen, at.x, at.y);
    }
    const wxImage read = pixel.ConvertToImage();
    return wxColour(read.GetRed(0, 0), read.GetGreen(0, 0), read.GetBlue(0, 0));
  };
  auto clickLabel = [&](long item) {
    const wxRect cell = m_view->CellRect(item, 0);
    m_user.MouseMove(
        m_view->Inner()->ClientToScreen(wxPoint(cell.x + 4, cell.y + cell.height / 2)));
    nuvtest::PumpRounds(5);
    m_user.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return m_view->GetItemState(item, wxLIST_STATE_SELECTED) != 0; }, 3000));
  };
  clickLabel(1);
  const wxRect row1 = m_view->CellRect(1, 0), last = m_view->CellRect(3, 0);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  EXPECT_TRUE(
      nuvtest::PumpUntil([&] { return screenPixel(row1.x + 4, row1.y + 1) == highlight; }, 3000))
      << screenPixel(row1.x + 4, row1.y + 1).GetAsString().utf8_string();
  EXPECT_EQ(screenPixel(m_view->CellRect(1, 1).x + 60, row1.y + 1), shown);
  EXPECT_EQ(screenPixel(10, last.GetBottom() + 20), shown);
  nuvtest::KeepPicture(*m_frame, "nuvratools-list-background-image");
  // Another row taken: the first is painted whole again, image and all.
  clickLabel(2);
  EXPECT_TRUE(
      nuvtest::PumpUntil([&] { return screenPixel(row1.x + 4, row1.y + 1) == shown; }, 3000))
      << screenPixel(row1.x + 4, row1.y + 1).GetAsString().utf8_string();

  // The image goes: the list's own colour is back.
  const wxColour before = m_view->GetBackgroundColour();
  EXPECT_FALSE(m_view->SetBkImage(wxNullBitmap));
  EXPECT_EQ(m_view->GetBackgroundColour(), before);
  EXPECT_TRUE(
      nuvtest::PumpUntil([&] { return screenPixel(10, last.GetBottom() + 20) == before; }, 3000));

  // The desktop's colours change: a background the owner never set follows.
  EXPECT_FALSE(m_view->Base().IsBkColorSetByOwner());
  m_view->wxListCtrl::SetBackgroundColour(wxColour(10, 20, 30));
  ChangeDesktopTheme();
  EXPECT_TRUE(nuvtest::PumpUntil(
      [&] { return m_view->GetBackgroundColour() == wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX); }));
  EXPECT_FALSE(m_view->Base().IsBkColorSetByOwner());
  m_view->SetBackgroundColour(wxColour(100, 150, 240));
  ChangeDesktopTheme();
  nuvtest::PumpRounds();
  EXPECT_EQ(m_view->GetBackgroundColour(), wxColour(100, 150, 240));
  EXPECT_EQ(m_view->Base().TintColour(), (nuvratools::SListColour{110, 165, 255}));
}

// The background image scrolls with the rows: after a scroll down, the
// rows moved by the window and the rows painted anew show the picture at
// the same place under the rows' content.
TEST_F(ListViewTest, TheBackgroundImageScrollsWithTheRows) {
  for (long i = 4; i < 60; ++i) {
    const long item = m_view->InsertItem(i, "x");
    m_view->SetItemData(item, i % 4);
  }
  // Bands of 40 pixels, yellow and blue, under the rows' content.
  wxImage picture(600, 3000);
  for (int band = 0; band < 75; ++band) {
    const wxColour c = band % 2 ? wxColour(40, 90, 200) : wxColour(250, 220, 120);
    picture.SetRGB(wxRect(0, band * 40, 600, 40), c.Red(), c.Green(), c.Blue());
  }
  ASSERT_TRUE(m_view->SetBkImage(wxBitmap(picture)));
  nuvtest::PumpRounds(10);
  m_view->ScrollList(0, 20 * m_view->CellRect(0, 0).height);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->GetTopItem() > 0; }, 3000));
  nuvtest::PumpRounds(10);
  const int scrolled = m_view->CalcUnscrolledPosition(wxPoint(0, 0)).y;
  ASSERT_GT(scrolled, 0);
  const wxSize size = m_view->Inner()->GetClientSize();
  // The rows' window read off the screen in one piece.
  auto screen = [&] {
    wxBitmap copy(size.x, size.y, 24);
    {
      wxScreenDC dc;
      nuvtest::ForgetScreenCopy(dc);
      wxMemoryDC memory(copy);
      const wxPoint at = m_view->Inner()->ClientToScreen(wxPoint(0, 0));
      memory.Blit(0, 0, size.x, size.y, &dc, at.x, at.y);
    }
    return copy.ConvertToImage();
  };
  // Inside the Score column (no text there) and right of the columns.
  std::string wrong;
  auto allInPlace = [&] {
    wrong.clear();
    const wxImage shown = screen();
    for (int x : {212, 300}) {
      for (int y = 5; y < size.y - 5; y += 17) {
        const int inBand = (y + scrolled) % 40;
        if (inBand < 2 || inBand > 37) continue;  // the edges
        const wxColour expected =
            (y + scrolled) / 40 % 2 ? wxColour(40, 90, 200) : wxColour(250, 220, 120);
        const wxColour read(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
        if (read != expected)
          wrong += std::to_string(x) + "," + std::to_string(y) + " " +
                   read.GetAsString().utf8_string() + "; ";
      }
    }
    return wrong.empty();
  };
  EXPECT_TRUE(nuvtest::PumpUntil(allInPlace, 3000)) << wrong;
  nuvtest::KeepPicture(*m_frame, "nuvratools-list-background-image-scrolled");
}

}  // namespace
