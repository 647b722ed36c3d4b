// Zizuzoz's long analyses as a user meets them on a survey of study size:
// started from the menu and the view's Recalculer, each shows its progress
// window while it works and the main window keeps being painted; a picture of
// each wait is kept (NUV_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/ProfileDlgs.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/AnalysisDialogs.h"
#include "analysis/mvwindows/ClassificationView.h"
#include "analysis/mvwindows/RunProgress.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/LongStepWatch.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace long_steps {

constexpr int kFirstNumeric = 1000;

// `numbers` numeric questions, each following one of three hidden factors
// with noise, over `interviews` interviews written through the store.
void WriteNumericSurvey(const std::string& path, int numbers, int interviews) {
  auto q = nuvtest::MakeSurvey();
  for (int j = 0; j < numbers; ++j)
    nuvtest::AddElement(*q, kFirstNumeric + j, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "X" + std::to_string(j + 1));
  auto store = nuvtest::MakeSurveyFile(path, *q);
  std::mt19937 rng(151);
  std::normal_distribution<double> gauss(0, 1);
  for (int i = 0; i < interviews; ++i) {
    const double f[3] = {gauss(rng), gauss(rng), gauss(rng)};
    CMasqueSaisie m(q.get());
    m.Creer(i);
    CMasqueSaisie::ErrorPtr e;
    for (int j = 0; j < numbers; ++j) {
      const double v = 100 + 10 * f[j % 3] * (1 + j % 4) + 6 * gauss(rng);
      const int slot = m.FindResponse(kFirstNumeric + j, {});
      ASSERT_TRUE(m.StockerReponseNumerique(slot, std::to_string(std::clamp(static_cast<int>(std::lround(v)), 0, 999)),
                                            true, e));
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    }
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
  }
}

wxWindow* ShownRunProgress() {
  wxWindow* window = wxWindow::FindWindowByName("CRunProgress");
  return window && window->IsShownOnScreen() ? window : nullptr;
}

class LongSteps : public test::AppWindowTest {
 protected:
  template <class View>
  View* OpenView(int templateNumber) {
    for (wxDocument* d : m_app->GetDocTemplate(templateNumber)->GetOpenDocuments())
      if (wxView* v = d->GetFirstView())
        if (auto* view = dynamic_cast<View*>(v->GetFrame())) return view;
    return nullptr;
  }
  // Dialog 229: every numeric question into the actives, with its ">>".
  static void ChooseAllNumeric() {
    test::Answer(CNumericAnalysisProfileDlg::IDD, [](nuvtest::CDialogUser& user) {
      user.Click(CNumericAnalysisProfileDlg::IDC_ALL_FROM_ILLUSTRATIVES);
      user.Click(CNumericAnalysisProfileDlg::IDC_ALL_TO_TARGET);
      user.Click(IDOK);
      EXPECT_TRUE(user.WaitClosed());
    });
  }
};

}  // namespace long_steps

using long_steps::LongSteps;

// Analyse > A. C. P. of 600 numeric questions: its progress window shows,
// with the busy cursor, and the main window is painted again while the
// components are computed.
TEST_F(LongSteps, PrincipalComponentsOfSixHundredNumbersShowProgressAndKeepTheWindowPainted) {
  constexpr int kNumbers = 600;
  const std::string survey = m_dir.File("numbers.qes");
  long_steps::WriteNumericSurvey(survey, kNumbers, 1000);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StartApp({survey}));
  ASSERT_TRUE(m_app->IsStudyOpen());
  EXPECT_TRUE(FromMenu(kPcaCommand)) << kPcaCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  ChooseAllNumeric();
  Click(*view, CAnalyseFactorielleView::kSelection);
  ASSERT_GE(view->Run().m_active.GetCount(), kNumbers);
  test::ChooseAxisCount(0, 5);
  {
    nuvtest::CLongStepWatch watch(Frame(), long_steps::ShownRunProgress, "zizuzoz-pca-600-wait");
    Click(*view, CAnalyseFactorielleView::kRecalculate);
    EXPECT_TRUE(watch.ProgressShown()) << "no progress window while the components were computed";
    EXPECT_TRUE(watch.Busy()) << "no busy cursor with the progress window";
    EXPECT_TRUE(watch.Repainted()) << "the main window was not painted during the run";
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(view->Run().Computed());
  EXPECT_EQ(view->Run().Axes(), 5);
  EXPECT_EQ(long_steps::ShownRunProgress(), nullptr);
}

// Analyse > classification of 4,000 interviews on 50 numeric questions: its
// progress window shows, with the busy cursor, and the main window is painted
// again while the interviews are grouped.
TEST_F(LongSteps, NumericClassificationShowsProgressAndKeepsTheWindowPainted) {
  constexpr int kNumbers = 50, kInterviews = 4000;
  const std::string survey = m_dir.File("numbers.qes");
  long_steps::WriteNumericSurvey(survey, kNumbers, kInterviews);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StartApp({survey}));
  ASSERT_TRUE(m_app->IsStudyOpen());
  EXPECT_TRUE(FromMenu(kNumericClassificationCommand)) << kNumericClassificationCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CClassificationView>(CAnalyseApp::kClassificationTemplate);
  ASSERT_TRUE(view);
  ChooseAllNumeric();
  Click(*view, CClassificationView::kSelection);
  // The group counts, asked once the tree is built.
  test::Answer(CSelectGroupCountDlg::IDD, [](nuvtest::CDialogUser& user) {
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  {
    nuvtest::CLongStepWatch watch(Frame(), long_steps::ShownRunProgress, "zizuzoz-classification-wait");
    Click(*view, CClassificationView::kRecalculate);
    EXPECT_TRUE(watch.ProgressShown()) << "no progress window while the interviews were grouped";
    EXPECT_TRUE(watch.Busy()) << "no busy cursor with the progress window";
    EXPECT_TRUE(watch.Repainted()) << "the main window was not painted during the run";
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(view->Run().Tree());
  EXPECT_EQ(view->Run().Records().elements, kInterviews);
  EXPECT_EQ(long_steps::ShownRunProgress(), nullptr);
}
