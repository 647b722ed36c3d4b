// The value and interval regroup dialogs in the real program on the coffee
// sample (500 interviews): AGE into four percentile classes and TASSES into
// its distinct values, opened from the question tree's popup commands and
// driven by clicks and keys; each new question's flat count against the
// classes Python computes from the response tables with sqlite3, again once
// the survey is reopened. A recode whose write fails keeps the dialog open
// with the writer's message and adds nothing.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/app/InvertDlg.h"
#include "analysis/data/DataFolder.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/CalExpressionPage.h"
#include "analysis/dialogs/CreateVariableDlg.h"
#include "analysis/dialogs/CrossingPage.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/DictionaryPage.h"
#include "analysis/dialogs/MultivariatePage.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/dialogs/EntryDurationPage.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/EntryInfoPage.h"
#include "analysis/dialogs/FilteredQuestionPage.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/SubPopulationPage.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/dialogs/ProfileDlgs.h"
#include "analysis/dialogs/ProfilePage.h"
#include "analysis/dialogs/tests/TreeHelpers.h"
#include "analysis/study/Profil.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/dialogs/WeightingPage.h"
#include "analysis/dialogs/WeightingDlg.h"
#include "analysis/variables/Redressement.h"
#include "analysis/study/Ligne.h"
#include "analysis/dialogs/LevelRecodeDlgs.h"
#include "analysis/dialogs/RecodeDlgs.h"
#include "analysis/dialogs/PostcodePage.h"
#include "analysis/dialogs/SuperposePage.h"
#include "analysis/dialogs/RegroupResponsesDlg.h"
#include "analysis/dialogs/SelectLevelDlg.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/dialogs/tests/LevelChoice.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/Ligne.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/tablewindow/TableauView.h"
#include "analysis/variables/Crossing.h"
#include "analysis/variables/Recodages.h"
#include "analysis/variables/Superpose.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Database.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zizuzoz;
using platform::ui::SendCommand;

namespace {

// Fixture for the tests below: it gives a test its own coffee survey in the test folder, filled
// with interviews and opened in a running program. Tests queue answers on Prompter() first and
// then send the menu command, because the dialogs run modally inside that command: a queued lambda
// acts as the user while FromMenu has not returned yet. Expected numbers come from Python reading
// the same file through sqlite3, so they do not depend on the code being tested.
class RecodeDialogs : public test::AppWindowTest {
 protected:
  // A fatal assertion or a skip inside the base SetUp only leaves that function, so its outcome
  // has to be tested here before going on. The order then matters: the questionnaire is shaped,
  // saved, filled with interviews, and opened last, so that the program starts on a survey that
  // already holds its answers.
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("cafe.qes");
    std::unique_ptr<CQuestionnaire> survey = nuvsample::MakeCoffeeSurvey();
    // The hook runs before the save, so that both the file and the interviews simulated on it
    // carry the change a derived fixture makes.
    ShapeSurvey(*survey);
    ASSERT_TRUE(survey->SaveToQesFormat(m_survey));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  // A fixture may change the questionnaire before the fieldwork.
  virtual void ShapeSurvey(CQuestionnaire&) {}
  // Python with sqlite3 on the survey: `body` runs with `db` open and prints numbers.
  std::vector<double> Python(const std::string& body) {
    // RunOracle hands its input over as a file named by the first argument. Here that input is the
    // survey's path and not its content, hence the read().strip() before connecting. The body
    // shares the one connection `db`, and a body that changes rows has to commit itself, since
    // sqlite3 drops an open transaction when the script ends.
    const std::string script =
        "import sqlite3, sys\n"
        "db = sqlite3.connect(open(sys.argv[1]).read().strip())\n" +
        body + "\n";
    // A failing script is reported without stopping the test, because a function returning a value
    // cannot use a fatal assertion. The caller may then get an empty or short vector, which is why
    // tests check its size before they index it.
    std::vector<double> out;
    std::string error;
    EXPECT_TRUE(nuvtest::RunOracle("python3", script, m_survey, out, error)) << error;
    return out;
  }
  // BUDGET / TASSES per interview from the response tables, -1e300 where it has no value.
  std::vector<double> BudgetPerCup(const CQuestionAna& budget, const CQuestionAna& cups) {
  // A question's answers sit in a field named by its code followed by ";1", and the script
  // searches the response tables for the one that has this field. Results follow Cle1, the order
  // in which Values() returns its numbers, so the two can be compared index by index. A budget of
  // 30 with 4 cups prints 7.5, while 0 cups or a stored value at or below -888888 prints -1e300,
  // which callers filter out with `> -1e299`.
  const std::string b = std::to_string(budget.GetCodeQuestion()), t = std::to_string(cups.GetCodeQuestion());
  return Python("def column(field):\n"
             "    for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'NUV Reponse%'\"):\n"
             "        if field in [c[1] for c in db.execute('PRAGMA table_info([%s])' % t)]:\n"
             "            return dict(db.execute('SELECT Cle1, [%s] FROM [%s]' % (field, t)).fetchall())\n"
             "budget, cups = column('" + b + ";1'), column('" + t + ";1')\n"
             "for (k,) in db.execute('SELECT Cle1 FROM [NUV Reponse1] ORDER BY Cle1'):\n"
             "    b, t = budget.get(k), cups.get(k)\n"
             "    ok = b is not None and t is not None and b > -888888 and t > -888888 and t != 0\n"
             "    print(b / t if ok else -1e300)");
  }
  // The answered values of a numeric question of the interviews, sorted.
  std::string ValuesOf(const CQuestionAna& q) {
    // This returns Python source, not numbers: a line defining `values`, to be put in front of a
    // script that uses that name. NULL and the two stored markers are left out, so len(values) is
    // the number of people who answered rather than the number of interviews.
    return "values = sorted(v for (v,) in db.execute('SELECT [" + std::to_string(q.GetCodeQuestion()) +
           ";1] FROM [NUV Reponse1]') if v is not None and v not in (-999999.99, -888888.88))\n";
  }
  // The recoded question of `source` captioned `label`.
  CQuestionAna* Recoded(const std::string& label) {
    // Questions that are no recode are passed over, and the first recode whose label matches
    // exactly is returned. The pointer belongs to the running program, so a test that closes and
    // restarts the program has to call this again.
    for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
      CQuestionAna* q = m_app->GetQuestionAt(i);
      if (q->GetRecodage() && q->GetRecodage()->m_label == label) return q;
    }
    // Tests rely on the null result as well, to show that a cancelled dialog stored no recode
    // under a caption.
    return nullptr;
  }
  // The flat count of `q` through Tables > Flat count, one count per class.
  std::vector<double> FlatCount(CQuestionAna& q) {
    // The command counts whatever question the tree has selected, so the selection comes first.
    // The answer to the count dialog is queued next, and only then is the command sent; sent
    // earlier, the command would meet a dialog nobody answers.
    EXPECT_TRUE(SelectInTree(&q));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCountDlg::IDD);
    EXPECT_TRUE(FromMenu(32771));
    std::vector<double> counts;
    // The last window of the list is taken as the one this command has just opened. Without a
    // window the result is empty, which makes the caller's comparison fail instead of reading a
    // table that is not there.
    auto windows = Frame().TableWindows();
    if (windows.empty()) return counts;
    CTableau& table = windows.back()->Table();
    std::map<std::string, double> byCaption;
    // Rows are found again by the caption of their innermost header level, not by row number, so
    // the result does not depend on how the table orders or adds rows. The price is that two
    // responses with the same caption share one entry; PositionCounts is used where captions
    // repeat.
    for (int r = 0; r < table.m_rows; ++r)
      if (const CLigne* line = table.GetLineHeader(table.m_lineHeaderLevels - 1, r))
        byCaption[line->m_caption] = table.GetValue(r, 0);
    // The result follows the question's response order and leaves out responses whose code is not
    // positive, such as the -2 of "Not asked". Oracles compared with it must list the same
    // responses. A response without a row gives -1, which cannot be mistaken for a true count of
    // 0.
    for (int k = 0; k < q.GetNbreModalite(); ++k)
      if (q.ResponseAt(k).GetCode() > 0) {
        const auto at = byCaption.find(q.ResponseAt(k).GetCaption());
        counts.push_back(at == byCaption.end() ? -1 : at->second);
      }
    return counts;
  }
  // The popup of the question tree offers the command, enabled.
  void ExpectInPopup(unsigned id) {
    // Presence and state are tested separately: the item must be in the popup built for the
    // current selection, and the command must be enabled. The caller therefore selects the
    // question first. The menu pointer is asserted, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    auto menu = Frame().BuildTreeMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->FindItem(platform::ui::WxId(id))) << id;
    EXPECT_TRUE(ShownEnabled(id)) << id;
  }
  // Reads one column of a report list as numbers, top to bottom. std::stod throws on a cell that
  // does not start with a number, so an empty cell ends the test rather than passing as 0.
  static std::vector<double> Column(wxListCtrl& list, int column) {
    std::vector<double> out;
    for (long i = 0; i < list.GetItemCount(); ++i) out.push_back(std::stod(list.GetItemText(i, column).ToStdString()));
    return out;
  }
  // Dialog 166, when it opens, chooses the questions shown with these
  // captions (a range from the first to the last when several).
  static void AnswerQuestionChoice(const std::vector<std::string>& captions) {
    // This only queues the answer and returns at once, so it has to be called before the click or
    // command that opens the dialog. The captions are captured by copy because the lambda runs
    // later, when the vector passed by the caller may be gone.
    nuvtest::Prompter().AnswerDialog(
        [captions](platform::ui::CModalWindow& inner) {
          nuvtest::CDialogUser select(inner);
          ASSERT_TRUE(select.Ready());
          platform::ui::CMultiTree& tree = *static_cast<CSelectQuestionDlg&>(select.Dialog()).Tree();
          // Walks the tree with an explicit stack. Children are pushed in order and popped from
          // the end, so among siblings A, B, C the walk visits C first; if two entries share a
          // caption, the later one is found. An invalid id tells the caller that nothing matched.
          auto find = [&tree](const std::string& caption) {
            std::vector<wxTreeItemId> pending{tree.GetRootItem()};
            while (!pending.empty()) {
              const wxTreeItemId at = pending.back();
              pending.pop_back();
              if (at != tree.GetRootItem() && tree.GetItemText(at).utf8_string() == caption) return at;
              wxTreeItemIdValue c;
              for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk(); child = tree.GetNextChild(at, c))
                pending.push_back(child);
            }
            return wxTreeItemId();
          };
          const wxTreeItemId first = find(captions.front());
          ASSERT_TRUE(first.IsOk());
          if (captions.size() == 1) {
            tree.SelectItemAlone(first);
          } else {
            // Only the two ends of a range are looked up. Captions between them in the vector
            // would not be checked, so a caller naming the first and last question relies on the
            // tree showing the wanted ones next to each other.
            const wxTreeItemId last = find(captions.back());
            ASSERT_TRUE(last.IsOk());
            tree.SelectRange(first, last, true);
          }
          nuvtest::PumpRounds(3);
          select.Click(IDOK);
          EXPECT_TRUE(select.WaitClosed());
        },
        CSelectQuestionDlg::IDD);
  }
  // Wraps the caption in a one-element vector, which leads to the branch that selects a single
  // entry.
  static void AnswerQuestionChoice(const std::string& caption) { AnswerQuestionChoice(std::vector<std::string>{caption}); }
  // Some entry of the tree, at any depth, reads `text`.
  static bool TreeHolds(wxTreeCtrl& tree, const std::string& text) {
    // The same stack walk as in AnswerQuestionChoice. It goes through the items themselves, so an
    // entry under a collapsed parent is found too.
    std::vector<wxTreeItemId> pending{tree.GetRootItem()};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.back();
      pending.pop_back();
      if (at != tree.GetRootItem() && tree.GetItemText(at).utf8_string() == text) return true;
      wxTreeItemIdValue c;
      for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk(); child = tree.GetNextChild(at, c))
        pending.push_back(child);
    }
    return false;
  }
  // The recode shows its own caption in the main tree, in dialog 166 of the
  // cross tab, in the condition dialog 173 and in the weighting's tree.
  void ExpectCaptionEverywhere(CQuestionAna& q, const std::string& caption) {
    // The checks open dialogs and leave each through Cancel, so the study is the same afterwards
    // and the function can be called again once the survey has been reopened. The trace adds the
    // caption to whatever fails below.
    SCOPED_TRACE(caption);
    std::string shown;
    platform::ui::CMultiTree& main = *Frame().GetQuestionTree();
    std::vector<wxTreeItemId> pending{main.GetRootItem()};
    while (!pending.empty() && shown.empty()) {
      const wxTreeItemId at = pending.back();
      pending.pop_back();
      // The entry is found by the question it stands for and not by its text, so a wrong caption
      // is reported with the text really shown. If no entry stands for the question, `shown` stays
      // empty and the comparison fails.
      if (Frame().EntryOf(at.GetID()) == &q) shown = main.GetItemText(at).utf8_string();
      wxTreeItemIdValue c;
      for (wxTreeItemId child = main.GetFirstChild(at, c); child.IsOk(); child = main.GetNextChild(at, c))
        pending.push_back(child);
    }
    EXPECT_EQ(shown, caption);
    // Tri croise on the recode: dialog 166 lists it, Cancel ends the command.
    ASSERT_TRUE(SelectInTree(&q));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_TRUE(TreeHolds(*static_cast<CSelectQuestionDlg&>(user.Dialog()).Tree(), caption));
          user.Click(IDCANCEL);
          EXPECT_TRUE(user.WaitClosed());
        },
        CSelectQuestionDlg::IDD);
    EXPECT_TRUE(FromMenu(32789)) << 32789;
    // A pending count of 0 proves that the queued dialog really opened. Without this check a
    // command that did nothing would leave the answer waiting, and the expectations inside the
    // lambda would never have run.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // A new sub-population's condition, then the weighting's split on the recode.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CSubPopulationDlg&>(user.Dialog());
          user.Click(CSubPopulationDlg::IDC_NEW);
          // The answer for the condition dialog is queued inside the outer lambda, after New and
          // before the click on Define, because that click runs the inner dialog to its end before
          // it returns.
          nuvtest::Prompter().AnswerDialog(
              [&](platform::ui::CModalWindow& inner) {
                nuvtest::CDialogUser condition(inner);
                ASSERT_TRUE(condition.Ready());
                EXPECT_TRUE(TreeHolds(*static_cast<CConditionDlg&>(condition.Dialog()).Tree(), caption));
                condition.Click(IDCANCEL);
                EXPECT_TRUE(condition.WaitClosed());
              },
              CConditionDlg::IDD);
          user.Click(*dialog.Panel(0)->GetDlgItem(CConditionPanel::IDC_DEFINE));
          user.Click(IDCANCEL);
          EXPECT_TRUE(user.WaitClosed());
        },
        CSubPopulationDlg::IDD);
    EXPECT_TRUE(FromMenu(32791));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CWeightingDlg&>(user.Dialog());
          user.Click(CWeightingDlg::IDC_NEW);
          // The weighting's question choice is queued first, then the split is added. The tree
          // must afterwards have the recode as its one top entry, which shows that the split
          // carries the recode's own caption and not that of its source question.
          AnswerQuestionChoice(caption);
          user.Click(CWeightingDlg::IDC_ADD_SPLIT);
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          EXPECT_EQ(test::TopTexts(*dialog.Tree()), std::vector<std::string>{caption});
          user.Click(IDCANCEL);
          EXPECT_TRUE(user.WaitClosed());
        },
        CWeightingDlg::IDD);
    EXPECT_TRUE(FromMenu(32792));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  // Path of the survey file. Besides the program, the Python scripts and later RunFieldwork calls
  // use it, while the program has the same survey open.
  std::string m_survey;
};

// Follows two recodes through their whole life: created by dialog, counted, changed, and read
// again from the file by a second run of the program. AGE also supplies the stored recode that
// must exist before the failing write on TASSES is set up.
TEST_F(RecodeDialogs, AgeInPercentileClassesAndCupsInValuesCountedAndReopened) {
  CQuestionAna* age = m_app->FindQuestionByName("AGE");
  CQuestionAna* cups = m_app->FindQuestionByName("TASSES");
  ASSERT_TRUE(age && cups);

  // Python's percentile classes of AGE: [b1, b2[ ... with both open classes.
  const std::vector<double> oracle = Python(ValuesOf(*age) +
                                            "n = len(values); bounds = []; m = 1\n"
                                            "for j, v in enumerate(values):\n"
                                            "    if m < 4 and j >= n / 4 * m:\n"
                                            "        bounds.append(v); m += 1\n"
                                            "counts = [0] * 4\n"
                                            "for v in values:\n"
                                            "    counts[sum(1 for b in bounds if v >= b)] += 1\n"
                                            "print(*bounds); print(*counts)");
  // Three boundaries followed by four counts. With 500 answers the script takes the sorted values
  // at indexes 125, 250 and 375 as boundaries. A value's class is the number of boundaries it
  // reaches, so an answer equal to a boundary falls into the class above it.
  ASSERT_EQ(oracle.size(), 7u);
  const std::vector<double> bounds(oracle.begin(), oracle.begin() + 3), classes(oracle.begin() + 3, oracle.end());

  ASSERT_TRUE(SelectInTree(age));
  ASSERT_NO_FATAL_FAILURE(ExpectInPopup(32836));
  EXPECT_FALSE(ShownEnabled(32802));  // AGE is not closed
  // Queued for the command sent after it. The lambda captures by reference, which works because
  // FromMenu runs the dialog before this test function goes on and its locals are still alive.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupIntervalsDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Regroup into intervals");
        EXPECT_FALSE(dialog.GetDlgItem(CRegroupIntervalsDlg::IDC_DATE_TIME)->IsShown());
        // OK without boundaries is refused.
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one boundary");
        // The click on OK shows a message box modally, so its answer has to be queued beforehand.
        // The refusal leaves the dialog open, and the same window is used for the steps that
        // follow.
        user.Click(IDOK);
        // "&Percentiles...": four classes asked through the number prompt.
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser prompt(inner);
              ASSERT_TRUE(prompt.Ready());
              prompt.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, "4");
              prompt.Click(IDOK);
              EXPECT_TRUE(prompt.WaitClosed());
            },
            CInputDlg::IDD);
        user.Click(CRegroupIntervalsDlg::IDC_FIND);
        // The comparison is exact: boundaries are answers taken from the data, not interpolated
        // values, so the dialog and Python must arrive at identical numbers.
        EXPECT_EQ(dialog.Values(), bounds);
        // Both end classes must be switched on by the search. Three boundaries enclose only two
        // closed intervals; "less than" and "more than" bring them to the four classes that were
        // asked for.
        EXPECT_TRUE(dialog.Item<wxCheckBox>(CRegroupIntervalsDlg::IDC_LESS)->GetValue());
        EXPECT_TRUE(dialog.Item<wxCheckBox>(CRegroupIntervalsDlg::IDC_MORE)->GetValue());
        auto& result = *dialog.Item<wxListCtrl>(CRegroupIntervalsDlg::IDC_RESULT);
        // The dialog's preview is checked against the same counts as the finished question below,
        // so a difference between the preview and the stored recode would show.
        EXPECT_EQ(Column(result, 1), classes);
        // No caption: refused.
        nuvtest::Prompter().AnswerMessage(IDOK, "input a caption");
        user.Click(IDOK);
        dialog.SetDlgItemText(CRegroupIntervalsDlg::IDC_CAPTION, "Age in four classes");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-intervals-dialog.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupIntervalsDlg::IDD);
  EXPECT_TRUE(FromMenu(32836));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The recode is fetched from the program after the dialog has closed, which shows that it was
  // added to the study and not merely accepted by the dialog.
  CQuestionAna* ageClasses = Recoded("Age in four classes");
  ASSERT_TRUE(ageClasses);
  EXPECT_EQ(m_app->GetMainFrame()->GetSelectedQuestion(), ageClasses) << "the tree shows the new recode selected";
  EXPECT_EQ(FlatCount(*ageClasses), classes);
  ASSERT_NO_FATAL_FAILURE(ExpectCaptionEverywhere(*ageClasses, "Age in four classes"));

  // TASSES into its values, each to the nearest; the first write fails.
  const std::vector<double> cupOracle = Python(ValuesOf(*cups) +
                                               "distinct = sorted(set(values))\n"
                                               "print(*distinct); print(*[values.count(d) for d in distinct])");
  // The script prints the distinct values first and then one count for each, so the total is even
  // and the middle splits the two lists. Answers 1, 2, 2, 3 would print 1 2 3 1 2 1, giving
  // `distinct` = 3.
  ASSERT_EQ(cupOracle.size() % 2, 0u);
  const std::size_t distinct = cupOracle.size() / 2;
  const std::vector<double> cupValues(cupOracle.begin(), cupOracle.begin() + static_cast<long>(distinct));
  const std::vector<double> cupCounts(cupOracle.begin() + static_cast<long>(distinct), cupOracle.end());
  // The trigger makes SQLite abort an insert into the recode table, which stands in for a failed
  // write without damaging the file. SQLite refuses a trigger on a table that does not exist, so
  // this has to follow the AGE recode stored above.
  Python("db.execute('CREATE TRIGGER full BEFORE INSERT ON [STX Recode] BEGIN SELECT RAISE(ABORT, \"disk full\"); END')\n"
         "db.commit()");
  const int questions = m_app->GetQuestionCount();
  ASSERT_TRUE(SelectInTree(cups));
  ASSERT_NO_FATAL_FAILURE(ExpectInPopup(32837));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupValuesDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Regroup in descrete values");
        // "Nearest" is switched on first so that the search has something to clear. The recode is
        // then stored without it, and the later Modify step can show that one click turns it on.
        user.Click(CRegroupValuesDlg::IDC_NEAREST);
        user.Click(CRegroupValuesDlg::IDC_FIND);  // clears "nearest"
        EXPECT_EQ(dialog.Values(), cupValues);
        EXPECT_EQ(Column(*dialog.Item<wxListCtrl>(CRegroupValuesDlg::IDC_RESULT), 1), cupCounts);
        dialog.SetDlgItemText(CRegroupValuesDlg::IDC_CAPTION, "Cups");
        // The first OK runs into the trigger. The dialog must stay open with the study's question
        // count unchanged, so that nothing half made remains in memory when the file refused the
        // recode.
        nuvtest::Prompter().AnswerMessage(IDOK, "Could not save the recode in ");  // the writer's message
        user.Click(IDOK);
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown());
        EXPECT_EQ(m_app->GetQuestionCount(), questions);
        // With the trigger dropped, the second OK repeats the same write from the same open
        // dialog. It succeeds without the values or caption being entered again, so the failure
        // has not cost the user any input.
        Python("db.execute('DROP TRIGGER full')\ndb.commit()");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupValuesDlg::IDD);
  EXPECT_TRUE(FromMenu(32837));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* cupClasses = Recoded("Cups");
  ASSERT_TRUE(cupClasses);
  EXPECT_EQ(m_app->GetMainFrame()->GetSelectedQuestion(), cupClasses);
  EXPECT_EQ(FlatCount(*cupClasses), cupCounts);

  // Modify on the recoded question opens 212 on a copy of its recode.
  ASSERT_TRUE(SelectInTree(cupClasses));
  // Modify takes its question from the tree selection made just before. The dialog must come up
  // filled with the stored values and caption, which shows that the definition can be turned back
  // into dialog entries.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupValuesDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Values(), cupValues);
        EXPECT_EQ(dialog.GetDlgItemText(CRegroupValuesDlg::IDC_CAPTION), "Cups");
        user.Click(CRegroupValuesDlg::IDC_NEAREST);
        user.Click(IDOK);  // its own caption passes the check
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupValuesDlg::IDD);
  const int before = m_app->GetQuestionCount();
  EXPECT_TRUE(FromMenu(32803));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The same question, its recode changed in place.
  EXPECT_EQ(m_app->GetQuestionCount(), before);
  // Comparing pointers is the point here: the recode was changed inside the existing question, so
  // tables or variables that hold this pointer stay valid. A replacement under the same label
  // would fail.
  ASSERT_EQ(Recoded("Cups"), cupClasses);
  EXPECT_EQ(m_app->GetMainFrame()->GetSelectedQuestion(), cupClasses) << "the modified recode stays selected";
  EXPECT_TRUE(static_cast<const CRecodageDiscrete*>(cupClasses->GetRecodage())->m_nearest);
  EXPECT_EQ(FlatCount(*cupClasses), cupCounts);  // every value listed: nearest changes nothing

  // Reopened: both questions, the same counts.
  m_app->ExitInstance();
  // The first program is shut down and destroyed before a second one opens the file. The question
  // pointers gathered so far, `age` and `cups` included, are dangling from here on, so the recodes
  // are looked up again by label. Yielding and pumping lets pending window events finish first.
  m_app.reset();
  wxYield();
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(StartApp({m_survey}));
  ASSERT_TRUE(m_app->GetMainFrame());
  ageClasses = Recoded("Age in four classes");
  cupClasses = Recoded("Cups");
  ASSERT_TRUE(ageClasses && cupClasses);
  EXPECT_EQ(FlatCount(*ageClasses), classes);
  EXPECT_EQ(FlatCount(*cupClasses), cupCounts);
  ExpectCaptionEverywhere(*ageClasses, "Age in four classes");
}

}  // namespace

namespace {

// The loop's table and the interview key of each record, for Python.
std::string LoopRows(const CQuestionAna& q) {
  // Returns Python source that defines `table`, `rows` and `keys` for the text appended to it.
  // `rows` has one entry per loop record, so an interview can occur several times, while `keys`
  // has each interview once. If no response table has the field, next() raises and the script
  // fails.
  const std::string field = std::to_string(q.GetCodeQuestion()) + ";1";
  return "table = next(t for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE "
         "'NUV Reponse%'\") if '" + field + "' in [c[1] for c in db.execute('PRAGMA table_info([%s])' % t)])\n"
         "rows = db.execute('SELECT Cle1, [" + field + "] FROM [%s]' % table).fetchall()\n"
         "keys = [k for (k,) in db.execute('SELECT Cle1 FROM [NUV Reponse1] ORDER BY Cle1')]\n";
}

// "Select current level..." from the Tables menu: the levels as a tree, the
// current one selected; no entry refused; a double click changes the level,
// Cancel keeps it. The level recode's "..." offers only the ancestors of the
// source question's level.
TEST_F(RecodeDialogs, LevelChosenFromTheMenuAndForALevelRecode) {
  // The interviews, the times of day (a table loop) and the brands (a preliminary loop).
  CQuestionAna* price = m_app->FindQuestionByName("PRIXMARQUE");
  ASSERT_TRUE(price);
  ASSERT_EQ(m_app->GetNiveauCount(), 3);
  // With three levels, 0 being the interviews, the two loops are levels 1 and 2 and add up to 3:
  // brands at 1 put the times of day at 2. The assertion after this line must hold before
  // timeLevel is used, because a price found at level 0 would give 3, outside the list.
  const int brandLevel = m_app->GetQuestionLevelIndex(*price), timeLevel = 3 - brandLevel;
  ASSERT_TRUE(brandLevel == 1 || brandLevel == 2);
  const std::string interviews = m_app->GetNiveau(0).GetDisplayCaption();
  const std::string brands = m_app->GetNiveau(brandLevel).GetDisplayCaption();
  const std::string times = m_app->GetNiveau(timeLevel).GetDisplayCaption();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CSelectLevelDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Select level");
        wxTreeCtrl& tree = *dialog.Tree();
        EXPECT_EQ(user.Focus(), &tree);
        // The interviews must be the one top entry. The two loops are checked below as its
        // children, so the tree shows which level contains which instead of a flat list.
        EXPECT_EQ(test::TopTexts(tree), std::vector<std::string>{interviews});
        const wxTreeItemId top = test::FindEntry(tree, interviews), loop = test::FindEntry(tree, brands),
                           table = test::FindEntry(tree, times);
        ASSERT_TRUE(top.IsOk() && loop.IsOk() && table.IsOk());
        EXPECT_EQ(tree.GetItemParent(loop), top);
        EXPECT_EQ(tree.GetItemParent(table), top);
        EXPECT_TRUE(tree.IsExpanded(top));
        EXPECT_EQ(tree.GetSelection(), top);
        // The picture of each entry is its kind of loop.
        EXPECT_EQ(tree.GetItemImage(top), 0);
        EXPECT_EQ(tree.GetItemImage(table), 0);
        EXPECT_EQ(tree.GetItemImage(loop), 2);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-select-level-dialog.png");
        // The dialog opens with a level selected, so the selection has to be removed to reach the
        // refusal. The dialog must then still be open for the double click.
        tree.Unselect();
        nuvtest::Prompter().AnswerMessage(IDOK, "You have to select a question");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown());
        // The double click both chooses the level and closes the dialog, without OK. WaitClosed
        // would fail if it only moved the selection.
        test::DoubleClickLevel(user, brands);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectLevelDlg::IDD);
  EXPECT_TRUE(FromMenu(32887));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(m_app->m_currentLevel, brandLevel);
  // Reopened on the new level; Escape keeps it.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        wxTreeCtrl& tree = *static_cast<CSelectLevelDlg&>(user.Dialog()).Tree();
        EXPECT_EQ(tree.GetItemText(tree.GetSelection()).utf8_string(), brands);
        // The selection is moved before Escape on purpose. Had nothing been changed, a dialog that
        // wrongly applied its selection on Escape would still leave the level as it was and go
        // unnoticed.
        user.Key(WXK_UP);
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectLevelDlg::IDD);
  EXPECT_TRUE(FromMenu(32887));
  EXPECT_EQ(m_app->m_currentLevel, brandLevel);
  // Sets the current level back to the interviews before the level recode is tried, so the second
  // half of the test does not inherit the brands as its level.
  test::AnswerLevel(interviews);
  EXPECT_TRUE(FromMenu(32887));
  EXPECT_EQ(m_app->m_currentLevel, 0);

  // PRIXMARQUE of the brands: its own level and the times of day are refused, the interviews taken.
  ASSERT_TRUE(SelectInTree(price));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CLevelRecodeDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetDlgItemText(CLevelRecodeDlg::IDC_TARGET_LEVEL), interviews);
        ASSERT_TRUE(dialog.GetDlgItem(CLevelRecodeDlg::IDC_CHOOSE_LEVEL)->IsEnabled());
        // Cancel in the level dialog keeps the target.
        nuvtest::Prompter().AnswerDialog(
            [](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser select(inner);
              ASSERT_TRUE(select.Ready());
              select.Click(IDCANCEL);
              EXPECT_TRUE(select.WaitClosed());
            },
            CSelectLevelDlg::IDD);
        user.Click(CLevelRecodeDlg::IDC_CHOOSE_LEVEL);
        // Only an ancestor of the source question's level can be a target. The brands are
        // PRIXMARQUE's own level and the times of day are their sibling under the interviews, so
        // both must be refused for different reasons. The target still reads 0 afterwards.
        for (const std::string& refused : {brands, times}) {
          test::AnswerLevel(interviews, refused, "You have to select a parent level");
          user.Click(CLevelRecodeDlg::IDC_CHOOSE_LEVEL);
        }
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(dialog.GetDlgItemText(CLevelRecodeDlg::IDC_TARGET_LEVEL), interviews);
        EXPECT_EQ(dialog.Recode().m_targetLevel, 0);
        dialog.SetDlgItemText(CLevelRecodeDlg::IDC_CAPTION, "Highest price");
        // The method buttons have consecutive ids, so the offset from IDC_METHOD is the method's
        // number.
        user.Click(CLevelRecodeDlg::IDC_METHOD + 2);  // "Maximum"
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CLevelRecodeNumericDlg::IDD);
  EXPECT_TRUE(FromMenu(32889));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* highest = Recoded("Highest price");
  ASSERT_TRUE(highest);
  // The recoded question must have moved up to level 0. Its source stays at the brands' level, so
  // the new question can be tabulated with interview questions.
  EXPECT_EQ(m_app->GetQuestionLevelIndex(*highest), 0);
}

// "From entry general information": "Completed" (an empty field counts as
// not completed) and "Language" (one category per language, in order of
// first appearance) counted as Python reads the interview table; after 200
// more interviews, "Recalculate all variables" gives the same again.
TEST_F(RecodeDialogs, EntryInformationVariablesCountedAndRecalculated) {
  // Some interviews have no completion recorded.
  Python("db.execute('UPDATE [NUV Reponse1] SET Completed = NULL WHERE Cle1 % 7 = 0')\ndb.commit()");
  // Makes one entry-information variable through the dialog and returns it, or null when it is
  // missing. Expectations inside are not fatal because the lambda returns a value; the caller
  // asserts both results before using them.
  auto create = [&](const std::string& caption, int code) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
          dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, caption);
          user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayEntryInfo]);
          CCalEntryInfoPage& page = *dialog.EntryInfoPage();
          ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
          // The kinds of information are buttons with consecutive ids, so the code doubles as the
          // offset from IDC_INFO.
          user.Click(*page.GetDlgItem(CCalEntryInfoPage::IDC_INFO + code));
          if (code == kEntryLanguage) Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-entry-info-page.png");
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCreateVariableDlg::IDD);
    EXPECT_TRUE(FromMenu(32822));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    CQuestionAna* q = m_app->FindQuestionByName(caption);
    EXPECT_TRUE(q && q->GetQuestionCalculee() && q->GetQuestionCalculee()->m_kind == 12);
    return q;
  };
  CQuestionAna* completed = create("Completed interview", kEntryCompleted);
  CQuestionAna* language = create("Interview language", kEntryLanguage);
  ASSERT_TRUE(completed && language);
  // The definition keeps the chosen information as text in its expression. This is what a
  // recalculation has to go by, since the dialog is long closed then.
  EXPECT_EQ(completed->GetQuestionCalculee()->m_expression, "7");
  // Reads the expected counts anew on each call, so the same check serves before and after the
  // added interviews. Python's truth test puts NULL and 0 together under "No". The languages are
  // listed in order of first appearance by key, which must be the order of the variable's
  // categories.
  auto expect = [&](const char* when) {
    // Yes, then No; the languages by first appearance in key order.
    const std::vector<double> done =
        Python("rows = [c for (c,) in db.execute('SELECT Completed FROM [NUV Reponse1] ORDER BY Cle1')]\n"
               "print(sum(1 for c in rows if c), sum(1 for c in rows if not c))");
    EXPECT_EQ(FlatCount(*completed), done) << when;
    const std::vector<double> languages =
        Python("order, counts = [], {}\n"
               "for (l,) in db.execute('SELECT LanguageId FROM [NUV Reponse1] ORDER BY Cle1'):\n"
               "    if l is None: continue\n"
               "    if l not in counts: order.append(l)\n"
               "    counts[l] = counts.get(l, 0) + 1\n"
               "print(*[counts[l] for l in order])");
    EXPECT_EQ(languages.size(), 2u) << when;  // French and English
    EXPECT_EQ(FlatCount(*language), languages) << when;
  };
  expect("created");
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1001)) << more.error;
  // This empties the field in old interviews as well as new ones. Key 10, for example, is not
  // touched by the earlier rule (10 % 7 = 3) but is emptied now. The recalculation therefore has
  // to read the old interviews again; only appending the new ones would give wrong counts.
  Python("db.execute('UPDATE [NUV Reponse1] SET Completed = NULL WHERE Cle1 % 5 = 0')\ndb.commit()");
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  expect("recalculated");
}

// Covers three ways of bringing loop answers up to the interviews: a numeric average, a numeric
// recode without a method, and a closed question that keeps all answers. The assertion on the
// level guards the premise, since a question already at level 0 would have nothing to carry up.
TEST_F(RecodeDialogs, LoopAnswersCarriedUpToTheInterviews) {
  CQuestionAna* price = m_app->FindQuestionByName("PRIXMARQUE");
  CQuestionAna* satisfaction = m_app->FindQuestionByName("SATIS");
  ASSERT_TRUE(price && satisfaction);
  ASSERT_NE(m_app->GetQuestionLevelIndex(*price), 0);

  // PRIXMARQUE as the average of each interview's brands.
  ASSERT_TRUE(SelectInTree(price));
  ASSERT_NO_FATAL_FAILURE(ExpectInPopup(32889));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CLevelRecodeDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Recode question into other level");
        EXPECT_EQ(dialog.GetDlgItemText(CLevelRecodeDlg::IDC_SOURCE), "PRIXMARQUE");
        EXPECT_EQ(dialog.Method(), -1);  // no method preset
        nuvtest::Prompter().AnswerMessage(IDOK, "input a caption");
        user.Click(IDOK);
        dialog.SetDlgItemText(CLevelRecodeDlg::IDC_CAPTION, "Average price");
        // Offset 4 is the average. The same number comes back as the recode's subtype near the end
        // of the numeric part, which ties the button to what is stored.
        user.Click(CLevelRecodeDlg::IDC_METHOD + 4);  // "Average"
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-level-recode-dialog.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CLevelRecodeNumericDlg::IDD);
  EXPECT_TRUE(FromMenu(32889));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* average = Recoded("Average price");
  ASSERT_TRUE(average);
  EXPECT_EQ(m_app->GetQuestionLevelIndex(*average), 0);
  const std::vector<double> oracle = Python(LoopRows(*price) +
                                            "by = {}\n"
                                            "for k, v in rows:\n"
                                            "    if v is not None and v not in (-999999.99, -888888.88): by.setdefault(k, []).append(v)\n"
                                            "print(*[sum(by[k]) / len(by[k]) if k in by else -1 for k in keys])");
  // The values are read back through a response source at level 0 instead of from a table window,
  // so that each interview's average can be compared and not just a total.
  std::unique_ptr<CSourceReponses> reader = m_app->CreateResponseSource(true);
  CVecteur values;
  ASSERT_TRUE(reader && reader->ReadNumericAtLevel(*average, 0, values));
  ASSERT_EQ(static_cast<std::size_t>(values.GetSize()), oracle.size());
  int answered = 0;
  for (std::size_t i = 0; i < oracle.size(); ++i) {
    // The script prints -1 for an interview without any price, and those are passed over. An
    // interview with prices 3 and 4 must hold 3.5. Both sides list the interviews by key, so index
    // i means the same interview.
    if (oracle[i] < 0) continue;
    ++answered;
    EXPECT_NEAR(values.GetAt(static_cast<std::int32_t>(i)), oracle[i], 1e-9) << i;
  }
  // Guards against a loop that compared next to nothing: if the query matched no records, every
  // interview would be passed over and the comparison would succeed without testing anything.
  EXPECT_GT(answered, 100);

  // A numeric recode confirmed without a method keeps method -1.
  ASSERT_TRUE(SelectInTree(price));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Dialog().SetDlgItemText(CLevelRecodeDlg::IDC_CAPTION, "No method");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CLevelRecodeNumericDlg::IDD);
  EXPECT_TRUE(FromMenu(32889));
  ASSERT_TRUE(Recoded("No method"));
  // The numeric dialog accepts OK without a method, unlike a missing caption, and stores -1. Code
  // that reads the subtype must therefore expect -1 next to the real method numbers.
  EXPECT_EQ(Recoded("No method")->GetRecodage()->GetSubType(), -1);
  EXPECT_EQ(average->GetRecodage()->GetSubType(), 4);

  // SATIS with all the answers of the interview's brands.
  ASSERT_TRUE(SelectInTree(satisfaction));
  ASSERT_NO_FATAL_FAILURE(ExpectInPopup(32888));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CLevelRecodeDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Method(), 0);  // "Add all answers" preset
        dialog.SetDlgItemText(CLevelRecodeDlg::IDC_CAPTION, "All satisfactions");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CLevelRecodeClosedDlg::IDD);
  EXPECT_TRUE(FromMenu(32888));
  CQuestionAna* all = Recoded("All satisfactions");
  ASSERT_TRUE(all);
  std::string codes;
  // Collects the positive codes in response order, the same choice FlatCount makes, so that the
  // oracle has one count per element of the vector it is compared with.
  for (int k = 0; k < all->GetNbreModalite(); ++k)
    if (all->ResponseAt(k).GetCode() > 0) codes += std::to_string(all->ResponseAt(k).GetCode()) + ",";
  // Every brand's answer counts, repeats included.
  const std::vector<double> mentions = Python(LoopRows(*satisfaction) + "print(*[sum(1 for k, v in rows if v == c) for c in [" +
                                              codes + "]])");
  EXPECT_EQ(FlatCount(*all), mentions);
}

}  // namespace

namespace {

// Selects the source responses of the given positions in dialog 188's right tree.
void SelectSources(CRegroupResponsesDlg& dialog, std::vector<int> positions) {
  // Positions are counted among the root's direct children. The old selection is cleared first
  // because SelectItem adds to it here; otherwise sources from an earlier step would be added to
  // the next total as well. Positions beyond the end select nothing.
  wxTreeCtrl& tree = *dialog.Sources();
  tree.UnselectAll();
  wxTreeItemIdValue cookie;
  int at = 0;
  for (wxTreeItemId id = tree.GetFirstChild(tree.GetRootItem(), cookie); id.IsOk();
       id = tree.GetNextChild(tree.GetRootItem(), cookie), ++at)
    if (std::find(positions.begin(), positions.end(), at) != positions.end()) tree.SelectItem(id, true);
}

// Builds seven rows in two levels by keys, buttons and selections, then checks them three times:
// as shown in the dialog, as counted, and as kept in the stored recode. The refusals on the way
// must leave the rows alone, since the final list is compared as a whole.
TEST_F(RecodeDialogs, FrequencyIntoSubTotalsWithANestedTotal) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(freq);
  std::vector<std::int32_t> codes;
  for (int k = 0; k < freq->GetNbreModalite(); ++k)
    if (freq->ResponseAt(k).GetCode() > 0) codes.push_back(freq->ResponseAt(k).GetCode());
  // Positions 0 to 3 are used as sources below, so fewer than four real responses would make the
  // test index past the codes.
  ASSERT_GE(codes.size(), 4u);
  ASSERT_TRUE(SelectInTree(freq));
  ASSERT_NO_FATAL_FAILURE(ExpectInPopup(32802));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupResponsesDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Regrouping");
        nuvtest::Prompter().AnswerMessage(IDOK, "No item selected");
        user.Click(IDOK);
        // Insert in the left tree makes "Total 1"; the first two responses go in.
        dialog.Groups()->SetFocus();
        // Keys go to the focused window, so the focus change has to be processed before Insert is
        // sent. Sent too early, the key would reach the control that had the focus before.
        nuvtest::PumpRounds(3);
        user.Key(WXK_INSERT);
        ASSERT_EQ(dialog.Rows().size(), 1u);
        EXPECT_EQ(dialog.Rows()[0].first, "Total 1");
        SelectSources(dialog, {0, 1});
        user.Click(CRegroupResponsesDlg::IDC_ADD);
        // UsedSources() is indexed by source position: the two responses just added are marked,
        // the third is not yet. These marks are what the later "already selected" question rests
        // on.
        EXPECT_EQ(dialog.UsedSources()[0], true);
        EXPECT_EQ(dialog.UsedSources()[2], false);
        // "Total 2" moved into "Total 1" with Alt+Right, the third response in it.
        user.Click(CRegroupResponsesDlg::IDC_NEW_TOTAL);
        dialog.Groups()->SetFocus();
        nuvtest::PumpRounds(3);
        // A new total starts at the top level. Alt+Right moves it under the total before it, and
        // the third response is then added to this nested total.
        user.Key(WXK_RIGHT, wxMOD_ALT);
        SelectSources(dialog, {2});
        user.Click(CRegroupResponsesDlg::IDC_ADD);
        // A response already used: No leaves everything as it was.
        const auto before = dialog.Rows();
        SelectSources(dialog, {0});
        nuvtest::Prompter().AnswerMessage(IDNO, "already selected");
        user.Click(CRegroupResponsesDlg::IDC_ADD);
        EXPECT_EQ(dialog.Rows(), before);
        // An empty third total is refused and selected.
        user.Click(CRegroupResponsesDlg::IDC_NEW_TOTAL);
        // The caret is put on row 0 so that its later position can only come from the refusal. The
        // rows are then Total 1, two responses, Total 2, one response, Total 3, which puts the
        // empty total at row 5.
        dialog.SetCaretRow(0);
        nuvtest::Prompter().AnswerMessage(IDOK, "no item assigned");
        user.Click(IDOK);
        EXPECT_EQ(dialog.CaretRow(), 5);
        // Follows directly on the refusal: row 5 is still the caret row, so the fourth response
        // goes into Total 3 and OK can pass.
        SelectSources(dialog, {3});
        user.Click(CRegroupResponsesDlg::IDC_ADD);
        const std::vector<std::pair<std::string, int>> rows = {
            {"Total 1", 0}, {freq->ResponseAt(0).GetCaption(), 1}, {freq->ResponseAt(1).GetCaption(), 1},
            {"Total 2", 1}, {freq->ResponseAt(2).GetCaption(), 2}, {"Total 3", 0},
            {freq->ResponseAt(3).GetCaption(), 1}};
        EXPECT_EQ(dialog.Rows(), rows);
        dialog.SetDlgItemText(CRegroupResponsesDlg::IDC_CAPTION, "Frequency groups");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-regrouping-dialog.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupResponsesDlg::IDD);
  EXPECT_TRUE(FromMenu(32802));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* groups = Recoded("Frequency groups");
  ASSERT_TRUE(groups);
  const std::string field = "[" + std::to_string(freq->GetCodeQuestion()) + ";1]";
  // Builds a Python expression that counts the interviews whose answer is among the codes at these
  // positions. Codes are joined with a trailing comma, which substr takes off again because SQL
  // does not allow one.
  auto in = [&](std::vector<std::size_t> positions) {
    std::string list;
    for (std::size_t p : positions) list += std::to_string(codes[p]) + ",";
    return "db.execute('SELECT COUNT(*) FROM [NUV Reponse1] WHERE " + field + " IN (" + list.substr(0, list.size() - 1) +
           ")').fetchone()[0]";
  };
  // The question's responses are the top totals; the nested one is kept in the recode.
  const std::vector<double> oracle = Python("print(" + in({0, 1, 2}) + ", " + in({3}) + ")");
  // Total 1 counts its own two responses and the one nested in Total 2, so positions 0, 1 and 2 go
  // together. Only top totals become responses, hence two counts and not three.
  EXPECT_EQ(FlatCount(*groups), oracle);
  const auto* recode = dynamic_cast<const CRecodageModalite*>(groups->GetRecodage());
  ASSERT_TRUE(recode);
  const GroupItems& items = recode->m_items;
  // The recode keeps all seven rows in display order with their levels, so the nesting survives
  // although the question does not show it. Item 3 is Total 2 at level 1, item 4 its response at
  // level 2. Without this, Modify could not rebuild the tree.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[3]->m_level, 1);
  EXPECT_EQ(items[4]->m_level, 2);
}

}  // namespace

namespace {

// A variable by script stored as the store stores one: fields, values, definition.
CQuestionAna* StoreScriptVariable(CAnalyseApp& app, const std::string& caption, const std::string& script,
                                  const std::vector<double>& values) {
  // The values come from the caller and are not computed from the script, so a test can store
  // wrong ones on purpose and see whether a recalculation replaces them. The order is fixed: the
  // fields are created first, because the table number they return must be in the definition
  // before the question is built, and the values need both.
  CQuestionCalculee v;
  v.m_code = app.NewId();
  v.m_caption = caption;
  v.m_kind = 3;
  v.m_expression = script;
  v.m_maxResponses = 1;
  CVariableStore store(app);
  SMessage error;
  int table = 0;
  EXPECT_TRUE(store.CreateFields(-v.m_code, 1, 5, table, error)) << error;
  v.m_responseTable = table;
  std::unique_ptr<CQuestionAna> question = v.BuildQuestion(app);
  EXPECT_TRUE(question);
  // The expectation above does not end the function, so a failed build needs its own exit before
  // the question is dereferenced.
  if (!question) return nullptr;
  EXPECT_TRUE(store.WriteNumeric(*question, values, error)) << error;
  EXPECT_TRUE(store.SaveDefinition(v, error)) << error;
  // The raw pointer is taken before ownership passes to the program; after the move, `question` is
  // null. The returned pointer stays usable as long as the program keeps the question.
  CQuestionAna* entry = question.get();
  app.AddCalculatedQuestion(std::move(question));
  return entry;
}

// One number per interview at level 0, in the order the reader delivers. A failed read gives an
// empty vector, so callers compare sizes before indexing.
std::vector<double> Values(CAnalyseApp& app, const CQuestionAna& q) {
  std::vector<double> out;
  std::unique_ptr<CSourceReponses> reader = app.CreateResponseSource(true);
  CVecteur values;
  if (reader && reader->ReadNumericAtLevel(q, 0, values))
    for (std::int32_t i = 0; i < values.GetSize(); ++i) out.push_back(values.GetAt(i));
  return out;
}

TEST_F(RecodeDialogs, RecalculationComputesScriptVariablesForNewInterviews) {
  CQuestionAna* budget = m_app->FindQuestionByName("BUDGET");
  CQuestionAna* cups = m_app->FindQuestionByName("TASSES");
  ASSERT_TRUE(budget && cups);
  const int n = m_app->GetInterviewCount();
  // The stored values are deliberately wrong: zeros for a ratio and 7 for the variable that will
  // be broken. After the recalculation the zeros must be gone and the 7s still there, which
  // separates "computed again" from "left alone".
  CQuestionAna* ratio = StoreScriptVariable(*m_app, "Budget per cup", "??BUDGET?? / ??TASSES??", std::vector<double>(static_cast<std::size_t>(n), 0.0));
  CQuestionAna* broken = StoreScriptVariable(*m_app, "Broken", "??BUDGET?? + 1", std::vector<double>(static_cast<std::size_t>(n), 7.0));
  ASSERT_TRUE(ratio && broken);
  // The broken one's source goes: its script no longer compiles.
  broken->GetQuestionCalculee()->m_expression = "??NOSUCH?? + 1";

  // 200 more interviews through the store, then Recalculate all variables.
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1001)) << more.error;
  // One message is queued, and it must name the broken variable. A second message, or one about
  // the healthy ratio, would find no matching answer.
  nuvtest::Prompter().AnswerMessage(IDOK, "Broken");
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The interviews were added to the file while the survey was open. The new count shows that the
  // command has read them in, which the size comparisons after it depend on.
  ASSERT_EQ(m_app->GetInterviewCount(), n + 200);

  const std::vector<double> oracle = BudgetPerCup(*budget, *cups);
  const std::vector<double> computed = Values(*m_app, *ratio);
  ASSERT_EQ(computed.size(), oracle.size());
  int compared = 0;
  for (std::size_t i = 0; i < oracle.size(); ++i)
    if (oracle[i] > -1e299) {
      EXPECT_NEAR(computed[i], oracle[i], 1e-9) << i;
      ++compared;
    }
  // More than 200 comparisons means that not only the 200 new interviews were checked, but old
  // ones too, whose stored zeros had to be replaced.
  EXPECT_GT(compared, 200);
  // The broken variable keeps its data: the old interviews' 7, nothing for the new.
  const std::vector<double> kept = Values(*m_app, *broken);
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(n + 200));
  // The two ends stand for the two groups: the first interview is old and keeps its 7, the last
  // one is new and must not have been given a 7.
  EXPECT_EQ(kept.front(), 7.0);
  EXPECT_NE(kept.back(), 7.0);
}

}  // namespace

namespace {

// "Create a variable..." by script: the values against Python's, a failed
// write keeping the dialog open and the study unchanged, Modify reopening it.
TEST_F(RecodeDialogs, CreateAVariableByScript) {
  CQuestionAna* budget = m_app->FindQuestionByName("BUDGET");
  CQuestionAna* cups = m_app->FindQuestionByName("TASSES");
  ASSERT_TRUE(budget && cups);
  // A first variable makes the definitions' table; the next write then fails.
  ASSERT_TRUE(StoreScriptVariable(*m_app, "First", "??TASSES?? + 1",
                                  std::vector<double>(static_cast<std::size_t>(m_app->GetInterviewCount()), 1.0)));
  // The trigger blocks new rows in the definitions' table, so the dialog can do all its checks and
  // fails only when the definition is written. SQLite needs the table to exist, which is why a
  // first variable was stored above.
  Python("db.execute('CREATE TRIGGER full BEFORE INSERT ON [STX Variable] BEGIN SELECT RAISE(ABORT, \"disk full\"); END')\n"
         "db.commit()");
  const int questions = m_app->GetQuestionCount();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Create a variable");
        EXPECT_EQ(dialog.Way(), -1);
        EXPECT_FALSE(dialog.GetDlgItem(CCreateVariableDlg::WayButtons()[8])->IsEnabled());  // "Numeric by multivariate calculus" has no page
        // "AGE" belongs to a question of the survey, so the first OK must be refused because of
        // the name. The script is already in place by then, which leaves the caption as the one
        // thing to correct.
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "AGE");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayScript]);
        EXPECT_EQ(dialog.Way(), CCreateVariableDlg::kWayScript);
        ASSERT_TRUE(dialog.ScriptPage() && dialog.ScriptPage()->IsShown());
        dialog.ScriptPage()->SetScript("??BUDGET?? / ??TASSES??");
        nuvtest::Prompter().AnswerMessage(IDOK, "already used");
        user.Click(IDOK);
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Budget per cup");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-create-variable-dialog.png");
        // No text is given here, so the test does not depend on how the writer words its message.
        // What counts is that the dialog stays open and the number of questions is unchanged.
        nuvtest::Prompter().AnswerMessage(IDOK);  // the writer's message
        user.Click(IDOK);
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown());
        EXPECT_EQ(m_app->GetQuestionCount(), questions);
        Python("db.execute('DROP TRIGGER full')\ndb.commit()");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* ratio = m_app->FindQuestionByName("Budget per cup");
  ASSERT_TRUE(ratio && ratio->GetQuestionCalculee());
  EXPECT_EQ(ratio->GetQuestionCalculee()->m_kind, 3);
  // Stored values against Python's ratio, interview by interview. Where Python has no value, the
  // interview is passed over, and the count of comparisons at the end makes sure that enough were
  // left.
  const std::vector<double> oracle = BudgetPerCup(*budget, *cups), computed = Values(*m_app, *ratio);
  ASSERT_EQ(computed.size(), oracle.size());
  int compared = 0;
  for (std::size_t i = 0; i < oracle.size(); ++i)
    if (oracle[i] > -1e299) {
      EXPECT_NEAR(computed[i], oracle[i], 1e-9) << i;
      ++compared;
    }
  EXPECT_GT(compared, 100);

  // Modify opens it on its script; keeping the caption passes the check.
  ASSERT_TRUE(SelectInTree(ratio));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Way(), CCreateVariableDlg::kWayScript);
        EXPECT_EQ(dialog.ScriptPage()->GetScript(), "??BUDGET?? / ??TASSES??");
        // The script is replaced but the caption is left alone, so OK meets a name that exists
        // already: the variable's own. It must be let through, otherwise a variable could not be
        // modified without being renamed.
        dialog.ScriptPage()->SetScript("??BUDGET?? * 2");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32803));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The variable is looked up again by name after Modify instead of reusing the old pointer, so
  // the test holds whether the dialog changes the question or replaces it.
  ratio = m_app->FindQuestionByName("Budget per cup");
  ASSERT_TRUE(ratio);
  EXPECT_EQ(ratio->GetQuestionCalculee()->m_expression, "??BUDGET?? * 2");
  const std::vector<double> doubled = Values(*m_app, *ratio);
  const std::vector<double> budgets = Python(
      "def column(field):\n"
      "    for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'NUV Reponse%'\"):\n"
      "        if field in [c[1] for c in db.execute('PRAGMA table_info([%s])' % t)]:\n"
      "            return dict(db.execute('SELECT Cle1, [%s] FROM [%s]' % (field, t)).fetchall())\n"
      "budget = column('" + std::to_string(budget->GetCodeQuestion()) + ";1')\n"
      "for (k,) in db.execute('SELECT Cle1 FROM [NUV Reponse1] ORDER BY Cle1'):\n"
      "    b = budget.get(k)\n"
      "    print(2 * b if b is not None and b > -888888 else -1e300)");
  ASSERT_EQ(doubled.size(), budgets.size());
  // A missing budget is marked with -1e300 and skipped. The rest must be exactly twice the budget,
  // which shows that the new script's results replaced the old ratio in the file.
  for (std::size_t i = 0; i < budgets.size(); ++i)
    if (budgets[i] > -1e299) EXPECT_NEAR(doubled[i], budgets[i], 1e-9) << i;
}

}  // namespace

namespace {

// Binary mode writes the bytes as given, so the tabs and the mix of line endings in the fixture
// texts reach the file unchanged. The assertion is fatal only within this function, hence the
// ASSERT_NO_FATAL_FAILURE around the calls.
void WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// The postcode classification on COMMENTAIRE holding postcodes: each class
// counted against Python's own reading of the fixture files.
TEST_F(RecodeDialogs, PostcodeClassesCountedAsPythonClassifies) {
  CQuestionAna* open = m_app->FindQuestionByName("COMMENTAIRE");
  ASSERT_TRUE(open && open->EstOuverte());
  const std::string labels = m_dir.File("category.txt"), postcodes = m_dir.File("postcodes.txt");
  // The label file mixes easy and awkward lines: one ends in CR LF, and one has no tab and must
  // not become a class. Three classes remain, and their order is the order of the counts.
  ASSERT_NO_FATAL_FAILURE(WriteText(labels, "A\tAffluent achievers\nB\tRising prosperity\r\nheader line\nC\tComfortable communities\n"));
  // Postcodes are in padded form: the area in two columns, the district right-aligned in two, a
  // space, then the rest. The lines also try a lower-case class letter, a line without a third
  // field, and a letter "Z" that no label has, whose postcode must be counted nowhere.
  ASSERT_NO_FATAL_FAILURE(WriteText(postcodes, "SW19 2AB\ta\t1\nM  1 1AE\tB\t2\nW 1A 0AX\tC\t3\nEC1A 1BB\tA\nB 33 8TH\tZ\t1\n"));
  ASSERT_TRUE(platform::profile::WriteProfileString("Postcodes", "PostcodePath", postcodes));
  ASSERT_TRUE(platform::profile::WriteProfileString("Postcodes", "LabelPath1", labels));
  // The types, shown first; no file of groups.
  ASSERT_NO_FATAL_FAILURE(WriteText(m_dir.File("type.txt"), "1\tOne\n2\tTwo\n"));
  // Three label files serve the three levels of the page. The second path names a file that is not
  // created, so choosing that level has to report an error.
  ASSERT_TRUE(platform::profile::WriteProfileString("Postcodes", "LabelPath3", m_dir.File("type.txt")));
  ASSERT_TRUE(platform::profile::WriteProfileString("Postcodes", "LabelPath2", m_dir.File("none.txt")));
  // Postcode answers written into the survey, some of them no postcode.
  const std::string field = std::to_string(open->GetCodeQuestion()) + ";1";
  // Python source shared by the two scripts below: it finds the response table that has the field
  // of the open question and leaves its name in `table`.
  const std::string find =
      "table = next(t for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE "
      "'NUV Reponse%'\") if '" + field + "' in [c[1] for c in db.execute('PRAGMA table_info([%s])' % t)])\n";
  // The eight answers repeat over the records. With 500 records the first four occur 63 times and
  // the others 62 times, so the first class gets 63 + 63 + 62 = 188 and the other two 63 each. The
  // keys are fetched as a list first, because the loop updates the table it reads.
  Python(find +
         "answers = ['SW19 2AB', ' m1 1ae ', 'W1A 0AX', 'ec1a1bb', 'no idea', 'B33 8TH', 'E1 6AN', 'sw192ab']\n"
         "for i, (k,) in enumerate(db.execute('SELECT Cle1 FROM [%s]' % table).fetchall()):\n"
         "    db.execute('UPDATE [%s] SET [" + field + "] = ? WHERE Cle1 = ?' % table, (answers[i % len(answers)], k))\n"
         "db.commit()");
  // The oracle brings an answer into the file's padded form: it keeps letters and digits, in
  // capitals, then splits them by pattern. " x1 2yz " becomes X, no second letter, 1 and 2YZ, and
  // so the key "X  1 2YZ". Text that does not fit the pattern gives None, which no class has.
  const std::vector<double> oracle = Python(
      find + "import re\n"
      "def key(a):\n"
      "    s = ''.join(c for c in (a or '').upper() if c.isascii() and c.isalnum())\n"
      "    m = re.fullmatch(r'([A-Z])([A-Z]?)([0-9]{1,2}|[0-9][A-Z])([0-9][A-Z]{2})', s)\n"
      "    return m and m.group(1) + (m.group(2) or ' ') + m.group(3).rjust(2) + ' ' + m.group(4)\n"
      "shorts = [l.split('\\t')[0] for l in open('" + labels + "').read().splitlines() if len(l.split('\\t')) == 2]\n"
      "classes = {}\n"
      "for line in open('" + postcodes + "').read().splitlines():\n"
      "    f = line.split('\\t')\n"
      "    if len(f) >= 2: classes[f[0]] = next((i for i, s in enumerate(shorts) if s.upper() == f[1].upper()), None)\n"
      "counts = [0] * len(shorts)\n"
      "for (a,) in db.execute('SELECT [" + field + "] FROM [%s]' % table):\n"
      "    c = classes.get(key(a))\n"
      "    if c is not None: counts[c] += 1\n"
      "print(*counts)");
  ASSERT_EQ(oracle.size(), 3u);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        const int button = CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayPostcode];
        ASSERT_TRUE(dialog.GetDlgItem(button)->IsShown() && dialog.GetDlgItem(button)->IsEnabled());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Postcode classes");
        user.Click(button);
        CCalPostcodePage& page = *dialog.PostcodePage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        // No question yet: refused; then COMMENTAIRE chosen through "...".
        nuvtest::Prompter().AnswerMessage(IDOK, "select a question");
        user.Click(IDOK);
        // The page starts on the types, whose file has two labels. The count of labels tells below
        // which file is loaded.
        EXPECT_EQ(page.Labels().shorts.size(), 2u);  // "Type" at first
        nuvtest::Prompter().AnswerMessage(IDOK, "Cannot open captions file");  // no file of groups
        user.Click(*page.GetDlgItem(CCalPostcodePage::IDC_LEVEL + 1));
        // When the label file cannot be opened the list is emptied, so the labels of the level
        // chosen before cannot be stored under the new one.
        EXPECT_TRUE(page.Labels().shorts.empty());
        user.Click(*page.GetDlgItem(CCalPostcodePage::IDC_LEVEL));  // Category
        EXPECT_EQ(page.Labels().shorts.size(), 3u);
        AnswerQuestionChoice(open->GetDisplayCaption());
        user.Click(*page.GetDlgItem(CCalPostcodePage::IDC_CHOOSE));
        // The page shows the question's name, though it was picked by its display caption in the
        // tree.
        EXPECT_EQ(page.GetDlgItemText(CCalPostcodePage::IDC_QUESTION), "COMMENTAIRE");
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-postcode-page.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* classes = m_app->FindQuestionByName("Postcode classes");
  ASSERT_TRUE(classes);
  // The captions are stored in label-file order, each ended by "|", the last one included. The
  // line without a tab has left no empty entry between them.
  EXPECT_EQ(classes->GetQuestionCalculee()->m_themes, "Affluent achievers|Rising prosperity|Comfortable communities|");
  EXPECT_EQ(classes->GetQuestionCalculee()->m_expression, "-1");
  EXPECT_EQ(FlatCount(*classes), oracle);
  // Modify and OK rewrite the same variable: no second question of that name.
  const int questions = m_app->GetQuestionCount();
  ASSERT_TRUE(SelectInTree(classes));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(static_cast<CCreateVariableDlg&>(user.Dialog()).Way(), CCreateVariableDlg::kWayPostcode);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32803));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Modify with nothing changed must neither add a question nor alter the counts; the count taken
  // before it is the reference.
  EXPECT_EQ(m_app->GetQuestionCount(), questions);
  EXPECT_EQ(FlatCount(*classes), oracle);
  platform::profile::WriteProfileString("Postcodes", "PostcodePath", "");
}

}  // namespace

namespace {

// Per group of cells (codes of the two questions), the interviews whose two
// answers form one of them, from the response tables.
std::string CrossCounts(const CQuestionAna& a, const CQuestionAna& b, const CQuestionAna& variable) {
  // Turns the variable's stored groups into a Python list of lists of code pairs. The definition
  // holds positions, while the tables hold codes, so each cell is translated through the response
  // at its position. The grouping is thus the variable's own, and Python checks the counting.
  std::string groups = "[";
  const CQuestionCalculee& d = *variable.GetQuestionCalculee();
  for (const SCrossingGroup& g : ReadCrossingTexts(d.m_themes, d.m_expression, a.GetNbreModalite(), b.GetNbreModalite())) {
    groups += "[";
    for (const auto& [i, j] : g.cells)
      groups += "(" + std::to_string(a.ResponseAt(i).GetCode()) + "," + std::to_string(b.ResponseAt(j).GetCode()) + "),";
    groups += "],";
  }
  return "rows = db.execute('SELECT [" + std::to_string(a.GetCodeQuestion()) + ";1], [" +
         std::to_string(b.GetCodeQuestion()) + ";1] FROM [NUV Reponse1]').fetchall()\n"
         "print(*[sum(1 for r in rows if tuple(r) in g) for g in " + groups + "]])";
}

// "By crossing two questions": SEXE x REGION with the don't-knows grouped,
// refusals on the way, the counts against Python's, and Modify reopening it.
TEST_F(RecodeDialogs, CreateAVariableByCrossingTwoQuestions) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* region = m_app->FindQuestionByName("REGION");
  ASSERT_TRUE(sex && region);
  // The page names a group by joining the two response captions with " x ". The first response of
  // each question must give the first group, and this name then serves to follow that group as it
  // moves.
  const std::string firstGroup = sex->ResponseAt(0).GetCaption() + " x " + region->ResponseAt(0).GetCaption();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Sex by region");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayCrossing]);
        CCalCrossingPage& page = *dialog.CrossingPage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        nuvtest::Prompter().AnswerMessage(IDOK, "two closed questions");
        user.Click(IDOK);
        AnswerQuestionChoice(sex->GetDisplayCaption());
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_CHOOSE_FIRST));
        EXPECT_EQ(page.GetDlgItemText(CCalCrossingPage::IDC_FIRST), "SEXE");
        AnswerQuestionChoice(region->GetDisplayCaption());
        // Two answers are waiting at this point: the question choice and then the message.
        // Choosing the second question completes the pair, which is when the page asks about the
        // don't-knows and builds its groups.
        nuvtest::Prompter().AnswerMessage(IDYES, "group 'Don't Know'");
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_CHOOSE_SECOND));
        ASSERT_FALSE(page.Groups().empty());
        EXPECT_EQ(page.Groups()[0].caption, firstGroup);
        // Alt+Down on the first group moves it below the second; Alt+Up brings it back.
        wxTreeCtrl& tree = *page.Tree();
        wxTreeItemIdValue c;
        tree.SelectItem(tree.GetFirstChild(tree.GetRootItem(), c));
        tree.SetFocus();
        nuvtest::PumpRounds(3);
        // Keys go to whatever has the focus, so the test stops here if the tree has not got it.
        // Otherwise Alt+Down would act elsewhere and the failure would look like a fault of the
        // move.
        ASSERT_EQ(user.Focus(), &tree);
        user.Key(WXK_DOWN, wxMOD_ALT);
        EXPECT_EQ(page.Groups()[1].caption, firstGroup);
        // The move down uses the key and the move back uses the page's button, so both ways are
        // covered and the order ends as it began.
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_UP));
        EXPECT_EQ(page.Groups()[0].caption, firstGroup);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-crossing-page.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* crossed = m_app->FindQuestionByName("Sex by region");
  ASSERT_TRUE(crossed && crossed->GetQuestionCalculee());
  EXPECT_EQ(crossed->GetQuestionCalculee()->m_kind, 1);
  const std::vector<double> oracle = Python(CrossCounts(*sex, *region, *crossed));
  ASSERT_EQ(oracle.size(), static_cast<std::size_t>(crossed->GetNbreModalite()));
  double total = 0;
  for (double n : oracle) total += n;
  // The groups must cover each interview once. A pair of answers missing from the groups would
  // lower the sum, and a pair in two groups would raise it.
  EXPECT_EQ(total, m_app->GetInterviewCount());  // every interview in one group
  EXPECT_EQ(FlatCount(*crossed), oracle);

  // Modify: the groups come back; a deleted group changes the counts.
  ASSERT_TRUE(SelectInTree(crossed));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Way(), CCreateVariableDlg::kWayCrossing);
        CCalCrossingPage& page = *dialog.CrossingPage();
        EXPECT_EQ(page.Groups().size(), oracle.size());
        wxTreeCtrl& tree = *page.Tree();
        wxTreeItemIdValue c;
        tree.SelectItem(tree.GetFirstChild(tree.GetRootItem(), c));
        // Deletes the first group, so the expected counts are the old ones without their first
        // element. The interviews of the deleted group then belong to no response, which is why
        // the recalculated total is compared with `total - oracle[0]` further down.
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_DELETE));
        EXPECT_EQ(page.Groups().size(), oracle.size() - 1);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32803));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  crossed = m_app->FindQuestionByName("Sex by region");
  ASSERT_TRUE(crossed);
  EXPECT_EQ(crossed->GetNbreModalite(), static_cast<int>(oracle.size()) - 1);
  EXPECT_EQ(FlatCount(*crossed), std::vector<double>(oracle.begin() + 1, oracle.end()));

  // Outils > Inversion with the crossing's data file refused (a folder in its
  // place): the run goes to its end, asks that the variables be recalculated,
  // writes its stamp, and the crossing is counted from the survey's tables.
  const std::string folder = datafolder::GetDataFolder(m_survey);
  const std::string blocked = datafolder::GetDataFileName(folder, *crossed);
  // The data file is removed and a folder put in its place. The subfolder keeps that folder from
  // being empty, so it cannot be replaced by a plain file or removed by a simple delete.
  platform::files::RemoveFile(blocked);
  ASSERT_TRUE(platform::files::CreateFolders(blocked + "/inside"));
  bool succeeded = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dlg = dynamic_cast<CInvertDlg&>(user.Dialog());
        ASSERT_TRUE(dlg.Timers());
        // The dialog starts its work from a timer. Firing it by hand makes the run begin at a
        // known moment, after the test has taken hold of the dialog.
        dlg.Timers()->Fire(CInvertDlg::kStartTimer);
        EXPECT_TRUE(user.WaitClosed());
        succeeded = dlg.Succeeded();
      },
      CInvertDlg::IDD);
  nuvtest::Prompter().AnswerMessage(IDOK, "recalculate all variables");
  EXPECT_TRUE(FromMenu(CMainFrame::kInvert));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(platform::files::FileExists(datafolder::StampPath(folder)));
  // Drops what the program holds of this question's data, so that the count after it has to be
  // read again and cannot come from before the inversion.
  m_app->InvalidateQuestionData(crossed);
  EXPECT_EQ(FlatCount(*crossed), std::vector<double>(oracle.begin() + 1, oracle.end()));
  std::filesystem::remove_all(blocked);  // the recalculation below writes its file again

  // A crossing whose only cell is out of range no longer holds.
  const int n = m_app->GetInterviewCount();
  CQuestionCalculee v;
  v.m_caption = "Broken crossing";
  v.m_kind = 1;
  v.m_themes = "Everyone|";
  v.m_expression = "99;99@|";
  v.m_maxResponses = 1;
  v.m_question1 = sex;
  v.m_question2 = region;
  v.m_code = m_app->NewId();
  CVariableStore store(*m_app);
  SMessage error;
  std::unique_ptr<CQuestionAna> made =
      GenerateVariable(*m_app, store, v, std::vector<std::int16_t>(static_cast<std::size_t>(n), 0), {}, error);
  ASSERT_TRUE(made) << error;
  CQuestionAna* broken = made.get();
  m_app->AddCalculatedQuestion(std::move(made));
  ASSERT_EQ(FlatCount(*broken), std::vector<double>{static_cast<double>(n)});

  // 200 more interviews, then Recalculate all variables: the crossing counts
  // them as Python does; the broken one is named and keeps its data.
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1002)) << more.error;
  nuvtest::Prompter().AnswerMessage(IDOK, "Broken crossing");
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(m_app->GetInterviewCount(), n + 200);
  crossed = m_app->FindQuestionByName("Sex by region");
  ASSERT_TRUE(crossed);
  const std::vector<double> recounted = Python(CrossCounts(*sex, *region, *crossed));
  double all = 0;
  for (double k : recounted) all += k;
  // Without the deleted group the old sum was `total - oracle[0]`. A larger sum shows that
  // interviews were added; comparing with `total` would be wrong, since the deleted group's
  // interviews are no longer counted.
  EXPECT_GT(all, total - oracle[0]);  // the new interviews counted too
  EXPECT_EQ(FlatCount(*crossed), recounted);
  // Still `n` and not `n + 200`: the broken crossing keeps the data of the old interviews and
  // takes in nothing for the new ones.
  EXPECT_EQ(FlatCount(*broken), std::vector<double>{static_cast<double>(n)});

  EXPECT_EQ(FlatCount(*crossed), recounted);
}

}  // namespace

namespace {

// "By superposing questions": IMG1 to IMG8 on one list of items, each
// interview counted once per item, against Python; adding IMG1 again stops.
TEST_F(RecodeDialogs, CreateAVariableBySuperposingTheImageQuestions) {
  std::vector<CQuestionAna*> images;
  // The eight questions are gathered in order of their number. The page must later list them in
  // this same order, as its list is compared with this vector.
  for (int k = 1; k <= 8; ++k) images.push_back(m_app->FindQuestionByName("IMG" + std::to_string(k)));
  for (CQuestionAna* q : images) ASSERT_TRUE(q);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Images");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWaySuperpose]);
        CCalSuperposePage& page = *dialog.SuperposePage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        nuvtest::Prompter().AnswerMessage(IDOK, "No item defined");
        user.Click(IDOK);
        // Only the first and the last caption are given, so the choice selects the range between
        // them and all eight questions are added with one click.
        AnswerQuestionChoice({images.front()->GetDisplayCaption(), images.back()->GetDisplayCaption()});
        user.Click(*page.GetDlgItem(CCalSuperposePage::IDC_ADD));
        ASSERT_EQ(page.Questions(), images);
        // The questions share one response list, so superposing them gives as many items as IMG1
        // has responses, not eight times as many.
        EXPECT_EQ(page.Items().size(), static_cast<std::size_t>(images[0]->GetNbreModalite()));
        // Adds a question that is already in the list. The page must say so and keep eight
        // questions, otherwise IMG1 would be part of the variable twice.
        AnswerQuestionChoice(images.front()->GetDisplayCaption());
        nuvtest::Prompter().AnswerMessage(IDOK, "already exists");
        user.Click(*page.GetDlgItem(CCalSuperposePage::IDC_ADD));
        EXPECT_EQ(page.Questions().size(), 8u);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-superpose-page.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* superposed = m_app->FindQuestionByName("Images");
  ASSERT_TRUE(superposed && superposed->GetQuestionCalculee());
  EXPECT_EQ(superposed->GetQuestionCalculee()->m_kind, 6);
  // Python: per item (a response position), the interviews answering it to any image.
  std::string fields = "[", codes = "[";
  // Builds two Python lists side by side: the field of each question, and its response codes by
  // position. Codes may differ between questions, so an item is found in each by its position and
  // not by one common code.
  for (CQuestionAna* q : images) {
    fields += "'" + std::to_string(q->GetCodeQuestion()) + ";1',";
    codes += "[";
    for (int p = 0; p < q->GetNbreModalite(); ++p) codes += std::to_string(q->ResponseAt(p).GetCode()) + ",";
    codes += "],";
  }
  std::string positions = "[";
  for (const SSuperposeItem& item : ReadSuperposeItems(superposed->GetQuestionCalculee()->m_themes))
    positions += std::to_string(item.position) + ",";
  // Item positions count from 1, hence `p - 1` in the script. any() makes an interview count once
  // per item: one that gives the third response to both IMG1 and IMG5 adds 1 to that item, not 2.
  // The text is kept so that the same script can run again after the new interviews.
  const std::string count =
      "def column(field):\n"
      "    for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'NUV Reponse%'\"):\n"
      "        if field in [c[1] for c in db.execute('PRAGMA table_info([%s])' % t)]:\n"
      "            return dict(db.execute('SELECT Cle1, [%s] FROM [%s]' % (field, t)).fetchall())\n"
      "cols = [column(f) for f in " + fields + "]]\n"
      "keys = [k for (k,) in db.execute('SELECT Cle1 FROM [NUV Reponse1]')]\n"
      "codes = " + codes + "]\n"
      "print(*[sum(1 for k in keys if any(cols[q].get(k) == codes[q][p - 1] for q in range(len(codes)))) for p in " +
      positions + "]])";
  const std::vector<double> oracle = Python(count);
  ASSERT_EQ(oracle.size(), static_cast<std::size_t>(superposed->GetNbreModalite()));
  EXPECT_EQ(FlatCount(*superposed), oracle);

  // 100 more interviews and Recalculate all variables: the same again.
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 100, more, 1003)) << more.error;
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  superposed = m_app->FindQuestionByName("Images");
  ASSERT_TRUE(superposed);
  const std::vector<double> again = Python(count);
  // Makes sure that the new interviews changed the expected numbers. If they had not, a
  // recalculation that did nothing would pass the comparison after it.
  EXPECT_NE(again, oracle);  // the new interviews counted
  EXPECT_EQ(FlatCount(*superposed), again);
}

}  // namespace

namespace {

// The sample's weighting as the analyst types it in Options > Pondération:
// SEXE 48/52 and "Age in four classes" 25/25/20/30, once in percents and
// once in counts. Both give the same weights, which equal R's survey::rake on
// the answers Python reads from the response tables, and so does the flat
// count of FREQ weighted by it, to the 4 decimals its presentation shows,
// "Accuracy" being left at its default.
TEST_F(RecodeDialogs, SampleWeightingTypedInPercentsRakesAsRSurveyDoes) {
  // Being static, the lambda runs once per process, since starting R is slow. It yields the path
  // only if R is found and can load the survey package; otherwise the string is empty.
  static const std::string rscript = [] {
    const std::string r = nuvtest::FindRscript();
    return !r.empty() && std::system((r + " -e 'library(survey)' >/dev/null 2>&1").c_str()) == 0 ? r : "";
  }();
  NUV_REQUIRE_ORACLE(rscript, "R's survey package (Rscript)");
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* age = m_app->FindQuestionByName("AGE");
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(sex && age && freq);

  // The age classes by percentiles, through Regroup into intervals.
  std::vector<double> bounds;
  ASSERT_TRUE(SelectInTree(age));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupIntervalsDlg&>(user.Dialog());
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser prompt(inner);
              ASSERT_TRUE(prompt.Ready());
              prompt.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, "4");
              prompt.Click(IDOK);
              EXPECT_TRUE(prompt.WaitClosed());
            },
            CInputDlg::IDD);
        user.Click(CRegroupIntervalsDlg::IDC_FIND);
        // The boundaries are kept outside the dialog, because the age classes are worked out again
        // from the raw ages further down, without going through the recode being tested.
        bounds = dialog.Values();
        dialog.SetDlgItemText(CRegroupIntervalsDlg::IDC_CAPTION, "Age in four classes");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupIntervalsDlg::IDD);
  EXPECT_TRUE(FromMenu(32836));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* classes = Recoded("Age in four classes");
  ASSERT_TRUE(classes);
  ASSERT_EQ(bounds.size(), 3u);
  // Four classes, then "Non interrogé" as every closed question has.
  ASSERT_EQ(classes->GetNbreModalite(), 5);

  const double n = m_app->GetInterviewCount();
  // The shares of each margin add up to 100, and each list covers the first responses in order.
  // The response after them has no share and gets 0.
  const std::vector<double> sexShares = {48, 52}, ageShares = {25, 25, 20, 30};
  // The same weighting is typed twice. With 500 interviews the second pass types 240 and 260 for
  // the sexes and 125, 125, 100 and 150 for the age classes, so equal weights show that both ways
  // of entry mean the same.
  for (const bool inPercents : {true, false}) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& d = static_cast<CWeightingDlg&>(user.Dialog());
          user.Click(CWeightingDlg::IDC_NEW);
          d.SetDlgItemText(CWeightingDlg::IDC_NAME, inPercents ? "Sexe et âge %" : "Sexe et âge n");
          for (const auto& [q, shares] : {std::pair{sex, sexShares}, {classes, ageShares}}) {
            AnswerQuestionChoice(q->GetDisplayCaption());
            user.Click(CWeightingDlg::IDC_ADD_MARGIN);
            EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
            // Every line shown, "Non interrogé" at 0.
            for (int k = 0; k < q->GetNbreModalite(); ++k) {
              CWeightingLineDlg& line = *d.Line(k);
              ASSERT_TRUE(line.GetSafeHwnd()->IsShown()) << k;
              const double share = static_cast<std::size_t>(k) < shares.size() ? shares[static_cast<std::size_t>(k)] : 0;
              const int field = inPercents ? CWeightingLineDlg::IDC_TARGET_PERCENT : CWeightingLineDlg::IDC_TARGET;
              user.Click(*line.GetDlgItem(field));
              // Selects the text already in the field so that typing replaces it. Without this the
              // digits would be added to the number shown there.
              user.Key('A', wxMOD_CONTROL);
              char text[32];
              std::snprintf(text, sizeof text, "%g", inPercents ? share : share * n / 100);
              user.Type(text);
              // Read back at once, so a field that reformats or rejects what was typed is noticed
              // at the line concerned and not later as a puzzling weight.
              EXPECT_EQ(line.GetDlgItemText(field), text);
            }
          }
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CWeightingDlg::IDD);
    EXPECT_TRUE(FromMenu(32792));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  std::map<std::string, std::int32_t> codes;
  std::vector<std::unique_ptr<CIdName>> names;
  m_app->GetWeightingNames(names);
  // The two weightings are told apart by name. The map gives the code under which each was stored,
  // which ComputeWeights and the table definition ask for.
  for (const auto& w : names) codes[w->m_name] = w->m_code;
  ASSERT_TRUE(codes.count("Sexe et âge %") && codes.count("Sexe et âge n"));
  CVecteur typed, counted;
  SMessage message;
  ASSERT_TRUE(ComputeWeights(codes["Sexe et âge %"], 0, typed, *m_app, message)) << message;
  ASSERT_TRUE(ComputeWeights(codes["Sexe et âge n"], 0, counted, *m_app, message)) << message;
  ASSERT_EQ(typed.GetSize(), counted.GetSize());
  // Percents and counts must lead to the same weight for each interview. From here on the first
  // weighting alone is compared with R.
  for (std::int32_t i = 0; i < typed.GetSize(); ++i) EXPECT_NEAR(typed.GetAt(i), counted.GetAt(i), 1e-9) << i;

  // Each interview's sex, FREQ and age from the response tables, by Python.
  const std::vector<double> rows = Python(
      "def column(field):\n"
      "    for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'NUV Reponse%'\"):\n"
      "        if field in [c[1] for c in db.execute('PRAGMA table_info([%s])' % t)]:\n"
      "            return dict(db.execute('SELECT Cle1, [%s] FROM [%s]' % (field, t)).fetchall())\n"
      "s, f, a = column('" + std::to_string(sex->GetCodeQuestion()) + ";1'), column('" +
      std::to_string(freq->GetCodeQuestion()) + ";1'), column('" + std::to_string(age->GetCodeQuestion()) + ";1')\n"
      "def shown(v):\n"
      "    return -999 if v is None or v <= -888888 else v\n"
      "for (k,) in db.execute('SELECT Cle1 FROM [NUV Reponse1] ORDER BY Cle1'):\n"
      "    print(shown(s.get(k)), shown(f.get(k)), shown(a.get(k)))");
  ASSERT_EQ(rows.size(), 3 * static_cast<std::size_t>(typed.GetSize()));
  // A stored code's response ("Non interrogé" has one too); -1 when nothing is stored.
  auto position = [](const CQuestionAna& q, double code) {
    // Translates a stored code into the response's position from 0, as the R input wants it. The
    // script's -999 for a missing answer gives -1, and so does a code the question does not have.
    for (int k = 0; k < q.GetNbreModalite(); ++k)
      if (code != -999 && q.ResponseAt(k).GetCode() == static_cast<std::int32_t>(code)) return k;
    return -1;
  };
  // The weighting's constraints as R's rake script reads them: SEXE, FREQ,
  // the age class; both margins over the whole sample.
  std::ostringstream in;
  // 17 significant digits are enough to write a double and read back the same one, so the targets
  // reach R without rounding.
  in.precision(17);
  in << typed.GetSize() << " " << n << " 3 2\n";
  for (std::size_t i = 0; i < rows.size(); i += 3) {
    const double years = rows[i + 2];
    // The class is the number of boundaries the age reaches, so an age equal to a boundary belongs
    // to the upper class, as in the recode. With boundaries 30, 45 and 60, an age of 45 gives
    // class 2. A missing age gives -1.
    const int ageClass = years == -999 ? -1 : static_cast<int>(std::count_if(bounds.begin(), bounds.end(), [&](double b) { return years >= b; }));
    in << position(*sex, rows[i]) << " " << position(*freq, rows[i + 1]) << " " << ageClass << " 1\n";
  }
  // One line per margin. The first number is the column of the interview lines it refers to: 0 for
  // SEXE and 2 for the age class. Column 1, FREQ, is no margin, as it is only counted with the
  // weights. Targets are written as counts, share times interviews over 100.
  for (const auto& [q, question, shares] : {std::tuple{0, sex, sexShares}, {2, classes, ageShares}}) {
    in << q << " -1 0 " << question->GetNbreModalite();
    for (int k = 0; k < question->GetNbreModalite(); ++k)
      in << " " << (static_cast<std::size_t>(k) < shares.size() ? shares[static_cast<std::size_t>(k)] * n / 100 : 0);
    in << "\n";
  }
  in << sex->GetNbreModalite() << " " << freq->GetNbreModalite() << " " << classes->GetNbreModalite() << "\n";
  std::ifstream script(nuvtest::SourceDir() + "analysis/variables/tests/weighting_rake.R");
  const std::string text((std::istreambuf_iterator<char>(script)), {});
  std::vector<double> r;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, text, in.str(), r, error)) << error;
  const std::size_t count = static_cast<std::size_t>(typed.GetSize()), flat = static_cast<std::size_t>(freq->GetNbreModalite());
  // R prints the weights first and then the weighted count of FREQ. The size check covers both
  // parts, which are told apart below by the offset `count`.
  ASSERT_GE(r.size(), count + flat);
  std::size_t wrong = 0;
  // The tolerance is relative for weights above 1 and absolute below. The counter comes last in
  // the condition, so it rises with each deviation while only the first three are printed; the
  // total is checked afterwards.
  for (std::size_t i = 0; i < count; ++i)
    if (std::fabs(typed.GetAt(static_cast<std::int32_t>(i)) - r[i]) > 1e-6 * std::max(1.0, r[i]) && wrong++ < 3)
      ADD_FAILURE() << "interview " << i << ": " << typed.GetAt(static_cast<std::int32_t>(i)) << " against R's " << r[i];
  EXPECT_EQ(wrong, 0u);

  // FREQ's flat count weighted by it, through the table engine.
  auto definition = std::make_unique<CTraitement>(m_app.get());
  definition->m_lineKind = 0;
  definition->m_columnKind = 4;
  definition->m_tableKind = 1;
  definition->m_weightingId = codes["Sexe et âge %"];
  definition->m_dims[0].question = freq;
  // One table line per response, in the question's order, carrying the response's code. Row j of
  // the result therefore matches position j of the count R prints.
  for (const auto& response : freq->GetModalites()) {
    auto l = std::make_unique<CLigne>(response->GetShortCaption(1036));
    l->m_code = response->GetCode();
    definition->m_dims[0].lines.push_back(std::move(l));
  }
  definition->m_calculations.push_back(std::make_unique<CCalcul>("n", 0, true));
  definition->m_mergeOptions.m_mergeType = 0;
  CMoteurTraitement engine(*m_app);
  ASSERT_EQ(engine.Run(std::move(definition)), 1);
  std::vector<std::unique_ptr<CTableau>> tables = engine.TakeResults();
  ASSERT_EQ(tables.size(), 1u);
  for (std::size_t j = 0; j < flat; ++j) {
    char ours[32], theirs[32];
    // Both numbers are rounded to four decimals by the same formatting and compared as text, so
    // they agree exactly when the shown figures do.
    std::snprintf(ours, sizeof ours, "%.4f", tables[0]->GetValue(static_cast<int>(j), 0));
    std::snprintf(theirs, sizeof theirs, "%.4f", r[count + j]);
    EXPECT_STREQ(ours, theirs) << "FREQ response " << j;
  }
}

// "By weighting": each interview's weight under a weighting of SEXE (60 %
// men, 40 % women, a total of 500) against Python's share of the total over
// the count; "No Weighting" gives
// every interview 1; after 200 more interviews the recalculation equals the
// weights computed afresh.
TEST_F(RecodeDialogs, WeightingVariablesHoldEachInterviewsWeight) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  ASSERT_TRUE(sex);
  // The weighting is built in code and not through its dialog, since the test is about the
  // variable that uses it. Its tree has a single margin under the root, on SEXE.
  CRedressement w;
  w.m_name = "Sexes";
  // The total is fixed at the number of interviews now in the survey. It does not grow with the
  // interviews added later, and the oracle uses the same fixed figure.
  w.m_total = m_app->GetInterviewCount();
  w.m_root.m_kind = 1;
  CNoeudRedressement margin;
  margin.m_question = sex;
  margin.m_kind = 2;
  // One target per response, first set to 0, so that a response without a share of its own has a
  // target too.
  margin.m_targets.assign(static_cast<std::size_t>(sex->GetNbreModalite()), 0);
  margin.m_targets[0] = 60;
  margin.m_targets[1] = 40;
  w.m_root.m_children.push_back(margin);
  std::vector<std::unique_ptr<CIdName>> loaded;
  m_app->GetWeightingNames(loaded);
  std::string error;
  // The weighting goes into the survey file first and then into the running program. The dialog's
  // list is filled from what the program knows, and should show it next to "No Weighting".
  ASSERT_TRUE(m_app->WeightingStore().save(w, error)) << error;
  m_app->StoreWeighting(w);
  auto create = [&](const std::string& caption, int entry) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
          dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, caption);
          user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayWeighting]);
          CCalWeightingPage& page = *dialog.WeightingPage();
          ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
          auto* list = page.Item<wxChoice>(CCalWeightingPage::IDC_WEIGHTINGS);
          // The list holds the neutral entry and the one weighting made above, so the number
          // passed as `entry` is also the position to choose.
          ASSERT_EQ(list->GetCount(), 2u);
          EXPECT_EQ(list->GetString(0).utf8_string(), "No Weighting");
          EXPECT_EQ(list->GetSelection(), 0);
          // The entry shown already is left as it is, as a user leaves it.
          if (entry != list->GetSelection()) ASSERT_TRUE(nuvtest::ChooseFromList(*list, entry));
          if (entry) Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-weighting-page.png");
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCreateVariableDlg::IDD);
    EXPECT_TRUE(FromMenu(32822));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    CQuestionAna* q = m_app->FindQuestionByName(caption);
    EXPECT_TRUE(q && q->GetQuestionCalculee() && q->GetQuestionCalculee()->m_kind == 7);
    return q;
  };
  CQuestionAna* weight = create("Weight by sex", 1);
  CQuestionAna* none = create("No weight", 0);
  ASSERT_TRUE(weight && none);
  // Without a weighting the definition stores -1 in place of a weighting's code.
  EXPECT_EQ(none->GetQuestionCalculee()->m_themes, "-1");
  const std::string field = "[" + std::to_string(sex->GetCodeQuestion()) + ";1]";
  // The weight of an interview is its sex's share of the total over the number of interviews of
  // that sex. With a total of 500 and 240 men, a man weighs 0.6 * 500 / 240 = 1.25. Once there are
  // 340 men he weighs about 0.88, so the old interviews' weights have to change too.
  auto expect = [&](const char* when) {
    const std::vector<double> oracle =
        Python("rows = [s for (s,) in db.execute('SELECT " + field + " FROM [NUV Reponse1] ORDER BY Cle1')]\n"
               "n = " + std::to_string(w.m_total) + "  # the weighting's total\n"
               "share = {1: 0.6, 2: 0.4}\n"
               "counts = {c: sum(1 for s in rows if s == c) for c in share}\n"
               "print(*[share[s] * n / counts[s] if s in share else 0 for s in rows])");
    const std::vector<double> computed = Values(*m_app, *weight);
    ASSERT_EQ(computed.size(), oracle.size()) << when;
    for (std::size_t i = 0; i < oracle.size(); ++i) EXPECT_NEAR(computed[i], oracle[i], 1e-6) << when << " " << i;
    // With no weighting the value is exactly 1 for each interview, the added ones included,
    // because the expected vector takes its length from the oracle.
    EXPECT_EQ(Values(*m_app, *none), std::vector<double>(oracle.size(), 1.0)) << when;
  };
  expect("created");
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1001)) << more.error;
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  expect("recalculated");
}

}  // namespace

namespace {

// How many interviews hold each response of `q` (by position), read back from the survey.
std::vector<double> PositionCounts(CAnalyseApp& app, const CQuestionAna& q) {
  // Counts by position, so responses that share a caption stay apart and "Not asked" is included,
  // unlike in FlatCount. The matrix has one row per interview and several columns where several
  // answers are possible; positions outside the response list are ignored.
  std::vector<double> counts(static_cast<std::size_t>(q.GetNbreModalite()), 0);
  std::unique_ptr<CSourceReponses> reader = app.CreateResponseSource(true);
  CMatriceReponses m;
  EXPECT_TRUE(reader && reader->ReadClosedAtLevel(q, 0, m));
  for (std::int32_t r = 0; r < m.GetRowCount(); ++r)
    for (std::int32_t c = 0; c < m.GetColumnCount(); ++c)
      if (const std::int16_t p = m.GetAt(r, c); p >= 0 && p < q.GetNbreModalite()) counts[static_cast<std::size_t>(p)] += 1;
  return counts;
}

// "By profile": SEXE and FREQ with all their responses moved in dialog 180;
// each response is a category, counted as Python counts the answers; Modify
// shows the profile again; after 200 more interviews the recalculation
// counts them too.
TEST_F(RecodeDialogs, ProfileVariableCountsEachSelectedResponse) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(sex && freq);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Sex and frequency");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayProfile]);
        CCalProfilePage& page = *dialog.ProfilePage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        // An empty profile is refused.
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one question");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser profile(inner);
              ASSERT_TRUE(profile.Ready());
              auto& p = static_cast<CResponseProfileDlg&>(profile.Dialog());
              // Clicks a question in the source tree and moves it with its responses to the
              // target. The order of the clicks becomes the order of the profile, which the page's
              // tree is compared with.
              for (const CQuestionAna* q : {sex, freq}) {
                const wxTreeItemId entry = test::FindChild(*p.Source(), p.Source()->GetRootItem(), q->GetShortcut());
                ASSERT_TRUE(entry.IsOk()) << q->GetShortcut();
                test::ClickEntry(*p.Source(), entry);
                profile.Click(CResponseProfileDlg::IDC_TO_TARGET);
              }
              profile.Click(IDOK);
              EXPECT_TRUE(profile.WaitClosed());
            },
            CResponseProfileDlg::IDD);
        user.Click(*page.GetDlgItem(CCalProfilePage::IDC_SELECTION));
        EXPECT_EQ(test::TopTexts(*page.Tree()), (std::vector<std::string>{"SEXE", "FREQ"}));
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-profile-page.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* variable = m_app->FindQuestionByName("Sex and frequency");
  ASSERT_TRUE(variable && variable->GetQuestionCalculee());
  ASSERT_EQ(variable->GetQuestionCalculee()->m_kind, 8);
  // The selected responses' codes, item after item.
  std::string pairs;
  // The codes for Python are taken from the stored profile, item after item, so the oracle's
  // counts come in the order of the variable's categories.
  const CProfil& profile = variable->GetQuestionCalculee()->GetProfile();
  ASSERT_EQ(profile.GetCount(), 2);
  for (const auto& item : profile.m_items)
    for (const auto& r : item->m_responses)
      pairs += "('" + std::to_string(item->m_question->GetCodeQuestion()) + ";1', " + std::to_string(r->GetCode()) + "),";
  auto oracle = [&] {
    // An interview without the field was not asked the question.
    return Python("for f, c in [" + pairs + "]:\n"
                  "    extra = ' OR [%s] IS NULL' % f if c == -2 else ''\n"
                  "    print(db.execute('SELECT COUNT(*) FROM [NUV Reponse1] WHERE [%s] = ?%s' % (f, extra), (c,)).fetchone()[0])");
  };
  const std::vector<double> counts = oracle();
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(profile.SumItemCounts()));
  // Both items have a "Not asked": read by position, not by caption.
  EXPECT_EQ(PositionCounts(*m_app, *variable), counts);
  // Only the number of categories is compared here. Responses with the same caption, such as "Not
  // asked" in both questions, share one entry in FlatCount, so its values could not be trusted for
  // them.
  EXPECT_EQ(FlatCount(*variable).size(), counts.size());

  // Modify: the page shows the stored profile.
  ASSERT_TRUE(SelectInTree(variable));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Way(), CCreateVariableDlg::kWayProfile);
        EXPECT_EQ(test::TopTexts(*dialog.ProfilePage()->Tree()), (std::vector<std::string>{"SEXE", "FREQ"}));
        // Modify is left by Cancel, so the recalculation after it works on the definition as first
        // stored.
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32803));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1001)) << more.error;
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::vector<double> again = oracle();
  // The new interviews must have changed the expected counts, or the comparison after it would
  // also pass with the old data.
  EXPECT_NE(again, counts);
  EXPECT_EQ(PositionCounts(*m_app, *variable), again);
}

}  // namespace

namespace {

// "Question filtered by sub-population": TASSES (numeric) and FREQ (closed)
// kept for the men only, against Python's reading of the response table;
// refused without a sub-population; recalculated with 200 more interviews;
// once the sub-population is deleted, the recalculation names them and
// keeps their data instead of refilling them with every interview.
TEST_F(RecodeDialogs, QuestionsFilteredByASubPopulation) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* cups = m_app->FindQuestionByName("TASSES");
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(sex && cups && freq);
  // The stored list is read first, as the dialogs do, then one sub-population per sex.
  std::vector<std::unique_ptr<CIdName>> populations;
  m_app->GetSubPopulationNames(populations);
  nuvtest::Prompter().AnswerMessage(IDOK);  // the sub-populations made
  m_app->CreateSubPopulationPerResponse(*sex);
  populations.clear();
  m_app->GetSubPopulationNames(populations);
  // Entries with a negative code are not the sub-populations made here and are dropped. Two
  // remain, one per sex, in response order, so the first is the men's.
  std::erase_if(populations, [](const auto& p) { return p->m_code < 0; });
  ASSERT_EQ(populations.size(), 2u);
  const std::int32_t men = populations[0]->m_code;
  auto create = [&](const std::string& caption, CQuestionAna& source) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
          dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, caption);
          user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayFiltered]);
          CCalFilteredQuestionPage& page = *dialog.FilteredPage();
          ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
          // The page asks for its parts one at a time: first the question, then the
          // sub-population. Each OK here meets the next missing part, and the dialog stays open in
          // between.
          nuvtest::Prompter().AnswerMessage(IDOK, "select a question");
          user.Click(IDOK);
          AnswerQuestionChoice(source.GetDisplayCaption());
          user.Click(*page.GetDlgItem(CCalFilteredQuestionPage::IDC_CHOOSE_QUESTION));
          EXPECT_EQ(page.GetDlgItemText(CCalFilteredQuestionPage::IDC_QUESTION), source.GetShortcut());
          nuvtest::Prompter().AnswerMessage(IDOK, "select a sub-population");
          user.Click(IDOK);
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          nuvtest::Prompter().AnswerDialog(
              [&](platform::ui::CModalWindow& inner) {
                nuvtest::CDialogUser sub(inner);
                ASSERT_TRUE(sub.Ready());
                auto& d = static_cast<CSubPopulationDlg&>(sub.Dialog());
                auto* names = d.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME);
                // FindString gives -1 when the name is not in the list, hence the assertion before
                // the index is used.
                const int at = names->FindString(wxString::FromUTF8(populations[0]->m_name));
                ASSERT_GE(at, 0);
                ASSERT_TRUE(nuvtest::ChooseFromList(*names, at));
                sub.Click(IDOK);
                EXPECT_TRUE(sub.WaitClosed());
              },
              CSubPopulationDlg::IDD);
          user.Click(*page.GetDlgItem(CCalFilteredQuestionPage::IDC_CHOOSE_SUBPOPULATION));
          EXPECT_EQ(page.SubPopulation(), men);
          if (&source == cups) Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-filtered-question-page.png");
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCreateVariableDlg::IDD);
    EXPECT_TRUE(FromMenu(32822));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    CQuestionAna* q = m_app->FindQuestionByName(caption);
    EXPECT_TRUE(q && q->GetQuestionCalculee() && q->GetQuestionCalculee()->m_kind == 13);
    return q;
  };
  CQuestionAna* menCups = create("Cups of the men", *cups);
  CQuestionAna* menFreq = create("Frequency of the men", *freq);
  ASSERT_TRUE(menCups && menFreq);
  // The definition refers to the sub-population by its code. Deleting that sub-population later is
  // what makes the definition unusable.
  EXPECT_EQ(menCups->GetQuestionCalculee()->m_expression, std::to_string(men));
  const std::string s = "[" + std::to_string(sex->GetCodeQuestion()) + ";1]",
                    t = "[" + std::to_string(cups->GetCodeQuestion()) + ";1]",
                    f = "[" + std::to_string(freq->GetCodeQuestion()) + ";1]";
  // The men answered SEXE with its first response.
  const std::string menCode = std::to_string(sex->ResponseAt(0).GetCode());
  std::string codes;
  for (int k = 0; k < freq->GetNbreModalite(); ++k) codes += std::to_string(freq->ResponseAt(k).GetCode()) + ",";
  // Values for the men and the marker -888888.88 for the rest, in key order. The number of values
  // stays that of the interviews: the filter empties answers and does not remove rows.
  auto cupsOracle = [&] {
    return Python("for s, t in db.execute('SELECT " + s + ", " + t + " FROM [NUV Reponse1] ORDER BY Cle1'):\n"
                  "    print(t if s == " + menCode + " and t is not None else -888888.88)");
  };
  // Outside the men, as for a man without an answer, the variable reads "Not asked".
  auto freqOracle = [&] {
    return Python("rows = db.execute('SELECT " + s + ", " + f + " FROM [NUV Reponse1]').fetchall()\n"
                  "kept = [v if s == " + menCode + " else None for (s, v) in rows]\n"
                  "print(*[sum(1 for v in kept if v == c or (c == -2 and v is None)) for c in [" + codes + "]])");
  };
  auto expect = [&](const char* when) {
    const std::vector<double> oracle = cupsOracle(), computed = Values(*m_app, *menCups);
    ASSERT_EQ(computed.size(), oracle.size()) << when;
    for (std::size_t i = 0; i < oracle.size(); ++i) EXPECT_NEAR(computed[i], oracle[i], 1e-9) << when << " " << i;
    std::vector<double> counts = PositionCounts(*m_app, *menFreq);
    // The variable has a response of its own after those of FREQ. It is cut off so that both
    // vectors have FREQ's responses in the same order.
    counts.resize(static_cast<std::size_t>(freq->GetNbreModalite()));  // the empty response last
    EXPECT_EQ(counts, freqOracle()) << when;
  };
  expect("created");
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1001)) << more.error;
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  expect("recalculated");
  // Kept as the reference for the last part: whatever the recalculation does after the deletion,
  // these values must not change.
  const std::vector<double> kept = Values(*m_app, *menCups);

  // The men's sub-population deleted: both are named, their data kept.
  std::string error;
  // Removed from the file and then from the running program. If the program still had it, the
  // recalculation would find the sub-population and the case would not be tested.
  ASSERT_TRUE(m_app->SubPopulationStore().remove(men, error)) << error;
  m_app->RemoveSubPopulation(men);
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 50, more, 2001)) << more.error;
  // Two messages are queued in the order in which the variables were made. Each must name its own
  // variable, so one message for both would leave an answer pending.
  nuvtest::Prompter().AnswerMessage(IDOK, "Cups of the men");
  nuvtest::Prompter().AnswerMessage(IDOK, "Frequency of the men");
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<double> now = Values(*m_app, *menCups);
  // The 50 new interviews have their places in the variable, but only the old part is compared. A
  // variable filled again without its filter would now hold the women's cups as well and differ
  // from `kept`.
  ASSERT_EQ(now.size(), kept.size() + 50);
  now.resize(kept.size());
  EXPECT_EQ(now, kept);
}

}  // namespace

namespace {

// "By sub-population": a total of the first two regions, the third region
// alone and "Other" (offered on OK), one sub-population per region; each
// interview's category against Python's reading of REGION; a region added
// twice is refused on No; Modify shows the categories; the recalculation
// counts 200 more interviews.
TEST_F(RecodeDialogs, SubPopulationsWithOtherCountedAndRecalculated) {
  CQuestionAna* region = m_app->FindQuestionByName("REGION");
  // Three regions are used by name and at least one more is needed, otherwise "Other" would have
  // nobody in it.
  ASSERT_TRUE(region && region->GetNbreModalite() >= 4);
  std::vector<std::unique_ptr<CIdName>> populations;
  m_app->GetSubPopulationNames(populations);
  nuvtest::Prompter().AnswerMessage(IDOK);  // the sub-populations made
  m_app->CreateSubPopulationPerResponse(*region);
  populations.clear();
  m_app->GetSubPopulationNames(populations);
  std::erase_if(populations, [](const auto& p) { return p->m_code < 0; });
  ASSERT_GE(populations.size(), 3u);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Regions grouped");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWaySubPopulation]);
        CCalSubPopulationPage& page = *dialog.SubPopulationPage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        platform::ui::CMultiTree& sources = *page.Sources();
        wxTreeCtrl& categories = *page.Categories();
        ASSERT_GE(test::TopTexts(sources).size(), 3u);
        // The sub-populations are looked up by name in the page's tree, one for each of the first
        // three regions, since their place in the tree is not something the test should depend on.
        const wxTreeItemId a = test::FindChild(sources, sources.GetRootItem(), populations[0]->m_name),
                           b = test::FindChild(sources, sources.GetRootItem(), populations[1]->m_name),
                           c = test::FindChild(sources, sources.GetRootItem(), populations[2]->m_name);
        ASSERT_TRUE(a.IsOk() && b.IsOk() && c.IsOk());
        // Insert in the categories makes "Total 1"; the first two regions go in it.
        categories.SetFocus();
        nuvtest::PumpRounds(3);
        user.Key(WXK_INSERT);
        EXPECT_EQ(test::TopTexts(categories), std::vector<std::string>{"Total 1"});
        // With "Total 1" selected on the other side, the two regions added here go inside it and
        // do not become categories of their own.
        sources.SelectRange(a, b, true);
        user.Click(CCalSubPopulationPage::IDC_ADD);
        // The third alone, at the top.
        categories.Unselect();
        sources.SelectItemAlone(c);
        user.Click(CCalSubPopulationPage::IDC_ADD);
        EXPECT_EQ(test::TopTexts(categories), (std::vector<std::string>{"Total 1", populations[2]->m_name}));
        // The first again: No adds nothing.
        sources.SelectItemAlone(a);
        nuvtest::Prompter().AnswerMessage(IDNO, "already selected");
        user.Click(CCalSubPopulationPage::IDC_ADD);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(test::TopTexts(categories).size(), 2u);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-subpopulation-page.png");
        // OK finds that the categories do not cover everyone and offers one more. Yes adds "Other"
        // and the dialog then closes, so this one answer is enough.
        nuvtest::Prompter().AnswerMessage(IDYES, "Other");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* variable = m_app->FindQuestionByName("Regions grouped");
  ASSERT_TRUE(variable && variable->GetQuestionCalculee());
  const CQuestionCalculee& d = *variable->GetQuestionCalculee();
  EXPECT_EQ(d.m_kind, 2);
  EXPECT_EQ(d.m_themes, "Total 1|" + populations[2]->m_name + "|Other|");
  // Categories are separated by "|". A total is written as "0@" followed by its members, each
  // ended by "@"; a sub-population standing alone is just its code; "Other" is a total without
  // members, "0@".
  EXPECT_EQ(d.m_expression, "0@" + std::to_string(populations[0]->m_code) + "@" +
                                std::to_string(populations[1]->m_code) + "@|" + std::to_string(populations[2]->m_code) +
                                "|0@|");
  // Each sub-population holds the interviews of its region, in response order.
  const std::string field = "[" + std::to_string(region->GetCodeQuestion()) + ";1]";
  // The third count takes the interviews in none of the first three regions, those with an empty
  // REGION included, because None is not among the three codes either.
  auto oracle = [&] {
    return Python("a, b, c = " + std::to_string(region->ResponseAt(0).GetCode()) + ", " +
                  std::to_string(region->ResponseAt(1).GetCode()) + ", " +
                  std::to_string(region->ResponseAt(2).GetCode()) + "\n"
                  "rows = [r for (r,) in db.execute('SELECT " + field + " FROM [NUV Reponse1]')]\n"
                  "print(sum(1 for r in rows if r in (a, b)), sum(1 for r in rows if r == c), "
                  "sum(1 for r in rows if r not in (a, b, c)))");
  };
  const std::vector<double> counts = oracle();
  std::vector<double> read = PositionCounts(*m_app, *variable);
  // Compares the three categories only and drops whatever position the variable has after them.
  read.resize(3);
  EXPECT_EQ(read, counts);
  // Makes sure that "Other" is not empty, as a count of 0 would also fit a variable that ignored
  // the category.
  EXPECT_GT(counts[2], 0);

  ASSERT_TRUE(SelectInTree(variable));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Way(), CCreateVariableDlg::kWaySubPopulation);
        EXPECT_EQ(test::TopTexts(*dialog.SubPopulationPage()->Categories()),
                  (std::vector<std::string>{"Total 1", populations[2]->m_name, "Other"}));
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32803));

  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1001)) << more.error;
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::vector<double> again = oracle();
  read = PositionCounts(*m_app, *variable);
  read.resize(3);
  EXPECT_NE(again, counts);
  EXPECT_EQ(read, again);
}

}  // namespace

namespace {

// "From entry duration": the durations of SEXE and AGE added per interview,
// as Python adds the (question;0) fields of the response table (an empty
// one adds nothing); an empty
// profile is refused; the recalculation adds 200 more interviews.
TEST_F(RecodeDialogs, EntryDurationsAddedPerInterview) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* age = m_app->FindQuestionByName("AGE");
  ASSERT_TRUE(sex && age);
  // The durations the entry program keeps in each question's (code;0) field,
  // set here since the sample's walks record none; an interview without
  // AGE's duration keeps only SEXE's.
  auto durations = [&] {
    // Can be run again safely after more interviews, since a field is added only when it is
    // missing and then filled for the whole table. Key 9 gets 10 for SEXE (9 % 13 + 1) and 4 for
    // AGE (9 % 7 * 2), 14 together; key 8 gets 9 and NULL, so its sum is 9.
    Python("cols = [c[1] for c in db.execute('PRAGMA table_info([NUV Reponse1])')]\n"
           "for f, expr in [('" + std::to_string(sex->GetCodeQuestion()) + ";0', 'Cle1 % 13 + 1'), ('" +
           std::to_string(age->GetCodeQuestion()) + ";0', 'CASE WHEN Cle1 % 4 = 0 THEN NULL ELSE Cle1 % 7 * 2 END')]:\n"
           "    if f not in cols: db.execute('ALTER TABLE [NUV Reponse1] ADD COLUMN [%s] INTEGER' % f)\n"
           "    db.execute('UPDATE [NUV Reponse1] SET [%s] = %s' % (f, expr))\n"
           "db.commit()");
  };
  durations();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Time on sex and age");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayEntryDuration]);
        CCalEntryDurationPage& page = *dialog.EntryDurationPage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one question");
        user.Click(IDOK);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser list(inner);
              ASSERT_TRUE(list.Ready());
              auto& p = static_cast<CQuestionProfileDlg&>(list.Dialog());
              for (const CQuestionAna* q : {sex, age}) {
                wxTreeItemId entry = test::FindEntry(*p.Source(), q->GetShortcut());
                // The list may show a question by its short name or by its display caption, so
                // both are tried before the test gives up.
                if (!entry.IsOk()) entry = test::FindEntry(*p.Source(), q->GetDisplayCaption());
                ASSERT_TRUE(entry.IsOk()) << q->GetShortcut();
                test::ClickEntry(*p.Source(), entry);
                list.Click(CQuestionProfileDlg::IDC_TO_TARGET);
              }
              list.Click(IDOK);
              EXPECT_TRUE(list.WaitClosed());
            },
            CQuestionProfileDlg::IDD);
        user.Click(*page.GetDlgItem(CCalEntryDurationPage::IDC_SELECTION));
        EXPECT_EQ(test::TopTexts(*page.Tree()), (std::vector<std::string>{"SEXE", "AGE"}));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* variable = m_app->FindQuestionByName("Time on sex and age");
  ASSERT_TRUE(variable && variable->GetQuestionCalculee());
  EXPECT_EQ(variable->GetQuestionCalculee()->m_kind, 11);
  auto oracle = [&] {
    // A field that the table lacks is replaced by 0 in the query, so the script still prints one
    // line per interview. NULLs are left out of the sum and do not make the whole sum empty.
    return Python("s, a = '[" + std::to_string(sex->GetCodeQuestion()) + ";0]', '[" +
                  std::to_string(age->GetCodeQuestion()) + ";0]'\n"
                  "cols = [c[1] for c in db.execute('PRAGMA table_info([NUV Reponse1])')]\n"
                  "for row in db.execute('SELECT %s, %s FROM [NUV Reponse1] ORDER BY Cle1' % ("
                  "s if s[1:-1] in cols else '0', a if a[1:-1] in cols else '0')):\n"
                  "    print(sum(v for v in row if v is not None))");
  };
  const std::vector<double> first = oracle();
  ASSERT_FALSE(first.empty());
  EXPECT_GT(*std::max_element(first.begin(), first.end()), 0);  // the fieldwork records durations
  EXPECT_EQ(Values(*m_app, *variable), first);
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1001)) << more.error;
  // The new interviews have no durations yet, so the fields are filled again before the
  // recalculation. Run the other way round, the variable would hold sums of empty fields for them.
  durations();
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::vector<double> again = oracle();
  // 500 interviews from the fixture and 200 added.
  EXPECT_EQ(again.size(), 700u);
  EXPECT_EQ(Values(*m_app, *variable), again);
}

}  // namespace

namespace {

// The regroupings library of dialog 188: FREQ's first two responses in a
// total, sent "To library" under the caption; a second dialog takes it
// "From library" through the list of names (279) and stores it.
TEST_F(RecodeDialogs, RegroupingSentToTheLibraryAndTakenBack) {
  // The library is an empty database in the test folder, and the setting that names it is written
  // before a dialog opens. The button that sends to it must then be enabled in the first dialog.
  const std::string library = m_dir.File("library.mdb");
  platform::jet::Database::Create(library);
  ASSERT_TRUE(platform::profile::WritePrivateProfileString("Bibliotheque", "Chemin", library, "Nuvra.ini"));
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(freq);
  ASSERT_TRUE(SelectInTree(freq));
  std::vector<std::pair<std::string, int>> sent;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupResponsesDlg&>(user.Dialog());
        ASSERT_TRUE(dialog.GetDlgItem(CRegroupResponsesDlg::IDC_TO_LIBRARY)->IsEnabled());
        // Nothing to send yet.
        nuvtest::Prompter().AnswerMessage(IDOK, "No item selected");
        user.Click(CRegroupResponsesDlg::IDC_TO_LIBRARY);
        user.Click(CRegroupResponsesDlg::IDC_NEW_TOTAL);
        SelectSources(dialog, {0, 1});
        user.Click(CRegroupResponsesDlg::IDC_ADD);
        nuvtest::Prompter().AnswerMessage(IDOK, "input a caption");
        user.Click(CRegroupResponsesDlg::IDC_TO_LIBRARY);
        dialog.SetDlgItemText(CRegroupResponsesDlg::IDC_CAPTION, "Often");
        nuvtest::Prompter().AnswerMessage(IDOK, "Successfully added");
        user.Click(CRegroupResponsesDlg::IDC_TO_LIBRARY);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The rows are copied while the dialog is still open, as the reference for what the second
        // dialog gets back from the library. Total and two responses make the three rows asserted
        // later.
        sent = dialog.Rows();
        // Leaves by Cancel to show that the library is independent of the survey: what was sent
        // stays there although no recode is stored.
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupResponsesDlg::IDD);
  EXPECT_TRUE(FromMenu(32802));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_FALSE(Recoded("Often"));  // Cancel stored nothing in the survey

  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupResponsesDlg&>(user.Dialog());
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser list(inner);
              ASSERT_TRUE(list.Ready());
              auto* names = list.Dialog().Item<wxListBox>(CSelectItemDlg::IDC_LIST);
              ASSERT_TRUE(names);
              const int at = names->FindString("Often");
              ASSERT_GE(at, 0);
              names->SetSelection(at);
              list.Click(IDOK);
              EXPECT_TRUE(list.WaitClosed());
            },
            CSelectItemDlg::IDD);
        user.Click(CRegroupResponsesDlg::IDC_FROM_LIBRARY);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The rows come back with captions and levels, and the source marks are worked out again
        // too. Without the marks the dialog would not notice that a response is already in use.
        EXPECT_EQ(dialog.Rows(), sent);
        EXPECT_TRUE(dialog.UsedSources()[0] && dialog.UsedSources()[1]);
        EXPECT_FALSE(dialog.UsedSources()[2]);
        dialog.SetDlgItemText(CRegroupResponsesDlg::IDC_CAPTION, "Often again");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupResponsesDlg::IDD);
  EXPECT_TRUE(FromMenu(32802));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* again = Recoded("Often again");
  ASSERT_TRUE(again);
}

}  // namespace

namespace {

// "Copy loop" on a crossing of two questions outside any loop (the sample
// develops no loop at the interviews): it says so, creates nothing and the
// dialog stays open.
TEST_F(RecodeDialogs, CopyLoopRefusesQuestionsOutsideLoops) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(sex && freq);
  const int questions = m_app->GetQuestionCount();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Copied");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayCrossing]);
        CCalCrossingPage& page = *dialog.CrossingPage();
        ASSERT_TRUE(page.GetDlgItem(CCalCrossingPage::IDC_COPY_LOOP)->IsEnabled());
        // Queued before the questions are set, because setting the second one completes the pair
        // and brings up the question about the don't-knows.
        nuvtest::Prompter().AnswerMessage(IDNO);  // the don't-knows apart
        page.SetQuestion(0, sex);
        page.SetQuestion(1, freq);
        nuvtest::Prompter().AnswerMessage(IDOK, "not in a loop");
        // Both questions are answered once per interview, so there is no loop whose copies could
        // be made. The refusal must leave the dialog open and, as the final count shows, add
        // nothing.
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_COPY_LOOP));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown());
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(m_app->GetQuestionCount(), questions);
}

}  // namespace

namespace {

// The sample with its brand loop developed at the interviews, as the designer's
// "develop levels" box does: SATIS then has one interview-level copy per brand.
class DevelopedBrandLoop : public RecodeDialogs {
 protected:
  // Sets the flag on the brand loop alone. This has to happen before the survey is saved, since
  // the program builds the interview-level copies from the questionnaire it reads when it opens
  // the file.
  void ShapeSurvey(CQuestionnaire& survey) override {
    for (int i = 0; i < survey.GetNbreQuestion(); ++i)
      if (survey.GetQuestion(i).GetShortcut() == "BOUCLEMARQUE") survey.GetAdrQuestion(i)->m_developLevels = true;
  }
  // The interviews' answers to `copy` (-2 where the brand was not drunk) with
  // SEXE, counted per group of `variable` from the loop's records.
  std::vector<double> LoopCrossCounts(const CQuestionAna& copy, const CQuestionAna& sex,
                                      const CQuestionAna& variable) {
    // As in CrossCounts, the variable's own groups are turned from positions into code pairs. The
    // difference lies in where the answers come from: the first question is read from the loop's
    // records, not from the interviews' table.
    std::string groups = "[";
    const CQuestionCalculee& d = *variable.GetQuestionCalculee();
    for (const SCrossingGroup& g :
         ReadCrossingTexts(d.m_themes, d.m_expression, copy.GetNbreModalite(), sex.GetNbreModalite())) {
      groups += "[";
      for (const auto& [i, j] : g.cells)
        groups += "(" + std::to_string(copy.ResponseAt(i).GetCode()) + "," +
                  std::to_string(sex.ResponseAt(j).GetCode()) + "),";
      groups += "],";
    }
    // The loop's records are keyed by interview and Cle2, and the value the copy stands for picks
    // the record of its brand. An interview without that record, or with an empty answer in it, is
    // given -2, the code of "Not asked", so it still falls into a group.
    return Python(LoopRows(copy) +
                  "brand = dict(((k, b), v) for (k, b, v) in db.execute('SELECT Cle1, Cle2, [" +
                  std::to_string(copy.GetCodeQuestion()) + ";1] FROM [%s]' % table))\n"
                  "sex = dict(db.execute('SELECT Cle1, [" + std::to_string(sex.GetCodeQuestion()) +
                  ";1] FROM [NUV Reponse1]').fetchall())\n"
                  "rows = [(brand.get((k, " + std::to_string(copy.GetValueAt(0)) +
                  ")) if brand.get((k, " + std::to_string(copy.GetValueAt(0)) +
                  ")) is not None else -2, sex.get(k)) for k in keys]\n"
                  "print(*[sum(1 for r in rows if r in g) for g in " + groups + "]])");
  }
};

// "Copy loop" on SEXE crossed with SATIS of the second brand makes one
// variable per brand, the reference among them, each counted as Python counts
// that brand's records; the dialog stays open and asks for nothing more.
TEST_F(DevelopedBrandLoop, CopyLoopMakesOneCrossingPerBrand) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  ASSERT_TRUE(sex);
  std::int32_t satisCode = 0;
  // The copies and the loop's own question share one code, so the first SATIS found is enough to
  // get it. The loop stops as soon as the code is known.
  for (int i = 0; i < m_app->GetQuestionCount() && !satisCode; ++i)
    if (m_app->GetQuestionAt(i)->GetShortcut() == "SATIS") satisCode = m_app->GetQuestionAt(i)->GetCodeQuestion();
  std::vector<CQuestionAna*> copies;
  for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
    CQuestionAna* q = m_app->GetQuestionAt(i);
    // Three conditions pick out the copies: the code of SATIS, a loop value attached, and level 0.
    // The question at the brands' own level fails the last one.
    if (q->GetCodeQuestion() == satisCode && q->GetValueCount() > 0 && m_app->GetQuestionLevelIndex(*q) == 0)
      copies.push_back(q);
  }
  // The second copy is used as the reference, so there must be brands before and after it;
  // otherwise the test could not show that copying covers the whole loop.
  ASSERT_GE(copies.size(), 3u);
  const int questions = m_app->GetQuestionCount();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Satisfaction by sex");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayCrossing]);
        CCalCrossingPage& page = *dialog.CrossingPage();
        // The copies share their caption in the question list: the second brand's is set directly.
        page.SetQuestion(0, copies[1]);
        EXPECT_EQ(page.GetDlgItemText(CCalCrossingPage::IDC_FIRST), copies[1]->GetShortcut());
        AnswerQuestionChoice(sex->GetDisplayCaption());
        nuvtest::Prompter().AnswerMessage(IDNO, "group 'Don't Know'");
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_CHOOSE_SECOND));
        ASSERT_FALSE(page.Groups().empty());
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_COPY_LOOP));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown());
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The variables and the chapter that holds them.
  EXPECT_EQ(m_app->GetQuestionCount(), questions + static_cast<int>(copies.size()) + 1);
  EXPECT_FALSE(m_app->FindQuestionByName("Satisfaction by sex (" + std::to_string(copies.size() + 1) + ")"));
  for (std::size_t n = 0; n < copies.size(); ++n) {
    SCOPED_TRACE(copies[n]->GetShortcut());
    CQuestionAna* crossed = m_app->FindQuestionByName("Satisfaction by sex (" + std::to_string(n + 1) + ")");
    ASSERT_TRUE(crossed && crossed->GetQuestionCalculee());
    const CQuestionCalculee& d = *crossed->GetQuestionCalculee();
    EXPECT_EQ(d.m_kind, 1);
    // Pointer comparison: variable n must refer to the copy of brand n. With the reference's
    // question in all of them the captions would look right, but the counts would be those of one
    // brand.
    EXPECT_EQ(d.m_question1, copies[n]);
    EXPECT_EQ(d.m_question2, sex);
    const std::vector<double> oracle = LoopCrossCounts(*copies[n], *sex, *crossed);
    double total = 0;
    for (double k : oracle) total += k;
    // Interviews that did not meet the brand are in the groups as "Not asked", so the sum is the
    // number of interviews for each brand.
    EXPECT_EQ(total, m_app->GetInterviewCount());  // every interview in one group
    EXPECT_EQ(FlatCount(*crossed), oracle);
  }

  // 200 more interviews, then Recalculate all variables: each brand's
  // variable counts its own records again.
  const int before = m_app->GetInterviewCount();
  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 200, more, 1002)) << more.error;
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(m_app->GetInterviewCount(), before + 200);
  for (std::size_t n = 0; n < copies.size(); ++n) {
    SCOPED_TRACE(copies[n]->GetShortcut());
    CQuestionAna* crossed = m_app->FindQuestionByName("Satisfaction by sex (" + std::to_string(n + 1) + ")");
    ASSERT_TRUE(crossed);
    // The recalculation must not lose which copy a variable belongs to. All copies have the same
    // question code, so a lookup by code alone would lead to the wrong brand.
    EXPECT_EQ(crossed->GetQuestionCalculee()->m_question1, copies[n]);
    EXPECT_EQ(FlatCount(*crossed), LoopCrossCounts(*copies[n], *sex, *crossed));
  }
}

}  // namespace

namespace {

// "By dictionary" on POURQUOI: a category of two words (one typed in capitals),
// one of a quoted segment and one of a word inside that segment, so the
// interviews saying it fall into both; the page refuses each missing part in
// turn. Each category's count equals Python's over the answers' words; Modify
// shows the categories again; 100 more interviews are counted by the
// recalculation.
TEST_F(RecodeDialogs, DictionaryCategoriesOfTheOpenAnswers) {
  CQuestionAna* why = m_app->FindQuestionByName("POURQUOI");
  ASSERT_TRUE(why);
  // The first list has two words, capitals and a double space. The second has a quoted segment and
  // a nonsense word that the oracle leaves out. The third is a word of that segment, which makes
  // the two categories overlap.
  const std::vector<std::string> lists = {"MATIN  goût", "\"pour la pause avec les collègues\" xyzzy", "pause"};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Reasons");
        ASSERT_TRUE(dialog.GetDlgItem(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayDictionary])->IsEnabled());
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayDictionary]);
        CCalDictionaryPage& page = *dialog.DictionaryPage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        nuvtest::Prompter().AnswerMessage(IDOK, "authorized question");
        user.Click(IDOK);
        AnswerQuestionChoice(why->GetDisplayCaption());
        user.Click(*page.GetDlgItem(CCalDictionaryPage::IDC_CHOOSE));
        EXPECT_EQ(page.GetDlgItem(CCalDictionaryPage::IDC_QUESTION)->GetLabel().utf8_string(), "POURQUOI");
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one item");
        user.Click(IDOK);
        auto* words = static_cast<wxTextCtrl*>(page.GetDlgItem(CCalDictionaryPage::IDC_WORDS));
        for (std::size_t i = 0; i < lists.size(); ++i) {
          user.Click(*page.GetDlgItem(CCalDictionaryPage::IDC_ADD));
          // Tried for the first category only: a category without words is refused, and the word
          // list then set goes to this same category.
          if (i == 0) {
            nuvtest::Prompter().AnswerMessage(IDOK, "list of words");
            user.Click(IDOK);
          }
          // The text goes to the category just added. Nothing confirms it, so the page has to
          // store it before the next one is added, which the click on "Total 2" below verifies.
          words->SetValue(wxString::FromUTF8(lists[i]));
        }
        // A fourth category, deleted again with the Delete key in the tree.
        user.Click(*page.GetDlgItem(CCalDictionaryPage::IDC_ADD));
        // Delete is a key of the tree, so the focus is moved there from the word field. The fourth
        // category is the selected one, as it was added last.
        page.Tree()->SetFocus();
        user.Key(WXK_DELETE);
        EXPECT_EQ(test::TopTexts(*page.Tree()), (std::vector<std::string>{"Total 1", "Total 2", "Total 3"}));
        // A click on a category shows its list again.
        test::ClickEntry(*page.Tree(), test::FindEntry(*page.Tree(), "Total 2"));
        EXPECT_EQ(words->GetValue().utf8_string(), lists[1]);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-dictionary-page.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  // The dialog's answer is already queued at this point, but the dialog has not run yet. Selecting
  // a question first is harmless to that order, since only the command opens it.
  ASSERT_TRUE(SelectInTree(why));
  EXPECT_TRUE(FromMenu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* reasons = m_app->FindQuestionByName("Reasons");
  ASSERT_TRUE(reasons && reasons->GetQuestionCalculee());
  EXPECT_EQ(reasons->GetQuestionCalculee()->m_kind, 9);
  EXPECT_EQ(reasons->GetQuestionCalculee()->m_themes, "Total 1|Total 2|Total 3|");
  // Python: the answers' lower-cased words (letters, digits and French
  // accented letters), a category matching any of its words or its segment.
  const std::string count =
      "import re\n"
      "field = '" + std::to_string(why->GetCodeQuestion()) + ";1'\n"
      "def column(field):\n"
      "    for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'NUV Reponse%'\"):\n"
      "        if field in [c[1] for c in db.execute('PRAGMA table_info([%s])' % t)]:\n"
      "            return dict(db.execute('SELECT Cle1, [%s] FROM [%s]' % (field, t)).fetchall())\n"
      "answers = column(field)\n"
      "keys = [k for (k,) in db.execute('SELECT Cle1 FROM [NUV Reponse1]')]\n"
      "def words(k):\n"
      "    return re.findall('[0-9a-zàâçéèêëîïôûùüÿœæ]+', (answers.get(k) or '').lower())\n"
      "def holds(w, seq):\n"
      "    return any(w[i:i + len(seq)] == seq for i in range(len(w)))\n"
      "cats = [lambda w: 'matin' in w or 'goût' in w,\n"
      "        lambda w: holds(w, 'pour la pause avec les collègues'.split()),\n"
      "        lambda w: 'pause' in w]\n"
      "print(*[sum(1 for k in keys if c(words(k))) for c in cats])\n"
      "print(sum(1 for k in keys if cats[1](words(k)) and cats[2](words(k))))";
  std::vector<double> oracle = Python(count);
  ASSERT_EQ(oracle.size(), 4u);
  // The overlap must really occur in the data. A variable that kept only one category per
  // interview would pass if no interview belonged to two.
  EXPECT_GT(oracle[3], 0);  // interviews in two categories
  // The overlap is no category, so it is taken off before the comparison with the variable's
  // counts.
  oracle.pop_back();
  for (double n : oracle) EXPECT_GT(n, 0);
  EXPECT_EQ(PositionCounts(*m_app, *reasons), oracle);
  EXPECT_EQ(FlatCount(*reasons), oracle);

  // Modify shows the question and the categories with their lists.
  ASSERT_TRUE(SelectInTree(reasons));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Way(), CCreateVariableDlg::kWayDictionary);
        CCalDictionaryPage& page = *dialog.DictionaryPage();
        EXPECT_EQ(test::TopTexts(*page.Tree()), (std::vector<std::string>{"Total 1", "Total 2", "Total 3"}));
        CQuestionAna* question = nullptr;
        std::string names, texts;
        // The lists must come back exactly as typed, capitals, double space and quotes included,
        // each ended by "|". Normalising happens when answers are matched and does not change what
        // is stored.
        page.GetDefinition(question, names, texts);
        EXPECT_EQ(question, why);
        EXPECT_EQ(texts, lists[0] + "|" + lists[1] + "|" + lists[2] + "|");
        // OK with nothing changed writes the variable again. The counts after it must be the same,
        // which shows that storing and reading the definition loses nothing.
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32803));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  reasons = m_app->FindQuestionByName("Reasons");
  ASSERT_TRUE(reasons);
  EXPECT_EQ(PositionCounts(*m_app, *reasons), oracle);

  nuvsample::SFieldwork more;
  ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 100, more, 1005)) << more.error;
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  reasons = m_app->FindQuestionByName("Reasons");
  ASSERT_TRUE(reasons);
  std::vector<double> again = Python(count);
  ASSERT_EQ(again.size(), 4u);
  again.pop_back();
  EXPECT_NE(again, oracle);
  EXPECT_EQ(PositionCounts(*m_app, *reasons), again);
}

}  // namespace

namespace {

// A typology's classes (three groups, stored as the typology window stores
// them) through Modify: the multivariate page shows them, Alt+Down moves the
// first below the second, the delete button drops the third; the classes'
// interviews keep their data and each kept class counts what it did. New
// variables cannot take that way; Recalculate all variables leaves it alone.
std::vector<double> FirstTwo(std::vector<double> counts) {
  // Keeps the first two counts and drops what follows, which in the test below is the position for
  // interviews in no class.
  counts.resize(2);
  return counts;
}

TEST_F(RecodeDialogs, TypologyClassesMovedAndDeletedKeepTheirData) {
  // One group number per interview, 0 meaning none of the three classes. The groups are made up by
  // a formula, because the test is about moving stored classes and not about finding them.
  std::vector<std::int32_t> groups(static_cast<std::size_t>(m_app->GetInterviewCount()));
  std::vector<double> perGroup(4, 0);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Interviews 0, 5, 10 and so on belong to no class; the others are spread over 1 to 3. The
    // remainder is taken before 1 is added: i = 1 gives 7 % 3 = 1 and so group 2, i = 2 gives
    // group 3, i = 3 gives group 1.
    groups[i] = i % 5 == 0 ? 0 : static_cast<std::int32_t>(1 + i * 7 % 3);
    perGroup[static_cast<std::size_t>(groups[i])] += 1;
  }
  CVariableStore store(*m_app);
  SMessage error;
  std::unique_ptr<CQuestionAna> made = GeneratePartition(*m_app, store, "Typology", 3, groups, error);
  ASSERT_TRUE(made) << error;
  m_app->AddCalculatedQuestion(std::move(made));
  CQuestionAna* typology = m_app->FindQuestionByName("Typology");
  ASSERT_TRUE(typology);
  // The classes, then the interviews of none.
  EXPECT_EQ(PositionCounts(*m_app, *typology), (std::vector<double>{perGroup[1], perGroup[2], perGroup[3], perGroup[0]}));

  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        // The way is closed when a variable is being created, because its classes come from a
        // multivariate result. Modify on such a variable, tested next, does open the page.
        EXPECT_FALSE(dialog.GetDlgItem(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayMultivariate])->IsEnabled());
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32822));

  std::vector<std::string> captions;
  ASSERT_TRUE(SelectInTree(typology));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        ASSERT_EQ(dialog.Way(), CCreateVariableDlg::kWayMultivariate);
        CCalMultivariatePage& page = *dialog.MultivariatePage();
        ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
        wxTreeCtrl& tree = *page.Tree();
        captions = test::TopTexts(tree);
        ASSERT_EQ(captions.size(), 3u);
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = tree.GetFirstChild(tree.GetRootItem(), cookie);
        tree.SelectItem(first);
        tree.SetFocus();
        user.Key(WXK_DOWN, wxMOD_ALT);
        // The captions read at the start serve as names for the classes. From 1, 2, 3 the move
        // gives 2, 1, 3, and deleting the last entry leaves 2, 1.
        EXPECT_EQ(test::TopTexts(tree), (std::vector<std::string>{captions[1], captions[0], captions[2]}));
        tree.SelectItem(tree.GetLastChild(tree.GetRootItem()));
        user.Click(*page.GetDlgItem(CCalMultivariatePage::IDC_DELETE));
        EXPECT_EQ(test::TopTexts(tree), (std::vector<std::string>{captions[1], captions[0]}));
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-multivariate-page.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(FromMenu(32803));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  typology = m_app->FindQuestionByName("Typology");
  ASSERT_TRUE(typology && typology->GetQuestionCalculee());
  EXPECT_EQ(typology->GetQuestionCalculee()->m_themes, captions[1] + "|" + captions[0] + "|");
  // The expression lists the original class numbers in their new order. The stored answers need
  // not be rewritten: "2|1|" tells that the first response now stands for group 2 and the second
  // for group 1.
  EXPECT_EQ(typology->GetQuestionCalculee()->m_expression, "2|1|");
  // The expected counts in the new order: group 2 first, then group 1. Group 3 has no response any
  // more.
  const std::vector<double> kept = {perGroup[2], perGroup[1]};
  // The deleted class's answers are left out of the reading, said once.
  nuvtest::Prompter().AnswerMessage(IDOK, "which no response of the question carries");
  EXPECT_EQ(FirstTwo(PositionCounts(*m_app, *typology)), kept);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The recalculation must pass without a message. This variable has no rule from which its
  // classes could be computed again, so its data is left as stored, and the counts after it are
  // the same as before.
  EXPECT_TRUE(FromMenu(32903));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  typology = m_app->FindQuestionByName("Typology");
  ASSERT_TRUE(typology);
  EXPECT_EQ(FirstTwo(PositionCounts(*m_app, *typology)), kept);
}

}  // namespace
