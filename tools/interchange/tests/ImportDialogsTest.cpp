// The database and Excel import dialogs on the test display: a failing
// source shows 61545 and the dialog stays open; a good one opens the new
// survey and closes the dialog.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <unistd.h>

#include <sqlite3.h>

#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/interchange/ImportDialogs.h"
#include "tools/shell/AppServices.h"

using namespace nuvratools;
using nuvtest::CDialogUser;

namespace {

// The combo's list opened with a click on its arrow, then the entry at
// `to` reached with the arrow keys and taken with Enter. False when the
// list did not open.
bool PickFromList(wxComboBox& combo, int to) {
  // Set by the handler below and read by the wait further down, so the click counts only if the
  // list reported that it opened.
  bool opened = false;
  auto seen = [&](wxCommandEvent& e) {
    // Skip lets the event travel on to the combo's other handlers; this one only watches.
    e.Skip();
    opened = true;
  };
  combo.Bind(wxEVT_COMBOBOX_DROPDOWN, seen);
  const wxRect r = combo.GetScreenRect();
  wxUIActionSimulator hand;
  // Twelve pixels in from the right edge, at half height, is taken to be on the arrow, so the
  // combo must be wide enough and visible on screen.
  hand.MouseMove(r.GetRight() - 12, r.y + r.height / 2);
  nuvtest::PumpRounds(3);
  hand.MouseClick();
  const bool up = nuvtest::PumpUntil([&] { return opened; });
  // The handler holds a reference to a local, so it is unbound before either return; left bound, a
  // later opening would write to a dead variable.
  combo.Unbind(wxEVT_COMBOBOX_DROPDOWN, seen);
  if (!up) return false;
  nuvtest::PumpRounds(20);
  // The open list stands on the selected entry, or on the first.
  const int from = combo.GetSelection() == wxNOT_FOUND ? 0 : combo.GetSelection();
  // From entry 0 to entry 3 this sends three Downs and the second loop sends nothing; from 3 to 1
  // only the second loop runs, with two Ups. When both are equal, Enter alone takes the entry.
  for (int i = from; i < to; ++i) hand.Char(WXK_DOWN);
  for (int i = from; i > to; --i) hand.Char(WXK_UP);
  hand.Char(WXK_RETURN);
  nuvtest::PumpRounds(20);
  return true;
}

// The id must belong to a text control of the dialog, since the pointer is used unchecked.
// SetValue raises the text event as typing would, but does not move the focus.
void SetText(CDialogUser& u, int id, const std::string& text) {
  u.Dialog().Item<wxTextCtrl>(id)->SetValue(wxString::FromUTF8(text));
}

// Runs the dialog modally and returns its result. The script in `hands` is registered first
// because DoModal blocks until the dialog ends; it is called from inside that modal run. Capturing
// it by reference works because DoModal returns before this function does.
template <class Dialog>
int RunDialog(int templateId, const std::function<void(CDialogUser&)>& hands) {
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        // A failed ASSERT leaves only this lambda, so the script and the wait are skipped while
        // the test itself goes on.
        ASSERT_TRUE(u.Ready());
        hands(u);
        // The script has to finish with a click that ends the dialog, otherwise this wait has
        // nothing to wait for.
        u.WaitClosed();
      },
      templateId);
  Dialog dialog;
  return dialog.DoModal();
}

}  // namespace

TEST(ImportDialogs, AFailingSourceShowsTheDatabaseErrorAndTheDialogStays) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder dir;
  auto& p = nuvtest::Prompter();
  int result = RunDialog<CImportDatabaseDlg>(224, [&](CDialogUser& u) {
    // The folder is new and empty, so the path is well formed but leads to no file.
    SetText(u, 1019, "Driver={Microsoft Access Driver (*.mdb)};dbq=" + dir.File("missing.mdb"));
    SetText(u, 1030, dir.File("out.qes"));
    // Leaving the connection lists its tables: the missing file is reported then too.
    p.AnswerMessage(IDOK, "Erreur de base de données");
    // Moving the focus off 1019 is what triggers the listing, so the answer had to be queued
    // before this line.
    u.Dialog().GotoDlgCtrl(1030);
    // The first answer was used up by the listing; OK reports the error again and needs one of its
    // own.
    p.AnswerMessage(IDOK, "Erreur de base de données");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    EXPECT_TRUE(u.Dialog().GetSafeHwnd()->IsShown());
    u.Click(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  result = RunDialog<CImportExcelDlg>(351, [&](CDialogUser& u) {
    SetText(u, 1101, dir.File("missing.xls"));
    SetText(u, 1030, dir.File("out.qes"));
    p.AnswerMessage(IDOK, "Erreur de base de données");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    // An empty target is refused before anything runs.
    SetText(u, 1030, "");
    // The workbook is still missing here, so getting this message instead of the database error
    // shows that the target is checked first.
    p.AnswerMessage(IDOK, "Selectionner un fichier cible");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    u.Click(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  // An answer left over would mean that an expected message never appeared.
  EXPECT_EQ(p.Pending(), 0u);
}

TEST(ImportDialogs, AGoodSourceOpensTheNewSurvey) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder dir;
  std::string db = dir.File("src.sqlite");
  sqlite3* h = nullptr;
  // sqlite3_open creates the file when there is none, and the table gives the dialog something to
  // list.
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1,'x');", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the dialog runs, so the import opens the database with no other connection on
  // it.
  sqlite3_close(h);
  std::string opened;
  // The callback records the path in a local of this test, so it is replaced by an empty one after
  // the dialog, before that local goes away.
  AppServices().SetOpenSurvey([&](const std::string& path) { opened = path; return true; });
  int result = RunDialog<CImportDatabaseDlg>(224, [&](CDialogUser& u) {
    SetText(u, 1019, "Driver=SQLite3;Database=" + db);
    u.Dialog().GotoDlgCtrl(1020);  // leaving the connection lists the source's tables
    auto* combo = u.Dialog().Item<wxComboBox>(1020);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 1u);
    u.Dialog().SetDlgItemText(1020, "t");
    SetText(u, 1030, dir.File("new.qes"));
    u.Click(1046);
    // No Cancel follows: OK has to close the dialog by itself, which it does only when the import
    // succeeds.
    u.Click(IDOK);
  });
  AppServices().SetOpenSurvey({});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(opened, dir.File("new.qes"));
}

TEST(ImportDialogs, ChoosingADatabaseFillsTheConnectionAndTheTables) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const std::string nwind = nuvtest::SharedFixtures() + "jet/nwind.mdb";
  if (access(nwind.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << nwind;
  auto& p = nuvtest::Prompter();
  RunDialog<CImportDatabaseDlg>(224, [&](CDialogUser& u) {
    // The file choice is queued first because the click on 1031 asks for it at once.
    p.AnswerFile({nwind});
    u.Click(1031);
    EXPECT_EQ(u.Dialog().GetDlgItemText(1019), "Driver={Microsoft Access Driver (*.mdb)};dbq=" + nwind + ";Uid=;Pwd=");
    auto* combo = u.Dialog().Item<wxComboBox>(1020);
    ASSERT_NE(combo, nullptr);
    ASSERT_GT(combo->GetCount(), 0u);
    int customers = combo->FindString("Customers");
    ASSERT_NE(customers, wxNOT_FOUND);
    EXPECT_TRUE(PickFromList(*combo, customers));
    // The choice puts a whole query in the combo in place of the bare table name, and it may
    // arrive some events later, hence the wait.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return u.Dialog().GetDlgItemText(1020) == "SELECT * FROM [Customers]"; }))
        << u.Dialog().GetDlgItemText(1020);
    u.Click(IDCANCEL);
  });
  EXPECT_EQ(p.Pending(), 0u);
}

#ifdef NUV_HAVE_XLSXWRITER
#include <xlsxwriter.h>

TEST(ImportDialogs, ChoosingAWorkbookListsItsSheets) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("two.xlsx");
  lxw_workbook* book = workbook_new(path.c_str());
  // Sheets keep the order in which they are added, so \"Vagues\" is entry 0 and \"Détails\" entry
  // 1 in the list checked below.
  worksheet_write_string(workbook_add_worksheet(book, "Vagues"), 0, 0, "a", nullptr);
  worksheet_write_string(workbook_add_worksheet(book, "Détails"), 0, 0, "b", nullptr);
  // workbook_close writes the file and frees the book; before it there is nothing on disk for the
  // dialog to read.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  auto& p = nuvtest::Prompter();
  RunDialog<CImportExcelDlg>(351, [&](CDialogUser& u) {
    p.AnswerFile({path});
    u.Click(1031);
    EXPECT_EQ(u.Dialog().GetDlgItemText(1101), path);
    auto* combo = u.Dialog().Item<wxComboBox>(1102);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(1).utf8_string(), "Détails");
    // The first sheet is already selected without any choice being made.
    EXPECT_EQ(u.Dialog().GetDlgItemText(1102), "Vagues");
    u.Click(IDCANCEL);
  });
  EXPECT_EQ(p.Pending(), 0u);
}
#endif
