// The database connection dialog under real clicks and keys over the SQLite
// ODBC driver: the field-work database's SURVEYS listed with their storage,
// the list reloaded on a drop-down after an edit only, Test on each kind of
// survey, OK's rule, and the stores the chosen survey opens (field survey,
// live survey, web interviews) keying and reading interviews.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>

#include <random>

#include "OdbcTestSupport.h"
#include "campaign/dialogs/DBConnectionDlg.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/odbc/Odbc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/datastore/DBStructureWebInterview.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datastore/tests/InvertedFixture.h"

namespace {

using tide::CDBConnectionDlg;
using Value = platform::jet::Value;

const char* const kSuccess = "The test connection to the survey database was successful.";

void RunSql(platform::odbc::Connection& db, const std::string& sql,
            const std::vector<Value>& values = {}) {
  platform::odbc::Error e;
  ASSERT_TRUE(db.Run(sql, values, e)) << sql << ": " << e.Text();
}

class DBConnectionDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    ODBC_READY_OR_SKIP();
    m_field = odbctest::DriverText(odbctest::NewFile("fieldwork.db"));
    m_surveys = odbctest::DriverText(odbctest::NewFile("surveys.db"));
    platform::odbc::Connection field;
    platform::odbc::Error e;
    ASSERT_TRUE(field.Open(m_field, false, e)) << e.Text();
    RunSql(field,
           "CREATE TABLE SURVEYS (SurveyID INTEGER, SurveyTitle TEXT, IsUsingSQLServer INTEGER, "
           "InterviewStorage "
           "INTEGER, Description TEXT, Deleted INTEGER)");
    const std::vector<std::vector<Value>> rows{{21, "Baromètre café", 1, 1, "vague 3", 0},
                                               {22, "Panel web", 1, 2, nullptr, 0},
                                               {23, "Ancienne enquête", 0, nullptr, "", 0},
                                               {24, "Etude X", 1, nullptr, "", 0},
                                               {25, "Etude Y", 1, 5, "", 0},
                                               {26, "Supprimée", 1, 1, "", 1},
                                               {21, "Doublon", 1, 2, "", 0}};
    for (const auto& row : rows)
      RunSql(field, "INSERT INTO SURVEYS VALUES (?, ?, ?, ?, ?, ?)", row);
    // The interview stores of surveys 21 (tables per level) and 22 (one table).
    m_q = nuvtest::MakeSurvey();
    m_q->PreparerSaisie();
    CDBStructureAdo legacy(m_surveys);
    legacy.SetSurveyId(21);
    ASSERT_TRUE(legacy.Open(false) && legacy.VerifyResponseStructure(*m_q))
        << legacy.GetLastError();
    CDBStructureSingle single(m_surveys, 22);
    ASSERT_TRUE(single.Open(false) && single.VerifyResponseStructure(*m_q))
        << single.GetLastError();
  }

  // Runs the dialog with the caller's values and a driver for its window.
  int RunDialog(CDBConnectionDlg& dlg, const std::function<void(nuvtest::CDialogUser&)>& hands) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser u(window);
          ASSERT_TRUE(u.Ready());
          hands(u);
        },
        CDBConnectionDlg::IDD);
    return dlg.DoModal();
  }

  std::string m_field, m_surveys;
  std::unique_ptr<CQuestionnaire> m_q;
};

std::vector<std::string> Titles(wxComboBox& combo) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < combo.GetCount(); ++i) out.push_back(combo.GetString(i).utf8_string());
  return out;
}

// Clicks the combo's arrow button, which opens its list.
void ClickArrow(wxComboBox& combo) {
  const wxRect r = combo.GetScreenRect();
  wxUIActionSimulator mouse;
  mouse.MouseMove(r.GetRight() - 12, r.y + r.height / 2);
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
}

// Opens the list with the mouse and picks a title with the keys: the
// drop-down reloads the list first when the field-work text was edited.
bool PickSurvey(nuvtest::CDialogUser& u, const std::string& title) {
  auto* combo = u.Dialog().Item<wxComboBox>(CDBConnectionDlg::IDC_SURVEYS);
  bool opened = false;
  auto seen = [&](wxCommandEvent& e) {
    e.Skip();
    opened = true;
  };
  combo->Bind(wxEVT_COMBOBOX_DROPDOWN, seen);
  ClickArrow(*combo);
  const bool up = nuvtest::PumpUntil([&] { return opened; });
  combo->Unbind(wxEVT_COMBOBOX_DROPDOWN, seen);
  if (!up) return false;
  nuvtest::PumpRounds(20);
  wxUIActionSimulator keys;
  const int from = combo->GetSelection();
  const int to = combo->FindString(wxString::FromUTF8(title));
  if (to == wxNOT_FOUND) return false;
  // The open list stands on the selected title, or on the first.
  const int at = from == wxNOT_FOUND ? 0 : from;
  for (int i = at; i < to; ++i) keys.Char(WXK_DOWN);
  for (int i = at; i > to; --i) keys.Char(WXK_UP);
  keys.Char(WXK_RETURN);
  const bool ok = nuvtest::PumpUntil([&] { return combo->GetSelection() == to; }, 2000);
  return ok;
}

}  // namespace

TEST_F(DBConnectionDlgTest, ListsTestsAndGivesTheChosenSurvey) {
  CDBConnectionDlg dlg(nullptr);
  dlg.m_fieldConnection = m_field;
  dlg.m_surveysConnection = m_surveys;
  dlg.m_surveyId = 22;
  const int result = RunDialog(dlg, [&](nuvtest::CDialogUser& u) {
    auto* combo = dlg.Item<wxComboBox>(CDBConnectionDlg::IDC_SURVEYS);
    ASSERT_NE(combo, nullptr);
    // Listed at once, sorted by title; a deleted survey and a second row of a number are not.
    EXPECT_EQ(Titles(*combo), (std::vector<std::string>{"Ancienne enquête", "Baromètre café",
                                                        "Etude X", "Etude Y", "Panel web"}));
    EXPECT_EQ(combo->GetStringSelection().utf8_string(), "Panel web");
    EXPECT_EQ(dlg.GetDlgItemText(CDBConnectionDlg::IDC_SURVEY_ID), "22");
    EXPECT_EQ(dlg.GetDlgItemText(CDBConnectionDlg::IDC_STORAGE),
              "Interviews in single table SQL format");
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsEnabled());
    nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "tide-db-connection-dialog");
    // Test reaches the single table survey's interview table.
    nuvtest::Prompter().AnswerMessage(IDOK, kSuccess);
    ASSERT_TRUE(u.Click(CDBConnectionDlg::IDC_TEST));
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }));
    // The labels of the storage kinds; the caller's string counts as typed, so
    // the first drop-down lists again and sees a survey added since.
    {
      platform::odbc::Connection field;
      platform::odbc::Error e;
      ASSERT_TRUE(field.Open(m_field, false, e)) << e.Text();
      RunSql(field, "INSERT INTO SURVEYS VALUES (27, 'Zeta', 1, 1, '', 0)");
    }
    const std::vector<std::pair<std::string, std::string>> labels{
        {"Etude X", "Interviews in legacy SQL format"},
        {"Etude Y", "Interviews in an unknown format"},
        {"Ancienne enquête", "Interviews in file format"},
        {"Baromètre café", "Interviews in legacy SQL format"}};
    for (const auto& [title, label] : labels) {
      ASSERT_TRUE(PickSurvey(u, title)) << title;
      EXPECT_EQ(dlg.GetDlgItemText(CDBConnectionDlg::IDC_STORAGE), label) << title;
    }
    EXPECT_EQ(combo->GetCount(), 6u);
    EXPECT_EQ(dlg.GetDlgItemText(CDBConnectionDlg::IDC_SURVEY_ID), "21");
    // No edit since: a further drop-down does not list again.
    {
      platform::odbc::Connection field;
      platform::odbc::Error e;
      ASSERT_TRUE(field.Open(m_field, false, e)) << e.Text();
      RunSql(field, "INSERT INTO SURVEYS VALUES (28, 'Eta', 1, 1, '', 0)");
    }
    ASSERT_TRUE(PickSurvey(u, "Baromètre café"));
    EXPECT_EQ(combo->GetCount(), 6u);
    // The legacy survey's test reads its data structure table.
    nuvtest::Prompter().AnswerMessage(IDOK, kSuccess);
    ASSERT_TRUE(u.Click(CDBConnectionDlg::IDC_TEST));
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }));
    // A survey number that is not listed is tried as a single table survey: it has no table here.
    dlg.GotoDlgCtrl(CDBConnectionDlg::IDC_SURVEY_ID);
    u.Key(WXK_DELETE);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return !dlg.GetDlgItem(IDOK)->IsEnabled(); }));
    u.Type("99");
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return dlg.GetDlgItemText(CDBConnectionDlg::IDC_SURVEY_ID) == "99"; }));
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsEnabled());
    nuvtest::Prompter().AnswerMessage(IDOK, "Nuvra0099Interview");
    ASSERT_TRUE(u.Click(CDBConnectionDlg::IDC_TEST));
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }));
    // Back to the legacy survey; OK gives it.
    ASSERT_TRUE(PickSurvey(u, "Etude X"));
    ASSERT_TRUE(PickSurvey(u, "Baromètre café"));
    ASSERT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(u.WaitClosed());
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_surveyIdText, "21");
  EXPECT_EQ(dlg.m_surveysConnection, m_surveys);
  EXPECT_EQ(dlg.GetSelectedStorageKind(), CDBConnectionDlg::kStorageLegacySql);
  dlg.m_surveyIdText = "99";
  EXPECT_EQ(dlg.GetSelectedStorageKind(), CDBConnectionDlg::kStorageUnknown);
}

TEST_F(DBConnectionDlgTest, AnEmptyOrWrongFieldStringListsNothing) {
  // Empty: no list and no message, even on a drop-down; OK waits for every text.
  CDBConnectionDlg empty(nullptr);
  empty.m_surveysConnection = m_surveys;
  RunDialog(empty, [&](nuvtest::CDialogUser& u) {
    auto* combo = empty.Item<wxComboBox>(CDBConnectionDlg::IDC_SURVEYS);
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_EQ(empty.GetDlgItemText(CDBConnectionDlg::IDC_STORAGE), "No survey selected");
    EXPECT_FALSE(PickSurvey(u, "Panel web"));
    EXPECT_EQ(combo->GetCount(), 0u);
    u.Key(WXK_ESCAPE);
    nuvtest::PumpRounds(10);
    EXPECT_FALSE(empty.GetDlgItem(IDOK)->IsEnabled());
    EXPECT_TRUE(u.Click(IDCANCEL));
    EXPECT_TRUE(u.WaitClosed());
  });
  // A string the driver refuses: silent at the start, the driver's words on the drop-down.
  CDBConnectionDlg wrong(nullptr);
  wrong.m_fieldConnection = "Driver=NoSuchDriver;Database=x";
  wrong.m_surveysConnection = m_surveys;
  RunDialog(wrong, [&](nuvtest::CDialogUser& u) {
    auto* combo = wrong.Item<wxComboBox>(CDBConnectionDlg::IDC_SURVEYS);
    EXPECT_EQ(combo->GetCount(), 0u);
    nuvtest::Prompter().AnswerMessage(IDOK,
                                      "An error occurred attempting to connect to the database");
    // The empty list does not open: the focus coming to it lists again.
    u.Click(*combo);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
    u.Key(WXK_ESCAPE);
    nuvtest::PumpRounds(10);
    EXPECT_TRUE(u.Click(IDCANCEL));
    EXPECT_TRUE(u.WaitClosed());
  });
}

// The survey chosen in the dialog opens its store through the tools' data
// source, which keys and reads interviews: the field survey (tables per
// level), the live survey (one table), and the web runtime's table.
TEST_F(DBConnectionDlgTest, TheChosenSurveysOpenStoresThatKeyAndReadInterviews) {
  std::mt19937 rng(66);
  for (const int id : {21, 22}) {
    CDBConnectionDlg dlg(nullptr);
    dlg.m_fieldConnection = m_field;
    dlg.m_surveysConnection = m_surveys;
    dlg.m_surveyId = id;
    ASSERT_EQ(RunDialog(dlg,
                        [&](nuvtest::CDialogUser& u) {
                          nuvtest::Prompter().AnswerMessage(IDOK, kSuccess);
                          ASSERT_TRUE(u.Click(CDBConnectionDlg::IDC_TEST));
                          EXPECT_TRUE(nuvtest::PumpUntil(
                              [] { return nuvtest::Prompter().Pending() == 0u; }));
                          ASSERT_TRUE(u.Click(IDOK));
                          EXPECT_TRUE(u.WaitClosed());
                        }),
              IDOK);
    const int kind = dlg.GetSelectedStorageKind();
    ASSERT_EQ(kind, id == 21 ? CDBConnectionDlg::kStorageLegacySql
                             : CDBConnectionDlg::kStorageSingleTable);
    nuvratools::CToolsData data(m_q.get(), "", 0);
    data.SetConnectionSource(dlg.m_surveysConnection, std::atoi(dlg.m_surveyIdText.c_str()),
                             kind == CDBConnectionDlg::kStorageSingleTable);
    auto store = data.CreateStructure();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Open(false)) << store->GetLastError();
    std::vector<std::int32_t> keyed;
    for (int i = 0; i < 3; ++i) {
      CMasqueSaisie m(m_q.get());
      invtest::FillRandom(m, rng, 300 + i);
      std::int32_t n = 0;
      ASSERT_TRUE(store->WriteMasque(*m_q, m, n, 300 + i, 4, true, false)) << store->GetLastError();
      keyed.push_back(n);
      CMasqueSaisie back(m_q.get());
      ASSERT_TRUE(store->ReadMasque(back, n, false)) << store->GetLastError();
      for (int k = 0; k < m.GetNbreReponse(); ++k) {
        if (m.GetReponse(k).IsIteration()) continue;
        EXPECT_EQ(back.GetReponse(k).m_codes, m.GetReponse(k).m_codes) << k;
      }
    }
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store->GetInterviewIds(ids));
    EXPECT_EQ(ids, keyed);
  }
  // The web runtime keeps its interviews in a table of the surveys database.
  {
    platform::odbc::Connection raw;
    platform::odbc::Error e;
    ASSERT_TRUE(raw.Open(m_surveys, false, e)) << e.Text();
    RunSql(raw,
           "CREATE TABLE WebRuns (Seed INTEGER, IsCompleted INTEGER, InterviewType INTEGER, "
           "InterviewData BLOB)");
    for (int i = 0; i < 2; ++i) {
      CMasqueSaisie m(m_q.get());
      invtest::FillRandom(m, rng, 400 + i);
      std::string bytes;
      ASSERT_TRUE(m.SaveToFile(bytes));
      RunSql(raw, "INSERT INTO WebRuns VALUES (?, ?, 0, ?)",
             {Value::Long(400 + i), Value::Long(1),
              Value::Bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))});
    }
  }
  CDBConnectionDlg dlg(nullptr);
  dlg.m_fieldConnection = m_field;
  dlg.m_surveysConnection = m_surveys;
  dlg.m_surveyId = 23;
  ASSERT_EQ(RunDialog(dlg,
                      [&](nuvtest::CDialogUser& u) {
                        EXPECT_EQ(dlg.GetDlgItemText(CDBConnectionDlg::IDC_STORAGE),
                                  "Interviews in file format");
                        ASSERT_TRUE(u.Click(IDOK));
                        EXPECT_TRUE(u.WaitClosed());
                      }),
            IDOK);
  nuvratools::CToolsData data(m_q.get(), "", 0);
  data.SetWebInterviewSource(dlg.m_surveysConnection, "WebRuns");
  auto web = data.CreateStructure();
  ASSERT_TRUE(web && web->Open(true)) << (web ? web->GetLastError() : "");
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(web->GetInterviewIds(ids)) << web->GetLastError();
  EXPECT_EQ(ids, (std::vector<std::int32_t>{400, 401}));
  CMasqueSaisie back(m_q.get());
  EXPECT_TRUE(web->ReadMasque(back, 401, false)) << web->GetLastError();
}
