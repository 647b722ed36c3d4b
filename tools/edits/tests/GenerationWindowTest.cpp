// Random generation through NuvraTools' menu under Xvfb, on copies of the
// bundled sample, with a field database (SQLite through the ODBC driver)
// holding the survey list and the sample's age-by-sex quota: the dialog's
// start, the survey list read when the connection is left, a run of 10,000
// interviews that repeats byte for byte with the same seed and clock, every
// written interview a fresh walk within its quota cells, and Annuler of the
// progress window keeping what was written.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Value.h"
#include "platform/odbc/Odbc.h"
#include "platform/odbc/tests/OdbcTestSupport.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DriveDialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"
#include "tools/app/ToolsFrame.h"
#include "tools/edits/RandomGeneration.h"
#include "tools/edits/RandomGenerationDlg.h"
#include "tools/edits/tests/FreshWalk.h"
#include "tools/shell/IniFile.h"

// Drives the random generation dialog as a user would and checks the survey files it leaves
// behind. The fixture builds a field database and a sample questionnaire once per test, then saves
// fresh survey copies from that sample. Each test hands a script to DriveDialog first and opens
// the dialog through FromMenu afterwards, so the script runs while the menu command is under way.
// Message answers go into the shared prompter before the click that raises the message, and an
// empty queue afterwards shows that the message came. The clock is fixed, so the seed alone
// decides what a run writes.
extern const char* const kCommands_nuvratools_fr;

using namespace nuvratools;
using platform::jet::Value;
using Dlg = CRandomGenerationDlg;

namespace {

// Maximum of each age band. Six full cells make 6 * 400 = 2400 completes, far below the 10,000
// interviews asked for, so the quotas fill during the run.
constexpr int kPerCell = 400;
constexpr std::int32_t kFieldSurvey = 7;

// A whole day number plus the fraction of the day: 0.375 * 24 = 9, so every interview is dated
// nine in the morning.
double FixedClock() { return nuvdate::DaysFromCivil(2026, 12, 17) + 0.375; }

// The field database: two surveys, and the sample's quota under survey 7,
// row for row from AddAgeSexQuota's cells.
std::string WriteFieldDatabase(const CQuestionnaire& sample, const std::string& file) {
  // Any failure below returns an empty string instead of the connection text; SetUp asserts on
  // that before a test can use a half-filled database.
  const std::string connection = odbctest::DriverText(file);
  platform::odbc::Connection db;
  platform::odbc::Error e;
  if (!db.Open(connection, false, e)) return {};
  const char* schema[] = {
      "CREATE TABLE Surveys (SurveyID INTEGER, SurveyTitle TEXT, SurveyPath TEXT, IsUsingSQLServer "
      "INTEGER,"
      " SurveyType INTEGER, Deleted INTEGER, InterviewStorage INTEGER)",
      "CREATE TABLE SurveysQuota (SurveyId INTEGER, QuotaToken INTEGER, QuotaParentToken INTEGER, "
      "QuestionId INTEGER,"
      " QuestionType INTEGER, QuestionShortcut TEXT, QuestionImport TEXT, QuestionImportType "
      "INTEGER,"
      " QuestionClosedImportType INTEGER, ResponseId INTEGER, ResponseText TEXT, "
      "MinimumTargetCount INTEGER,"
      " MinimumTargetPercentage REAL, MinimumTargetType INTEGER, MaximumTargetCount INTEGER,"
      " MaximumTargetPercentage REAL, MaximumTargetType INTEGER, Priority INTEGER, AllowOverQuota "
      "INTEGER,"
      " CompletedCount INTEGER, IncompletedCount INTEGER, AppointmentCount INTEGER, "
      "AppointmentInQuotaCount INTEGER,"
      " AvailableForTelephonyCount INTEGER, AvailableForWebCount INTEGER, AvailableCount INTEGER)",
      "CREATE TABLE SurveysQuotaAllocated (SurveyId INTEGER, QuotaToken INTEGER, AgentId INTEGER, "
      "Mode INTEGER,"
      " MinimumTargetCount INTEGER, MinimumTargetPercentage REAL, MinimumTargetType INTEGER,"
      " MaximumTargetCount INTEGER, MaximumTargetPercentage REAL, MaximumTargetType INTEGER,"
      " CompletedCount INTEGER, IncompletedCount INTEGER)",
      "CREATE TABLE SurveysQuotaNumeric (SurveyId INTEGER, QuotaToken INTEGER, ResponseId INTEGER, "
      "Minimum FLOAT,"
      " Maximum FLOAT)"};
  for (const char* sql : schema)
    if (!db.Run(sql, {}, e)) return {};
  const char* insertSurvey = "INSERT INTO Surveys VALUES (?, ?, ?, 0, 0, 0, 0)";
  if (!db.Run(insertSurvey,
              {Value(kFieldSurvey), Value(std::string("Café — terrain")),
               Value(std::string("/f/cafe"))},
              e) ||
      !db.Run(insertSurvey, {Value(8), Value(std::string("Autre")), Value(std::string("/f/autre"))},
              e))
    return {};
  // Writes one quota row under the field survey and returns whether it went in. The maximum type
  // is fixed at 1 and AllowOverQuota at 0; columns not listed stay NULL.
  const auto cell = [&](int token, int parent, std::int32_t question, int type,
                        std::int32_t response, const std::string& text, std::int32_t maximum) {
    return db.Run(
        "INSERT INTO SurveysQuota (SurveyId, QuotaToken, QuotaParentToken, QuestionId, "
        "QuestionType,"
        " QuestionShortcut, ResponseId, ResponseText, MaximumTargetType, MaximumTargetCount, "
        "AllowOverQuota)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0)",
        {Value(kFieldSurvey), Value(token), Value(parent), Value(question), Value(type),
         Value(std::string("Q")), Value(response), Value(text), Value(maximum)},
        e);
  };
  CQuota quota;
  nuvsample::AddAgeSexQuota(quota, sample, kPerCell);
  // The root cell has token 0 and parent -1, and carries the maximum of the whole quota. The cells
  // below refer to it by that 0.
  if (!cell(0, -1, 0, 0, 0, "", quota.m_maximum.m_count)) return {};
  // Tokens are dealt out depth first from one counter. If the first group has three bands, it
  // takes 1 and they take 2 to 4, so the next group starts at 5.
  int token = 1;
  const CQuotaQuestion* sex = quota.GetQuestions().GetQuestion(0);
  for (int k = 0; k < sex->GetResponseCount(); ++k) {
    const CQuotaResponse* group = sex->GetResponse(k);
    // Kept apart from the counter, because the bands below need the group's token as their parent
    // after the counter has moved on.
    const int groupToken = token++;
    // A sex cell has no maximum of its own.
    if (!cell(groupToken, 0, sex->GetQuestionId(), 1, group->GetResponseId(),
              group->GetResponseShortCaption(), 2147483647))
      return {};
    const CQuotaQuestion* age = group->GetSubQuestions().GetQuestion(0);
    for (int b = 0; b < age->GetResponseCount(); ++b) {
      // The bounds exist only on numeric responses. A band of another type makes the whole
      // function fail instead of writing a cell without limits.
      const auto* band = dynamic_cast<const CQuotaResponseNumeric*>(age->GetResponse(b));
      // The cell and its bounds row must agree on both the token and the response number b + 1.
      // The first band is response 1 in each table.
      if (!band ||
          !cell(token, groupToken, age->GetQuestionId(), 3, b + 1, "band",
                band->m_maximum.m_count) ||
          !db.Run("INSERT INTO SurveysQuotaNumeric VALUES (?, ?, ?, ?, ?)",
                  {Value(kFieldSurvey), Value(token), Value(b + 1), Value(band->m_low),
                   Value(band->m_high)},
                  e))
        return {};
      // Moved on only after both inserts, since they share the token.
      ++token;
    }
  }
  return connection;
}

// The interview tables of a survey file as Python's sqlite3 reads them,
// every row in key order.
std::string InterviewTables(const std::string& survey, const std::string& out) {
  // repr keeps types apart in the dump: 1, '1' and None give three different texts, so two runs
  // that differ only in how a value is stored still compare as different.
  const std::string script =
      "import sqlite3,sys\n"
      "c=sqlite3.connect(sys.argv[1])\n"
      "o=open(sys.argv[2],'w')\n"
      "for (t,) in c.execute(\"select name from sqlite_master where type='table' and name like "
      "'NUV Reponse%' "
      "order by name\"):\n"
      "  o.write(t+'\\n')\n"
      "  for r in c.execute('select * from \"%s\" order by 1' % t): o.write(repr(r)+'\\n')\n";
  const std::string py = out + ".py";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before python3 is started on it.
  std::ofstream(py) << script;
  const std::string command = "python3 '" + py + "' '" + survey + "' '" + out + "'";
  // A failed script gives an empty string. Two failures would compare equal, so the caller has to
  // check the size of a dump before comparing.
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Finds the progress window by content: a visible dialog with a gauge among its direct children.
// Returns null as long as no such dialog is up, which lets the timer of the cancel test poll it.
wxDialog* ShownGauge() {
  for (wxWindow* top : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(top);
    if (!dialog || !dialog->IsShown()) continue;
    for (wxWindow* child : dialog->GetChildren())
      if (dynamic_cast<wxGauge*>(child)) return dialog;
  }
  return nullptr;
}

// Copies the client area of a window into a PNG under the folder named by NUV_SCREENSHOT_DIR. The
// event rounds at the start let pending paints finish, otherwise the copy could show half-drawn
// controls. Without the variable nothing is saved.
void DialogPicture(wxWindow& window, const std::string& name) {
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  wxClientDC from(&window);
  const wxSize size = window.GetClientSize();
  wxBitmap bitmap(size);
  {
    // The inner block ends the memory DC before the bitmap is converted; a bitmap still selected
    // into a DC must not be read elsewhere.
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &from, 0, 0);
  }
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder) return;
  // Added once per process, at the first picture. wxImage takes ownership of the handler, so
  // nothing here deletes it.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name),
                                   wxBITMAP_TYPE_PNG);
}

// The pairs of controls that cover each other (group boxes hold controls by design).
std::vector<std::string> OverlappingControls(wxWindow& dialog) {
  std::vector<wxWindow*> controls;
  for (wxWindow* child : dialog.GetChildren())
    if (child->IsShown() && !dynamic_cast<wxStaticBox*>(child)) controls.push_back(child);
  std::vector<std::string> found;
  // Starting j after i takes each pair once and never compares a control with itself. Controls
  // that only touch do not count: one covering x 0 to 9 and its neighbour starting at 10 share no
  // pixel.
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (controls[i]->GetScreenRect().Intersects(controls[j]->GetScreenRect()))
        found.push_back(controls[i]->GetLabel().utf8_string() + " / " +
                        controls[j]->GetLabel().utf8_string());
  return found;
}

using nuvtest::DriveDialog;

// Replaces the text without any key press or change of focus. Code that reacts to leaving the edit
// therefore needs a real click elsewhere, as Connect makes.
void SetText(nuvtest::CDialogUser& u, int id, const std::string& text) {
  if (auto* e = u.Dialog().Item<wxTextCtrl>(id)) e->SetValue(wxString::FromUTF8(text));
}

// Picks the combo's entry as the list's click would.
void Pick(nuvtest::CDialogUser& u, int id, const std::string& entry) {
  auto* combo = u.Dialog().Item<wxChoice>(id);
  // A fatal assertion in a helper leaves only the helper. The script that called Pick goes on, and
  // its later checks fail in turn.
  ASSERT_NE(combo, nullptr);
  const int at = combo->FindString(wxString::FromUTF8(entry));
  ASSERT_NE(at, wxNOT_FOUND) << entry;
  // the list opened with a click, the entry taken with the keys
  EXPECT_TRUE(nuvtest::ChooseFromList(*combo, at)) << entry;
}

// Holds what the tests share: a temporary folder, the sample, the field database's connection text
// and the running application. Start may be called several times in a test, each call replacing
// the application; TearDown ends the last one.
class GenerationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    ODBC_READY_OR_SKIP();
    // The command tables outlive a test, so they are emptied before the French commands are parsed
    // again.
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench)
                    .Parse(kCommands_nuvratools_fr, &error))
        << error;
    m_sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(m_sample) << error;
    m_connection = WriteFieldDatabase(*m_sample, m_dir.File("field.db"));
    ASSERT_NE(m_connection, "");
    // The clock is held outside the fixture. It stays fixed until TearDown clears it, so both runs
    // of the repeat test stamp the same time.
    SetGenerationClock(&FixedClock);
  }
  void TearDown() override {
    SetGenerationClock({});
    // TearDown also runs after a skipped or failed SetUp, when no application was ever started.
    if (m_app) {
      m_app->ExitInstance();
      wxYield();
    }
  }
  // Each copy is saved from the same questionnaire in memory, so two copies begin with the same
  // content and no interviews. The path comes back even when saving fails; the failure is already
  // recorded.
  std::string FreshCopy(const std::string& name) {
    const std::string path = m_dir.File(name);
    EXPECT_TRUE(m_sample->SaveToQesFormat(path)) << m_sample->GetLastError();
    return path;
  }
  CMainFrame& Start(const std::string& survey) {
    // The old application has to leave before the new one exists: the assignment below builds the
    // new object first and destroys the old one only afterwards. The yields let window destruction
    // and start-up events finish.
    if (m_app) m_app->ExitInstance();
    wxYield();
    m_app = std::make_unique<CNuvraToolsApp>();
    EXPECT_TRUE(m_app->InitInstance({survey}));
    wxYield();
    return *m_app->GetMainFrame();
  }
  // 32805 picked from the menu shown with a survey open.
  void FromMenu() {
    // Call DriveDialog before this. The script captures locals by reference, so the function that
    // sets it must also be the one that calls FromMenu, while those locals are alive.
    CMainFrame& frame = *m_app->GetMainFrame();
    ASSERT_NE(frame.GetMenuBar()->FindItem(platform::ui::WxId(CMainFrame::kRandomGeneration)),
              nullptr);
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(CMainFrame::kRandomGeneration)));
  }
  // The connection typed and left: the survey list is read.
  void Connect(nuvtest::CDialogUser& u, const std::string& connection) {
    // The first click puts the focus in the edit and the click on the seed takes it away. That
    // loss of focus is what starts the reading, so setting the text alone would leave the list as
    // it was. The rounds at the end give the reading time to finish.
    EXPECT_TRUE(u.Click(Dlg::IDC_CONNECTION));
    SetText(u, Dlg::IDC_CONNECTION, connection);
    EXPECT_TRUE(u.Click(Dlg::IDC_SEED));
    nuvtest::PumpRounds(20);
  }
  int SurveyEntries(nuvtest::CDialogUser& u) {
    // -1 tells a missing combo from an empty list, which gives 0.
    auto* combo = u.Dialog().Item<wxChoice>(Dlg::IDC_SURVEYS);
    return combo ? static_cast<int>(combo->GetCount()) : -1;
  }
  // The whole run through the dialog: 10,000 interviews, seed 1234, the
  // field survey's quotas, screen-outs not kept.
  void Generate(const std::string& survey, const std::string& picture = {}) {
    Start(survey);
    DriveDialog(Dlg::IDD, [&](nuvtest::CDialogUser& u) {
      // Must come before Pick, as the list has no entries until the connection has been read.
      Connect(u, m_connection);
      ASSERT_EQ(SurveyEntries(u), 2);
      Pick(u, Dlg::IDC_SURVEYS, "Café — terrain");
      SetText(u, Dlg::IDC_COUNT, "10000");
      SetText(u, Dlg::IDC_SEED, "1234");
      // The box starts ticked, so this click clears it, while the quota box starts clear and is
      // ticked by the next click. Both states are checked before OK.
      EXPECT_TRUE(u.Click(Dlg::IDC_SAVE_SCREENOUTS));
      EXPECT_TRUE(u.Click(Dlg::IDC_USE_QUOTAS));
      ASSERT_TRUE(nuvtest::PumpUntil(
          [&] { return u.Dialog().Item<wxCheckBox>(Dlg::IDC_USE_QUOTAS)->GetValue(); }));
      EXPECT_FALSE(u.Dialog().Item<wxCheckBox>(Dlg::IDC_SAVE_SCREENOUTS)->GetValue());
      if (!picture.empty()) DialogPicture(*u.Dialog().GetSafeHwnd(), picture);
      // Queued before OK because the run and its closing message both happen inside that click.
      // The expected text names the survey, so a message about another file would not match.
      nuvtest::Prompter().AnswerMessage(IDOK, "Génération terminée : '" + survey + "'.");
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu();
    // Nothing pending proves that the closing message appeared. The reset then lets a second
    // Generate in the same test start with a clean prompter.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    nuvtest::Prompter().Reset();
  }

  // Declared first and so destroyed last: the folder outlives the application that has files open
  // in it.
  nuvtest::CTempFolder m_dir;
  std::unique_ptr<CQuestionnaire> m_sample;
  std::string m_connection;
  std::unique_ptr<CNuvraToolsApp> m_app;
};

}  // namespace

TEST_F(GenerationWindowTest, TheDialogStartsQuietAndReadsTheListWhenTheConnectionIsLeft) {
  // The setting names a field database that cannot be reached.
  CIniFile().SetFieldDBConnectionString(odbctest::DriverText(m_dir.File("missing/field.db")));
  Start(FreshCopy("cafe.qes"));
  DriveDialog(Dlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& d = u.Dialog();
    EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_COUNT), "100");
    EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_TRIES), "10");
    EXPECT_TRUE(d.Item<wxCheckBox>(Dlg::IDC_SAVE_FAILURES)->GetValue());
    EXPECT_TRUE(d.Item<wxCheckBox>(Dlg::IDC_SAVE_SCREENOUTS)->GetValue());
    EXPECT_FALSE(d.Item<wxCheckBox>(Dlg::IDC_USE_QUOTAS)->GetValue());
    auto* versions = d.Item<wxChoice>(Dlg::IDC_VERSION);
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(versions->GetStringSelection().utf8_string(), "Aucun");
    EXPECT_EQ(SurveyEntries(u), 0);
    EXPECT_EQ(OverlappingControls(*d.GetSafeHwnd()), std::vector<std::string>{});
    // The arrows step the number of interviews by one, from 1 to 30000.
    auto* arrows = d.Item<wxSpinButton>(Dlg::IDC_COUNT_SPIN);
    ASSERT_NE(arrows, nullptr);
    // Each row gives the text before, the arrow and the text expected after it. The last two rows
    // press against the limits, where the number must stay put.
    for (const auto& [start, type, after] : {std::tuple{"100", wxEVT_SPIN_UP, "101"},
                                             {"100", wxEVT_SPIN_DOWN, "99"},
                                             {"1", wxEVT_SPIN_DOWN, "1"},
                                             {"30000", wxEVT_SPIN_UP, "30000"}}) {
      SetText(u, Dlg::IDC_COUNT, start);
      // The arrow clicked with the pointer: the bar's "+" on its right, "-"
      // on its left; the click before let age.
      nuvtest::PumpUntil([] { return false; }, 500);
      const wxRect r = arrows->GetScreenRect();
      // Aims at the middle of one half: with the control at x 100 and 40 wide, up is clicked at
      // 130 and down at 110.
      const int x = type == wxEVT_SPIN_UP ? r.x + r.width * 3 / 4 : r.x + r.width / 4;
      wxUIActionSimulator hand;
      hand.MouseMove(x, r.y + r.height / 2);
      // Lets the pointer's move be handled first, so that the button under it is the one that
      // takes the click.
      nuvtest::PumpRounds(5);
      hand.MouseClick();
      nuvtest::PumpRounds(10);
      EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_COUNT), after) << start;
    }
    // The last row left 30000 in the edit.
    SetText(u, Dlg::IDC_COUNT, "100");
    // Leaving the edit unchanged reads nothing and says nothing.
    EXPECT_TRUE(u.Click(Dlg::IDC_CONNECTION));
    EXPECT_TRUE(u.Click(Dlg::IDC_SEED));
    nuvtest::PumpRounds(20);
    EXPECT_EQ(SurveyEntries(u), 0);
    // Another unreachable text speaks once left.
    nuvtest::Prompter().AnswerMessage(IDOK);
    Connect(u, odbctest::DriverText(m_dir.File("other/field.db")));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // A failed connection must not spoil the dialog: a good text typed afterwards fills the list
    // with the two surveys of the database.
    Connect(u, m_connection);
    EXPECT_EQ(SurveyEntries(u), 2);
    // A field survey without quota rows: OK with its quotas asked does nothing, quietly.
    Pick(u, Dlg::IDC_SURVEYS, "Autre");
    EXPECT_TRUE(u.Click(Dlg::IDC_USE_QUOTAS));
    ASSERT_TRUE(
        nuvtest::PumpUntil([&] { return d.Item<wxCheckBox>(Dlg::IDC_USE_QUOTAS)->GetValue(); }));
    EXPECT_TRUE(u.Click(IDOK));
    nuvtest::PumpRounds(10);
    EXPECT_TRUE(d.IsOpen());
    EXPECT_EQ(static_cast<Dlg&>(d).Written(), 0);
    // Out of range: the framework's message, and the dialog stays.
    SetText(u, Dlg::IDC_TRIES, "0");
    nuvtest::Prompter().AnswerMessage(IDOK, "100");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_TRUE(d.IsOpen());
    DialogPicture(*d.GetSafeHwnd(), "nuvratools-random-generation.png");
    // Closes the dialog, which the refused OKs left open, so that FromMenu can return.
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Read from the file itself once the dialog is gone: neither refused OK may have left an
  // interview behind.
  CDBStructure db(m_app->GetMainFrame()->ActiveChild()->Document().GetPath());
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  EXPECT_TRUE(ids.empty());
}

TEST_F(GenerationWindowTest, TenThousandInterviewsUnderTheFieldQuotasRepeatFromTheirSeed) {
  const std::string first = FreshCopy("first.qes"), second = FreshCopy("second.qes");
  Generate(first, "nuvratools-random-generation-run.png");
  Generate(second);
  const std::string dump = InterviewTables(first, m_dir.File("first.txt"));
  // Guards the comparison below, which two empty dumps would pass.
  ASSERT_GT(dump.size(), 100000u);
  // Compared inside EXPECT_TRUE so that a difference prints one line and not both dumps.
  EXPECT_TRUE(dump == InterviewTables(second, m_dir.File("second.txt"))) << "the runs differ";

  // Every written interview walked again from the start, in the order
  // written, against a quota counted afresh.
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(first)) << q.GetLastError();
  q.PreparerSaisie();
  CQuota quota;
  // Returns the numbers of the age cells, used at the end to fetch each band's count.
  const std::vector<int> bands = nuvsample::AddAgeSexQuota(quota, q, kPerCell);
  CDBStructure store(first);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  // The vectors run in parallel: entry k of each belongs to the same interview.
  ASSERT_TRUE(store.Open(true) && store.GetInterviewIds(ids, seeds, agents, completed));
  int completes = 0, incompletes = 0;
  // The order matters. Interview k is replayed against the counts left by the completes before it,
  // which is the state of the quota when the run wrote it.
  for (std::size_t k = 0; k < ids.size(); ++k) {
    CMasqueSaisie stored(&q);
    ASSERT_TRUE(store.ReadMasque(stored, ids[k], false)) << ids[k];
    // The stored interview is what the file says; the fresh one is walked from nothing with the
    // same answers. Everything below compares the two.
    CMasqueSaisie fresh(&q);
    fresh.SetQuota(&quota);
    ASSERT_EQ(edits_test::Replay(stored, fresh), "") << ids[k];
    ASSERT_EQ(fresh.GetWalkError(), nullptr) << ids[k];
    for (int s = 0; s < fresh.GetNbreReponse(); ++s) {
      const CReponse& a = stored.GetReponse(s);
      const CReponse& b = fresh.GetReponse(s);
      // A table loop's slot reads back with its items; its answers are in the slots within.
      if (b.GetQuestionIndex() >= 0 && q.GetQuestion(b.GetQuestionIndex()).EstBoucle()) continue;
      ASSERT_EQ(a.m_codes, b.m_codes) << ids[k] << " slot " << s;
      ASSERT_EQ(a.m_text, b.m_text) << ids[k] << " slot " << s;
      // Relies on the skipped states lying next to each other in the enumeration, from kSkipped to
      // kHidden. A slot in that range may hold neither codes nor text in the file.
      if (b.m_state >= CReponse::kSkipped && b.m_state <= CReponse::kHidden) {
        ASSERT_TRUE(a.m_codes.empty() && a.m_text.empty())
            << ids[k] << ": answer on a skipped slot " << s;
      }
    }
    ASSERT_EQ(fresh.IsIncomplete(), completed[k] == 0) << ids[k];
    // An unfinished interview is counted here but never added to the quota, so it takes no place
    // in a cell.
    if (fresh.IsIncomplete()) {
      ++incompletes;
      continue;
    }
    // Screen-outs were not to be kept.
    ASSERT_FALSE(fresh.IsScreenedOut()) << ids[k];
    ++completes;
    CQuotaCategory category;
    // Added only after its own replay, so no interview is measured against a count that already
    // includes itself.
    if (quota.GetCategoryForInterview(fresh, category, false)) quota.AddCompleteInterview(category);
  }
  // Without unfinished interviews in the file, the branch for them above would have checked
  // nothing.
  EXPECT_GT(incompletes, 0);
  int counted = 0;
  for (const int cell : bands) {
    const CQuotaResponse* band = quota.GetResponse(cell);
    EXPECT_LE(band->m_counts.m_completed, kPerCell) << cell;
    counted += band->m_counts.m_completed;
  }
  // Every complete falls in a cell, and the full quota stopped the others.
  EXPECT_EQ(completes, counted);
  // 6 * 400 = 2400 out of 10,000 asked for. Fewer would mean that the run ended with room left in
  // a cell.
  EXPECT_EQ(completes, 6 * kPerCell);
}

TEST_F(GenerationWindowTest, AnnulerStopsTheRunAndKeepsWhatWasWritten) {
  const std::string survey = FreshCopy("cancel.qes");
  CMainFrame& frame = Start(survey);
  std::vector<int> seen;
  // Turns false at the first reading that finds the frame disabled and stays false, so one such
  // reading is enough for the check at the end.
  bool frameEnabled = true;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxDialog* gauge = ShownGauge();
    // Ticks before the progress window is up are not counted; the numbers below count readings of
    // the bar, not ticks of the timer.
    if (!gauge) return;
    frameEnabled = frameEnabled && frame.IsEnabled();
    for (wxWindow* child : gauge->GetChildren())
      if (auto* bar = dynamic_cast<wxGauge*>(child)) seen.push_back(bar->GetValue());
    if (seen.size() == 16) DialogPicture(*gauge, "nuvratools-random-generation-progress.png");
    // Reading 20 moves the pointer and reading 21 clicks. All others only record the bar.
    if (seen.size() != 20 && seen.size() != 21) return;
    // Annuler pointed at, then clicked on the next round of the run's own pump.
    for (wxWindow* child : gauge->GetChildren())
      if (child->GetLabel() == "Annuler") {
        const wxRect r = child->GetScreenRect();
        wxUIActionSimulator hand;
        if (seen.size() == 20) hand.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        else hand.MouseClick();
      }
  });
  // Started before the dialog opens and served by the event pump of the run itself. At 25 ms a
  // tick, the twentieth reading comes about half a second into the run at the earliest.
  timer.Start(25);
  // Stays -1 if the script never gets as far as reading the count, which the check for a positive
  // number then catches.
  int written = -1;
  DriveDialog(Dlg::IDD, [&](nuvtest::CDialogUser& u) {
    SetText(u, Dlg::IDC_COUNT, "20000");
    nuvtest::Prompter().AnswerMessage(IDOK, "Génération annulée");
    EXPECT_TRUE(u.Click(IDOK));
    // Taken inside the script, while the dialog still exists. The click on OK returns only after
    // the run has stopped and its message has been answered.
    written = static_cast<Dlg&>(u.Dialog()).Written();
    EXPECT_TRUE(static_cast<Dlg&>(u.Dialog()).Cancelled());
  });
  FromMenu();
  timer.Stop();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_GE(seen.size(), 20u) << "the progress window was not served";
  // The frame must be disabled while the progress window is up and enabled again once the run is
  // over.
  EXPECT_FALSE(frameEnabled);
  EXPECT_TRUE(frame.IsEnabled());
  // Both bounds are needed: zero would mean that the run was stopped before it wrote, 20000 that
  // the cancel had no effect.
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 20000);
  EXPECT_LT(seen.front(), seen.back()) << "the bar did not move";
  CDBStructure db(survey);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  // The file must hold exactly as many interviews as the dialog reported, so cancelling neither
  // loses nor adds one.
  EXPECT_EQ(static_cast<int>(ids.size()), written);
}
