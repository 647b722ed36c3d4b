// The closed-response analysis from NuvraTools' menu on the sample survey
// with walked interviews: a response deleted from the questionnaire while
// the interviews keep its code, and a code no response has, found, counted
// as the file's own tables count them, restored and reassigned, under Xvfb.
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "OdbcTestSupport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/odbc/Odbc.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MultiTree.h"
#include "tools/edits/QuestionPickers.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/app/AnalyseClosedDlg.h"
#include "tools/app/ToolsDocument.h"
#include "tools/app/ToolsFrame.h"
#include "tools/datastore/ToolsData.h"

// Checks the closed-response analysis dialog from the user's side: menu choice, clicks and message
// boxes on one side, stored codes read back by SQL on the other. The fixture builds a survey file,
// removes one response that interviews still hold and plants one unknown code, and only then lets
// the application open the file. Two tests reach the dialog through the main frame's menu; the
// third puts the same damage in a database server's tables and opens the dialog itself. The
// dialogs are modal, so each handler or answer is queued with the prompter before the action that
// brings its window up.
extern const char* const kCommands_nuvratools_fr;
extern const char* const kCommands_nuvratools_en;

using namespace nuvratools;
using platform::jet::Database;

namespace {

// Walks submenus depth first and appends to `ids`, so one vector can gather all the menus of a
// bar. The toolkit ids go back through CommandId, which makes them comparable with the CMainFrame
// command values.
void CollectMenuIds(const wxMenu& menu, std::vector<unsigned>& ids) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu())
      CollectMenuIds(*item->GetSubMenu(), ids);
    else if (!item->IsSeparator())
      ids.push_back(platform::ui::CommandId(item->GetId()));
  }
}

// Opens the file anew for each count, so a test sees what is stored and not what a dialog or
// document holds in memory. A result without a row gives -1, which cannot be taken for a count of
// 0.
long CountIn(const std::string& path, const std::string& sql) {
  Database db = Database::Open(path, true);
  platform::jet::Recordset rs = db.OpenRecordset(sql, platform::jet::dbOpenSnapshot);
  return rs.IsEOF() ? -1 : rs.GetField(0).ToLong(-1);
}

// SetUp leaves here what the damage was (question, table, field, codes, count), and the tests
// compare the dialog with these values. The application does not start in SetUp: a test calls
// Start once the file is in its damaged state.
class AnalyseClosedTest : public ::testing::Test {
 protected:
  // A failed assertion or a skip here keeps the test body from running, but TearDown still
  // follows, even though the application was then never started.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // The command tables outlive a single test, so they are emptied before both languages are
    // parsed again.
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench)
                    .Parse(kCommands_nuvratools_fr, &error));
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish)
                    .Parse(kCommands_nuvratools_en, &error));
    m_survey = m_dir.File("cafe.qes");
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(m_survey)) << sample->GetLastError();
    nuvsample::SFieldwork fieldwork;
    // The interviews must be in the file before the question is chosen, because the choice below
    // rests on counts of stored answers.
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 60, fieldwork)) << fieldwork.error;
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(m_survey)) << q.GetLastError();
    // A single-answer closed question whose walked answers use at least two
    // of its responses: its most given response is deleted from it.
    for (int i = 0; i < q.GetNbreQuestion() && !m_question; ++i) {
      CQuestion& c = *q.GetAdrQuestion(i);
      // At least three responses are needed so that two remain after the deletion: one lends an
      // interview to the stray code, and the question stays a real choice. A question without a
      // response table has nothing to count.
      if (!c.EstFermee() || c.EstMultiple() || c.m_responseTable <= 0 || c.GetNbreModalite() < 3 ||
          c.m_linkType)
        continue;
      // Table and field names are kept already bracketed, since every later query pastes them
      // straight into its SQL text.
      const std::string table =
          platform::jet::Bracket(CDBStructureVirtual::GetQESResponseTableName(c.m_responseTable));
      const std::string field =
          platform::jet::Bracket(CDBStructureVirtual::GetQESFieldName(c.GetCodeQuestion(), 1));
      for (int r = 0; r < c.GetNbreModalite(); ++r) {
        const long n = CountIn(m_survey, "SELECT Count(*) FROM " + table + " WHERE " + field + "=" +
                                             std::to_string(c.GetModalite(r).GetCode()));
        // Keeps the highest count, and the earlier response on a tie: counts of 5, 9 and 9 select
        // position 1 with 9. Counts of 1, 1 and 0 select nothing.
        if (n >= 2 && n > m_deletedCount) {
          m_deletedCount = n;
          m_deletedPosition = r;
        }
      }
      // The count is only ever set to 2 or more, so below 2 it is still 0 and nothing from a
      // rejected question carries over to the next one.
      if (m_deletedCount < 2) continue;
      // A non-zero question code is also what ends the search loop.
      m_question = c.GetCodeQuestion();
      m_table = table;
      m_field = field;
      m_shortcut = c.GetShortcut();
    }
    ASSERT_NE(m_question, 0);
    CQuestion* c = nullptr;
    ASSERT_TRUE(q.FindQuestionById(m_question, c));
    // Code and caption are read before RemoveModalite; afterwards the same position would mean the
    // following response, or none.
    m_deletedCode = c->GetModalite(m_deletedPosition).GetCode();
    m_deletedCaption = c->GetModalite(m_deletedPosition).GetShortCaption(kToolsLanguage);
    // The first response that will remain: position 1 when position 0 is the one deleted,
    // otherwise position 0.
    m_firstOther = c->GetModalite(m_deletedPosition == 0 ? 1 : 0).GetCode();
    c->RemoveModalite(m_deletedPosition);
    ASSERT_TRUE(q.SaveToQesFormat(m_survey)) << q.GetLastError();
    // The save keeps the removed response as a row flagged EstSupprime. The analysis can therefore
    // still name it, and restoring it later shows as the flag going back to False.
    ASSERT_EQ(
        CountIn(m_survey, "SELECT Count(*) FROM Modalite WHERE EstSupprime=True AND CodeModalite=" +
                              std::to_string(m_deletedCode)),
        1);
    // One interview holds a code that is nobody's response.
    Database db = Database::Open(m_survey);
    // The interview is taken from another response, so m_deletedCount stays right for the deleted
    // one. Min(Cle1) narrows the change to one interview; if none held m_firstOther, Min would be
    // null, no row would match and the assertion would end the set-up.
    ASSERT_EQ(db.Execute("UPDATE " + m_table + " SET " + m_field + "=" + std::to_string(kStray) +
                         " WHERE Cle1=(SELECT Min(Cle1) FROM " + m_table + " WHERE " + m_field +
                         "=" + std::to_string(m_firstOther) + ")"),
              1);
    // Closed here so that the application does not open the survey while this connection still
    // holds it.
    db.Close();
  }
  void TearDown() override {
    m_app.ExitInstance();
    wxYield();
  }
  // Passes the survey as the command-line argument, which makes the main frame open it at
  // start-up. It uses EXPECT because the ASSERT macros return without a value and cannot stand in
  // a function that returns a reference.
  CMainFrame& Start() {
    EXPECT_TRUE(m_app.InitInstance({m_survey}));
    wxYield();
    return *m_app.GetMainFrame();
  }
  // Choosing a command that opens a modal dialog does not return until the dialog has closed, so
  // the dialog's handler must be queued before this call. Looking the id up first tells a command
  // absent from the bar from one that is there but greyed.
  void FromMenu(unsigned id) {
    CMainFrame& frame = *m_app.GetMainFrame();
    std::vector<unsigned> ids;
    for (size_t i = 0; i < frame.GetMenuBar()->GetMenuCount(); ++i)
      CollectMenuIds(*frame.GetMenuBar()->GetMenu(i), ids);
    ASSERT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    // Chosen from the bar with the pointer; a greyed item is refused.
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id))) << id;
  }

  static constexpr int kStray = 987654;
  // Members are destroyed in reverse order, so m_app, declared last, goes before the folder
  // holding the survey it had open.
  nuvtest::CTempFolder m_dir;
  std::string m_survey, m_table, m_field, m_shortcut, m_deletedCaption;
  std::int32_t m_question = 0, m_deletedCode = 0, m_firstOther = 0;
  int m_deletedPosition = -1;
  long m_deletedCount = 0;
  CNuvraToolsApp m_app;
};

// The row of the list whose code column reads `code`.
long RowOf(wxListCtrl& list, std::int32_t code) {
  // Column 0 holds the code as text. The tests look rows up by code after each fill, so they do
  // not depend on the order in which the analysis lists them.
  for (long i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, 0).utf8_string() == std::to_string(code)) return i;
  return -1;
}

// Ticks or unticks a row with the mouse on its check box.
bool ClickCheckBox(wxListCtrl& list, long row) {
  wxRect rect;
  if (!list.GetItemRect(row, rect, wxLIST_RECT_BOUNDS)) return false;
  // Success is a change from this state, so the same helper ticks an unticked row and unticks a
  // ticked one.
  const bool before = list.IsItemChecked(row);
  wxUIActionSimulator mouse;
  // The simulator works in screen coordinates, hence the conversion. The point lies 10 pixels
  // inside the row's left edge, at half its height, where the check box is drawn.
  mouse.MouseMove(list.ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2)));
  // Lets the list receive the pointer's move before the click arrives.
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  return nuvtest::PumpUntil([&] { return list.IsItemChecked(row) != before; });
}

}  // namespace

TEST_F(AnalyseClosedTest, FindsRestoresAndReassignsFromTheMenu) {
  CMainFrame& frame = Start();
  // Menu 129 is the one shown with a survey, so this confirms that start-up opened the file before
  // the command is tried.
  ASSERT_EQ(frame.MenuShown(), 129u);
  const std::string done = ToolsText(64042);
  // Set on the handler's last line. Without it the test could pass with the dialog never shown and
  // none of the checks inside the handler run.
  bool drove = false;
  // The handler runs inside the dialog's own modal loop, while FromMenu further down is still
  // waiting for the command to return.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser u(window);
        ASSERT_TRUE(u.Ready());
        auto& dlg = dynamic_cast<CAnalyseClosedDlg&>(u.Dialog());
        auto* list = dlg.Item<wxListCtrl>(CAnalyseClosedDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        auto enabled = [&](int id) { return dlg.GetDlgItem(id)->IsEnabled(); };
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_RESTORE));
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_ASSIGN));
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_ANALYSE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetItemCount() > 0; }));
        // The deleted response, counted over every interview, and the stray code.
        const long deleted = RowOf(*list, m_deletedCode), stray = RowOf(*list, kStray);
        ASSERT_GE(deleted, 0);
        ASSERT_GE(stray, 0);
        EXPECT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(deleted, 1).utf8_string(), m_shortcut);
        EXPECT_EQ(list->GetItemText(deleted, 2).utf8_string(),
                  ToolsText(64207, {m_deletedCaption}));
        // The count measured in SetUp before the deletion still holds, as neither removing the
        // response nor planting the stray code touched these answers.
        EXPECT_EQ(list->GetItemText(deleted, 3).utf8_string(), std::to_string(m_deletedCount));
        EXPECT_EQ(list->GetItemText(stray, 2).utf8_string(), ToolsText(61845));
        EXPECT_EQ(list->GetItemText(stray, 3).utf8_string(), "1");
        nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-analyse-closed");
        // A deleted response beside an unknown code cannot be restored; two rows cannot be
        // assigned.
        ASSERT_TRUE(ClickCheckBox(*list, stray));
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_RESTORE));
        EXPECT_TRUE(enabled(CAnalyseClosedDlg::IDC_ASSIGN));
        ASSERT_TRUE(ClickCheckBox(*list, deleted));
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_RESTORE));
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_ASSIGN));
        // This second click on the stray row unticks it, leaving the deleted response ticked
        // alone, the case in which a restore is allowed.
        ASSERT_TRUE(ClickCheckBox(*list, stray));
        EXPECT_TRUE(enabled(CAnalyseClosedDlg::IDC_RESTORE));
        // Restore: the response is back in the file and the questionnaire.
        nuvtest::Prompter().AnswerMessage(IDOK, done);
        // The answer to the closing message is queued before the click because the message box is
        // modal too. Pending() falling to 0 afterwards proves that the message was really shown.
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_RESTORE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetItemCount() == 1; }));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The restored row has left; the one left is not ticked.
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_RESTORE));
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_ASSIGN));
        EXPECT_EQ(
            CountIn(m_survey,
                    "SELECT Count(*) FROM Modalite WHERE EstSupprime=False AND CodeModalite=" +
                        std::to_string(m_deletedCode)),
            1);
        const CQuestion* q = nullptr;
        const CModalite* back = nullptr;
        // Looks in the open document's questionnaire, where the count before it looked in the
        // file: a restore has to reach both.
        ASSERT_TRUE(
            dlg.GetDlgItem(CAnalyseClosedDlg::IDC_LIST) &&
            m_app.GetMainFrame()->ActiveChild()->Document().GetQuestionnaire()->FindQuestionById(
                m_question, q));
        EXPECT_TRUE(q->FindModaliteById(m_deletedCode, back));
        // Assign: the stray code becomes the question's first response, picked from the popup menu
        // by keys.
        const std::int32_t first = q->GetModalite(0).GetCode();
        // The first response is read after the restore, since the restored one may have taken
        // position 0, and the assign menu is compared with that same order.
        const std::string holdsFirst =
            "SELECT Count(*) FROM " + m_table + " WHERE " + m_field + "=" + std::to_string(first);
        const long before = CountIn(m_survey, holdsFirst);
        // Row 0 is the stray code, the only row left after the restore.
        ASSERT_TRUE(ClickCheckBox(*list, 0));
        nuvtest::Prompter().AnswerMessage(IDOK, done);
        // The button's menu, its first item chosen with the pointer.
        ASSERT_TRUE(nuvtest::CMenuUser().ChooseButtonMenuId(*dlg.GetDlgItem(CAnalyseClosedDlg::IDC_ASSIGN),
                                                            CAnalyseClosedDlg::kFirstAssignCommand));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetItemCount() == 0; }));
        ASSERT_FALSE(dlg.GetMenuCodes().empty());
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_RESTORE));
        EXPECT_FALSE(enabled(CAnalyseClosedDlg::IDC_ASSIGN));
        EXPECT_EQ(dlg.GetMenuCodes().front(), first);
        // One interview held the stray code, so exactly one moves: if 7 held the first response
        // before, 8 do now and none holds the stray.
        EXPECT_EQ(CountIn(m_survey, holdsFirst), before + 1);
        EXPECT_EQ(CountIn(m_survey, "SELECT Count(*) FROM " + m_table + " WHERE " + m_field + "=" +
                                        std::to_string(kStray)),
                  0);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // Nothing is left to find.
        nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61471));
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_ANALYSE));
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
        EXPECT_EQ(list->GetItemCount(), 0);
        // The repaired questionnaire as an exchange file: the restored response is in it.
        const std::string qex = m_dir.File("repaired.qex");
        nuvtest::Prompter().AnswerFile({qex});
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_QEX));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
        CQuestionnaire exchanged;
        // Reads the exported file into a fresh questionnaire, so the response found comes from the
        // file and not from the document in memory.
        ASSERT_TRUE(exchanged.Read(qex)) << exchanged.GetLastError();
        const CQuestion* sent = nullptr;
        ASSERT_TRUE(exchanged.FindQuestionById(m_question, sent));
        EXPECT_TRUE(sent->FindModaliteById(m_deletedCode, back));
        EXPECT_TRUE(u.Click(IDCANCEL));
        EXPECT_TRUE(u.WaitClosed());
        drove = true;
      },
      CAnalyseClosedDlg::IDD);
  FromMenu(CMainFrame::kAnalyseClosed);
  EXPECT_TRUE(drove);
}

namespace {

wxTreeItemId TreeItemNamed(wxTreeCtrl& tree, const std::string& text) {
  // A std::function because the lambda calls itself by name. Each level keeps its own cookie for
  // the toolkit's iteration. The item is compared before its children, the first exact match wins,
  // and an invalid item means no match.
  std::function<wxTreeItemId(const wxTreeItemId&)> walk = [&](const wxTreeItemId& parent) -> wxTreeItemId {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
      if (tree.GetItemText(c).utf8_string() == text) return c;
      if (const wxTreeItemId below = walk(c); below.IsOk()) return below;
    }
    return {};
  };
  return walk(tree.GetRootItem());
}

// Answers the question picker with the questions of these shortcuts, or
// cancels it when there are none.
void PickQuestions(const std::vector<std::string>& shortcuts) {
  // The handler runs after this function has returned, when the picker opens, so it captures by
  // copy: a reference to the caller's temporary list would be dangling by then.
  nuvtest::Prompter().AnswerDialog(
      [=](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser p(window);
        ASSERT_TRUE(p.Ready());
        auto& picker = static_cast<nuvratools::CSelQuestionsDlg&>(p.Dialog());
        for (const std::string& name : shortcuts) {
          const wxTreeItemId item = TreeItemNamed(*picker.QuestionTree(), name);
          ASSERT_TRUE(item.IsOk()) << name;
          // Selects this item alone, so that each click on Add concerns one question and not those
          // of earlier rounds as well.
          picker.QuestionTree()->SelectItemAlone(item);
          EXPECT_TRUE(p.Click(nuvratools::CSelQuestionsDlg::IDC_ADD));
        }
        EXPECT_TRUE(p.Click(shortcuts.empty() ? IDCANCEL : IDOK));
        EXPECT_TRUE(p.WaitClosed());
      },
      nuvratools::CSelQuestionsDlg::IDD);
}

// Cells holding a code in a question's field, counted by Python's sqlite3.
long PythonCount(const std::string& file, const std::string& table, const std::string& field, long code) {
  // Reads the file without the program's own database layer, as a second opinion on its counts.
  // Table and field arrive bracketed, a form SQLite accepts, and the single quotes keep the shell
  // from treating the brackets as a pattern.
  const std::string cmd = "python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print(c.execute("
                          "'SELECT Count(*) FROM ' + sys.argv[2] + ' WHERE ' + sys.argv[3] + '=' + sys.argv[4])"
                          ".fetchone()[0])\" '" + file + "' '" + table + "' '" + field + "' " + std::to_string(code);
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  long n = -1;
  // A script that fails prints no number, which leaves -1, a value no row of the list would show.
  if (std::fscanf(p, "%ld", &n) != 1) n = -1;
  ::pclose(p);
  return n;
}

}  // namespace

TEST_F(AnalyseClosedTest, ASelectionOfQuestionsAnalysesOnlyThem) {
  if (std::system("python3 -c 'import sqlite3' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
  Start();
  CQuestionnaire q;
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  ASSERT_TRUE(q.Read(m_survey)) << q.GetLastError();
  std::string other;  // another closed question, with no unknown code
  for (int i = 0; i < q.GetNbreQuestion() && other.empty(); ++i)
    if (q.GetQuestion(i).EstAModalite() && q.GetQuestion(i).GetCodeQuestion() != m_question)
      other = q.GetQuestion(i).GetShortcut();
  ASSERT_FALSE(other.empty());
  bool drove = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser u(window);
        ASSERT_TRUE(u.Ready());
        auto& dlg = dynamic_cast<CAnalyseClosedDlg&>(u.Dialog());
        auto* list = dlg.Item<wxListCtrl>(CAnalyseClosedDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(dlg.GetDlgItem(CAnalyseClosedDlg::IDC_SELECTION)->IsEnabled());
        // One click turns the selection on for the three analyses that follow. Each of them opens
        // the picker again, hence a PickQuestions before every click on Analyse.
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_SELECTION));
        // The question with the deleted response and the stray code: both rows.
        PickQuestions({m_shortcut});
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_ANALYSE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetItemCount() == 2; }));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        const long deleted = RowOf(*list, m_deletedCode), stray = RowOf(*list, kStray);
        ASSERT_GE(deleted, 0);
        ASSERT_GE(stray, 0);
        EXPECT_EQ(list->GetItemText(deleted, 3).utf8_string(),
                  std::to_string(PythonCount(m_survey, m_table, m_field, m_deletedCode)));
        EXPECT_EQ(list->GetItemText(stray, 3).utf8_string(),
                  std::to_string(PythonCount(m_survey, m_table, m_field, kStray)));
        for (const auto& r : dlg.GetResults()) EXPECT_EQ(r->m_questionId, m_question);
        // Another question alone: nothing to find.
        PickQuestions({other});
        nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61471));
        // Two answers are waiting here and are used in turn: the picker first, then the message
        // that nothing was found.
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_ANALYSE));
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
        EXPECT_EQ(list->GetItemCount(), 0);
        // A cancelled picker analyses nothing and says nothing.
        PickQuestions({});
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_ANALYSE));
        // The list was already empty, so its count cannot show that the click was handled; the
        // picker's answer being used up does.
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_FALSE(dlg.GetDlgItem(CAnalyseClosedDlg::IDC_RESTORE)->IsEnabled());
        EXPECT_TRUE(u.Click(IDCANCEL));
        EXPECT_TRUE(u.WaitClosed());
        drove = true;
      },
      CAnalyseClosedDlg::IDD);
  FromMenu(CMainFrame::kAnalyseClosed);
  EXPECT_TRUE(drove);
}

// A survey on a database server (the SQLite ODBC driver): the codes are
// read and rewritten in the server's response tables, the deleted
// responses come from the questionnaire file.
TEST(AnalyseClosedServer, FindsAndRepairsCodesInTheServersTables) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ODBC_READY_OR_SKIP();
  nuvtest::CTempFolder dir;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string qes = dir.File("server.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(qes)) << sample->GetLastError();
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(qes)) << q.GetLastError();
  q.PreparerSaisie();
  const std::string connection = odbctest::DriverText(odbctest::NewFile("analyse_server.db"));
  // The survey number is part of the server's table names, so the structure, the SQL below and the
  // dialog's data source must all use the same one.
  constexpr std::int32_t kSurvey = 31;
  CDBStructureAdo server(connection);
  server.SetSurveyId(kSurvey);
  ASSERT_TRUE(server.Open(false) && server.VerifyResponseStructure(q)) << server.GetLastError();
  // Writes three interviews with keys 1 to 3; the counts expected further down follow from that
  // number.
  for (int i = 0; i < 3; ++i) {
    CMasqueSaisie m(&q);
    m.Creer(i + 1, 0, false);
    std::int32_t id = 0;
    ASSERT_TRUE(server.WriteMasque(q, m, id, i + 1, 1, true, false)) << server.GetLastError();
  }
  // A closed question at the top level: its second response is deleted from the questionnaire.
  CQuestion* c = nullptr;
  for (int i = 0; i < q.GetNbreQuestion() && !c; ++i) {
    CQuestion* e = q.GetAdrQuestion(i);
    CListe loops;
    // Questions inside a loop are left out because the expected counts need one row per interview
    // in the response table.
    if (e->EstFermee() && !e->EstMultiple() && e->m_responseTable > 0 &&
        e->GetNbreModalite() >= 3 && !e->m_linkType &&
        !(q.IsQuestionInLoop(i, loops) && !loops.empty()))
      c = e;
  }
  ASSERT_NE(c, nullptr);
  const std::int32_t deleted = c->GetModalite(1).GetCode(), first = c->GetModalite(0).GetCode();
  const std::string table =
      platform::jet::Bracket(CDBStructureAdo::GetTableName(kSurvey, c->m_responseTable));
  const std::string field =
      platform::jet::Bracket(CDBStructureVirtual::GetSQLFieldName(c->GetCodeQuestion(), 1));
  c->RemoveModalite(1);
  ASSERT_TRUE(q.SaveToQesFormat(qes)) << q.GetLastError();
  platform::odbc::Connection raw;
  platform::odbc::Error e;
  ASSERT_TRUE(raw.Open(connection, false, e)) << e.Text();
  // Without a WHERE clause this gives all three interviews the stray code; the next statement
  // moves interview 1 to the deleted response. That leaves two stray answers, one deleted and none
  // on the first response.
  ASSERT_TRUE(raw.Run("UPDATE " + table + " SET " + field + "=987654", {}, e)) << e.Text();
  ASSERT_TRUE(raw.Run(
      "UPDATE " + table + " SET " + field + "=" + std::to_string(deleted) + " WHERE Cle1=1", {}, e))
      << e.Text();
  // Counts through the test's own connection, apart from the one the dialog uses.
  auto count = [&](std::int32_t code) {
    platform::odbc::Result r;
    EXPECT_TRUE(raw.Query(
        "SELECT Count(*) FROM " + table + " WHERE " + field + "=" + std::to_string(code), {}, r, e))
        << e.Text();
    return r.rows.empty() ? -1 : r.rows[0][0].ToLong(-1);
  };
  CToolsData data(&q, qes, 0);
  // Set before the dialog is built, so that codes are read from the server while the questionnaire
  // still comes from the file.
  data.SetConnectionSource(connection, kSurvey, false);
  data.SetCurrentLanguage(kToolsLanguage);
  CAnalyseClosedDlg dlg(data, nullptr);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser u(window);
        ASSERT_TRUE(u.Ready());
        auto* list = dlg.Item<wxListCtrl>(CAnalyseClosedDlg::IDC_LIST);
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_ANALYSE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetItemCount() == 2; }));
        const long stray = RowOf(*list, 987654), gone = RowOf(*list, deleted);
        ASSERT_GE(stray, 0);
        ASSERT_GE(gone, 0);
        EXPECT_EQ(list->GetItemText(stray, 3).utf8_string(), "2");
        EXPECT_EQ(list->GetItemText(gone, 3).utf8_string(), "1");
        // The stray code becomes the first response on the server.
        ASSERT_TRUE(ClickCheckBox(*list, stray));
        nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64042));
        ASSERT_TRUE(nuvtest::CMenuUser().ChooseButtonMenuId(*dlg.GetDlgItem(CAnalyseClosedDlg::IDC_ASSIGN),
                                                            CAnalyseClosedDlg::kFirstAssignCommand));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetItemCount() == 1; }));
        EXPECT_EQ(count(987654), 0);
        // No interview held the first response after the updates above, so the 2 are exactly the
        // two reassigned stray answers.
        EXPECT_EQ(count(first), 2);
        // The deleted response is restored in the questionnaire file.
        ASSERT_TRUE(ClickCheckBox(*list, 0));
        nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64211));
        ASSERT_TRUE(u.Click(CAnalyseClosedDlg::IDC_RESTORE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetItemCount() == 0; }));
        // The restore is checked in the questionnaire file, since the flag of a deleted response
        // is kept there and the server's response table holds the codes.
        EXPECT_EQ(
            CountIn(qes, "SELECT Count(*) FROM Modalite WHERE EstSupprime=False AND CodeModalite=" +
                             std::to_string(deleted)),
            1);
        EXPECT_TRUE(u.Click(IDCANCEL));
        EXPECT_TRUE(u.WaitClosed());
      },
      CAnalyseClosedDlg::IDD);
  dlg.DoModal();
  // Shows that the handler and both messages were used, the part the `drove` flag plays in the
  // other tests.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
