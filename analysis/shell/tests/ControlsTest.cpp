/*
 * Drives three shell controls as a user would and checks both what they show and what they store.
 * The fixture gives each test a profile store in a temporary folder, the English study strings and
 * a visible frame that parents the controls. The options dialog is tested through the stored
 * settings, the check list through the responses it points to and the message it sends its parent,
 * and the line style combo by drawing items into a bitmap and reading pixels back.
 */
#include "analysis/shell/LineStyleCombo.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/shell/OptionsGenerales.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Settings.h"
#include "analysis/study/StudyStrings.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace zizuzoz;

namespace {

// Without a display SetUp returns at the skip, but gtest still runs TearDown, so TearDown must
// cope with a null frame and an unchanged store.
class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::profile::CProfileStore::Instance().SetFolder(m_dir.Path());
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("Zizuzoz");
    platform::strings::ClearTables();
    // The tables are emptied first, so the captions the tests compare come from the study strings
    // registered here.
    RegisterStudyStrings();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
    m_frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(500, 300));
    m_frame->Show();
  }
  void TearDown() override {
    // Hidden at once: its lists read the test's data, which goes before the window does.
    if (m_frame) {
      m_frame->Hide();
      m_frame->Destroy();
    }
    platform::profile::CProfileStore::Instance().SetFolder(platform::profile::CProfileStore::DefaultFolder());
  }
  // ProcessEvent runs the handler before it returns, so a test can check the outcome on its next
  // line without an event loop.
  static void Click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  // Destroyed after TearDown, which has by then pointed the profile store back at its default
  // folder.
  nuvtest::CTempFolder m_dir;
  wxFrame* m_frame = nullptr;
};

// Makes OnDrawItem callable from the test, so an item can be drawn into any device context without
// opening the list.
struct Combo : CLineStyleCombo {
  using CLineStyleCombo::CLineStyleCombo;
  using CLineStyleCombo::OnDrawItem;
};

}  // namespace

TEST_F(ControlsTest, OptionsDialogShowsAndStoresTheThreeSettings) {
  // Stored before the dialog exists, so the selection of 1 checked below shows that the dialog
  // reads the setting.
  SetTotalType(1);
  auto* dialog = new COptionsGenerales(m_frame);
  dialog->Show();
  dialog->InitDialog();
  auto* completed = static_cast<wxCheckBox*>(dialog->FindWindow(COptionsGenerales::kIdCompletedOnly));
  auto* total = static_cast<wxChoice*>(dialog->FindWindow(COptionsGenerales::kIdTotalType));
  auto* inversion = static_cast<wxCheckBox*>(dialog->FindWindow(COptionsGenerales::kIdCheckInversion));
  EXPECT_EQ(total->GetSelection(), 1);
  EXPECT_EQ(total->GetString(1), "Show the number of interviews");
  // Nothing was stored for the two check boxes, so they show their defaults: inversion on,
  // completed only off.
  EXPECT_TRUE(inversion->GetValue());
  EXPECT_FALSE(completed->GetValue());

  // Cancel stores nothing.
  completed->SetValue(true);
  total->SetSelection(0);
  inversion->SetValue(false);
  Click(dialog->FindWindow(wxID_CANCEL));
  EXPECT_EQ(GetUseCompletedOnly(), 0);
  EXPECT_EQ(GetTotalType(), 1);
  EXPECT_TRUE(GetCheckInversion());

  // Cancel only closed the window, so the same dialog object is opened again; this time the same
  // three edits end in OK and must reach the settings.
  dialog->Show();
  dialog->InitDialog();
  completed->SetValue(true);
  total->SetSelection(0);
  inversion->SetValue(false);
  Click(dialog->FindWindow(wxID_OK));
  EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
  EXPECT_EQ(GetUseCompletedOnly(), 1);
  EXPECT_EQ(GetTotalType(), 0);
  EXPECT_FALSE(GetCheckInversion());
  dialog->Destroy();
}

TEST_F(ControlsTest, CheckListTicksOnTheFirstFifteenPixelsAndKeepsTheOrder) {
  CListeModalites::Responses responses;
  for (int i = 0; i < 5; ++i) {
    responses.push_back(std::make_unique<CModaliteAna>());
    responses.back()->SetCode(i + 1);
    responses.back()->SetLocalisedShortCaption(0, "R" + std::to_string(i + 1));
    // The counts run 0, 10, 20, 30, 40, so row 3 must read R4 and 30.
    responses.back()->m_count = 10 * i;
  }
  auto* list = new CListeModalites(m_frame, wxID_ANY);
  list->SetSize(m_frame->GetClientSize());
  int messages = 0;
  // The list reports a changed tick to its parent, so the handler is bound on the frame; both
  // parameters must be zero.
  platform::ui::BindMessage(*m_frame, CListeModalites::kMessageChanged, [&](platform::ui::WPARAM w, platform::ui::LPARAM l) {
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(l, 0);
    ++messages;
    return platform::ui::LRESULT(0);
  });
  // The list works on the caller's vector: ticks, captions and underlines below are read straight
  // from the responses.
  list->Init(&responses);
  ASSERT_EQ(list->GetItemCount(), 5);
  EXPECT_EQ(list->GetColumnCount(), 3);
  wxListItem column;
  column.SetMask(wxLIST_MASK_TEXT);
  list->GetColumn(1, column);
  EXPECT_EQ(column.GetText(), "Count");
  EXPECT_EQ(list->GetItemText(3, 0), "R4");
  EXPECT_EQ(list->GetItemText(3, 1), "30");
  m_frame->Layout();
  // Lets pending size and layout events run before the row rectangle is asked for.
  wxYield();

  // A real click on the row, at x = 15 and x = 16.
  wxWindow* rows = list->RowsWindow();
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(1, rect));
  // Only y is converted from list to row window coordinates; x is then put back to the raw value,
  // so the limit is tested at the exact pixel whatever the offset between the windows.
  auto click = [&](int x) {
    wxPoint at = rows->ScreenToClient(list->ClientToScreen(wxPoint(x, rect.y + rect.height / 2)));
    at.x = x;
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetPosition(at);
    event.SetEventObject(rows);
    rows->GetEventHandler()->ProcessEvent(event);
  };
  // A response starts ticked. Pixel 16 is outside the box and changes nothing, while 15 is the
  // last one that toggles and sends a message.
  click(16);
  EXPECT_TRUE(responses[1]->m_ticked);
  EXPECT_EQ(messages, 0);
  click(15);
  EXPECT_FALSE(responses[1]->m_ticked);
  EXPECT_EQ(messages, 1);
  click(3);
  EXPECT_TRUE(responses[1]->m_ticked);
  EXPECT_EQ(messages, 2);

  // Row 0 goes in front of row 3, which is row 2 once it has left its old place: R2, R3, R1, R4,
  // R5. The responses vector keeps its order; only the mapping from row to response changes, and
  // the third column travels with the response.
  list->MoveItem(0, 3);
  EXPECT_EQ(list->GetResponseIndex(2), 0);
  EXPECT_EQ(list->GetItemText(2, 0), "R1");
  EXPECT_EQ(list->GetItemText(2, 2), "1");
  EXPECT_EQ(list->GetItemText(0, 2), "2");

  wxListEvent edited(wxEVT_LIST_END_LABEL_EDIT, list->GetId());
  edited.SetEventObject(list);
  // The row is set both in the event and in its item, as a handler may read either. Row 2 now
  // shows response 0, so the new caption must land there and not in responses[2].
  edited.m_itemIndex = 2;
  edited.m_item.m_itemId = 2;
  edited.m_item.SetText("First");
  list->GetEventHandler()->ProcessEvent(edited);
  EXPECT_EQ(responses[0]->GetCaption(), "First");

  list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  list->SetUnderlineOfSelected(true);
  EXPECT_TRUE(responses[0]->m_underline);
  EXPECT_FALSE(responses[1]->m_underline);
}

TEST_F(ControlsTest, LineStyleComboFillsSelectsAndDrawsTheStyles) {
  auto* combo = new Combo(m_frame, wxID_ANY);
  // No item has style 7, so the selection falls back to the first one.
  combo->Fill(7);
  ASSERT_EQ(combo->GetCount(), 4u);
  EXPECT_EQ(combo->GetSelection(), 0);
  EXPECT_EQ(combo->GetString(0), "None");
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(combo->GetStyleAt(i), static_cast<int>(i));
  // A second Fill replaces the items instead of adding to them, so the count stays at 4.
  combo->Fill(2);
  EXPECT_EQ(combo->GetCount(), 4u);
  EXPECT_EQ(combo->GetSelectedStyle(), 2);

  // Lines run through the middle from 10 pixels in to 10 pixels before the end.
  auto inked = [&](int item, int x, int y) {
    // Each call draws the item afresh on a white bitmap and tests a single pixel.
    wxBitmap bitmap(100, 20);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    combo->OnDrawItem(dc, wxRect(0, 0, 100, 20), item, 0);
    wxColour c;
    dc.GetPixel(x, y, &c);
    return c != *wxWHITE;
  };
  // The rectangle is 100 by 20, so the line lies at y = 10; x = 5 and x = 95 fall in the margins
  // and y = 3 lies above it.
  EXPECT_TRUE(inked(1, 50, 10));
  EXPECT_FALSE(inked(1, 5, 10));
  EXPECT_FALSE(inked(1, 95, 10));
  EXPECT_FALSE(inked(1, 50, 3));
  // Style 2 is a broken line, so at least one pixel between the margins must stay white.
  int dashGaps = 0;
  for (int x = 10; x < 90; ++x) dashGaps += inked(2, x, 10) ? 0 : 1;
  EXPECT_GT(dashGaps, 0);
  EXPECT_FALSE(inked(0, 50, 10) && inked(0, 51, 10) && inked(0, 52, 10) && inked(0, 53, 10) && inked(0, 54, 10) &&
               inked(0, 55, 10) && inked(0, 56, 10));  // text, not a line
}
