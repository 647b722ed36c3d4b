// The field-survey dialog of the main dialog's Field button over the SQLite
// ODBC driver: a field database of each layout lists its surveys, choosing
// one fills the file, id and storage, a changed connection lists again, and
// OK opens the survey with the field database's interviewers.
#include <gtest/gtest.h>
#include <wx/choice.h>

#include "EntryGuiFixture.h"
#include "OdbcTestSupport.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/odbc/Odbc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"

namespace {

using namespace entrygui;
using nuvraentry::CNuvraEntryDlg;
using nuvraentry::CSelectFieldTaskDlg;
using nuvtest::CDialogUser;
using platform::jet::Value;

// Builds the world both tests share: a profile, a survey file on disk and a survey database
// holding interviews that belong to survey 12. The ids have to agree across the pieces, because
// the store's 12, the SurveyID 12 row and agents 3 and 4 of the field database are what the opened
// session joins back together.
struct FieldTaskDlg : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    ODBC_READY_OR_SKIP();
    PrepareProfile();
    file = std::make_unique<CSurveyFile>();
    // Interviews of the field survey 12 in a single-table survey database.
    surveys = odbctest::DriverText(odbctest::NewFile("surveys.db"));
    CDBStructureSingle store(surveys, 12);
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    ASSERT_TRUE(store.VerifyResponseStructure(*file->q)) << store.GetLastError();
    // Two interviews for agent 3 and one for agent 4, which gives the counts checked at the end: 2
    // for agent 3 and 3 for the entry under -1.
    for (std::int32_t agent : {3, 3, 4}) {
      CMasqueSaisie m(file->q.get());
      ASSERT_TRUE(m.Creer(1));
      std::int32_t id = 0;
      ASSERT_TRUE(store.WriteMasque(*file->q, m, id, 1, agent, false, true))
          << store.GetLastError();
    }
  }
  // A field database of the newer or older layout with three live surveys
  // (12 the one above) and a deleted one.
  std::string FieldDatabase(bool newer, const std::string& name) {
    const std::string connection = odbctest::DriverText(odbctest::NewFile(name));
    platform::odbc::Connection db;
    platform::odbc::Error e;
    // EXPECT and not ASSERT from here on: a fatal assertion needs a function returning void, and
    // this one returns the connection text.
    EXPECT_TRUE(db.Open(connection, false, e)) << e.Text();
    EXPECT_TRUE(
        db.Run("CREATE TABLE Agents (AgentID INTEGER, Name TEXT, FirstName TEXT, Deleted INTEGER)",
               {}, e));
    EXPECT_TRUE(
        db.Run("INSERT INTO Agents VALUES (3, 'Smith', 'Jane', 0), (4, 'Ray', 'Bob', 0)", {}, e))
        << e.Text();
    EXPECT_TRUE(db.Run(
        std::string("CREATE TABLE Surveys (SurveyID INTEGER, SurveyTitle TEXT, SurveyPath TEXT, "
                    "IsUsingSQLServer INTEGER, SurveyType INTEGER, Deleted INTEGER") +
            (newer ? ", InterviewStorage INTEGER)" : ")"),
        {}, e));
    // No column names, so the values go in by position and must follow the CREATE TABLE order.
    // SurveyType is the literal 0, leaving six placeholders for the newer layout and five for the
    // older.
    const std::string insert = newer ? "INSERT INTO Surveys VALUES (?, ?, ?, ?, 0, ?, ?)"
                                     : "INSERT INTO Surveys VALUES (?, ?, ?, ?, 0, ?)";
    // The rows are sorted neither by id nor by title, so a list reading Apples, Milk, Zinc bars
    // shows that the dialog orders it. Survey 12 has the SQL flag 1 and storage 2, so the two
    // layouts lead to different storage choices for the same survey.
    struct Row {
      int id;
      const char* title;
      int sql, deleted, storage;
    } rows[] = {{12, "Zinc bars", 1, 0, 2},
                {7, "Apples", 0, 0, 0},
                {9, "Milk", 1, 0, 1},
                {5, "Gone", 0, 1, 0}};
    for (const Row& r : rows) {
      std::vector<Value> values{Value(r.id), Value(std::string(r.title)), Value(file->path),
                                Value(r.sql), Value(r.deleted)};
      // Last, as InterviewStorage is the last column; the older insert has no placeholder for it.
      if (newer) values.push_back(Value(r.storage));
      EXPECT_TRUE(db.Run(insert, values, e)) << e.Text();
    }
    return connection;
  }
  static std::vector<std::string> Titles(wxChoice& box) {
    std::vector<std::string> titles;
    for (unsigned i = 0; i < box.GetCount(); ++i) titles.push_back(box.GetString(i).utf8_string());
    return titles;
  }
  // Chooses an entry as the user does: the selection, then its event.
  static void Choose(wxChoice& box, const std::string& title) {
    box.SetFocus();
    // SetSelection sends no event in wxWidgets, so the handler would not run without the one built
    // below. A title that is not listed gives wxNOT_FOUND, which clears the selection.
    box.SetSelection(box.FindString(wxString::FromUTF8(title)));
    wxCommandEvent event(wxEVT_CHOICE, box.GetId());
    event.SetEventObject(&box);
    event.SetInt(box.GetSelection());
    box.GetEventHandler()->ProcessEvent(event);
    nuvtest::PumpRounds();
  }
  std::unique_ptr<CSurveyFile> file;
  // Connection text of the survey database, typed into the dialog and later expected back from the
  // ini file.
  std::string surveys;
};

TEST_F(FieldTaskDlg, BothLayoutsListTheirSurveysAndTheChosenOneOpens) {
  const std::string older = FieldDatabase(false, "older.db"),
                    newer = FieldDatabase(true, "newer.db");
  // Stored before the dialog opens, since the first list is expected without anything being typed.
  nuvraentry::CIniFile().SetFieldDB(older);
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    // Queued before the click that opens the dialog: that click returns only after the modal
    // dialog has closed, so the steps must run from inside it.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& dlg = static_cast<CSelectFieldTaskDlg&>(u.Dialog());
          auto& box = *static_cast<wxChoice*>(dlg.GetDlgItem(CSelectFieldTaskDlg::IDC_SURVEYS));
          // The older layout: listed by title; the storage follows the SQL Server flag.
          EXPECT_EQ(Titles(box), (std::vector<std::string>{"Apples", "Milk", "Zinc bars"}));
          Choose(box, "Zinc bars");
          EXPECT_EQ(dlg.GetDlgItemText(CSelectFieldTaskDlg::IDC_QES), file->path);
          EXPECT_EQ(dlg.GetDlgItemText(CSelectFieldTaskDlg::IDC_SURVEYID), "12");
          EXPECT_EQ(static_cast<wxChoice*>(dlg.GetDlgItem(CSelectFieldTaskDlg::IDC_STORAGE))
                        ->GetSelection(),
                    CSelectFieldTaskDlg::kLegacy);
          // The newer layout, typed in its place: listed again when the edit is left.
          auto* edit = dlg.GetDlgItem(CSelectFieldTaskDlg::IDC_FIELDDB);
          // The edit has to hold the focus first, or moving to the list box would not count as
          // leaving it.
          edit->SetFocus();
          nuvtest::PumpRounds();
          dlg.SetDlgItemText(CSelectFieldTaskDlg::IDC_FIELDDB, newer);
          box.SetFocus();
          // Both databases list three surveys, so the size alone would already be true of the old
          // list. The selection falling from "Zinc bars" to none is what shows the new list has
          // arrived.
          ASSERT_TRUE(nuvtest::PumpUntil(
              [&] { return dlg.GetSurveys().size() == 3 && box.GetSelection() == wxNOT_FOUND; },
              3000));
          // Same survey, but its InterviewStorage of 2 now decides, where the older layout gave
          // kLegacy.
          Choose(box, "Zinc bars");
          EXPECT_EQ(static_cast<wxChoice*>(dlg.GetDlgItem(CSelectFieldTaskDlg::IDC_STORAGE))
                        ->GetSelection(),
                    CSelectFieldTaskDlg::kSingle);
          dlg.SetDlgItemText(CSelectFieldTaskDlg::IDC_SURVEYDB, surveys);
          nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvraentry-field-tasks");
          u.Click(IDOK);
        },
        CSelectFieldTaskDlg::IDD);
    user.Click(CNuvraEntryDlg::IDC_OPEN_FIELD);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(d.Session().IsOpen());
    EXPECT_TRUE(d.Session().Survey().IsFieldSurvey());
    // Fatal, because the next lines dereference the agent. The name is built from 'Jane' and
    // 'Smith' in the Agents table, with the surname in capitals.
    ASSERT_NE(d.Session().FindAgent(3), nullptr);
    EXPECT_EQ(d.Session().FindAgent(3)->GetDisplayName(), "Jane SMITH");
    EXPECT_EQ(d.Session().FindAgent(3)->GetInterviewCount(), 2);
    EXPECT_EQ(d.Session().FindAgent(-1)->GetInterviewCount(), 3);
  });
  // Read through a new CIniFile after the main dialog has ended: the older connection set at the
  // start must have been replaced by the one typed.
  EXPECT_EQ(nuvraentry::CIniFile().GetFieldDB(), newer);
  EXPECT_EQ(nuvraentry::CIniFile().GetSurveyDB(), surveys);
}

TEST_F(FieldTaskDlg, AFieldDatabaseThatCannotBeReadIsReportedAndTheDialogStays) {
  nuvraentry::CIniFile().SetFieldDB("Driver=NoSuchDriver;Database=/nowhere");
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        // The error message must have been answered by the time the dialog is ready, and the
        // answer now running no longer counts as pending.
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        auto& dlg = static_cast<CSelectFieldTaskDlg&>(u.Dialog());
        EXPECT_EQ(
            static_cast<wxChoice*>(dlg.GetDlgItem(CSelectFieldTaskDlg::IDC_SURVEYS))->GetCount(),
            0u);
        u.Click(IDCANCEL);
      },
      CSelectFieldTaskDlg::IDD);
  // Queued before DoModal, which blocks until the dialog is cancelled. The expected text ties this
  // answer to a message naming the driver from the connection.
  nuvtest::Prompter().AnswerMessage(IDOK, "NoSuchDriver");
  CSelectFieldTaskDlg dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
