// The value and interval regroup dialogs in the real program on the coffee
// sample (500 interviews): AGE into four percentile classes and TASSES into
// its distinct values, opened from the question tree's popup commands and
// driven by clicks and keys; each new question's flat count against the
// classes Python computes from the response tables with sqlite3, again once
// the survey is reopened. A recode whose write fails keeps the dialog open
// with the writer's message and adds nothing.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/RecodeDlgs.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "analysis/variables/Recodages.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zizuzoz;
using platform::ui::SendCommand;

namespace {

class RecodeDialogs : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(m_survey));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  // Python with sqlite3 on the survey: `body` runs with `db` open and prints numbers.
  std::vector<double> Python(const std::string& body) {
    const std::string script =
        "import sqlite3, sys\n"
        "db = sqlite3.connect(open(sys.argv[1]).read().strip())\n" +
        body + "\n";
    std::vector<double> out;
    std::string error;
    EXPECT_TRUE(nuvtest::RunOracle("python3", script, m_survey, out, error)) << error;
    return out;
  }
  // The answered values of a numeric question of the interviews, sorted.
  std::string ValuesOf(const CQuestionAna& q) {
    return "values = sorted(v for (v,) in db.execute('SELECT [" + std::to_string(q.GetCodeQuestion()) +
           ";1] FROM [NUV Reponse1]') if v is not None and v not in (-999999.99, -888888.88))\n";
  }
  // The recoded question of `source` captioned `label`.
  CQuestionAna* Recoded(const std::string& label) {
    for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
      CQuestionAna* q = m_app->GetQuestionAt(i);
      if (q->GetRecodage() && q->GetRecodage()->m_label == label) return q;
    }
    return nullptr;
  }
  // The flat count of `q` through Tables > Flat count, one count per class.
  std::vector<double> FlatCount(CQuestionAna& q) {
    EXPECT_TRUE(SelectInTree(&q));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCountDlg::IDD);
    EXPECT_TRUE(SendCommand(Frame(), 32771));
    std::vector<double> counts;
    auto windows = Frame().TableWindows();
    if (windows.empty()) return counts;
    CTableau& table = windows.back()->Table();
    std::map<std::string, double> byCaption;
    for (int r = 0; r < table.m_rows; ++r)
      if (const CLigne* line = table.GetLineHeader(table.m_lineHeaderLevels - 1, r))
        byCaption[line->m_caption] = table.GetValue(r, 0);
    for (int k = 0; k < q.GetNbreModalite(); ++k)
      if (q.ResponseAt(k).GetCode() > 0) {
        const auto at = byCaption.find(q.ResponseAt(k).GetCaption());
        counts.push_back(at == byCaption.end() ? -1 : at->second);
      }
    return counts;
  }
  // The popup of the question tree offers the command, enabled.
  void ExpectInPopup(unsigned id) {
    auto menu = Frame().BuildTreeMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->FindItem(platform::ui::WxId(id))) << id;
    EXPECT_TRUE(platform::ui::QueryUpdate(Frame(), id).m_enabled) << id;
  }
  static std::vector<double> Column(wxListCtrl& list, int column) {
    std::vector<double> out;
    for (long i = 0; i < list.GetItemCount(); ++i) out.push_back(std::stod(list.GetItemText(i, column).ToStdString()));
    return out;
  }
  std::string m_survey;
};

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
  ASSERT_EQ(oracle.size(), 7u);
  const std::vector<double> bounds(oracle.begin(), oracle.begin() + 3), classes(oracle.begin() + 3, oracle.end());

  ASSERT_TRUE(SelectInTree(age));
  ASSERT_NO_FATAL_FAILURE(ExpectInPopup(32836));
  EXPECT_FALSE(platform::ui::QueryUpdate(Frame(), 32802).m_enabled);  // AGE is not closed
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupIntervalsDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Regroup into intervals");
        EXPECT_FALSE(dialog.GetDlgItem(CRegroupIntervalsDlg::IDC_DATE_TIME)->IsShown());
        // OK without boundaries is refused.
        nuvtest::Prompter().AnswerMessage(IDOK, "at least one boundary");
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
        EXPECT_EQ(dialog.Values(), bounds);
        EXPECT_TRUE(dialog.Item<wxCheckBox>(CRegroupIntervalsDlg::IDC_LESS)->GetValue());
        EXPECT_TRUE(dialog.Item<wxCheckBox>(CRegroupIntervalsDlg::IDC_MORE)->GetValue());
        auto& result = *dialog.Item<wxListCtrl>(CRegroupIntervalsDlg::IDC_RESULT);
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
  EXPECT_TRUE(SendCommand(Frame(), 32836));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* ageClasses = Recoded("Age in four classes");
  ASSERT_TRUE(ageClasses);
  EXPECT_EQ(FlatCount(*ageClasses), classes);

  // TASSES into its values, each to the nearest; the first write fails.
  const std::vector<double> cupOracle = Python(ValuesOf(*cups) +
                                               "distinct = sorted(set(values))\n"
                                               "print(*distinct); print(*[values.count(d) for d in distinct])");
  ASSERT_EQ(cupOracle.size() % 2, 0u);
  const std::size_t distinct = cupOracle.size() / 2;
  const std::vector<double> cupValues(cupOracle.begin(), cupOracle.begin() + static_cast<long>(distinct));
  const std::vector<double> cupCounts(cupOracle.begin() + static_cast<long>(distinct), cupOracle.end());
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
        user.Click(CRegroupValuesDlg::IDC_NEAREST);
        user.Click(CRegroupValuesDlg::IDC_FIND);  // clears "nearest"
        EXPECT_EQ(dialog.Values(), cupValues);
        EXPECT_EQ(Column(*dialog.Item<wxListCtrl>(CRegroupValuesDlg::IDC_RESULT), 1), cupCounts);
        dialog.SetDlgItemText(CRegroupValuesDlg::IDC_CAPTION, "Cups");
        nuvtest::Prompter().AnswerMessage(IDOK, "SauverRecodage");  // the writer's message
        user.Click(IDOK);
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown());
        EXPECT_EQ(m_app->GetQuestionCount(), questions);
        Python("db.execute('DROP TRIGGER full')\ndb.commit()");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupValuesDlg::IDD);
  EXPECT_TRUE(SendCommand(Frame(), 32837));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* cupClasses = Recoded("Cups");
  ASSERT_TRUE(cupClasses);
  EXPECT_EQ(FlatCount(*cupClasses), cupCounts);

  // Modify on the recoded question opens 212 on a copy of its recode.
  ASSERT_TRUE(SelectInTree(cupClasses));
  EXPECT_TRUE(platform::ui::QueryUpdate(Frame(), 32803).m_enabled);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupValuesDlg&>(user.Dialog());
        EXPECT_EQ(dialog.Values(), cupValues);
        EXPECT_EQ(dialog.GetDlgItemText(CRegroupValuesDlg::IDC_CAPTION), "Cups");
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupValuesDlg::IDD);
  EXPECT_TRUE(SendCommand(Frame(), 32803));

  // Reopened: both questions, the same counts.
  m_app->ExitInstance();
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
}

}  // namespace
