// The version check combo as the question page hosts it.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "authoring/properties/VersionComboBox.h"
#include "authoring/properties/VersionListDlg.h"
#include "platform/ui/MessageBox.h"
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include <wx/uiaction.h>
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;

TEST(VersionComboBox, TogglesTellTheParentAndTheKeysCloseTheList) {
  // Real windows are created below, so the test is skipped where there is no display.
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  CQuestionnaire q;
  q.AddVersion(std::make_unique<CVersion>(5, "Paris"));
  q.AddVersion(std::make_unique<CVersion>(6, "Lyon"));
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "versions", wxPoint(60, 60), wxSize(300, 200));
  wxPanel* panel = new wxPanel(frame);
  auto* combo = new CVersionComboBox(panel, 1224, wxPoint(5, 5), wxSize(200, -1));
  std::vector<long> closed;
  int changes = 0;
  // The first message parameter tells how the list was closed: 0 after Return and 1 after Escape,
  // as checked at the end.
  ui::BindMessage(*panel, CVersionComboBox::kListClosed, [&](ui::WPARAM w, ui::LPARAM) {
    closed.push_back(static_cast<long>(w));
    return ui::LRESULT(0);
  });
  panel->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent& e) { changes += e.GetId() == 1224 ? 1 : 0; });
  frame->Show();
  nuvtest::PumpRounds(10);
  combo->FillVersions(q, {6});
  EXPECT_EQ(combo->GetJoinedText(), "Lyon");
  combo->ToggleLine(1);
  EXPECT_EQ(changes, 1);
  CDWordArray ids;
  combo->GetSelectedVersions(q, ids);
  EXPECT_TRUE(ids.empty());  // both: all versions
  EXPECT_EQ(combo->GetJoinedText(), "Paris; Lyon");
  combo->ToggleLine(0);
  EXPECT_EQ(combo->GetJoinedText(), wxString::FromUTF8("Tous les scénarios"));
  combo->SetFocus();
  nuvtest::PumpRounds(5);
  // The key events are built by hand and passed straight to the combo's handlers, which run before
  // ProcessWindowEvent returns, so no pumping is needed before the results are read.
  wxKeyEvent enter(wxEVT_CHAR_HOOK);
  enter.m_keyCode = WXK_RETURN;
  enter.SetEventObject(combo);
  combo->ProcessWindowEvent(enter);
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(combo);
  combo->ProcessWindowEvent(escape);
  // Just the last two reports are compared, so an earlier closing, for instance from a focus
  // change, would not upset the test.
  ASSERT_GE(closed.size(), 2u);
  EXPECT_EQ(closed[closed.size() - 2], 0);
  EXPECT_EQ(closed.back(), 1);
  frame->Destroy();
}

namespace {

std::unique_ptr<CQuestionnaire> TwoVersions() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddVersion(std::make_unique<CVersion>(5, "Paris", "Île-de-France"));
  q->AddVersion(std::make_unique<CVersion>(6, "Lyon", "Rhône"));
  return q;
}

}  // namespace

// DoModal blocks until the dialog ends, so the answers are queued first and the lambda drives the
// dialog from inside that call. The checks after DoModal then look at what the dialog hands back.
TEST(VersionListDlg, EditModeRenamesInsertsDeletesAndRefusesAnEmptyCaption) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  auto q = TwoVersions();
  // Answers the message raised further down, when OK is clicked while the inserted row still has
  // no caption.
  nuvtest::Prompter().AnswerMessage(IDOK, "Entrez un libellé");
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CVersionListDlg&>(user.Dialog());
        ASSERT_EQ(dialog.GetList()->GetItemCount(), 2);
        EXPECT_EQ(dialog.GetList()->GetItemText(1, 1), wxString::FromUTF8("Rhône"));
        // One click selects, a second on the same row edits the clicked cell.
        dialog.ClickCell(1, 0);
        EXPECT_FALSE(dialog.IsEditing());
        EXPECT_TRUE(dialog.GetList()->IsSelected(1));
        dialog.ClickCell(1, 0);
        ASSERT_TRUE(dialog.IsEditing());
        dialog.GetEdit()->ChangeValue("Lille");
        dialog.EndEdit(true);
        // Inserted and confirmed without a caption: refused, the dialog stays.
        dialog.InsertVersion();
        EXPECT_TRUE(dialog.IsEditing());
        // Ending with false drops the edit, so the new row stays in the list with an empty caption
        // for OK to refuse.
        dialog.EndEdit(false);
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(dialog.IsOpen());
        // The refusal leaves row 2 selected, the one that lacks its caption.
        EXPECT_TRUE(dialog.GetList()->IsSelected(2));
        dialog.StartEdit(2, 0);
        dialog.GetEdit()->ChangeValue("Nice");
        dialog.EndEdit(true);
        // Row 0 is Paris. Deleting it moves the renamed Lille to index 0 and Nice to index 1, the
        // order checked after DoModal.
        dialog.GetList()->Select(0);
        dialog.DeleteVersion();
        ASSERT_TRUE(user.Click(IDOK));
      },
      CVersionListDlg::IDD);
  CVersionListDlg dialog(*q);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.IsModified());
  ASSERT_EQ(dialog.GetVersions().size(), 2u);
  EXPECT_EQ(dialog.GetVersions()[0]->GetShortCaption(), "Lille");
  EXPECT_EQ(dialog.GetVersions()[0]->GetId(), 6);
  EXPECT_EQ(dialog.GetVersions()[1]->GetShortCaption(), "Nice");
  // Renaming kept identifier 6, and the inserted version got 7, one past the highest in use.
  EXPECT_EQ(dialog.GetVersions()[1]->GetId(), 7);
}

TEST(VersionListDlg, CheckModeStartsTickedAndEditsNothing) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  auto q = TwoVersions();
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CVersionListDlg&>(user.Dialog());
        EXPECT_TRUE(dialog.GetList()->IsItemChecked(0));
        EXPECT_TRUE(dialog.GetList()->IsItemChecked(1));
        dialog.GetList()->CheckItem(0, false);
        // In edit mode these same two clicks open the cell for editing; in check mode the second
        // one must do nothing.
        dialog.ClickCell(1, 0);
        dialog.ClickCell(1, 0);
        EXPECT_FALSE(dialog.IsEditing());
        // Inserting is ignored in check mode, so the row count stays at 2.
        dialog.InsertVersion();
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
        ASSERT_TRUE(user.Click(IDOK));
      },
      CVersionListDlg::IDD);
  CVersionListDlg dialog(*q);
  // Set before DoModal, because the boxes are expected to be ticked by the time the lambda sees
  // the dialog.
  dialog.m_checkMode = true;
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // Unticking Paris alters the checked identifiers, leaving {6}, but does not count as a
  // modification of the versions.
  EXPECT_FALSE(dialog.IsModified());
  EXPECT_EQ(dialog.GetCheckedIds(), (CDWordArray{6}));
}
