// The definition and selection dialogs as the analyst meets them: the real
// Zizuzoz on a seeded survey, its table commands from the menu, the dialogs
// answered with keys and clicks, and the tables they give against the
// seeded answers.
#include <gtest/gtest.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/QuestionView.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/tests/TreeHelpers.h"
#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/ProfileDlgs.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/dialogs/ThresholdsDlg.h"
#include "analysis/dialogs/TransferDlgs.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvwindows/AnalyseDirecteView.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/ClassificationView.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/RlmView.h"
#include "analysis/mvwindows/TrisSignificatifsView.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/shell/OptionsGenerales.h"
#include "analysis/shell/WxModal.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/Profil.h"
#include "analysis/study/Settings.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/files/Files.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;
using zizuzoz::test::ClickEntry;
using zizuzoz::test::FindChild;
using zizuzoz::test::TopTexts;

namespace {

// Drives the running application on a seeded survey: each test queues a lambda with
// Prompter().AnswerDialog, then triggers the command that opens the dialog, and the lambda answers
// it while the triggering call is still in progress. That order matters, because a dialog opened
// before its answer is queued has nobody to answer it. The lambdas write what they saw into locals
// captured by reference, which the test body checks once the command has returned. Expected tables
// are recounted from m_answers, the reference shared with the survey's writer. Helpers here focus
// list rows and fetch the newest table; later fixtures and tests build on the same path.
class Dialogs : public test::AppWindowTest {
 protected:
  // The base part runs first, since the steps below use its temporary directory and its way of
  // starting the application. Failing here with a fatal assertion keeps GoogleTest from running
  // the test body, so the tests can use m_app and an open study without checking them again.
  void SetUp() override {
    test::AppWindowTest::SetUp();
    // A fatal assertion or a skip inside the base SetUp leaves only that function, so it has to be
    // looked up here. Without this line the survey would be written and the application started on
    // a fixture that is only half set up.
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    // Fills m_answers along with the file, so that the tests can recount their expected values
    // from the same answers the application loads. The same return-only-from-the-helper rule
    // applies, hence the second HasFatalFailure check after it.
    test::WriteMvSurvey(m_survey, 67, 90, 0.5, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  bool Enabled(unsigned id) { return ShownEnabled(id); }
  // Focuses a row of a list as a click would, the row alone highlighted.
  static void FocusRow(wxListCtrl& list, int row) {
    // The keyboard focus goes to the list before any row is touched, because the keys sent after
    // this helper are delivered to the focused window, not to the list passed in.
    list.SetFocus();
    // Clears both the highlight and the focus mark on each row: the state is 0 and the mask names
    // the two bits to change. Without it a row highlighted earlier would stay so, and a key such
    // as Space could act on more than the wanted row.
    for (long r = 0; r < list.GetItemCount(); ++r)
      list.SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Lets the pending events be handled, so that the dialog has seen the new focus before the
    // caller sends its next key.
    nuvtest::PumpRounds(3);
  }
  // Gives the table of the last window in the frame's list, or null when no table window is open.
  // The table belongs to its window, so a pointer taken here must be fetched again once a command
  // has replaced that window.
  CTableau* LastTable() {
    auto windows = Frame().TableWindows();
    return windows.empty() ? nullptr : &windows.back()->Table();
  }
  // Path of the survey inside the test's temporary directory, set in SetUp before the application
  // starts on it.
  std::string m_survey;
  // One entry per seeded interview. A negative response index stands for no answer in the recounts
  // below, which therefore leave such entries out of their totals.
  std::vector<test::SMvAnswer> m_answers;
};

// Follows one count from the menu to its table, then through the ways its definition is used
// again: the remembered choice, the dialog reopened from the table, and a copy of the definition
// sent to a portfolio. The steps depend on one another, as the later ones expect the cumulative
// percentage ticked in the first dialog.
TEST_F(Dialogs, FlatCountFromTheMenuWithACalculationTickedBySpace) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(s);
  ASSERT_TRUE(SelectInTree(s));
  std::vector<std::string> calculations;
  int ticked = -1;
  // Nothing opens yet: the lambda waits in the prompter until FromMenu below brings up the count
  // dialog. It fills the calculations and ticked locals, which is why they are declared before it
  // and checked after the command.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        // An ASSERT inside a lambda leaves the lambda alone, not the test. The checks after
        // FromMenu still run, so they start from values, such as ticked at -1, that cannot pass by
        // accident.
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCountDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Count");
        CCalculationCheckList& list = *dialog.CalculationPane()->CheckList();
        // Row numbers and calculation indexes run alike here: row 2 of this list is later entry 2
        // of the remembered calculations and column 2 of the table, given that the rows before it
        // are ticked as well.
        for (int r = 0; r < list.RowCount(); ++r) calculations.push_back(list.ItemAt(r).m_caption);
        // "Cumulative percentage" is off by default: Space ticks it.
        ticked = list.ItemAt(2).m_selected;
        FocusRow(list, 2);
        user.Key(WXK_SPACE);
        EXPECT_EQ(list.ItemAt(2).m_selected, 1);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-count-dialog.png");
        user.Click(IDOK);
        // Confirms inside the lambda that the click really closed the dialog. A refused OK would
        // leave it open and show up here rather than as a missing table later.
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  // Returns after the dialog has been answered, so the locals filled by the lambda can be compared
  // on the next lines.
  EXPECT_TRUE(FromMenu(32771));
  EXPECT_EQ(ticked, 0);
  EXPECT_EQ(calculations,
            (std::vector<std::string>{"Counts", "Percentage", "Cumulative percentage",
                                      "Mention rate", "Answering frequency", "Asked frequency",
                                      "Interval (-)", "Interval (+)"}));
  CTableau* table = LastTable();
  ASSERT_TRUE(table);
  // The seeded answers counted by response.
  std::vector<double> counts(3, 0);
  // Recounts the question by hand. The index goes straight into a vector of three, so the seeded
  // answers must stay between 0 and 2 whenever they are not negative.
  for (const auto& a : m_answers)
    if (a.single >= 0) counts[static_cast<std::size_t>(a.single)] += 1;
  ASSERT_GE(table->m_rows, 3);
  ASSERT_GE(table->m_columns, 3);
  // The percentages are taken on those who answered, not on all interviews. With counts 2, 3 and 5
  // the base is 10, the percentage column reads 20, 30, 50 and the cumulative one 20, 50, 100.
  double answered = counts[0] + counts[1] + counts[2], cumulative = 0;
  // Counts are whole numbers and compared as equal doubles, while the two percentage columns come
  // from divisions that may round differently and get a tolerance of 1e-9. Column 2 is the
  // cumulative percentage because Space ticked it in the dialog.
  for (int r = 0; r < 3; ++r) {
    cumulative += counts[static_cast<std::size_t>(r)];
    EXPECT_DOUBLE_EQ(table->GetValue(r, 0), counts[static_cast<std::size_t>(r)]) << r;
    EXPECT_NEAR(table->GetValue(r, 1), 100 * counts[static_cast<std::size_t>(r)] / answered, 1e-9)
        << r;
    EXPECT_NEAR(table->GetValue(r, 2), 100 * cumulative / answered, 1e-9) << r;
  }
  // The choice is remembered for the next count.
  std::vector<std::unique_ptr<CCalcul>> remembered;
  // Reads back what the application keeps between counts. Entry 2 was unticked when the dialog
  // first opened, so a 1 here can only come from the choice just confirmed.
  m_app->GetCountCalculations(remembered);
  EXPECT_EQ(remembered[2]->m_selected, 1);
  // "Back to definition" reopens the dialog on the table's definition; OK makes a new table.
  bool reloaded = false;
  // A second answer for the same dialog id, queued now because the first one has been used up. It
  // reads the tick before OK, while the list still shows what the definition put there.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCountDlg&>(user.Dialog());
        reloaded = dialog.CalculationPane()->CheckList()->ItemAt(2).m_selected == 1;
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  // Kept to compare addresses after the command: the window is used for its popup on the next line
  // and not dereferenced after that, since the command puts another window in its place.
  CTableauView* first = Frame().TableWindows().back();
  EXPECT_TRUE(FromPopup(*first, CTableauView::kBackToDefinition));
  nuvtest::PumpRounds();
  EXPECT_TRUE(reloaded);
  // The count stays at one although OK made a new table, so the old window went away with the
  // command. Together with the changed address this tells a replacement from an old window that
  // was merely refreshed.
  ASSERT_EQ(Frame().TableWindows().size(), 1u);
  EXPECT_NE(Frame().TableWindows().back(), first);
  // Fetched again, because the earlier pointer led to the table of the window that has just been
  // replaced.
  table = LastTable();
  // A result meant for the portfolio goes to it, not to a window.
  auto toPortfolio = std::make_unique<CTraitement>(*table->GetDefinition());
  // Set on a copy of the table's definition, so the definition of the open table keeps its own
  // destination.
  toPortfolio->SetToPortfolio(1);
  // Taken before the run, as the point is that this number does not change: the result goes into a
  // portfolio, which is created with one element, and no table window appears.
  const std::size_t windows = Frame().TableWindows().size();
  EXPECT_EQ(m_app->RunTraitement(std::move(toPortfolio)), 1);
  EXPECT_EQ(Frame().TableWindows().size(), windows);
  ASSERT_EQ(m_app->Portfolios().size(), 1u);
  EXPECT_EQ(m_app->Portfolios().front()->GetElementCount(), 1);
  m_app->Portfolios().front()->Modify(false);
}

// Dialog 166 driven by keys: Down until the wanted question is the caret, then Enter.
void ChooseByKeys(nuvtest::CDialogUser& user, const CQuestionAna* wanted, int& steps) {
  // The cast relies on the caller having queued this answer under the id of the question dialog;
  // nothing is checked at run time. Callers pass the user made for that window and read steps
  // afterwards.
  auto& dialog = static_cast<CSelectQuestionDlg&>(user.Dialog());
  platform::ui::CMultiTree& tree = *dialog.Tree();
  tree.SetFocus();
  nuvtest::PumpRounds(3);
  // Finds the question behind the selected entry by comparing its text with the display captions,
  // in study order. The first match wins, so two questions with one caption could not be told
  // apart. With nothing selected, or text that is no question's caption, the result is null and
  // the search goes on downwards.
  auto caret = [&]() -> const CQuestionAna* {
    const wxTreeItemId item = tree.GetFirstSelectedItem();
    if (!item.IsOk()) return nullptr;
    for (int i = 0; i < GetAnalyseApp()->GetQuestionCount(); ++i)
      if (tree.GetItemText(item).utf8_string() ==
          GetAnalyseApp()->GetQuestionAt(i)->GetDisplayCaption())
        return GetAnalyseApp()->GetQuestionAt(i);
    return nullptr;
  };
  // Counts the Down presses: 0 means the wanted question was already the selected entry. The limit
  // of 60 ends the loop when the question is never reached; Enter then goes to whatever entry is
  // current, and the caller's checks on the resulting table or title show the difference.
  for (steps = 0; caret() != wanted && steps < 60; ++steps) user.Key(WXK_DOWN);
  user.Key(WXK_RETURN);
  EXPECT_TRUE(user.WaitClosed());
}

// Each row of a text export as Python's csv module reads it (tab-delimited).
std::vector<std::vector<std::string>> ReadWithPython(const std::string& path,
                                                     const std::string& folder) {
  // Writes a small script, runs it on the export, and reads its output back. The script lets
  // Python undo the quoting and separates the fields with the character 0x1F, so a tab inside a
  // quoted cell survives and cannot be taken for a column boundary.
  const std::string script = folder + "/read.py", out = folder + "/rows.txt";
  FILE* f = std::fopen(script.c_str(), "w");
  std::fprintf(f,
               "import csv, sys\n"
               "with open(sys.argv[1], newline='', encoding='utf-8') as src, open(sys.argv[2], "
               "'w') as dst:\n"
               "    for row in csv.reader(src, delimiter='\\t'):\n"
               "        dst.write('\\x1f'.join(row) + '\\n')\n");
  std::fclose(f);
  const std::string command = "python3 '" + script + "' '" + path + "' '" + out + "'";
  // An exit code other than 0, for instance when python3 cannot be run, gives no rows at all. The
  // caller's check on the least number of rows then fails before any row is indexed.
  if (std::system(command.c_str()) != 0) return {};
  std::vector<std::vector<std::string>> rows;
  std::string text;
  // EXPECT and not ASSERT, because this function returns a value and GoogleTest's fatal assertions
  // work only in functions returning void.
  EXPECT_TRUE(platform::files::ReadFile(out, text));
  std::size_t at = 0;
  // Walks the text one line at a time. The last line may lack its newline: find then gives npos,
  // substr takes the rest, and the position below is put at the end of the text so that the loop
  // stops.
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    std::vector<std::string> fields;
    std::size_t from = 0;
    // Cuts at each separator and keeps empty fields: a line made of "a", two separators and "b"
    // gives "a", "" and "b". Dropping the empty one would shift the columns that follow a spanning
    // cell.
    for (std::size_t sep; (sep = line.find('\x1f', from)) != std::string::npos; from = sep + 1)
      fields.push_back(line.substr(from, sep - from));
    // The piece after the last separator is added outside the loop, so a line without separators
    // still gives one field. An empty line therefore comes back as a row holding one empty string,
    // the form the caller compares with.
    fields.push_back(line.substr(from));
    rows.push_back(std::move(fields));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return rows;
}

// One cross table is taken all the way: built through two dialogs, compared with the seeded
// answers, exported and read back, then sent to the correspondence analysis. Each stage uses the
// table left by the one before, and the values can be compared directly only because the
// percentages are unticked in the definition.
TEST_F(Dialogs, CrossTabWithTheColumnQuestionChosenByKeysThenItsTextExport) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  ASSERT_TRUE(SelectInTree(s));
  int steps = -1;
  // The command opens two dialogs one after the other, the choice of the column question and then
  // the definition, so both answers are queued before the menu is used.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(user.Dialog().GetWindowText(), "Selection of a question");
        ChooseByKeys(user, b, steps);
      },
      CSelectQuestionDlg::IDD);
  std::string title;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCrossedTabDlg&>(user.Dialog());
        title = dialog.TitlePane()->GetDlgItemText(CTitlePane::IDC_TITLE);
        // Counts alone: "Percentage across" unticked with Space.
        CCalculationCheckList& list = *dialog.CalculationPane()->CheckList();
        // Makes sure the percentage is ticked at the start, as Space toggles: on an unticked row
        // it would switch the calculation on and the table would hold more than counts.
        ASSERT_EQ(list.ItemAt(1).m_selected, 1);
        FocusRow(list, 1);
        user.Key(WXK_SPACE);
        EXPECT_EQ(list.ItemAt(1).m_selected, 0);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32789));
  // At least one Down was needed, so the column question was reached by the keys and was not
  // simply the entry selected when the dialog opened.
  EXPECT_GT(steps, 0);
  EXPECT_EQ(title, s->GetDisplayCaption() + " x " + b->GetDisplayCaption());
  CTableau* table = LastTable();
  ASSERT_TRUE(table);
  Screenshot(*Frame().TableWindows().back(), "zizuzoz-cross-table.png");
  // A pair that nobody gave is absent from the map; reading it below through operator[] adds it
  // with 0, which is the value expected in that cell of the table.
  std::map<std::pair<int, int>, double> counts;
  // Counts an interview only when both questions are answered, so someone who skipped either one
  // appears in no cell.
  for (const auto& a : m_answers)
    if (a.single >= 0 && a.b >= 0) counts[{a.single, a.b}] += 1;
  ASSERT_GE(table->m_rows, 3);
  ASSERT_GE(table->m_columns, 4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_DOUBLE_EQ(table->GetValue(r, c), counts[std::make_pair(r, c)]) << r << " " << c;
  // The text export: one record per grid row, read back by Python.
  const std::string path = m_dir.File("cross.txt");
  // The file name is queued before the export command, which asks for it while it runs.
  nuvtest::Prompter().AnswerFile({path});
  EXPECT_TRUE(FromPopup(*Frame().TableWindows().back(), CTableauView::kTextExport));
  // A reference into the window's layout, valid as long as that table window stays open and keeps
  // its layout; the loop below reads the cells through it.
  const CTableLayout& layout = Frame().TableWindows().back()->GetLayout();
  // Each grid row: its cells' texts, a cell spanning k columns followed by k - 1 empty fields.
  std::vector<std::vector<std::string>> grid;
  // The cells lie in one flat list, row after row. The index has no step in the loop header: each
  // pass takes the cells of one row and then moves on by their number, so i is at the first cell
  // of a row whenever CountCellsInRow is called.
  for (std::size_t i = 0; i < layout.cells.size();) {
    const int count = CountCellsInRow(layout.cells, i);
    std::vector<std::string> fields;
    for (int k = 0; k < count; ++k) {
      const CCellule& cell = *layout.cells[i + static_cast<std::size_t>(k)];
      fields.push_back(cell.m_text);
      // Fills up the columns a wide cell covers: a cell spanning 3 columns gives its text and two
      // empty fields, and one spanning a single column adds nothing. This keeps the later cells of
      // the row in their own columns.
      for (int extra = 1; extra < cell.m_columnSpan; ++extra) fields.emplace_back();
    }
    grid.push_back(std::move(fields));
    i += static_cast<std::size_t>(count);
  }
  const auto rows = ReadWithPython(path, m_dir.Path());
  // The title and an empty line first, the empty lines of the export's settings after.
  ASSERT_GE(rows.size(), grid.size() + 2);
  EXPECT_EQ(rows[0], std::vector<std::string>{table->m_title});
  for (std::size_t r = 0; r < grid.size(); ++r) EXPECT_EQ(rows[r + 2], grid[r]) << r;
  for (std::size_t r = grid.size() + 2; r < rows.size(); ++r)
    EXPECT_EQ(rows[r], std::vector<std::string>{""}) << r;

  // The cross table to the correspondence analysis: the number of axes from its chart.
  std::vector<std::pair<double, double>> bars;
  // Queued here, but it is the Recalculate click further down that opens this dialog, after the
  // command that sends the table has added its page. The bars are therefore still empty until that
  // click returns.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CSelectAxisCountDlg&>(user.Dialog());
        bars = dialog.Chart()->Points();
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-axis-count.png");
        // One spin control keeps the count within its range: one axis becomes two.
        int spins = 0, arrows = 0;
        for (wxWindow* c : dialog.GetSafeHwnd()->GetChildren()) {
          // Adds 1 for each child that is a spin control. The next line counts separate arrow
          // buttons, leaving out a control that is both types, so a text field with loose arrows
          // beside it would show up as 0 spins and 1 arrow.
          spins += dynamic_cast<wxSpinCtrl*>(c) != nullptr;
          arrows += dynamic_cast<wxSpinButton*>(c) != nullptr && dynamic_cast<wxSpinCtrl*>(c) == nullptr;
        }
        EXPECT_EQ(spins, 1);
        EXPECT_EQ(arrows, 0);
        // The smallest count the control takes is 2, so the 1 written here is already corrected
        // when the text is read back, before OK.
        dialog.SetDlgItemText(CSelectAxisCountDlg::IDC_COUNT, "1");
        EXPECT_EQ(dialog.GetDlgItemText(CSelectAxisCountDlg::IDC_COUNT), "2");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectAxisCountDlg::IDD);
  // The page count is taken before the command, so that the check afterwards proves a page was
  // added and the current page is not one that was already open.
  const std::size_t pages = Frame().GetNotebook()->GetPageCount();
  EXPECT_TRUE(FromPopup(*Frame().TableWindows().back(), CTableauView::kSendToAfc));
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().GetNotebook()->GetPageCount(), pages + 1);
  auto* direct = dynamic_cast<CAnalyseDirecteView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(direct);
  ASSERT_TRUE(direct->FindWindow(CAnalyseDirecteView::kRecalculate)->IsEnabled());
  // Opens the axis count dialog, whose queued answer copies the chart's bars, and runs the
  // analysis once that dialog is confirmed. The results read below exist only after this click.
  Click(*direct, CAnalyseDirecteView::kRecalculate);
  ASSERT_FALSE(bars.empty());
  double total = 0;
  // The bars are numbered from 1 and their heights are shares of the sum of all eigenvalues:
  // values of 6, 3 and 1 would give bars of 60, 30 and 10, which add up to 100.
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i].first, static_cast<double>(i + 1));
    total += bars[i].second;
  }
  EXPECT_NEAR(total, 100, 1e-9);
  EXPECT_GT(direct->Tree().GetCount(), 0u);
  // The chart's bars are the eigenvalue table's axes and percentages.
  ASSERT_FALSE(direct->Run().Tables().empty());
  // The run's first table is the eigenvalue table, with one row per axis and the percentage in
  // column 1. Comparing it with the bars shows that the chart offered before the calculation and
  // the result after it agree.
  const CTableau& eigen = *direct->Run().Tables().front();
  ASSERT_EQ(eigen.m_rows, static_cast<int>(bars.size()));
  for (int r = 0; r < eigen.m_rows; ++r) EXPECT_NEAR(eigen.GetValue(r, 1), bars[static_cast<std::size_t>(r)].second, 1e-9) << r;
}

// Options > Seuils de significativité: the levels shown in percent, a rising
// order refused, OK storing z values in the study and the settings.
TEST_F(Dialogs, SignificanceThresholdsFromTheOptionsMenu) {
  // Filled inside the lambda before any field is changed, so it holds the values the dialog opened
  // with: the three levels and then the interval.
  std::vector<std::string> shown;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = user.Dialog();
        for (int id :
             {CSignificanceThresholdsDlg::IDC_HIGH, CSignificanceThresholdsDlg::IDC_MEDIUM,
              CSignificanceThresholdsDlg::IDC_LOW, CSignificanceThresholdsDlg::IDC_INTERVAL})
          shown.push_back(d.GetDlgItemText(id));
        // Makes the levels 5, 10 and 1. The step from 5 up to 10 breaks the rule that they must
        // not rise, so OK has to refuse them.
        d.SetDlgItemText(CSignificanceThresholdsDlg::IDC_HIGH, "5");
        d.SetDlgItemText(CSignificanceThresholdsDlg::IDC_MEDIUM, "10");
        // The message comes up during the click on OK, hence it is answered in advance. Its text
        // is given as well, so that another message would not be taken for this one.
        nuvtest::Prompter().AnswerMessage(IDOK, "Thresholds must decrease");
        user.Click(IDOK);
        // Nothing left pending means the refusal really appeared. Without this check an OK that
        // accepted the levels silently could go unnoticed.
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The levels are now 20, 10 and 1, which fall throughout. The lowest was not touched and
        // the middle one is still the 10 typed for the refused attempt, which shows that a refusal
        // leaves the fields as typed.
        d.SetDlgItemText(CSignificanceThresholdsDlg::IDC_HIGH, "20");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSignificanceThresholdsDlg::IDD);
  EXPECT_TRUE(FromMenu(32913));
  EXPECT_EQ(shown, (std::vector<std::string>{"10", "5", "1", "5"}));
  // The percentages are two-sided: 20 percent leaves 10 percent in each tail, which a normal
  // distribution reaches at z = 1.2816. In the same way 10 percent gives 1.6449 and 1 percent
  // gives 2.5758.
  EXPECT_NEAR(m_app->m_threshold1, 1.2816, 1e-3);
  EXPECT_NEAR(m_app->m_threshold2, 1.6449, 1e-3);
  EXPECT_NEAR(m_app->m_threshold3, 2.5758, 1e-3);
  // The settings are read apart from the study's own field, as OK has to bring the level to both
  // places.
  EXPECT_NEAR(GetSignificanceThreshold1(), m_app->m_threshold1, 1e-4);
}

// The number of groups: defaults from the element count, the dendrogram
// count raised above the classes on OK, the chart from the levels.
TEST_F(Dialogs, GroupCountDialog) {
  // Nine levels, 10 to 90, stand for the nine merges that join ten elements into one, so they
  // belong with the 10 elements set in the request.
  std::vector<double> levels(9);
  for (int i = 0; i < 9; ++i) levels[static_cast<std::size_t>(i)] = 10.0 * (i + 1);
  std::pair<int, int> defaults;
  std::size_t bars = 0;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CSelectGroupCountDlg&>(user.Dialog());
        // Read before the fields are overwritten below. For 10 elements the defaults are 5 groups
        // and 10 in the dendrogram.
        defaults = {std::stoi(dialog.GetDlgItemText(CSelectGroupCountDlg::IDC_GROUPS)),
                    std::stoi(dialog.GetDlgItemText(CSelectGroupCountDlg::IDC_DENDROGRAM))};
        bars = dialog.Chart()->Points().size();
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-group-count.png");
        // The pair typed here, 8 classes and only 6 groups in the dendrogram, cannot stay as it
        // is, since the dendrogram must show more groups than there are classes. OK raises the
        // second number to 9 and leaves the first alone.
        dialog.SetDlgItemText(CSelectGroupCountDlg::IDC_GROUPS, "8");
        dialog.SetDlgItemText(CSelectGroupCountDlg::IDC_DENDROGRAM, "6");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectGroupCountDlg::IDD);
  // Carries the input to the dialog and the result back. It holds a pointer to the levels rather
  // than a copy, so the vector has to live until RunModal has returned.
  SGroupCountRequest request;
  request.shares = &levels;
  request.elements = 10;
  request.startShare = 100;
  // Opens the dialog directly by its id, without any analysis window, and the queued lambda
  // answers it during this call. The two counts in the request are set once IDOK is returned.
  EXPECT_EQ(m_app->RunModal(CSelectGroupCountDlg::IDD, &Frame(), &request), IDOK);
  EXPECT_EQ(defaults, (std::pair{5, 10}));
  EXPECT_EQ(bars, 9u);
  EXPECT_EQ(std::pair(request.classes, request.groups), (std::pair{8, 9}));
}

// Crosses the responses of one question with the values of a numeric one, again through two
// dialogs in a row, and compares the first column with means computed by hand. The definition is
// confirmed as offered, so the test depends on the average being its first calculation.
TEST_F(Dialogs, CrossStatisticsOfANumericQuestion) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  ASSERT_TRUE(s && n);
  ASSERT_TRUE(SelectInTree(s));
  int steps = -1;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ChooseByKeys(user, n, steps);
      },
      CSelectQuestionDlg::IDD);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CMeanTabDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Mean Tab");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CMeanTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32797));
  CTableau* table = LastTable();
  ASSERT_TRUE(table);
  // Average and standard deviation of N by response of S.
  std::vector<std::vector<double>> values(3);
  // Groups the numbers by response. Interviews without a response are left out, and so are values
  // at or below -888888, which must not enter the means.
  for (const auto& a : m_answers)
    if (a.single >= 0 && a.number > -888888)
      values[static_cast<std::size_t>(a.single)].push_back(a.number);
  ASSERT_GE(table->m_rows, 3);
  for (int r = 0; r < 3; ++r) {
    const auto& v = values[static_cast<std::size_t>(r)];
    double mean = 0;
    for (double x : v) mean += x;
    // Needs at least one number for each response: an empty group would divide 0 by 0. For the
    // values 10, 20 and 60 the mean compared with the table would be 30.
    mean /= static_cast<double>(v.size());
    EXPECT_NEAR(table->GetValue(r, 0), mean, 1e-9) << r;
  }
}

// Every item of menus 128, 129 and 164 is enabled exactly when what it opens
// exists (with a question of the kind it needs selected).
TEST_F(Dialogs, MenuItemsEnabledExactlyWhenTheirDialogExists) {
  // Expected state for each menu item, by command id. The table has to be complete, because an
  // item met in the menus without an entry here stops the test; whoever adds a menu command adds
  // its line here too.
  const std::map<unsigned, bool> built = {
      {57601, true},  {32813, true}, {32860, true},  {32882, true},  {57665, true},
      {32771, true}, {32804, false}, {32793, true}, {32892, false}, {32846, true},
      {32795, true}, {32796, true}, {32844, true}, {32789, true}, {32859, false},
      {32797, true}, {32917, true}, {32798, true}, {32874, true}, {32890, true},
      {32918, true}, {32802, true}, {32836, true}, {32837, true}, {32888, true},
      {32889, true}, {32911, true}, {32822, true}, {32803, false}, {32903, true},
      {32884, true},  {32893, true},  {32863, true},  {32864, true},  {32847, true},
      {32861, true},  {32848, true},  {32862, true},  {32886, true},  {32856, true},
      {32857, true},  {32814, true},  {32816, true},  {32818, true},  {32880, true},
      {32820, true},  {32826, true},  {32881, true},  {32858, true},  {32916, true},
      {32914, true},  {32887, true}, {32791, true},  {32792, true},  {32913, true},
      {32920, true},  {32921, true},  {32842, true},  {57667, true},  {57664, true},
      {32912, true},  {32894, false},  // nothing to close yet
  };
  // Looks the command up among the analysis commands first and the study commands second. A
  // command found in neither has no condition on the selected question, so kNone is returned for
  // it.
  auto rule = [](unsigned id) {
    if (const SAnalysisCommand* c = FindAnalysisCommand(id)) return c->rule;
    if (const SStudyCommand* c = FindStudyCommand(id)) return c->rule;
    return ESelectionRule::kNone;
  };
  std::vector<unsigned> items;
  // Collects the ids of the items, going down into submenus and passing over entries of other
  // types. It is a std::function because the lambda calls itself, which a variable declared with
  // auto could not do here.
  std::function<void(const std::vector<platform::strings::CMenuEntry>&)> walk =
      [&](const std::vector<platform::strings::CMenuEntry>& entries) {
        for (const auto& e : entries)
          if (e.type == platform::strings::CMenuEntry::Type::Popup)
            walk(e.entries);
          else if (e.type == platform::strings::CMenuEntry::Type::Item)
            items.push_back(e.id);
      };
  for (unsigned menu : {129u, 277u}) walk(*platform::strings::CommandTable().Menu(menu));
  int checked = 0;
  for (unsigned id : items) {
    if (id == 32811) continue;  // Delete: a derived entry's, no dialog
    const auto expected = built.find(id);
    // ASSERT rather than EXPECT, as the iterator is dereferenced further down and the end of the
    // map must not be.
    ASSERT_NE(expected, built.end()) << id;
    // A question the command accepts, when the survey has one.
    CQuestionAna* fit = nullptr;
    // The enabled state depends on the selected question, so each command gets the first question
    // of the interviews' level that its rule accepts. The loop stops at the first find through the
    // condition on fit.
    for (int i = 0; i < m_app->GetQuestionCount() && !fit; ++i) {
      CQuestionAna* q = m_app->GetQuestionAt(i);
      if (SelectionAllows(rule(id), q, m_app->FindParentQuestion(q)) &&
          m_app->GetQuestionLevelIndex(*q) == 0)
        fit = q;
    }
    // No question of this survey suits the command, so its state says nothing and it is not
    // counted.
    if (!fit) continue;
    ASSERT_TRUE(SelectInTree(fit));
    EXPECT_EQ(Enabled(id), expected->second) << id;
    ++checked;
  }
  // Guards against an empty success: if the search for questions went wrong, nearly every item
  // would be skipped above and no comparison would fail.
  EXPECT_GT(checked, 50);
  // A table window's menu.
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(SelectInTree(s));
  // The popup to be checked belongs to a table window, so a plain count is made first, its dialog
  // accepted by Enter as it stands.
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Key(WXK_RETURN);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  EXPECT_TRUE(FromMenu(32771));
  ASSERT_FALSE(Frame().TableWindows().empty());
  CTableauView& view = *Frame().TableWindows().back();
  const std::pair<unsigned, bool> tableItems[] = {
      {32788, true}, {32787, true}, {32786, true}, {32817, true}, {32800, true},
      {32801, true},  {32885, true}, {32878, true},  {32879, true},
  };
  // As the table's popup shows them, opened by a right click on the table.
  nuvtest::PumpRounds();
  // Gathers the popup's entries by command id. Entries with id 0 are left out, and asking for the
  // id with count first tells an absent item from one that is shown disabled.
  std::map<unsigned, bool> popup;
  for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadPopup(view, wxPoint(60, 60)))
    if (item.id) popup[item.id] = item.enabled;
  for (const auto& [id, enabled] : tableItems) {
    ASSERT_TRUE(popup.count(id)) << id << " not in the popup";
    EXPECT_EQ(popup[id], enabled) << id;
  }
  // The main tool bar's exports, as the bar shows them once idle.
  wxAuiToolBar& bar = *Frame().GetToolBar128();
  // The bar takes over the commands' states in idle time, so the state is polled with a time limit
  // instead of being read once.
  for (unsigned id : {32800u, 32801u})
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return bar.GetToolEnabled(platform::ui::WxId(id)); }, 2000)) << id;
  // Each export chosen from the popup writes its file.
  const struct {
    const char* item;
    const char* file;
    const char* starts;
  } exports[] = {{"Export to Word...", "t.rtf", "{\\rtf"},
                 {"Export to Excel...", "t.xlsx", "PK"},
                 {"Export to Ascii...", "t.txt", ""}};
  // The first two formats are recognised by how their files start: RTF text, and the ZIP signature
  // that an xlsx file carries. Any text starts with an empty string, so for the text export this
  // loop only shows that something was written; its structure is read further down.
  for (const auto& e : exports) {
    const std::string path = m_dir.File(e.file);
    nuvtest::Prompter().AnswerFile({path});
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(view, wxPoint(60, 60), e.item)) << e.item;
    std::string content;
    // The file may appear after the menu choice has returned, or be seen while still empty, so the
    // test waits until it can be read and has content.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return platform::files::ReadFile(path, content) && !content.empty(); }, 5000))
        << e.item;
    EXPECT_TRUE(content.starts_with(e.starts)) << e.item;
  }
  // The text export read by Python's csv: one record per line, tab separated.
  {
    std::string text;
    ASSERT_TRUE(platform::files::ReadFile(m_dir.File("t.txt"), text));
    // Prints two numbers, how many records the file has and how many fields the longest one has,
    // which are read from the pipe below.
    const std::string command = "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8'),"
                                "delimiter='\\t')); print(len(r), max(len(x) for x in r))\" '" + m_dir.File("t.txt") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int records = 0, widest = 0;
    EXPECT_EQ(fscanf(pipe, "%d %d", &records, &widest), 2);
    pclose(pipe);
    // Holds as long as each record ends in a newline and no cell contains one: a newline inside a
    // quoted cell would add to the count in the text but not to Python's records.
    EXPECT_EQ(records, static_cast<int>(std::count(text.begin(), text.end(), '\n')));
    EXPECT_GE(widest, 3);
  }
  // The preview opened from the main tool bar's button shows the exports live on its own bar.
  {
    wxUIActionSimulator hand;
    // The tool's rectangle is relative to the bar. An empty one would mean the button is not laid
    // out, and the mouse would then click somewhere else, hence the check before the coordinates
    // are used.
    const wxRect tool = bar.GetToolRect(platform::ui::WxId(CMainFrame::kPrintPreview));
    ASSERT_FALSE(tool.IsEmpty());
    hand.MouseMove(bar.ClientToScreen(tool.GetPosition() + wxPoint(tool.width / 2, tool.height / 2)));
    nuvtest::PumpRounds(5);
    hand.MouseClick();
    wxWindow* previewBar = nullptr;
    // The search runs again on each poll and stores what it finds, so previewBar is set when the
    // wait succeeds. The window is looked up by name because the preview opens on its own, outside
    // the frame's lists.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return (previewBar = wxWindow::FindWindowByName("PreviewToolBar")) != nullptr; }, 5000));
    auto& tools = static_cast<wxAuiToolBar&>(*previewBar);
    for (unsigned id : {32800u, 32801u})
      EXPECT_TRUE(nuvtest::PumpUntil([&] { return tools.GetToolEnabled(platform::ui::WxId(id)); }, 2000)) << id;
    // The preview's Word button writes the table behind it.
    const std::string fromPreview = m_dir.File("preview.rtf");
    // Answers the file question of the export started by the click below; the preview has its own
    // button but asks for the file in the same way.
    nuvtest::Prompter().AnswerFile({fromPreview});
    const wxRect word = tools.GetToolRect(platform::ui::WxId(32800));
    hand.MouseMove(tools.ClientToScreen(word.GetPosition() + wxPoint(word.width / 2, word.height / 2)));
    nuvtest::PumpRounds(5);
    hand.MouseClick();
    std::string rtf;
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return platform::files::ReadFile(fromPreview, rtf) && !rtf.empty(); }, 5000));
    EXPECT_TRUE(rtf.starts_with("{\\rtf"));
    wxGetTopLevelParent(previewBar)->Close(true);
    // Closing may be carried out later than the call, so the test waits until the bar is gone. The
    // menu checks that follow should see the main frame again and not the preview.
    nuvtest::PumpUntil([&] { return wxWindow::FindWindowByName("PreviewToolBar") == nullptr; }, 3000);
  }
  // The same command is listed above as disabled because nothing was open to close; now that a
  // table window exists it must be enabled.
  EXPECT_TRUE(Enabled(32894));
  // Without a study: menu 128.
  m_app->CloseStudy();
  for (const auto& [id, enabled] :
       {std::pair{57601u, true}, std::pair{32813u, false}, std::pair{57665u, true},
        std::pair{32916u, true}, std::pair{32914u, true}, std::pair{32894u, false},
        std::pair{57667u, true}, std::pair{57664u, true}})
    EXPECT_EQ(Enabled(id), enabled) << id;
}

// Each analysis window's buttons: enabled exactly when the dialog they open exists.
TEST_F(Dialogs, AnalysisWindowButtonsEnabledExactlyWhenTheirDialogExists) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b && SelectInTree(s));
  // One row per analysis command with the buttons its page must have and their expected state. A
  // control id may occur in several rows, since it is looked up inside the page that the row's
  // command opens.
  const struct {
    unsigned command;
    std::vector<std::pair<int, bool>> buttons;
  } windows[] = {
      {32884, {{1151, true}, {1152, true}}},  // independence: Lines, Columns
      {32893,
       {{1055, true}, {1056, true}, {1184, true}, {1185, true}, {1084, true}}},  // significant
                                                                                 // cross-tabs
      {32847, {{1006, true}, {1118, true}, {1136, true}, {1084, true}}},        // typology
      {32863, {{1006, true}, {1118, true}, {1136, true}, {1084, true}, {1159, false}}},  // PCA
      {32848, {{1006, true}, {1118, true}, {1136, true}, {1120, true}}},  // classification
      {32886,
       {{1006, true}, {1173, true}, {1118, true}, {1136, true}, {1084, true}}},  // regression
  };
  for (const auto& w : windows) {
    // Only the independence command asks for a second question before its page opens. Queuing this
    // answer for the others would leave it pending, to be used by some later dialog.
    if (w.command == 32884)
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& window) {
            nuvtest::CDialogUser user(window);
            ASSERT_TRUE(user.Ready());
            int steps = 0;
            ChooseByKeys(user, b, steps);
          },
          CSelectQuestionDlg::IDD);
    const std::size_t pages = Frame().GetNotebook()->GetPageCount();
    EXPECT_TRUE(FromMenu(w.command));
    nuvtest::PumpRounds();
    // Each command must add its own page, otherwise the current page would still be the previous
    // analysis and its buttons would be checked against the wrong row.
    ASSERT_EQ(Frame().GetNotebook()->GetPageCount(), pages + 1) << w.command;
    wxWindow* page = Frame().GetNotebook()->GetCurrentPage();
    for (const auto& [button, enabled] : w.buttons) {
      // Searches the page and its descendants. The check for null comes first, so that a missing
      // button is reported with its command and does not crash the test.
      wxWindow* control = page->FindWindow(button);
      ASSERT_TRUE(control) << w.command << " " << button;
      EXPECT_EQ(control->IsEnabled(), enabled) << w.command << " " << button;
    }
  }
}

}  // namespace

namespace {

// The labels of a window's buttons, texts and checks and its tabs' titles.
void CollectLabels(wxWindow& window, std::vector<std::string>& labels) {
  // Adds the label of the window itself when it is one of the four kinds that show fixed text;
  // edit fields and lists are passed over, as their content comes from the study.
  if (dynamic_cast<wxButton*>(&window) || dynamic_cast<wxStaticText*>(&window) ||
      dynamic_cast<wxCheckBox*>(&window) || dynamic_cast<wxRadioButton*>(&window))
    labels.push_back(window.GetLabel().utf8_string());
  // Tab titles are kept by the book control and are not windows of their own, so the walk through
  // the children below would never meet them.
  if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window))
    for (std::size_t p = 0; p < book->GetPageCount(); ++p)
      labels.push_back(book->GetPageText(p).utf8_string());
  // Goes down the whole tree of children, so controls nested in panels are reached however deep
  // they are. Labels are added to the caller's vector, which is never cleared here.
  for (wxWindow* child : window.GetChildren()) CollectLabels(*child, labels);
}

}  // namespace

// One language at a time: the French program's analysis windows show their
// controls' texts from the French table, none of the English ones.
TEST_F(Dialogs, AnalysisWindowsInFrenchShowNoEnglishText) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b && SelectInTree(s));
  // The English set holds the texts that must not appear, the French one those expected. Both are
  // built from the same range of string ids.
  std::set<std::string> english, french;
  // Loads each string in both languages by switching the current language twice per id. A text
  // spelled alike in both is kept out of the English set, since it would be reported as English in
  // a correct French window.
  for (unsigned id = 63700; id < 63760; ++id) {
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
    const std::string en = platform::strings::LoadString(id);
    platform::strings::SetLanguage(platform::strings::kLangFrench);
    const std::string fr = platform::strings::LoadString(id);
    if (!en.empty() && en != fr) english.insert(en);
    if (!fr.empty()) french.insert(fr);
  }
  // With few English texts in the set the search below would find nothing whatever the windows
  // show, so their number is checked before any window is opened.
  ASSERT_GT(english.size(), 30u);
  // The language is shared by the whole program. It is made French before the windows are opened,
  // as they are to be built with it.
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  int fromTable = 0;
  for (unsigned command : {32884u, 32893u, 32847u, 32863u, 32848u, 32886u}) {
    if (command == 32884)
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& window) {
            nuvtest::CDialogUser user(window);
            ASSERT_TRUE(user.Ready());
            int steps = 0;
            ChooseByKeys(user, b, steps);
          },
          CSelectQuestionDlg::IDD);
    EXPECT_TRUE(FromMenu(command));
    nuvtest::PumpRounds();
    std::vector<std::string> labels;
    CollectLabels(*Frame().GetNotebook()->GetCurrentPage(), labels);
    for (const std::string& label : labels) {
      // Compares whole labels, not parts of them: an English word inside a longer text would not
      // be found, and a question's own caption is no match unless it equals a table text.
      EXPECT_FALSE(english.count(label)) << command << ": \"" << label << "\"";
      fromTable += french.count(label) ? 1 : 0;
    }
  }
  // Put back because the setting outlives this test, and the other tests compare titles and
  // messages with their English wording.
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  // Shows that the labels really came from the table; pages without labels would pass the loop
  // above unnoticed.
  EXPECT_GT(fromTable, 20);
}

// Options > Options générales (291): the total type chosen in the dialog
// reaches the settings the tables use.
TEST_F(Dialogs, GeneralOptionsFromTheOptionsMenu) {
  // Kept to be restored at the end, because the total type is a setting of the program and not of
  // this test's study.
  const int before = GetTotalType();
  // Chosen to differ from the present value whatever that is: 1 leads to 0, and any other value to
  // 1. The check at the end can then not pass on a dialog that changed nothing.
  const int wanted = before == 1 ? 0 : 1;
  std::string title;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        // This dialog is a wxWidgets one behind a modal wrapper, so it is reached by another cast
        // than elsewhere and worked with the mouse directly, without the dialog user helper.
        auto& dialog = static_cast<CWxModalWindow&>(window).Dialog();
        title = window.Title();
        auto* total = static_cast<wxChoice*>(dialog.FindWindow(COptionsGenerales::kIdTotalType));
        ASSERT_TRUE(total);
        // Real mouse events go to whatever lies on the screen at that point, so the dialog must be
        // visible before the list and the button are clicked.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.IsShownOnScreen(); }, 30000));
        ASSERT_TRUE(nuvtest::ChooseFromList(*total, wanted));
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        ASSERT_TRUE(ok);
        wxUIActionSimulator hand;
        // The top left corner of the button on the screen plus half its size, which is its centre.
        hand.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
        nuvtest::PumpRounds(5);
        hand.MouseClick();
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return !window.IsOpen(); }, 30000));
      },
      291);
  EXPECT_TRUE(FromMenu(32921));
  // The answer was queued for dialog 291; nothing pending means the command opened that one.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(GetTotalType(), wanted);
  SetTotalType(before);
}

namespace {

// Clicks a row of a list with the mouse, as the user does.
void ClickRow(wxListCtrl& list, int row) {
  wxRect rect;
  // Fails when the list has no rectangle for the row. The assertion leaves this helper only, so
  // the caller goes on and its next check reports the missing selection.
  ASSERT_TRUE(list.GetItemRect(row, rect));
  wxUIActionSimulator mouse;
  // Aims 12 pixels into the row and at half its height, in screen coordinates as the simulator
  // needs them. The rounds pumped between the move and the click let the list handle the move
  // first.
  mouse.MouseMove(list.ClientToScreen(wxPoint(rect.x + 12, rect.y + rect.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpRounds(5);
}

// Clicks (or double-clicks) a string of a list box with the mouse.
void ClickString(wxListBox& list, int index, bool twice) {
  // Stays at the default point until the string is found. A point that was found has x = 10 and so
  // cannot equal it, which lets the assertion below detect an index that is absent or scrolled out
  // of view.
  wxPoint at;
  // A list box does not tell where its strings are drawn, so the position is searched downwards
  // pixel by pixel with HitTest. The first pixel that belongs to the string is its upper edge, and
  // 4 more put the click inside it.
  for (int y = 1; y < list.GetClientSize().y; ++y)
    if (list.HitTest(wxPoint(10, y)) == index) {
      at = wxPoint(10, y + 4);
      break;
    }
  ASSERT_NE(at, wxPoint()) << index;
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(at));
  nuvtest::PumpRounds(3);
  if (twice)
    mouse.MouseDblClick();
  else
    mouse.MouseClick();
  nuvtest::PumpRounds(5);
}
void DoubleClickString(wxListBox& list, int index) { ClickString(list, index, true); }

// Numbers of the elements in one of the dialog's lists, in shown order. They are positions in the
// study or the table and not row numbers, which differ as soon as something has been moved.
std::vector<int> Elements(CTransferDlg& dialog, int list) { return dialog.List(list)->Elements(); }

// The upper end is left out: Range(0, 3) gives 0, 1, 2, and Range(0, 0) gives an empty list.
std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int k = from; k < to; ++k) out.push_back(k);
  return out;
}

}  // namespace

// Interviews... of the principal components window: the split shown from the
// run, rows moved by mouse, keys and arrows, fewer than three actives refused,
// the result back in the run and shown again on the next opening.
TEST_F(Dialogs, InterviewSelectionFromTheComponentsWindow) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(s && SelectInTree(s));
  const std::size_t pages = Frame().GetNotebook()->GetPageCount();
  EXPECT_TRUE(FromMenu(32863));
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().GetNotebook()->GetPageCount(), pages + 1);
  auto* pca = dynamic_cast<CAnalyseFactorielleView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(pca);
  ASSERT_TRUE(pca->FindWindow(CAnalyseFactorielleView::kInterviews)->IsEnabled());
  const int n = m_app->GetInterviewCount();
  // The steps below name interviews up to number 9 and expect some to remain on the left.
  ASSERT_GE(n, 10);
  using D = CSelectInterviewsDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Selection of interviews");
        EXPECT_TRUE(Elements(dialog, D::IDC_LEFT).empty());
        // A new run starts with each interview active, so the middle list holds 0 to n - 1 and the
        // numbers below can be followed from there.
        EXPECT_EQ(Elements(dialog, D::IDC_MIDDLE), Range(0, n));
        EXPECT_EQ(dialog.List(D::IDC_MIDDLE)->GetItemText(0).utf8_string(),
                  m_app->GetInterviewName(0));
        // The sub-population moves open dialog 171.
        for (int id :
             {D::IDC_SUB_TO_MIDDLE, D::IDC_SUB_TO_LEFT, D::IDC_SUB_TO_RIGHT, D::IDC_SUB_FROM_RIGHT})
          EXPECT_TRUE(dialog.GetDlgItem(id)->IsEnabled()) << id;
        // Rows 2 to 4 of the actives: a click, then Shift+Down twice; to the illustratives.
        ClickRow(*dialog.List(D::IDC_MIDDLE), 2);
        // Shift with Down extends the highlight from the clicked row, which gives the three
        // neighbouring rows 2, 3 and 4.
        user.Key(WXK_DOWN, wxMOD_SHIFT);
        user.Key(WXK_DOWN, wxMOD_SHIFT);
        EXPECT_EQ(dialog.List(D::IDC_MIDDLE)->SelectedPositions(), (std::vector<int>{2, 3, 4}));
        user.Click(D::IDC_TO_RIGHT);
        EXPECT_EQ(Elements(dialog, D::IDC_RIGHT), (std::vector<int>{2, 3, 4}));
        // The row now in the last moved one's place is selected: the arrow again moves it.
        EXPECT_EQ(dialog.List(D::IDC_MIDDLE)->SelectedPositions(), std::vector<int>{4});
        // With 2, 3 and 4 gone the actives read 0, 1, 5, 6, 7 and so on, so position 4 is now
        // interview 7. This second click therefore adds 7 and not 5.
        user.Click(D::IDC_TO_RIGHT);
        EXPECT_EQ(Elements(dialog, D::IDC_RIGHT), (std::vector<int>{2, 3, 4, 7}));
        // An arrow with nothing selected moves nothing.
        user.Click(D::IDC_FROM_RIGHT);
        EXPECT_EQ(Elements(dialog, D::IDC_RIGHT).size(), 4u);
        // Every active to the left; two of them back are refused.
        user.Click(D::IDC_ALL_TO_LEFT);
        EXPECT_TRUE(Elements(dialog, D::IDC_MIDDLE).empty());
        // All interviews except the four illustratives 2, 3, 4 and 7, which the move of the
        // actives must not touch.
        EXPECT_EQ(Elements(dialog, D::IDC_LEFT).size(), static_cast<std::size_t>(n - 4));
        user.Click(D::IDC_ALL_TO_LEFT);  // an empty list: nothing happens
        EXPECT_EQ(Elements(dialog, D::IDC_LEFT).size(), static_cast<std::size_t>(n - 4));
        ClickRow(*dialog.List(D::IDC_LEFT), 0);
        user.Key(WXK_DOWN, wxMOD_SHIFT);
        user.Click(D::IDC_TO_MIDDLE);
        // Rows 0 and 1 of the left list were interviews 0 and 1, as the list is kept in number
        // order. Two actives are one short of the minimum, so the OK below is refused and the
        // dialog stays open.
        EXPECT_EQ(Elements(dialog, D::IDC_MIDDLE), (std::vector<int>{0, 1}));
        nuvtest::Prompter().AnswerMessage(IDOK, "at least three interviews");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // Exactly three are taken.
        ClickRow(*dialog.List(D::IDC_LEFT), 3);
        // The left list now begins 5, 6, 8, 9, because 0 and 1 went to the middle and 2, 3, 4 and
        // 7 are on the right. Its row 3 is therefore interview 9, the third active.
        user.Click(D::IDC_TO_MIDDLE);
        EXPECT_EQ(Elements(dialog, D::IDC_MIDDLE), (std::vector<int>{0, 1, 9}));
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-interviews.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  // The dialog lives within this click, so the run holds the confirmed lists as soon as it
  // returns.
  Click(*pca, CAnalyseFactorielleView::kInterviews);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(pca->Run().m_activeInterviews, (std::vector<std::int32_t>{0, 1, 9}));
  EXPECT_EQ(pca->Run().m_illustrativeInterviews, (std::vector<std::int32_t>{2, 3, 4, 7}));
  // Opened again, the split follows the run; Cancel changes nothing.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(Elements(dialog, D::IDC_MIDDLE), (std::vector<int>{0, 1, 9}));
        EXPECT_EQ(Elements(dialog, D::IDC_RIGHT), (std::vector<int>{2, 3, 4, 7}));
        // Three actives and four illustratives are taken from the n interviews, and the rest must
        // be shown on the left. The run stores only the first two lists, so the left one has to be
        // derived from them.
        EXPECT_EQ(Elements(dialog, D::IDC_LEFT).size(), static_cast<std::size_t>(n - 7));
        // Changes the lists on purpose before Escape: without a change, a Cancel that wrote the
        // lists back would look the same as one that did not.
        user.Click(D::IDC_ALL_TO_MIDDLE);
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*pca, CAnalyseFactorielleView::kInterviews);
  EXPECT_EQ(pca->Run().m_activeInterviews, (std::vector<std::int32_t>{0, 1, 9}));
}

namespace {

// A direct analysis of S x B (counts alone) from the table window's command.
class DirectAnalysis : public Dialogs {
 protected:
  // Selects the line question, answers the two dialogs of the cross table, sends the table on, and
  // returns the page that this opened. The result is null when a question or a table window is
  // missing, or when the current page is of another type, so callers assert it before use. Fatal
  // assertions are not possible in here, since the function returns a value.
  CAnalyseDirecteView* Open() {
    CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
    CQuestionAna* b = Question(test::kQuestionB);
    if (!s || !b || !SelectInTree(s)) return nullptr;
    // First of the two dialogs the cross table command opens; the second answer follows below, and
    // both must be queued before FromMenu.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          int steps = 0;
          ChooseByKeys(user, b, steps);
        },
        CSelectQuestionDlg::IDD);
    nuvtest::Prompter().AnswerDialog(
        [](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // Counts alone, which the direct analysis takes.
          CCalculationCheckList& list =
              *static_cast<CCrossedTabDlg&>(user.Dialog()).CalculationPane()->CheckList();
          // Row 1 is the percentage that is ticked by default; Space on it leaves the counts.
          FocusRow(list, 1);
          user.Key(WXK_SPACE);
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCrossedTabDlg::IDD);
    EXPECT_TRUE(FromMenu(32789));
    if (Frame().TableWindows().empty()) return nullptr;
    EXPECT_TRUE(FromPopup(*Frame().TableWindows().back(), CTableauView::kSendToAfc));
    nuvtest::PumpRounds();
    return dynamic_cast<CAnalyseDirecteView*>(Frame().GetNotebook()->GetCurrentPage());
  }
};

}  // namespace

// The lines of a direct analysis: the captions of the cross table, the split
// kept, no minimum of actives, the counts of the window following.
TEST_F(DirectAnalysis, LineSelection) {
  CAnalyseDirecteView* direct = Open();
  ASSERT_TRUE(direct);
  ASSERT_TRUE(direct->FindWindow(CAnalyseDirecteView::kLines)->IsEnabled());
  // A copy, and indexed by line number. The dialog's lists hold such numbers, so a caption is
  // found through the element and not through its row.
  const std::vector<std::string> captions = direct->Run().m_lineCaptions;
  ASSERT_GE(captions.size(), 3u);
  // Copied before the dialog opens, because OK replaces the list in the run while the checks below
  // still need the old one.
  const std::vector<std::int32_t> before = direct->Run().m_activeLines;
  using D = CSelectLinesDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Selection of lines");
        const std::vector<int> middle = Elements(dialog, D::IDC_MIDDLE);
        EXPECT_EQ(std::vector<std::int32_t>(middle.begin(), middle.end()), before);
        for (std::size_t i = 0; i < middle.size(); ++i)
          EXPECT_EQ(dialog.List(D::IDC_MIDDLE)->GetItemText(static_cast<long>(i)).utf8_string(),
                    captions[static_cast<std::size_t>(middle[i])]);
        // The first active line to the illustratives, then every other one to the left.
        ClickRow(*dialog.List(D::IDC_MIDDLE), 0);
        // Moves a single line to the illustratives; the button after it sends the remaining
        // actives to the left. What comes back should thus be no active line and one illustrative,
        // the former first active.
        user.Click(D::IDC_TO_RIGHT);
        user.Click(D::IDC_ALL_TO_LEFT);
        EXPECT_TRUE(Elements(dialog, D::IDC_MIDDLE).empty());
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-lines.png");
        user.Click(IDOK);  // no minimum here
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*direct, CAnalyseDirecteView::kLines);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(direct->Run().m_activeLines.empty());
  ASSERT_EQ(direct->Run().m_illustrativeLines.size(), 1u);
  EXPECT_EQ(direct->Run().m_illustrativeLines[0], before.front());
  // The page shows the number of active lines in a text control, which must be brought up to date
  // once the dialog closes and without a new calculation.
  auto* shown = dynamic_cast<wxStaticText*>(direct->FindWindow(CAnalyseDirecteView::kActiveLines));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetLabel(), "0");
}

// Sizing of a map's lines from the map window's command: the radios choose
// what the controls show, sizes outside 2 to 30 and axes past the map's are
// refused, OK resizes the points.
TEST_F(DirectAnalysis, SizingOfAMapFromItsWindow) {
  CAnalyseDirecteView* direct = Open();
  ASSERT_TRUE(direct);
  // Recalculate asks for the number of axes first; the offered number is accepted as it is, and
  // the sizing test below works with a map of two axes.
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectAxisCountDlg::IDD);
  Click(*direct, CAnalyseDirecteView::kRecalculate);
  ASSERT_FALSE(direct->Run().Maps().empty());
  // Results are numbered with the tables first and the maps after them, so the index equal to the
  // number of tables is the first map. With 4 tables, numbers 0 to 3 are tables and 4 is that map.
  direct->OpenResult(static_cast<int>(direct->Run().Tables().size()));
  nuvtest::PumpRounds();
  auto* view = dynamic_cast<CMappingView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(view);
  using D = CSizingDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Sizing");
        // Mode 0: neither the axis nor the question.
        for (int id : {D::IDC_AXIS, D::IDC_AXIS_LABEL, D::IDC_CHOOSE, D::IDC_QUESTION_NAME})
          EXPECT_FALSE(dialog.GetDlgItem(id)->IsShown()) << id;
        // These lines are responses, not interviews: no sizing by a question.
        EXPECT_FALSE(dialog.GetDlgItem(D::IDC_QUESTION)->IsEnabled());
        EXPECT_TRUE(dialog.GetDlgItem(D::IDC_CONTRIBUTIONS)->IsEnabled());
        // Switching to the contributions brings up the axis, which this mode needs, while the
        // button for choosing a question stays hidden.
        user.Click(D::IDC_CONTRIBUTIONS);
        EXPECT_TRUE(dialog.GetDlgItem(D::IDC_AXIS)->IsShown());
        EXPECT_FALSE(dialog.GetDlgItem(D::IDC_CHOOSE)->IsShown());
        // Each count is one spin control: a value typed out of its range is held at its edge.
        const struct {
          int edit;
          const char* text;
          const char* held;
        } entries[] = {{D::IDC_LOW, "1", "2"},    {D::IDC_LOW, "31", "30"}, {D::IDC_LOW, "3", "3"},
                       {D::IDC_HIGH, "31", "30"}, {D::IDC_HIGH, "12", "12"}, {D::IDC_AXIS, "3", "2"},
                       {D::IDC_AXIS, "2", "2"}};
        // The rows work on the same three fields in turn, so the last row for each field decides
        // what OK takes: low size 3, high size 12 and axis 2. Those are the values checked on the
        // map afterwards.
        for (const auto& e : entries) {
          dialog.GotoDlgCtrl(e.edit);
          nuvtest::PumpRounds(2);
          // Empties the field by selecting its text and deleting it, otherwise the typed digits
          // would join those already there. The text is typed as keys because the range is to be
          // held for a user's input too.
          user.Key('A', wxMOD_CONTROL);
          user.Key(WXK_DELETE);
          user.Type(e.text);
          EXPECT_EQ(dialog.GetDlgItemText(e.edit), e.held) << e.text;
        }
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-sizing.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  EXPECT_TRUE(FromPopup(*view, CMappingView::kSizeLines));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Index 0 is the sizing of the lines, the set that the command used above works on.
  const CMappingSizing& sizing = view->Map().m_sizing[0];
  EXPECT_EQ(sizing.m_kind, kMapContribution);
  EXPECT_EQ(sizing.m_axis, 2);
  EXPECT_EQ(sizing.m_lowSize, 3);
  EXPECT_EQ(sizing.m_highSize, 12);
  // The sizes computed for the points must lie within the chosen limits and must differ; equal
  // sizes would satisfy the limits without showing that the contributions were used.
  const auto [low, high] = std::minmax_element(view->Sizes(0).begin(), view->Sizes(0).end());
  EXPECT_GE(*low, 3);
  EXPECT_LE(*high, 12);
  EXPECT_LT(*low, *high);
}

// Sizing by a question (a map of interviews): the question comes from dialog
// 166 through "...", and without one the mode cannot be confirmed.
TEST_F(Dialogs, SizingByAQuestion) {
  CQuestionAna* n2 = Question(test::kNumber2);
  ASSERT_TRUE(n2);
  // The dialog reaches the application through these two callbacks alone: one opens another dialog
  // by its id, the other tells whether such a dialog exists. Both capture the fixture, which
  // outlives the dialog.
  SDialogServices services;
  services.runModal = [this](int id, wxWindow* parent, void* record) {
    return m_app->RunModal(id, parent, record);
  };
  services.hasDialog = [this](int id) { return m_app->HasModalFactory(id); };
  CMappingSizing start;
  using D = CSizingDlg;
  // Built directly, with the sizing to start from and 2 as its number of axes, so that no analysis
  // of interviews has to be run to reach this mode. Being a local of the test, it can still be
  // asked for its result after DoModal.
  D dialog(start, true, true, true, 2, services, &Frame());
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(D::IDC_QUESTION);
        EXPECT_TRUE(dialog.GetDlgItem(D::IDC_CHOOSE)->IsShown());
        EXPECT_FALSE(dialog.GetDlgItem(D::IDC_AXIS)->IsShown());
        nuvtest::Prompter().AnswerMessage(IDOK, "You have to select a question");
        // OK comes before any question has been chosen, so it must be refused and the dialog must
        // stay open for the steps that follow.
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // Queued from inside the running answer, because the question dialog opens on top of this
        // one when its button is clicked. The inner lambda finishes before that click returns.
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser chooser(inner);
              ASSERT_TRUE(chooser.Ready());
              int steps = 0;
              ChooseByKeys(chooser, n2, steps);
            },
            CSelectQuestionDlg::IDD);
        user.Click(D::IDC_CHOOSE);
        EXPECT_EQ(dialog.GetDlgItemText(D::IDC_QUESTION_NAME), n2->GetShortCaption());
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  // Starts the dialog, and the lambda queued above runs within this call.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSizing().m_kind, kMapQuestion);
  EXPECT_EQ(dialog.GetSizing().m_question, n2);
}

// The list dialogs whose callers come later (charts, stored styles, the
// question set's export): what they show, what they refuse, what they give.
TEST_F(Dialogs, ListSelectionDialogs) {
  // A calculation: the captions in order; without a choice OK refuses; a double click takes one.
  std::vector<std::unique_ptr<CCalcul>> calculations;
  // Codes 4 and 7 differ from the positions 0 and 1, so the result shows whether the dialog gives
  // back the code or merely the row.
  for (const auto& [code, caption] : {std::pair{4, "Effectifs"}, std::pair{7, "% colonne"}}) {
    calculations.push_back(std::make_unique<CCalcul>());
    calculations.back()->m_code = code;
    calculations.back()->m_caption = caption;
  }
  // Holds a pointer to the list, which stays with the test and has to exist until the dialog is
  // closed.
  SCalculationChoice calculation{&calculations};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* list = user.Dialog().Item<wxListBox>(CSelectCalculationDlg::IDC_LIST);
        ASSERT_EQ(list->GetCount(), 2u);
        EXPECT_EQ(list->GetString(1), "% colonne");
        nuvtest::Prompter().AnswerMessage(IDOK, "You have to select an operation");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The refused OK must not have selected an entry by itself, or the double click below
        // would prove nothing.
        EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
        DoubleClickString(*list, 1);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectCalculationDlg::IDD);
  EXPECT_EQ(m_app->RunModal(CSelectCalculationDlg::IDD, &Frame(), &calculation), IDOK);
  // Code 7 belongs to row 1, the entry that was double-clicked; the double click alone closed the
  // dialog with IDOK.
  EXPECT_EQ(calculation.code, 7);
  // An empty calculation list always refuses; Cancel returns.
  std::vector<std::unique_ptr<CCalcul>> none;
  // A list without entries can never have a selection, so Enter, which acts as OK, is refused each
  // time and Escape is the way out.
  SCalculationChoice empty{&none};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        nuvtest::Prompter().AnswerMessage(IDOK, "You have to select an operation");
        user.Key(WXK_RETURN);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectCalculationDlg::IDD);
  EXPECT_EQ(m_app->RunModal(CSelectCalculationDlg::IDD, &Frame(), &empty), IDCANCEL);
  // An item: names sorted whatever their order, the chosen name's code given.
  const CIdName items[] = {{30, "Zone nord"}, {10, "Actifs"}, {20, "Moins de 35 ans"}};
  SItemChoice item;
  // Stores addresses of the array's elements, so the array must stay in place until the dialog has
  // returned. The order given here is 30, 10, 20, which differs from the order of the names.
  for (const CIdName& i : items) item.items.push_back(&i);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* list = user.Dialog().Item<wxListBox>(CSelectItemDlg::IDC_LIST);
        ASSERT_EQ(list->GetCount(), 3u);
        for (unsigned i = 0; i < 3; ++i)
          EXPECT_EQ(list->GetString(i).utf8_string(),
                    (std::vector<std::string>{"Actifs", "Moins de 35 ans", "Zone nord"}[i]));
        nuvtest::Prompter().AnswerMessage(IDOK, "You must select an item...");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The first name clicked, the last by keys.
        ClickString(*list, 0, false);
        EXPECT_EQ(list->GetSelection(), 0);
        // From the clicked row 0, two presses lead to row 2. In sorted order that is "Zone nord",
        // whose code is 30 although it was handed over first.
        user.Key(WXK_DOWN);
        user.Key(WXK_DOWN);
        EXPECT_EQ(list->GetSelection(), 2);
        Screenshot(*user.Dialog().GetSafeHwnd(), "zizuzoz-select-item.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectItemDlg::IDD);
  EXPECT_EQ(m_app->RunModal(CSelectItemDlg::IDD, &Frame(), &item), IDOK);
  EXPECT_EQ(item.code, 30);
}

// The question list of the question set's export: questions only, at the
// current level; the version number enabled by its check; an empty choice refused.
TEST_F(Dialogs, QuestionListDialog) {
  using D = CQuestionListDlg;
  std::vector<int> offered;
  // Builds the expected list by the rule the dialog should follow: elements of type 0 are left
  // out, and so are questions away from the current level. What is stored is the position in the
  // study, which the dialog's lists use as well.
  for (int i = 0; i < m_app->GetQuestionCount(); ++i)
    if (m_app->GetQuestionAt(i)->m_typeElement != 0 &&
        IsQuestionAtCurrentLevel(*m_app->GetQuestionAt(i), *m_app))
      offered.push_back(i);
  // The steps below take the first and the third offered question.
  ASSERT_GE(offered.size(), 3u);
  SQuestionSetRequest request;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(Elements(dialog, D::IDC_LEFT), offered);
        EXPECT_EQ(dialog.List(D::IDC_LEFT)->GetItemText(0).utf8_string(),
                  m_app->GetQuestionAt(offered[0])->GetShortCaption());
        EXPECT_FALSE(dialog.GetDlgItem(D::IDC_NUMBER)->IsEnabled());
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one question");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The third, then the first: the selected list stays in study order.
        ClickRow(*dialog.List(D::IDC_LEFT), 2);
        user.Click(D::IDC_TO_RIGHT);
        ClickRow(*dialog.List(D::IDC_LEFT), 0);
        user.Click(D::IDC_TO_RIGHT);
        // The third question was moved first, yet the first one stands before it: the right list
        // is ordered by study position and not by the order of the moves.
        EXPECT_EQ(Elements(dialog, D::IDC_RIGHT), (std::vector<int>{offered[0], offered[2]}));
        user.Click(D::IDC_VERSION);
        EXPECT_TRUE(dialog.GetDlgItem(D::IDC_NUMBER)->IsEnabled());
        EXPECT_EQ(dialog.GetDlgItemText(D::IDC_NUMBER), "1");
        // The number is one spin control: a number typed out of 1 to 1000 is
        // held at the edge.
        const struct {
          const char* text;
          const char* held;
        } entries[] = {{"0", "1"}, {"2000", "1000"}, {"1000", "1000"}, {"12", "12"}};
        // Each value typed replaces the one before it: 0 is held at 1, 2000 at 1000, and both 1000
        // and 12 are taken as they are. The last row leaves 12, which the arrow keys and the
        // result below start from.
        for (const auto& e : entries) {
          dialog.GotoDlgCtrl(D::IDC_NUMBER);
          // Keys go to the window that has the focus, so the test waits until the number field has
          // it before selecting and deleting its text.
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return user.FocusId() == D::IDC_NUMBER; }));
          user.Key('A', wxMOD_CONTROL);
          user.Key(WXK_DELETE);
          user.Type(e.text);
          EXPECT_EQ(dialog.GetDlgItemText(D::IDC_NUMBER), e.held) << e.text;
        }
        // The arrow keys move it within the range.
        user.Key(WXK_UP);
        EXPECT_EQ(dialog.GetDlgItemText(D::IDC_NUMBER), "13");
        user.Key(WXK_DOWN);
        EXPECT_EQ(dialog.GetDlgItemText(D::IDC_NUMBER), "12");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-question-list.png");
        user.Click(D::IDC_VERSION);  // unchecked: the number greyed, still given
        EXPECT_FALSE(dialog.GetDlgItem(D::IDC_NUMBER)->IsEnabled());
        // The number is still 12 while its check is off. The request therefore comes back with
        // version false and number 12, so a caller has to look at the flag before using the
        // number.
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  EXPECT_EQ(m_app->RunModal(D::IDD, &Frame(), &request), IDOK);
  EXPECT_EQ(request.questions, (std::vector<std::int32_t>{offered[0], offered[2]}));
  EXPECT_FALSE(request.version);
  EXPECT_EQ(request.number, 12);
  // Its export is there: the command is offered.
  EXPECT_TRUE(Enabled(32882));
}

// The question window a double click in the tree opens: its responses in the
// definitions' response pane, with their counts; a tick by Space, bold by
// Alt+B and a caption by F2 go back to the question's responses.
TEST_F(Dialogs, QuestionWindowResponsesGoBackToTheQuestion) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(s && SelectInTree(s));
  ASSERT_TRUE(test::DoubleClickSelected(Frame()));
  nuvtest::PumpRounds();
  CQuestionView* view = nullptr;
  // Several question windows may be open, so the one wanted is found by the address of its
  // question.
  for (CQuestionView* v : Frame().QuestionWindows())
    if (&v->Question() == s) view = v;
  ASSERT_TRUE(view && view->ResponsePane());
  CListeModalites& list = *view->ResponseList();
  ASSERT_GE(s->GetNbreModalite(), 2);
  ASSERT_GE(list.GetItemCount(), 2);
  // The counts of the seeded answers.
  int first = 0;
  // Counts the interviews that gave the first response. The pane shows this number as text in
  // column 1, hence the comparison as strings.
  for (const auto& a : m_answers) first += a.single == 0 ? 1 : 0;
  EXPECT_EQ(list.GetItemText(0, 1).utf8_string(), std::to_string(first));
  // The tick's first state is not assumed: Space toggles it, so the test only asks that it has
  // changed.
  const bool ticked = s->ResponseAt(0).m_ticked;
  FocusRow(list, 0);
  // This window is an ordinary page and not a modal dialog, so the keys are sent by the simulator
  // to the focused list instead of through the dialog user.
  wxUIActionSimulator keys;
  keys.Char(WXK_SPACE);
  nuvtest::PumpRounds(5);
  EXPECT_NE(s->ResponseAt(0).m_ticked, ticked);
  FocusRow(list, 1);
  keys.Char('b', wxMOD_ALT);
  nuvtest::PumpRounds(5);
  EXPECT_TRUE(s->ResponseAt(1).m_bold);
  FocusRow(list, 1);
  keys.Char(WXK_F2);
  nuvtest::PumpRounds(5);
  // F2 opens an edit field over the row. Without it the text below would be typed into the list
  // itself.
  ASSERT_TRUE(list.GetEditControl());
  // Selects the old caption so that the typed one replaces it and is not added to it; Enter then
  // ends the editing and writes the caption to the response.
  list.GetEditControl()->SelectAll();
  keys.Text("Souvent");
  keys.Char(WXK_RETURN);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(s->ResponseAt(1).GetCaption(), "Souvent");
  Screenshot(*view, "zizuzoz-question-window.png");
}

// The lines of the significant cross-tabs through the response profile
// dialog: a question moved by Alt+Right, single responses by the arrow into
// the same entry, a blank, bold by Alt+B; a new profile saved on OK and found
// again, selected, on the next opening; the result back in the window.
TEST_F(Dialogs, ResponseProfileOfTheSignificantCrossTabs) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b && SelectInTree(s));
  EXPECT_TRUE(FromMenu(kCrossTabsCommand));
  nuvtest::PumpRounds();
  auto* view = dynamic_cast<CTrisSignificatifsView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->FindWindow(CTrisSignificatifsView::kLineProfile)->IsEnabled());
  using D = CResponseProfileDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Profiles");
        auto* caption = dialog.Item<wxComboBox>(D::IDC_CAPTION);
        EXPECT_EQ(caption->GetValue(), "{None}");
        platform::ui::CMultiTree& source = *dialog.Source();
        platform::ui::CMultiTree& target = *dialog.Target();
        // S with all its responses, by Alt+Right.
        const wxTreeItemId sEntry = FindChild(source, source.GetRootItem(), s->GetShortcut());
        ASSERT_TRUE(sEntry.IsOk());
        // The arrow keys and buttons act on the entry under the caret, so each move is preceded by
        // a click on its entry.
        ClickEntry(source, sEntry);
        user.Key(WXK_RIGHT, wxMOD_ALT);
        EXPECT_EQ(TopTexts(target), std::vector<std::string>{s->GetShortcut()});
        EXPECT_FALSE(FindChild(source, source.GetRootItem(), s->GetShortcut()).IsOk());
        // B's second then first response by the arrow: one entry, in the order moved.
        const wxTreeItemId bEntry = FindChild(source, source.GetRootItem(), b->GetShortcut());
        ASSERT_TRUE(bEntry.IsOk());
        // A response can be clicked only when its question is open in the tree.
        source.Expand(bEntry);
        nuvtest::PumpRounds(3);
        const std::string b1 = b->ResponseAt(0).GetCaption(), b2 = b->ResponseAt(1).GetCaption();
        ClickEntry(source, FindChild(source, bEntry, b2));
        user.Click(D::IDC_TO_TARGET);
        // The question's entry is looked up again in place of reusing bEntry, because the move
        // before has changed the source tree.
        ClickEntry(
            source,
            FindChild(source, FindChild(source, source.GetRootItem(), b->GetShortcut()), b1));
        user.Click(D::IDC_TO_TARGET);
        EXPECT_EQ(TopTexts(target), (std::vector<std::string>{s->GetShortcut(), b->GetShortcut()}));
        const wxTreeItemId bTarget = FindChild(target, target.GetRootItem(), b->GetShortcut());
        // Both responses stand under one entry for B. A second entry would have shown as another
        // text at the top of the tree in the check above.
        EXPECT_EQ(target.GetChildrenCount(bTarget, false), 2u);
        // A blank after S, and B's first response in bold.
        ClickEntry(target, FindChild(target, target.GetRootItem(), s->GetShortcut()));
        // The blank goes in after the caret entry, which is why S is clicked first: the result is
        // S, the blank, then B.
        user.Click(D::IDC_BLANK);
        EXPECT_EQ(TopTexts(target),
                  (std::vector<std::string>{s->GetShortcut(), "-", b->GetShortcut()}));
        ClickEntry(target, FindChild(target, bTarget, b1));
        user.Key('B', wxMOD_ALT);
        EXPECT_TRUE(dialog.Item<wxCheckBox>(D::IDC_BOLD)->GetValue());
        EXPECT_TRUE(dialog.ResponseOf(FindChild(target, bTarget, b1))->m_bold);
        // Moved back, B's response finds its place in question order.
        user.Click(D::IDC_TO_SOURCE);
        const wxTreeItemId bBack = FindChild(source, source.GetRootItem(), b->GetShortcut());
        ASSERT_TRUE(bBack.IsOk());
        wxTreeItemIdValue backCookie;
        EXPECT_EQ(source.GetItemText(source.GetFirstChild(bBack, backCookie)).utf8_string(), b1);
        ClickEntry(source, FindChild(source, bBack, b1));
        // Takes the response over again, so the profile ends with three items: S with all its
        // responses, the blank, and B with two responses.
        user.Click(D::IDC_TO_TARGET);
        // A new profile, named and kept on OK.
        user.Click(D::IDC_NEW);
        EXPECT_EQ(caption->GetValue(), "New profile");
        dialog.GotoDlgCtrl(D::IDC_CAPTION);
        caption->SelectAll();
        user.Type("Lignes S et B");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-response-profile.png");
        // A new profile counts as changed, so OK asks whether to keep it before the dialog closes.
        // Yes stores it in the survey, which gives it the positive id checked below.
        nuvtest::Prompter().AnswerMessage(IDYES, "Do you want to save modifications");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*view, CTrisSignificatifsView::kLineProfile);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // A reference into the run, so it follows whatever later openings of the dialog put there; the
  // second lambda below compares its id with the dialog's.
  const CProfil& lines = view->Run().m_lines;
  ASSERT_EQ(lines.GetCount(), 3);
  EXPECT_EQ(lines.GetItemQuestionAt(0), s);
  EXPECT_EQ(lines.GetItemResponseCount(0), s->GetNbreModalite());
  EXPECT_TRUE(lines.IsEmptyItem(1));
  EXPECT_EQ(lines.GetItemQuestionAt(2), b);
  EXPECT_EQ(lines.GetItemResponseCount(2), 2);
  EXPECT_EQ(lines.m_name, "Lignes S et B");
  EXPECT_GT(lines.m_id, 0);
  // Kept in the survey: another opening selects it and shows the stored version.
  std::vector<std::unique_ptr<CIdName>> stored;
  ASSERT_TRUE(m_app->GetProfileList(false, stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->m_name, "Lignes S et B");
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.Item<wxComboBox>(D::IDC_CAPTION)->GetValue(), "Lignes S et B");
        EXPECT_EQ(dialog.CurrentId(), lines.m_id);
        EXPECT_EQ(TopTexts(*dialog.Target()),
                  (std::vector<std::string>{s->GetShortcut(), "-", b->GetShortcut()}));
        EXPECT_FALSE(dialog.IsModified());
        // Everything back: no question left is refused on OK.
        user.Click(D::IDC_ALL_TO_SOURCE);
        EXPECT_TRUE(TopTexts(*dialog.Target()).empty());
        // Taking everything back is a change too, so OK first asks about saving and then refuses
        // the empty profile. The two answers are queued in the order in which the messages come.
        nuvtest::Prompter().AnswerMessage(IDNO, "Do you want to save modifications");
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one item");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*view, CTrisSignificatifsView::kLineProfile);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(view->Run().m_lines.GetCount(), 3);  // Cancel left it
}

// The response profile dialog's list of stored profiles and its refusals,
// over a list kept in memory, its entries chosen from the drop-down list: the
// stored entry of the caller's profile selected, a changed one saved under its
// own name when another is chosen, a name already used refused, a new entry
// dropped by No, Delete, and the equal-count check.
TEST_F(Dialogs, ResponseProfileListNamesAndEqualCounts) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  CProfil stored;
  Responses sResponses;
  s->BuildResponseList(sResponses, false);
  stored.AddItem(s, sResponses);
  // Stands in for the survey's list of profiles: one stored entry with id 5, whose text is the
  // written form of S with its responses. The three callbacks below work on it, so the test can
  // look at what the dialog saved or removed.
  std::vector<SProfileStore::SEntry> memory = {{5, "Existing", stored.ToString(*m_app)}};
  std::vector<std::int32_t> removed;
  SProfileStore store;
  // Gives the dialog a copy, so what it does to its own list reaches memory only through save and
  // remove.
  store.list = [&](std::vector<SProfileStore::SEntry>& out, std::string&) {
    out = memory;
    return true;
  };
  store.save = [&](std::int32_t& id, const std::string& name, const std::string& text,
                   const std::string&, std::string&) {
    // An id of 0 or less marks an entry not stored yet. It receives 6 through the reference, which
    // is how the dialog learns the new id, while a stored entry keeps its own.
    if (id <= 0) id = 6;
    // Takes out the old version before the new one is appended, so saving twice under one id
    // leaves one entry, moved to the end of the list.
    std::erase_if(memory, [id](const auto& e) { return e.id == id; });
    memory.push_back({id, name, text});
    return true;
  };
  store.remove = [&](std::int32_t id, std::string&) {
    removed.push_back(id);
    std::erase_if(memory, [id](const auto& e) { return e.id == id; });
    return true;
  };
  using D = CResponseProfileDlg;
  auto choose = [](D& dialog, int position) {
    EXPECT_TRUE(nuvtest::ChooseFromList(*dialog.Item<wxComboBox>(D::IDC_CAPTION), position))
        << position;
  };
  // The caller's profile is the stored one: its entry, its stored version.
  CProfil caller;
  // Only the id is set and no item is added, so the items shown in the dialog can come from
  // nowhere but the stored entry 5.
  caller.m_id = 5;
  D first(*m_app, 0, caller, store, &Frame());
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(first.Item<wxComboBox>(D::IDC_CAPTION)->GetValue(), "Existing");
        EXPECT_EQ(TopTexts(*first.Target()), std::vector<std::string>{s->GetShortcut()});
        // B added, then "{None}" chosen: the change is saved under the entry's own name,
        // not the name the list puts in the field.
        ClickEntry(*first.Source(), FindChild(*first.Source(), first.Source()->GetRootItem(),
                                              b->GetShortcut()));
        user.Key(WXK_RIGHT, wxMOD_ALT);
        nuvtest::Prompter().AnswerMessage(IDYES, "save modifications");
        // Position 0 is "{None}". Leaving a changed entry triggers the question about saving,
        // answered Yes just above; by then the field already shows the newly chosen text, so the
        // name to save under has to come from the entry.
        choose(first, 0);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        ASSERT_EQ(memory.size(), 1u);
        EXPECT_EQ(memory[0].id, 5);
        EXPECT_EQ(memory[0].name, "Existing");
        CProfil saved;
        // Reads the saved text back into a profile, so the check is on its questions and not on
        // the exact wording of the stored form.
        saved.FromString(*m_app, memory[0].text);
        ASSERT_EQ(saved.GetCount(), 2);
        EXPECT_EQ(saved.GetItemQuestionAt(1), b);
        EXPECT_EQ(first.CurrentId(), -1);
        // New, then "{None}" answered No: the new entry goes.
        user.Click(D::IDC_NEW);
        // "{None}", "Existing" and the new entry. After the No below the new one is gone and two
        // are left.
        EXPECT_EQ(first.Item<wxComboBox>(D::IDC_CAPTION)->GetCount(), 3u);
        nuvtest::Prompter().AnswerMessage(IDNO, "save modifications");
        choose(first, 0);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(first.Item<wxComboBox>(D::IDC_CAPTION)->GetCount(), 2u);
        EXPECT_EQ(first.CurrentId(), -1);
        // A new one under a name already used is refused when saved.
        user.Click(D::IDC_NEW);
        first.GotoDlgCtrl(D::IDC_CAPTION);
        first.Item<wxComboBox>(D::IDC_CAPTION)->SelectAll();
        user.Type("Existing");
        // Yes agrees to save, and only then is the name found to be in use; both messages come
        // from the one click on OK. Nothing is stored and the dialog remains open for another
        // name.
        nuvtest::Prompter().AnswerMessage(IDYES, "save modifications");
        nuvtest::Prompter().AnswerMessage(IDOK, "Already used named");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_TRUE(first.IsOpen());
        EXPECT_EQ(memory.size(), 1u);
        // The stored one chosen again (No to the new one), then deleted.
        nuvtest::Prompter().AnswerMessage(IDNO, "save modifications");
        choose(first, 1);
        EXPECT_EQ(first.CurrentId(), 5);
        nuvtest::Prompter().AnswerMessage(IDYES, "delete this record");
        user.Click(D::IDC_DELETE);
        // The store was asked to remove id 5 and nothing else. The list then falls back to
        // "{None}", its single remaining entry, with the current id at -1.
        EXPECT_EQ(removed, std::vector<std::int32_t>{5});
        EXPECT_EQ(first.CurrentId(), -1);
        EXPECT_EQ(first.Item<wxComboBox>(D::IDC_CAPTION)->GetCount(), 1u);
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  EXPECT_EQ(first.DoModal(), IDCANCEL);
  // Equal counts: S's five responses beside one of B's cannot be confirmed.
  CProfil unequal;
  unequal.AddItem(s, sResponses);
  Responses bResponses;
  b->BuildResponseList(bResponses, false);
  // Cut down to one response so that the two questions of the profile differ in number, the case
  // that the check switched on below must refuse.
  bResponses.resize(1);
  unequal.AddItem(b, bResponses);
  D second(*m_app, 0, unequal, store, &Frame());
  // The check is off unless a caller asks for it, and it has to be switched on before the dialog
  // is run.
  second.SetEqualCountCheck(true);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(second.CurrentId(), -1);  // not stored: "{None}" with the caller's items
        EXPECT_EQ(TopTexts(*second.Target()),
                  (std::vector<std::string>{s->GetShortcut(), b->GetShortcut()}));
        nuvtest::Prompter().AnswerMessage(IDOK, "same number of responses");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // B back to the source entirely: S alone is accepted.
        ClickEntry(*second.Target(),
                   FindChild(*second.Target(), second.Target()->GetRootItem(), b->GetShortcut()));
        // With B taken back there is a single question left, and nothing for its number of
        // responses to differ from.
        user.Key(WXK_LEFT, wxMOD_ALT);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  EXPECT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(second.GetProfile().GetCount(), 1);
  EXPECT_EQ(second.GetProfile().m_id, -1);
  EXPECT_EQ(second.GetProfile().m_name, "{None}");
}

// Selection... of the typology: the analysis profiles (217) with actives and
// illustratives of the interviews' closed questions, moved by the caret entry;
// both lists back in the run and kept in the survey's list of profiles.
TEST_F(Dialogs, AnalysisProfilesOfTheTypology) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b && SelectInTree(s));
  EXPECT_TRUE(FromMenu(kTypologyCommand));
  nuvtest::PumpRounds();
  auto* view = dynamic_cast<CTypologieView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(view);
  ASSERT_EQ(view->Run().m_kind, 0);
  ASSERT_TRUE(view->FindWindow(CTypologieView::kSelection)->IsEnabled());
  using D = CAnalysisProfileDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Profiles");
        platform::ui::CMultiTree& source = *dialog.Source();
        platform::ui::CMultiTree& actives = *dialog.Target();
        platform::ui::CMultiTree& illustratives = *dialog.Illustratives();
        // Only the interviews' closed questions, by their captions.
        std::vector<std::string> offered;
        for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
          const CQuestionAna& q = *m_app->GetQuestionAt(i);
          if (q.IsClosed() && m_app->GetQuestionLevelIndex(q) == 0)
            offered.push_back(q.GetDisplayCaption());
        }
        // The run starts with profiles of its own, so everything goes back first. From then on the
        // source must hold each offered question in study order, and the moves below start from a
        // known state.
        user.Click(D::IDC_ALL_TO_SOURCE);  // the run's start goes back
        EXPECT_TRUE(TopTexts(actives).empty());
        EXPECT_EQ(TopTexts(source), offered);
        // The arrows without a caret entry do nothing.
        user.Click(D::IDC_TO_ILLUSTRATIVES);
        EXPECT_TRUE(TopTexts(illustratives).empty());
        ClickEntry(source, FindChild(source, source.GetRootItem(), s->GetDisplayCaption()));
        user.Click(D::IDC_TO_TARGET);
        ClickEntry(source, FindChild(source, source.GetRootItem(), b->GetDisplayCaption()));
        user.Key(WXK_RIGHT, wxMOD_ALT);
        EXPECT_EQ(TopTexts(actives),
                  (std::vector<std::string>{s->GetDisplayCaption(), b->GetDisplayCaption()}));
        // B to the illustratives with its caret.
        ClickEntry(actives, FindChild(actives, actives.GetRootItem(), b->GetDisplayCaption()));
        // The illustratives are fed from the actives: B had to be an active first and is moved on
        // from there, leaving S alone.
        user.Click(D::IDC_TO_ILLUSTRATIVES);
        EXPECT_EQ(TopTexts(actives), std::vector<std::string>{s->GetDisplayCaption()});
        EXPECT_EQ(TopTexts(illustratives), std::vector<std::string>{b->GetDisplayCaption()});
        user.Click(D::IDC_NEW);
        dialog.GotoDlgCtrl(D::IDC_CAPTION);
        dialog.Item<wxComboBox>(D::IDC_CAPTION)->SelectAll();
        user.Type("S actif, B illustratif");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-analysis-profiles.png");
        nuvtest::Prompter().AnswerMessage(IDYES, "save modifications");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*view, CTypologieView::kSelection);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(view->Run().m_active.GetCount(), 1);
  EXPECT_EQ(view->Run().m_active.GetItemQuestionAt(0), s);
  ASSERT_EQ(view->Run().m_illustrative.GetCount(), 1);
  EXPECT_EQ(view->Run().m_illustrative.GetItemQuestionAt(0), b);
  // B was moved as a whole question, so it carries each of its responses into the run.
  EXPECT_EQ(view->Run().m_illustrative.GetItemResponseCount(0), b->GetNbreModalite());
  // Stored with both lists: the next opening shows them again.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.Item<wxComboBox>(D::IDC_CAPTION)->GetValue(), "S actif, B illustratif");
        EXPECT_EQ(TopTexts(*dialog.Illustratives()),
                  std::vector<std::string>{b->GetDisplayCaption()});
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*view, CTypologieView::kSelection);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Selection... of the multiple correspondence analysis and of the closed
// classification opens the same analysis profiles: an illustrative question
// chosen there goes back into the run beside the actives.
TEST_F(Dialogs, AnalysisProfilesOfTheCorrespondenceAnalysisAndTheClassification) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  using D = CAnalysisProfileDlg;
  // Only queues the answer and opens nothing. It has to be called once before each click on a
  // Selection button, as an answer serves for one opening.
  auto choose = [&] {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<D&>(user.Dialog());
          platform::ui::CMultiTree& source = *dialog.Source();
          user.Click(D::IDC_ALL_TO_SOURCE);
          ClickEntry(source, FindChild(source, source.GetRootItem(), s->GetDisplayCaption()));
          user.Click(D::IDC_TO_TARGET);
          ClickEntry(source, FindChild(source, source.GetRootItem(), b->GetDisplayCaption()));
          user.Click(D::IDC_TO_TARGET);
          platform::ui::CMultiTree& actives = *dialog.Target();
          ClickEntry(actives, FindChild(actives, actives.GetRootItem(), b->GetDisplayCaption()));
          user.Click(D::IDC_TO_ILLUSTRATIVES);  // the illustratives come from the actives
          EXPECT_EQ(TopTexts(actives), std::vector<std::string>{s->GetDisplayCaption()});
          EXPECT_EQ(TopTexts(*dialog.Illustratives()), std::vector<std::string>{b->GetDisplayCaption()});
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        D::IDD);
  };
  ASSERT_TRUE(SelectInTree(s));
  EXPECT_TRUE(FromMenu(kDisjunctiveCommand));
  nuvtest::PumpRounds();
  auto* mca = dynamic_cast<CAnalyseFactorielleView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(mca);
  ASSERT_TRUE(mca->FindWindow(CAnalyseFactorielleView::kSelection)->IsEnabled());
  choose();
  Click(*mca, CAnalyseFactorielleView::kSelection);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(mca->Run().m_active.GetCount(), 1);
  EXPECT_EQ(mca->Run().m_active.GetItemQuestionAt(0), s);
  ASSERT_EQ(mca->Run().m_illustrative.GetCount(), 1);
  EXPECT_EQ(mca->Run().m_illustrative.GetItemQuestionAt(0), b);

  // The classification starts from the tree's selection, which is set again after the first
  // analysis has opened its page.
  ASSERT_TRUE(SelectInTree(s));
  EXPECT_TRUE(FromMenu(kClassificationCommand));
  nuvtest::PumpRounds();
  auto* tree = dynamic_cast<CClassificationView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(tree);
  ASSERT_TRUE(tree->FindWindow(CClassificationView::kSelection)->IsEnabled());
  choose();
  Click(*tree, CClassificationView::kSelection);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(tree->Run().m_active.GetCount(), 1);
  EXPECT_EQ(tree->Run().m_active.GetItemQuestionAt(0), s);
  ASSERT_EQ(tree->Run().m_illustrative.GetCount(), 1);
  EXPECT_EQ(tree->Run().m_illustrative.GetItemQuestionAt(0), b);
}

// Selection... of the principal components window opens the numeric analysis
// profiles (229): the interviews' numeric questions, moved whole between the
// actives and the illustratives, kept among the numeric profiles and shown
// again; the regression's explicative questions come from the same dialog.
TEST_F(Dialogs, NumericAnalysisProfilesOfTheComponentsAndTheRegression) {
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  ASSERT_TRUE(n && n2 && SelectInTree(n));
  // A third numeric question of the interviews, for the illustratives.
  CQuestionAna* n3 = nullptr;
  // Stops at the first numeric question of the interviews' level that is neither of the two
  // already known. The survey must have such a third one, or the test ends at the assertion below.
  for (int i = 0; i < m_app->GetQuestionCount() && !n3; ++i) {
    CQuestionAna* q = m_app->GetQuestionAt(i);
    if (q != n && q != n2 && q->EstNumerique() && m_app->GetQuestionLevelIndex(*q) == 0) n3 = q;
  }
  ASSERT_TRUE(n3);
  EXPECT_TRUE(FromMenu(kPcaCommand));
  nuvtest::PumpRounds();
  auto* pca = dynamic_cast<CAnalyseFactorielleView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(pca);
  ASSERT_TRUE(pca->FindWindow(CAnalyseFactorielleView::kSelection)->IsEnabled());
  using D = CNumericAnalysisProfileDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Profiles");
        EXPECT_EQ(dialog.GetDlgItem(D::IDC_REMOVE_SPECIAL), nullptr);
        platform::ui::CMultiTree& source = *dialog.Source();
        platform::ui::CMultiTree& actives = *dialog.Target();
        platform::ui::CMultiTree& illustratives = *dialog.Illustratives();
        std::vector<std::string> offered;
        for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
          const CQuestionAna& q = *m_app->GetQuestionAt(i);
          if (q.EstNumerique() && m_app->GetQuestionLevelIndex(q) == 0) offered.push_back(q.GetDisplayCaption());
        }
        // The illustratives are emptied before the actives, so whatever this button returns to the
        // actives is then taken to the source with the others. In the opposite order the actives
        // might not end up empty.
        user.Click(D::IDC_ALL_FROM_ILLUSTRATIVES);
        user.Click(D::IDC_ALL_TO_SOURCE);
        EXPECT_TRUE(TopTexts(actives).empty());
        EXPECT_TRUE(TopTexts(illustratives).empty());
        EXPECT_EQ(TopTexts(source), offered);
        // Clicks the entry with a given caption at the top level of a tree. Its assertion leaves
        // only this helper, so a missing caption is reported by name while the following steps
        // still run.
        auto pick = [](platform::ui::CMultiTree& tree, const std::string& caption) {
          const wxTreeItemId item = FindChild(tree, tree.GetRootItem(), caption);
          ASSERT_TRUE(item.IsOk()) << caption;
          ClickEntry(tree, item);
        };
        const wxTreeItemId entry = FindChild(source, source.GetRootItem(), n->GetDisplayCaption());
        ASSERT_TRUE(entry.IsOk());
        EXPECT_FALSE(source.ItemHasChildren(entry));  // a numeric question has no responses to open
        pick(source, n->GetDisplayCaption());
        user.Click(D::IDC_TO_TARGET);
        pick(source, n2->GetDisplayCaption());
        user.Click(D::IDC_TO_TARGET);
        pick(source, n3->GetDisplayCaption());
        user.Key(WXK_RIGHT, wxMOD_ALT);
        pick(actives, n3->GetDisplayCaption());
        user.Click(D::IDC_TO_ILLUSTRATIVES);
        EXPECT_EQ(TopTexts(actives),
                  (std::vector<std::string>{n->GetDisplayCaption(), n2->GetDisplayCaption()}));
        EXPECT_EQ(TopTexts(illustratives), std::vector<std::string>{n3->GetDisplayCaption()});
        user.Click(D::IDC_NEW);
        dialog.GotoDlgCtrl(D::IDC_CAPTION);
        dialog.Item<wxComboBox>(D::IDC_CAPTION)->SelectAll();
        user.Type("Deux actives, une illustrative");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-numeric-profiles.png");
        nuvtest::Prompter().AnswerMessage(IDYES, "save modifications");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*pca, CAnalyseFactorielleView::kSelection);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(pca->Run().m_active.GetCount(), 2);
  EXPECT_EQ(pca->Run().m_active.GetItemQuestionAt(0), n);
  EXPECT_EQ(pca->Run().m_active.GetItemQuestionAt(1), n2);
  // A numeric question goes into the profile without responses, so a count of 0 is the right value
  // here and not a sign of a lost item.
  EXPECT_EQ(pca->Run().m_active.GetItemResponseCount(0), 0);
  ASSERT_EQ(pca->Run().m_illustrative.GetCount(), 1);
  EXPECT_EQ(pca->Run().m_illustrative.GetItemQuestionAt(0), n3);
  // Kept among the numeric profiles, not the response profiles.
  std::vector<std::unique_ptr<CIdName>> numeric, closed;
  // The flag chooses between the two lists of profiles: true for the numeric ones, false for those
  // with responses. The name must be in the first and absent from the second.
  ASSERT_TRUE(m_app->GetProfileList(true, numeric));
  ASSERT_TRUE(m_app->GetProfileList(false, closed));
  ASSERT_EQ(numeric.size(), 1u);
  EXPECT_EQ(numeric[0]->m_name, "Deux actives, une illustrative");
  for (const auto& c : closed) EXPECT_NE(c->m_name, "Deux actives, une illustrative");

  // The regression's explicative questions: the stored profile chosen by its caption.
  ASSERT_TRUE(SelectInTree(n));
  EXPECT_TRUE(FromMenu(kRegressionCommand));
  nuvtest::PumpRounds();
  auto* rlm = dynamic_cast<CRlmView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(rlm);
  ASSERT_TRUE(rlm->FindWindow(CRlmView::kExplicative)->IsEnabled());
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        auto* box = dialog.Item<wxComboBox>(D::IDC_CAPTION);
        ASSERT_EQ(box->GetCount(), 2u);  // {None} and the stored profile
        // Position 0 is "{None}", so 1 is the profile just saved from the components window.
        // Finding it here shows that both analyses draw on one list.
        ASSERT_TRUE(nuvtest::ChooseFromList(*box, 1));
        EXPECT_EQ(TopTexts(*dialog.Target()),
                  (std::vector<std::string>{n->GetDisplayCaption(), n2->GetDisplayCaption()}));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  Click(*rlm, CRlmView::kExplicative);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The regression takes over the actives of the stored profile, two questions; the illustrative
  // one is not among them.
  ASSERT_EQ(rlm->Run().m_active.GetCount(), 2);
  EXPECT_EQ(rlm->Run().m_active.GetItemQuestionAt(1), n2);
}

// The question lists of the profile panes (184): the numeric questions of the
// level, moved whole by click and Alt+Right, a blank inserted after the caret
// entry and dropped when it goes back, Alt+Up; a list of blanks only refused;
// saved among the numeric profiles (the list 229 shares) and found again; the
// open form offers the open questions.
TEST_F(Dialogs, NumericQuestionListWithBlanksSharesTheNumericProfiles) {
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  ASSERT_TRUE(n && n2);
  using D = CNumericProfileDlg;
  ASSERT_TRUE(m_app->HasModalFactory(D::IDD));
  CProfil profile;
  // The request points to the profile that is to be shown and filled, so it has to outlive
  // RunModal. The fourth value switches to the open questions and the last is the level, where -1,
  // used further down, stands for every level.
  SProfileRequest request{&profile, nullptr, true, false, 0};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Profiles");
        for (int id : {D::IDC_REMOVE_SPECIAL, D::IDC_BOLD, D::IDC_SHADED})
          EXPECT_EQ(dialog.GetDlgItem(id), nullptr) << id;
        platform::ui::CMultiTree& source = *dialog.Source();
        platform::ui::CMultiTree& target = *dialog.Target();
        std::vector<std::string> offered;
        for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
          const CQuestionAna& q = *m_app->GetQuestionAt(i);
          if (q.EstNumerique() && IsQuestionAtLevel(q, 0, *m_app))
            offered.push_back(q.GetDisplayCaption());
        }
        EXPECT_EQ(TopTexts(source), offered);
        EXPECT_TRUE(TopTexts(target).empty());
        // A blank alone cannot be confirmed.
        user.Click(D::IDC_BLANK);
        EXPECT_EQ(TopTexts(target), std::vector<std::string>{"-"});
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one question");
        // The blank fills the target list but names no question, so OK is refused and the dialog
        // stays open.
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown());
        // The blank goes back and is dropped.
        ClickEntry(target, FindChild(target, target.GetRootItem(), "-"));
        user.Key(WXK_LEFT, wxMOD_ALT);
        EXPECT_TRUE(TopTexts(target).empty());
        // The source is as it was: a blank that goes back is dropped and does not become an entry
        // there.
        EXPECT_EQ(TopTexts(source), offered);
        ClickEntry(source, FindChild(source, source.GetRootItem(), n2->GetDisplayCaption()));
        user.Click(D::IDC_TO_TARGET);
        ClickEntry(source, FindChild(source, source.GetRootItem(), n->GetDisplayCaption()));
        user.Key(WXK_RIGHT, wxMOD_ALT);
        EXPECT_EQ(TopTexts(target),
                  (std::vector<std::string>{n2->GetDisplayCaption(), n->GetDisplayCaption()}));
        // N up before N2, a blank after it.
        ClickEntry(target, FindChild(target, target.GetRootItem(), n->GetDisplayCaption()));
        // Exchanges N with N2 above it. The caret stays on N, so the blank inserted next comes
        // after N and lands between the two.
        user.Key(WXK_UP, wxMOD_ALT);
        user.Click(D::IDC_BLANK);
        EXPECT_EQ(TopTexts(target),
                  (std::vector<std::string>{n->GetDisplayCaption(), "-", n2->GetDisplayCaption()}));
        user.Click(D::IDC_NEW);
        dialog.GotoDlgCtrl(D::IDC_CAPTION);
        dialog.Item<wxComboBox>(D::IDC_CAPTION)->SelectAll();
        user.Type("N puis N2");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-numeric-question-list.png");
        nuvtest::Prompter().AnswerMessage(IDYES, "save modifications");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  // Runs the dialog on the request, and its lists are written to the profile before the call
  // returns; the three items are in the order shown at the end, not in the order of the moves.
  ASSERT_EQ(m_app->RunModal(D::IDD, &Frame(), &request), IDOK);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(profile.GetCount(), 3);
  EXPECT_EQ(profile.GetItemQuestionAt(0), n);
  EXPECT_TRUE(profile.IsEmptyItem(1));
  EXPECT_EQ(profile.GetItemQuestionAt(2), n2);
  EXPECT_EQ(profile.m_name, "N puis N2");

  // The numeric analysis profiles list it too; 184 opens on it with its blank.
  std::vector<std::unique_ptr<CIdName>> numeric;
  ASSERT_TRUE(m_app->GetProfileList(true, numeric));
  ASSERT_EQ(numeric.size(), 1u);
  EXPECT_EQ(numeric[0]->m_name, "N puis N2");
  // Starts with neither items nor id, so whatever comes back was read from the stored entry chosen
  // in the dialog.
  CProfil fresh;
  SProfileRequest again{&fresh, nullptr, true, false, 0};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        auto* box = dialog.Item<wxComboBox>(D::IDC_CAPTION);
        ASSERT_EQ(box->GetCount(), 2u);
        ASSERT_TRUE(nuvtest::ChooseFromList(*box, 1));
        EXPECT_EQ(TopTexts(*dialog.Target()),
                  (std::vector<std::string>{n->GetDisplayCaption(), "-", n2->GetDisplayCaption()}));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  ASSERT_EQ(m_app->RunModal(D::IDD, &Frame(), &again), IDOK);
  ASSERT_EQ(fresh.GetCount(), 3);
  EXPECT_TRUE(fresh.IsEmptyItem(1));
  // The profile takes the id of the stored entry, so a later opening can find that entry again.
  EXPECT_EQ(fresh.m_id, numeric[0]->m_code);

  // The open form: the open questions, every level with -1.
  CProfil open;
  SProfileRequest openRequest{&open, nullptr, true, true, -1};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        std::vector<std::string> offered;
        for (int i = 0; i < m_app->GetQuestionCount(); ++i)
          if (m_app->GetQuestionAt(i)->EstOuverte())
            offered.push_back(m_app->GetQuestionAt(i)->GetDisplayCaption());
        EXPECT_EQ(TopTexts(*dialog.Source()), offered);
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  // Leaving with Escape ends in IDCANCEL; this opening serves only to compare the questions
  // offered.
  EXPECT_EQ(m_app->RunModal(D::IDD, &Frame(), &openRequest), IDCANCEL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The entry-duration page's question list (286): the caller's questions shown
// in its order; questions moved by the mouse in any order land in study
// order; an empty list refused; the profile keeps the caller's id and name.
TEST_F(Dialogs, PlainQuestionListKeepsStudyOrder) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  ASSERT_TRUE(s && n && n2);
  using D = CQuestionProfileDlg;
  ASSERT_TRUE(m_app->HasModalFactory(D::IDD));
  std::vector<std::string> offered;  // in study order
  for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
    const CQuestionAna& q = *m_app->GetQuestionAt(i);
    // Questions that take values, were regrouped or are calculated are left out. Chapters are
    // offered as well, provided they are displayed.
    const bool plain = q.EstQuestion() && q.GetValueCount() == 0 && q.m_regroupingCode == 0 &&
                       !q.GetQuestionCalculee();
    if (plain || (q.EstChapitre() && q.m_display)) offered.push_back(q.GetDisplayCaption());
  }
  // Place of a question among those offered; one that is not offered gives the length of the list.
  auto position = [&](const CQuestionAna* q) {
    return std::find(offered.begin(), offered.end(), q->GetDisplayCaption()) - offered.begin();
  };
  // The order S, N, N2 is what the later comparisons take for granted, so it is checked here. On a
  // survey in another order they would fail for no fault of the dialog.
  ASSERT_LT(position(s), position(n));
  ASSERT_LT(position(n), position(n2));
  CProfil profile;
  profile.AddQuestionItem(n2);
  profile.AddEmptyItem();  // no question: left out
  profile.AddQuestionItem(s);
  profile.m_id = 7;
  profile.m_name = "Durées";
  SProfileRequest request{&profile, nullptr, false, false, 0};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Profiles");
        platform::ui::CMultiTree& source = *dialog.Source();
        platform::ui::CMultiTree& target = *dialog.Target();
        // Opening appends the caller's questions in its order.
        EXPECT_EQ(TopTexts(target),
                  (std::vector<std::string>{n2->GetDisplayCaption(), s->GetDisplayCaption()}));
        // The two questions of the caller's profile are missing from the source and nothing else
        // is; the blank of that profile counts for nothing.
        EXPECT_EQ(TopTexts(source).size() + 2, offered.size());
        user.Click(D::IDC_ALL_TO_SOURCE);
        EXPECT_EQ(TopTexts(source), offered);
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one question");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // N2, then S, then N: the target stays in study order.
        for (CQuestionAna* q : {n2, s, n}) {
          // The entry is looked up anew for each question, since the move before has taken one out
          // of the source.
          ClickEntry(source, FindChild(source, source.GetRootItem(), q->GetDisplayCaption()));
          user.Click(D::IDC_TO_TARGET);
        }
        EXPECT_EQ(TopTexts(target),
                  (std::vector<std::string>{s->GetDisplayCaption(), n->GetDisplayCaption(),
                                            n2->GetDisplayCaption()}));
        // N back goes to its place in the source.
        ClickEntry(target, FindChild(target, target.GetRootItem(), n->GetDisplayCaption()));
        user.Click(D::IDC_TO_SOURCE);
        std::vector<std::string> rest = offered;
        // Works out the expected source: all offered questions without S and N2, which are still
        // in the target. N stands in its old place between the others and not at the end.
        for (CQuestionAna* q : {s, n2})
          rest.erase(std::find(rest.begin(), rest.end(), q->GetDisplayCaption()));
        EXPECT_EQ(TopTexts(source), rest);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-plain-question-list.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  ASSERT_EQ(m_app->RunModal(D::IDD, &Frame(), &request), IDOK);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(profile.GetCount(), 2);
  EXPECT_EQ(profile.GetItemQuestionAt(0), s);
  EXPECT_EQ(profile.GetItemQuestionAt(1), n2);
  EXPECT_EQ(profile.m_id, 7);
  EXPECT_EQ(profile.m_name, "Durées");
}

// The question profile dialogs' edge cases as tables: the questions each
// level offers (229 only the interviews'), a stored item whose question is
// gone, and a Delete the store refuses.
TEST_F(Dialogs, QuestionProfileEdgeCases) {
  // The levels a question of level `own` serves at `level`: the interviews', that level and
  // its enclosing ones.
  auto serves = [&](int own, int level) {
    // A negative level asks for all questions, and those of the interviews, level 0, serve
    // everywhere.
    if (level < 0 || own == 0) return true;
    // Climbs from the asked level through its parents until it reaches 0. With level 2 inside
    // level 1 and level 3 beside them, level 2 is served by 2, 1 and 0; a question of level 3 is
    // not met on the way and gives false.
    for (int l = level; l > 0; l = GetParentLevelIndex(l, *m_app))
      if (l == own) return true;
    return false;
  };
  ASSERT_GT(m_app->GetNiveauCount(), 1);  // a loop level to test
  bool loopQuestionSeen = false;
  for (int level = -1; level < m_app->GetNiveauCount(); ++level) {
    std::vector<std::string> expected;
    for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
      const CQuestionAna& q = *m_app->GetQuestionAt(i);
      if (!q.EstNumerique()) continue;
      // Noted before the filter by level, for any numeric question in a loop. If the survey had
      // none, each level would offer the same list and the test would prove little, hence the
      // check after the loop.
      loopQuestionSeen |= m_app->GetQuestionLevelIndex(q) > 0;
      if (serves(m_app->GetQuestionLevelIndex(q), level)) expected.push_back(q.GetDisplayCaption());
    }
    CProfil none;
    // The empty store leaves out the callbacks for stored profiles, as only the list of questions
    // matters in this part.
    CNumericProfileDlg dialog(*m_app, level, none, {}, &Frame());
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(TopTexts(*dialog.Source()), expected) << "level " << level;
          user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        CNumericProfileDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_TRUE(loopQuestionSeen);
  {
    CProfil none;
    CNumericAnalysisProfileDlg dialog(*m_app, none, none, {}, &Frame());
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // Traces each offered caption back to its question and asks for level 0. The dialog gets
          // no level as an argument, so it must apply this restriction by itself.
          for (const std::string& text : TopTexts(*dialog.Source()))
            for (int i = 0; i < m_app->GetQuestionCount(); ++i)
              if (m_app->GetQuestionAt(i)->GetDisplayCaption() == text)
                EXPECT_EQ(m_app->GetQuestionLevelIndex(*m_app->GetQuestionAt(i)), 0) << text;
          user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        CNumericAnalysisProfileDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }

  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  ASSERT_TRUE(n && n2);
  CProfil known;
  known.AddQuestionItem(n);
  known.AddEmptyItem();
  known.AddQuestionItem(n2);
  // The written form of question, blank and question, used as the stored text in the cases below.
  const std::string text = known.ToQuestionString(*m_app);
  const struct {
    const char* what;
    std::string stored;
    bool removable;
    std::vector<std::string> shown;
    unsigned entriesAfterDelete;
  } cases[] = {
      {"every question known",
       text,
       true,
       {n->GetDisplayCaption(), "-", n2->GetDisplayCaption()},
       1},
      {"a question gone is dropped",
       "987654@@0|" + text,
       true,
       {n->GetDisplayCaption(), "-", n2->GetDisplayCaption()},
       1},
      {"a refused delete keeps the entry",
       text,
       false,
       {n->GetDisplayCaption(), "-", n2->GetDisplayCaption()},
       2},
  };
  // Each row opens the dialog on a stored profile and then deletes it. The second row puts an item
  // with an unknown question number in front, which must vanish without disturbing the items after
  // it.
  for (const auto& c : cases) {
    SProfileStore store;
    store.list = [&](std::vector<SProfileStore::SEntry>& out, std::string&) {
      out = {{4, "Stored", c.stored, ""}};
      return true;
    };
    // The error text is set in either case, but the dialog may show it only when the function
    // returns false.
    store.remove = [&](std::int32_t, std::string& error) {
      error = "locked";
      return c.removable;
    };
    CProfil caller;
    caller.m_id = 4;
    CNumericProfileDlg dialog(*m_app, 0, caller, store, &Frame());
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(TopTexts(*dialog.Target()), c.shown) << c.what;
          nuvtest::Prompter().AnswerMessage(IDYES, "delete this record");
          // A refusal brings a second message, with the store's own text. For the rows that
          // succeed it is not queued, as it would stay pending.
          if (!c.removable) nuvtest::Prompter().AnswerMessage(IDOK, "locked");
          user.Click(CNumericProfileDlg::IDC_DELETE);
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.what;
          // The list counts "{None}" too: 1 means the stored entry is gone, and 2 that it was kept
          // after the refusal. The current id changes in step, to -1 or staying at 4.
          EXPECT_EQ(dialog.Item<wxComboBox>(CNumericProfileDlg::IDC_CAPTION)->GetCount(),
                    c.entriesAfterDelete)
              << c.what;
          EXPECT_EQ(dialog.CurrentId(), c.removable ? -1 : 4) << c.what;
          user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        CNumericProfileDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
  }
}

// The interview selection's edge cases as a table: the number of actives OK
// takes (three at least), and the moves of everything out of an empty list.
TEST_F(Dialogs, InterviewSelectionEdgeCases) {
  using D = CSelectInterviewsDlg;
  const int n = m_app->GetInterviewCount();
  ASSERT_GE(n, 10);
  const struct {
    std::vector<std::int32_t> active, illustrative;
    bool accepted;
  } counts[] = {
      {{}, {0, 1, 2}, false}, {{4}, {}, false},         {{0, 5}, {1, 2, 3}, false},
      {{0, 5, 9}, {1}, true}, {{2, 3, 4, 6}, {}, true},
  };
  for (const auto& c : counts) {
    // Working copies for the dialog, so that the lists can be compared with the row's own after it
    // has closed, whether by OK without a move or by Cancel.
    std::vector<std::int32_t> active = c.active, illustrative = c.illustrative;
    D dialog(*m_app, active, illustrative, {}, {}, &Frame());
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // The accepted rows end here. The others first see the refusal and are then closed with
          // Escape, since a refused OK leaves the dialog open.
          if (c.accepted) {
            user.Click(IDOK);
            EXPECT_TRUE(user.WaitClosed());
            return;
          }
          nuvtest::Prompter().AnswerMessage(IDOK, "at least three interviews");
          user.Click(IDOK);
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.active.size();
          user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        D::IDD);
    EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL) << c.active.size();
    EXPECT_EQ(active, c.active);
    EXPECT_EQ(illustrative, c.illustrative);
  }
  // Everything out of an empty list: the three lists stay as they are.
  const struct {
    int button;
    std::vector<std::int32_t> active, illustrative;
  } empties[] = {
      {D::IDC_ALL_TO_MIDDLE, Range(0, n), {}},   // the left list is empty
      {D::IDC_ALL_TO_LEFT, {}, {0, 1, 2}},       // the actives are
      {D::IDC_ALL_TO_RIGHT, {}, Range(0, n)},    // the actives are
      {D::IDC_ALL_FROM_RIGHT, Range(0, n), {}},  // the illustratives are
  };
  // Each row empties the one list its button takes from and fills another, so a button that moved
  // the wrong list would change something that can be seen.
  for (const auto& e : empties) {
    std::vector<std::int32_t> active = e.active, illustrative = e.illustrative;
    D dialog(*m_app, active, illustrative, {}, {}, &Frame());
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // Taken before the click, as the rule is that all three lists stay the same, including
          // the one the button would have filled.
          const auto left = Elements(dialog, D::IDC_LEFT), middle = Elements(dialog, D::IDC_MIDDLE),
                     right = Elements(dialog, D::IDC_RIGHT);
          user.Click(e.button);
          EXPECT_EQ(Elements(dialog, D::IDC_LEFT), left) << e.button;
          EXPECT_EQ(Elements(dialog, D::IDC_MIDDLE), middle) << e.button;
          EXPECT_EQ(Elements(dialog, D::IDC_RIGHT), right) << e.button;
          user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        D::IDD);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
}

// The response profile dialog's edge cases as a table over a list kept in
// memory: each row drives the dialog from its caller's profile and says
// what OK gives.
TEST_F(Dialogs, ResponseProfileEdgeCases) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  // Gives the first count responses of a question, or all of them when it has fewer; 99 is used
  // below to ask for all.
  auto responses = [](CQuestionAna* q, std::size_t count) {
    Responses out;
    q->BuildResponseList(out, false);
    if (count < out.size()) out.resize(count);
    return out;
  };
  ASSERT_GE(responses(s, 99).size(), 4u);
  ASSERT_GE(responses(b, 99).size(), 4u);
  using D = CResponseProfileDlg;
  using User = nuvtest::CDialogUser;
  auto entry = [](platform::ui::CMultiTree& tree, const std::string& text) {
    const wxTreeItemId item = FindChild(tree, tree.GetRootItem(), text);
    // EXPECT, because the lambda returns the entry and a fatal assertion cannot be used in it. The
    // text is printed so that the missing entry can be named.
    EXPECT_TRUE(item.IsOk()) << text;
    return item;
  };
  auto children = [](platform::ui::CMultiTree& tree, const wxTreeItemId& item) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    // Reads the entries directly under the item in shown order; the cookie carries the position
    // from one call to the next.
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk();
         c = tree.GetNextChild(item, cookie))
      out.push_back(tree.GetItemText(c).utf8_string());
    return out;
  };
  std::vector<std::string> sCaptions;
  for (const auto& r : responses(s, 99)) sCaptions.push_back(r->GetCaption());
  std::vector<std::string> closed;  // the source's questions in study order
  for (int i = 0; i < m_app->GetQuestionCount(); ++i)
    if (m_app->GetQuestionAt(i)->IsClosed())
      closed.push_back(m_app->GetQuestionAt(i)->GetShortcut());
  CProfil storedProfile;
  storedProfile.AddItem(s, responses(s, 2));
  const struct {
    const char* what;
    std::vector<std::pair<CQuestionAna*, std::size_t>> caller;  // nullptr: a blank
    bool stored, equalCount;
    // What the user does in this row. A row that expects IDOK leaves the click on OK to the loop
    // below, while one that expects IDCANCEL has to press Escape itself, or the dialog would never
    // close.
    std::function<void(D&, User&)> drive;
    int answer;
    int items;  // of the profile given on OK
  } cases[] = {
      {"an unstored profile: {None}, read-only, its items back with id -1",
       {{s, 2}},
       false,
       false,
       [&](D& d, User&) {
         EXPECT_EQ(d.Item<wxComboBox>(D::IDC_CAPTION)->GetValue(), "{None}");
         EXPECT_FALSE(d.Item<wxComboBox>(D::IDC_CAPTION)->IsEditable());
         EXPECT_EQ(children(*d.Target(), entry(*d.Target(), s->GetShortcut())),
                   (std::vector<std::string>{sCaptions[0], sCaptions[1]}));
       },
       IDOK,
       1},
      {"a response joins its question's entry; the last one takes the source's away",
       {{s, 2}},
       false,
       false,
       [&](D& d, User& user) {
         platform::ui::CMultiTree& source = *d.Source();
         const wxTreeItemId from = entry(source, s->GetShortcut());
         source.Expand(from);
         nuvtest::PumpRounds(3);
         ClickEntry(source, FindChild(source, from, sCaptions[2]));
         user.Key(WXK_RIGHT, wxMOD_ALT);
         EXPECT_EQ(TopTexts(*d.Target()), std::vector<std::string>{s->GetShortcut()});
         EXPECT_EQ(children(*d.Target(), entry(*d.Target(), s->GetShortcut())),
                   (std::vector<std::string>{sCaptions[0], sCaptions[1], sCaptions[2]}));
         // Moves the first remaining response over and over. The source's entry for S disappears
         // with its last response, and that ends the loop; the lookup is repeated on each pass
         // because the tree has changed.
         while (FindChild(source, source.GetRootItem(), s->GetShortcut()).IsOk()) {
           const wxTreeItemId left = FindChild(source, source.GetRootItem(), s->GetShortcut());
           wxTreeItemIdValue cookie;
           ClickEntry(source, source.GetFirstChild(left, cookie));
           user.Key(WXK_RIGHT, wxMOD_ALT);
         }
         EXPECT_EQ(children(*d.Target(), entry(*d.Target(), s->GetShortcut())), sCaptions);
       },
       IDOK,
       1},
      {"a question back goes to its study place with its responses in order",
       {{b, 4}, {s, 2}},
       false,
       false,
       [&](D& d, User& user) {
         ClickEntry(*d.Target(), entry(*d.Target(), s->GetShortcut()));
         user.Key(WXK_LEFT, wxMOD_ALT);
         ClickEntry(*d.Target(), entry(*d.Target(), b->GetShortcut()));
         user.Key(WXK_LEFT, wxMOD_ALT);
         // S was returned before B, against no particular order, and the source must nevertheless
         // match the study's order of closed questions.
         EXPECT_EQ(TopTexts(*d.Source()), closed);
         platform::ui::CMultiTree& source = *d.Source();
         source.Expand(entry(source, s->GetShortcut()));
         EXPECT_EQ(children(source, entry(source, s->GetShortcut())), sCaptions);
         // B is moved over again so that the profile is not empty when the loop clicks OK; it is
         // the one item expected.
         ClickEntry(source, entry(source, b->GetShortcut()));
         user.Key(WXK_RIGHT, wxMOD_ALT);
       },
       IDOK,
       1},
      {"blanks alone are no item",
       {{nullptr, 0}, {s, 1}},
       false,
       false,
       [&](D& d, User& user) {
         // The row starts with a blank and S; returning S leaves the blank alone, which OK must
         // refuse.
         ClickEntry(*d.Target(), entry(*d.Target(), s->GetShortcut()));
         user.Key(WXK_LEFT, wxMOD_ALT);
         EXPECT_EQ(TopTexts(*d.Target()), std::vector<std::string>{"-"});
         nuvtest::Prompter().AnswerMessage(IDOK, "at least one item");
         user.Click(IDOK);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         EXPECT_TRUE(d.IsOpen());
         user.Key(WXK_ESCAPE);
       },
       IDCANCEL,
       0},
      {"a blank is kept as \"0|\" when saved",
       {{s, 1}},
       false,
       false,
       [&](D& d, User& user) {
         user.Click(D::IDC_BLANK);
         user.Click(D::IDC_NEW);
         d.GotoDlgCtrl(D::IDC_CAPTION);
         d.Item<wxComboBox>(D::IDC_CAPTION)->SelectAll();
         user.Type("Avec blanc");
         // Queued here but used only when the loop clicks OK after this lambda has returned.
         nuvtest::Prompter().AnswerMessage(IDYES, "save modifications");
       },
       IDOK,
       2},
      {"bold on a question sets its responses and asks no save",
       {{s, 2}},
       true,
       false,
       [&](D& d, User& user) {
         EXPECT_EQ(d.CurrentId(), 5);
         ClickEntry(*d.Target(), entry(*d.Target(), s->GetShortcut()));
         user.Key('B', wxMOD_ALT);
         wxTreeItemIdValue cookie;
         const wxTreeItemId q = entry(*d.Target(), s->GetShortcut());
         for (wxTreeItemId r = d.Target()->GetFirstChild(q, cookie); r.IsOk();
              r = d.Target()->GetNextChild(q, cookie))
           EXPECT_TRUE(d.ResponseOf(r) && d.ResponseOf(r)->m_bold);
         // Bold changes how the responses are shown, and the dialog does not count it as a change
         // of the profile. No message is queued in this row, so a question about saving would find
         // no answer.
         EXPECT_FALSE(d.IsModified());
       },
       IDOK,
       1},
      {"the stored entry saved under its own name",
       {{s, 2}},
       true,
       false,
       [&](D& d, User& user) {
         user.Click(D::IDC_BLANK);
         EXPECT_TRUE(d.IsModified());
         nuvtest::Prompter().AnswerMessage(IDYES, "save modifications");
       },
       IDOK,
       2},
      {"equal counts: three responses beside four are refused",
       {{s, 3}, {b, 4}},
       false,
       true,
       [&](D&, User& user) {
         nuvtest::Prompter().AnswerMessage(IDOK, "same number of responses");
         user.Click(IDOK);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         user.Key(WXK_ESCAPE);
       },
       IDCANCEL,
       0},
  };
  // Each row gets its own memory, store and dialog, so an entry saved by one cannot show up in the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SProfileStore::SEntry> memory = {
        {5, "Existing", storedProfile.ToString(*m_app), ""}};
    SProfileStore store;
    store.list = [&](std::vector<SProfileStore::SEntry>& out, std::string&) {
      out = memory;
      return true;
    };
    store.save = [&](std::int32_t& id, const std::string& name, const std::string& text,
                     const std::string&, std::string&) {
      if (id <= 0) id = 6;
      std::erase_if(memory, [id](const auto& e) { return e.id == id; });
      memory.push_back({id, name, text, ""});
      return true;
    };
    store.remove = [&](std::int32_t, std::string&) { return true; };
    CProfil caller;
    // Builds the caller's profile from the row's pairs, where a null question stands for a blank.
    for (const auto& [q, count] : c.caller) {
      if (!q) {
        caller.AddEmptyItem();
        continue;
      }
      caller.AddItem(q, responses(q, count));
    }
    // Id 5 ties the caller's profile to the stored entry, which holds the first two responses of
    // S.
    if (c.stored) caller.m_id = 5;
    D dialog(*m_app, 0, caller, store, &Frame());
    dialog.SetEqualCountCheck(c.equalCount);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          User user(window);
          ASSERT_TRUE(user.Ready());
          c.drive(dialog, user);
          if (c.answer == IDOK) user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        D::IDD);
    ASSERT_EQ(dialog.DoModal(), c.answer);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    if (c.answer != IDOK) continue;
    const CProfil& given = dialog.GetProfile();
    EXPECT_EQ(given.GetCount(), c.items);
    // An unstored profile with memory still at one entry means nothing was saved, so the result
    // must carry id -1 and the name "{None}". The row that saves a new profile has two entries by
    // now and is left out.
    if (!c.stored && memory.size() == 1) {
      EXPECT_EQ(given.m_id, -1);
      EXPECT_EQ(given.m_name, "{None}");
    }
    // The rows to be checked are picked by the word "saved" in their description, so rewording a
    // description changes what is tested. The row on bold says "save" and does not match.
    if (std::string(c.what).find("saved") != std::string::npos) {
      ASSERT_FALSE(memory.empty());
      EXPECT_NE(memory.back().text.find("0|"), std::string::npos) << memory.back().text;
      // Saving a stored entry replaces it and leaves one; saving a new profile adds a second under
      // id 6.
      EXPECT_EQ(memory.size(), c.stored ? 1u : 2u);
      if (c.stored) EXPECT_EQ(memory.back().name, "Existing");
    }
  }
}

// The sizing dialog as a table on a map of interviews: sizes typed outside
// 2 to 30 are held at the edge and taken so, and sizing by a question needs
// its question.
TEST_F(Dialogs, SizingEdgeCases) {
  using D = CSizingDlg;
  const struct {
    int mode;
    const char *low, *high;
    int heldLow, heldHigh;
    bool accepted;
  } cases[] = {
      {D::IDC_CONTRIBUTIONS, "1", "12", 2, 12, true},  {D::IDC_CONTRIBUTIONS, "31", "12", 30, 12, true},
      {D::IDC_CONTRIBUTIONS, "2", "31", 2, 30, true},  {D::IDC_CONTRIBUTIONS, "2", "1", 2, 2, true},
      {D::IDC_CONTRIBUTIONS, "2", "30", 2, 30, true},  {D::IDC_QUALITIES, "5", "30", 5, 30, true},
      {D::IDC_QUESTION, "2", "30", 2, 30, false},
  };
  // Each limit is held on its own and the two are not compared: the row with 31 and 12 ends with a
  // low size of 30 above a high size of 12 and is still accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.low + " " + c.high);
    CMappingSizing start;
    D dialog(start, true, true, true, 2, {}, &Frame());
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Click(c.mode);
          for (const auto& [edit, text, held] :
               {std::tuple{D::IDC_LOW, c.low, c.heldLow}, std::tuple{D::IDC_HIGH, c.high, c.heldHigh}}) {
            // Both fields are emptied and typed into one after the other, and each is read back at
            // once, so a value held at the edge shows before OK is clicked.
            dialog.GotoDlgCtrl(edit);
            nuvtest::PumpRounds(2);
            user.Key('A', wxMOD_CONTROL);
            user.Key(WXK_DELETE);
            user.Type(text);
            EXPECT_EQ(dialog.GetDlgItemText(edit), std::to_string(held));
          }
          if (!c.accepted) nuvtest::Prompter().AnswerMessage(IDOK, "");
          user.Click(IDOK);
          if (!c.accepted) {
            EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
            EXPECT_TRUE(dialog.IsOpen());
            user.Key(WXK_ESCAPE);
          }
          EXPECT_TRUE(user.WaitClosed());
        },
        D::IDD);
    ASSERT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
    // A refused row was closed with Escape, so it has no confirmed sizes to compare.
    if (!c.accepted) continue;
    EXPECT_EQ(dialog.GetSizing().m_lowSize, c.heldLow);
    EXPECT_EQ(dialog.GetSizing().m_highSize, c.heldHigh);
  }
}
