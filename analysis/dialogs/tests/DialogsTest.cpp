// The definition and selection dialogs as the analyst meets them: the real
// Zizuzoz on a seeded survey, its table commands from the menu, the dialogs
// answered with keys and clicks, and the tables they give against the
// seeded answers.
#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include <algorithm>
#include <map>

#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/study/Ligne.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;
using platform::ui::SendCommand;

namespace {

class Dialogs : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    test::WriteMvSurvey(m_survey, 67, 90, 0.5, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  bool Enabled(unsigned id) { return platform::ui::QueryUpdate(Frame(), id).m_enabled; }
  // Focuses a row of a list as a click would, the row alone highlighted.
  static void FocusRow(wxListCtrl& list, int row) {
    list.SetFocus();
    for (long r = 0; r < list.GetItemCount(); ++r) list.SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    nuvtest::PumpRounds(3);
  }
  CTableau* LastTable() {
    auto windows = Frame().TableWindows();
    return windows.empty() ? nullptr : &windows.back()->Table();
  }
  std::string m_survey;
  std::vector<test::SMvAnswer> m_answers;
};

TEST_F(Dialogs, FlatCountFromTheMenuWithACalculationTickedBySpace) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(s);
  ASSERT_TRUE(SelectInTree(s));
  EXPECT_TRUE(Enabled(32771));
  std::vector<std::string> calculations;
  int ticked = -1;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCountDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Count");
        CCalculationCheckList& list = *dialog.CalculationPane()->CheckList();
        for (int r = 0; r < list.RowCount(); ++r) calculations.push_back(list.ItemAt(r).m_caption);
        // "Cumulative percentage" is off by default: Space ticks it.
        ticked = list.ItemAt(2).m_selected;
        FocusRow(list, 2);
        user.Key(WXK_SPACE);
        EXPECT_EQ(list.ItemAt(2).m_selected, 1);
        Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-count-dialog.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  EXPECT_TRUE(SendCommand(Frame(), 32771));
  EXPECT_EQ(ticked, 0);
  EXPECT_EQ(calculations, (std::vector<std::string>{"Counts", "Percentage", "Cumulative percentage",
                                                    "Mention rate", "Answering frequency", "Asked frequency",
                                                    "Interval (-)", "Interval (+)"}));
  CTableau* table = LastTable();
  ASSERT_TRUE(table);
  // The seeded answers counted by response.
  std::vector<double> counts(3, 0);
  for (const auto& a : m_answers)
    if (a.single >= 0) counts[static_cast<std::size_t>(a.single)] += 1;
  ASSERT_GE(table->m_rows, 3);
  ASSERT_GE(table->m_columns, 3);
  double answered = counts[0] + counts[1] + counts[2], cumulative = 0;
  for (int r = 0; r < 3; ++r) {
    cumulative += counts[static_cast<std::size_t>(r)];
    EXPECT_DOUBLE_EQ(table->GetValue(r, 0), counts[static_cast<std::size_t>(r)]) << r;
    EXPECT_NEAR(table->GetValue(r, 1), 100 * counts[static_cast<std::size_t>(r)] / answered, 1e-9) << r;
    EXPECT_NEAR(table->GetValue(r, 2), 100 * cumulative / answered, 1e-9) << r;
  }
  // The choice is remembered for the next count.
  std::vector<std::unique_ptr<CCalcul>> remembered;
  m_app->GetCountCalculations(remembered);
  EXPECT_EQ(remembered[2]->m_selected, 1);
}

}  // namespace
