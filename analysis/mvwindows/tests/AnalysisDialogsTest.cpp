// The options (230), classification-options (231) and new-variable (254)
// dialogs, as the analysis windows open them from the program's menu on a
// generated survey under Xvfb: every dialog is the real one, driven through
// the prompter with keys and clicks.
#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/data/DBSources.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/ProfileDlgs.h"
#include "analysis/mvresults/MapGeometry.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/AnalysisDialogs.h"
#include "analysis/mvwindows/ClassificationView.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/RunProgress.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

using test::Answer;
using test::ChooseNumeric;
using test::Retype;
using test::Shown;
using test::SpinControls;
using test::Ticked;

class AnalysisDialogs : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    test::WriteMvSurvey(m_survey, 23, 150, 0.6, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  template <class View>
  View* OpenView(int templateNumber) {
    for (wxDocument* d : m_app->GetDocTemplate(templateNumber)->GetOpenDocuments())
      if (wxView* v = d->GetFirstView())
        if (auto* view = dynamic_cast<View*>(v->GetFrame())) return view;
    return nullptr;
  }
  std::string m_survey;
  std::vector<test::SMvAnswer> m_answers;
};

}  // namespace

// Analyse > A. C. P.: Sélection..., Options... and Recalculer through their
// dialogs, three axes kept, then an axis turned into a variable whose values
// read back as the analysis's coordinates.
TEST_F(AnalysisDialogs, PrincipalComponentsThroughTheRealDialogsAndAnAxisVariable) {
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  EXPECT_TRUE(FromMenu(kPcaCommand)) << kPcaCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(m_app->GetDocTemplate(CAnalyseApp::kFactorialTemplate)->GetOpenDocuments().front()->GetTitle(),
            "Principal component analysis");
  for (int id : {CAnalyseFactorielleView::kSelection, CAnalyseFactorielleView::kInterviews,
                 CAnalyseFactorielleView::kOptions, CAnalyseFactorielleView::kRecalculate})
    EXPECT_TRUE(view->FindWindow(id)->IsEnabled()) << id;
  ChooseNumeric({n, n2, n3});
  Click(*view, CAnalyseFactorielleView::kSelection);
  ASSERT_EQ(view->Run().m_active.GetCount(), 3);

  // Options without the seed controls: three missing-value modes, the check box still there.
  using O = CTypologyOptionsDlg;
  Answer(O::IDD, [this](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_EQ(d.GetWindowText(), "Options");
    EXPECT_TRUE(Shown(d, O::IDC_STABILITY));
    for (int id : {O::IDC_LABEL, O::IDC_NUMBER}) EXPECT_FALSE(Shown(d, id)) << id;
    EXPECT_EQ(d.GetDlgItemText(O::IDC_FIRST_MODE), "Replace missing values by mean");
    EXPECT_EQ(d.GetDlgItemText(O::IDC_SECOND_MODE), "Replace missing values by 0");
    EXPECT_EQ(d.GetDlgItemText(O::IDC_THIRD_MODE), "Delete interviews with missing values");
    EXPECT_TRUE(d.Item<wxRadioButton>(O::IDC_FIRST_MODE)->GetValue());
    user.Click(O::IDC_STABILITY);
    user.Click(O::IDC_SECOND_MODE);
    Screenshot(*d.GetSafeHwnd(), "zizuzoz-analysis-options.png");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 1);

  // Recalculer: three axes typed in dialog 207.
  Answer(CSelectAxisCountDlg::IDD, [](nuvtest::CDialogUser& user) {
    Retype(user, CSelectAxisCountDlg::IDC_COUNT, "3");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(view->Run().Computed());
  ASSERT_EQ(view->Run().Axes(), 3);
  EXPECT_EQ(view->Tree().GetCount(), 9u);
  ASSERT_TRUE(view->FindWindow(CAnalyseFactorielleView::kGenerate)->IsEnabled());

  // Generate: axis 4 refused by the range, an empty caption, a caption in use,
  // then axis 3 (the last) as "Axe3".
  using G = CGenerateVariableDlg;
  Answer(G::IDD, [this, n](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_EQ(d.GetWindowText(), "Generate a new variable");
    auto* outputs = d.Item<wxChoice>(G::IDC_OUTPUT);
    ASSERT_TRUE(outputs);
    ASSERT_EQ(outputs->GetCount(), 3u);
    EXPECT_EQ(outputs->GetString(2).utf8_string(), "Lines contribution");
    EXPECT_EQ(outputs->GetSelection(), 0);
    EXPECT_EQ(d.GetDlgItemText(G::IDC_AXIS), "1");
    // The axis is one spin control: an axis beyond the last is held at the last.
    EXPECT_EQ(SpinControls(d), std::make_pair(1, 0));
    Retype(user, G::IDC_AXIS, "4");
    EXPECT_EQ(d.GetDlgItemText(G::IDC_AXIS), "3");
    Retype(user, G::IDC_AXIS, "3");
    nuvtest::Prompter().AnswerMessage(IDOK, "You have to input a caption");
    user.Click(IDOK);
    Retype(user, G::IDC_CAPTION, n->GetShortcut());
    nuvtest::Prompter().AnswerMessage(IDOK, "already used");
    user.Click(IDOK);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    Retype(user, G::IDC_CAPTION, "Axe3");
    Screenshot(*d.GetSafeHwnd(), "zizuzoz-generate-variable.png");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kGenerate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* generated = m_app->FindQuestionByName("Axe3");
  ASSERT_TRUE(generated);
  ASSERT_TRUE(generated->EstNumerique());
  CDBReponses reader(m_app->GetEtude(), m_survey, false);
  ASSERT_TRUE(reader.Open()) << reader.GetErrorText();
  CVecteur values;
  ASSERT_TRUE(reader.ReadNumeric(*generated, values)) << reader.GetErrorText();
  const std::vector<double> expected = view->Run().AxisValues(0, 3);
  ASSERT_EQ(static_cast<std::size_t>(m_app->GetInterviewCount()), expected.size());
  int placed = 0;
  for (int i = 0; i < m_app->GetInterviewCount(); ++i) {
    EXPECT_NEAR(values.GetAt(i), expected[static_cast<std::size_t>(i)], 1e-12) << i;
    if (expected[static_cast<std::size_t>(i)] != -888888.88) ++placed;
  }
  EXPECT_EQ(placed, 150);

  // Every map of the run carries four to ten graduations on each axis.
  ASSERT_EQ(view->Run().Maps().size(), 3u);
  for (const auto& map : view->Run().Maps()) {
    const CMapGeometry g(*map);
    for (const auto& gs : {g.HorizontalGraduations(), g.VerticalGraduations()}) {
      EXPECT_GE(gs.size(), 4u) << map->m_title;
      EXPECT_LE(gs.size(), 10u) << map->m_title;
    }
  }
  // The map of axes 1 and 2: its lines brushed by their first coordinate, with
  // a new colour for the high values, through dialog 239.
  view->OpenResult(6);
  nuvtest::PumpRounds();
  auto* map = OpenView<CMappingView>(CAnalyseApp::kMapTemplate);
  ASSERT_TRUE(map);
  using B = CBrushingDlg;
  Answer(B::IDD, [](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_EQ(d.GetWindowText(), "Brushing");
    for (int id : {B::IDC_NONE, B::IDC_COORDINATES, B::IDC_QUALITIES, B::IDC_CONTRIBUTIONS, B::IDC_QUESTION})
      EXPECT_TRUE(d.GetDlgItem(id)->IsEnabled()) << id;
    EXPECT_EQ(SpinControls(d), std::make_pair(1, 0));
    for (int id : {B::IDC_AXIS, B::IDC_CHOOSE}) EXPECT_FALSE(Shown(d, id)) << id;
    user.Click(B::IDC_QUESTION);
    EXPECT_TRUE(Shown(d, B::IDC_CHOOSE));
    EXPECT_FALSE(Shown(d, B::IDC_AXIS));
    nuvtest::Prompter().AnswerMessage(IDOK, "You have to select a question");
    user.Click(IDOK);
    user.Click(B::IDC_COORDINATES);
    EXPECT_TRUE(Shown(d, B::IDC_AXIS));
    EXPECT_FALSE(Shown(d, B::IDC_CHOOSE));
    Retype(user, B::IDC_AXIS, "4");
    EXPECT_EQ(d.GetDlgItemText(B::IDC_AXIS), "3");  // held at the last axis
    Retype(user, B::IDC_AXIS, "1");
    nuvtest::Prompter().AnswerColour(0x0000A5FFu);  // orange
    user.Click(B::IDC_HIGH_BUTTON);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  EXPECT_TRUE(FromPopup(*map, CMappingView::kBrushLines));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const CMapping& shown = map->Map();
  EXPECT_EQ(shown.m_colouring[0].m_kind, kMapCoordinates);
  EXPECT_EQ(shown.m_colouring[0].m_highColour, 0x0000A5FFu);
  EXPECT_EQ(map->Colours(0), shown.ComputeColours(0));
  EXPECT_NE(std::count(map->Colours(0).begin(), map->Colours(0).end(), 0x0000A5FFu), 0);
  // The columns sized by their second coordinate through dialog 240.
  Answer(CSizingDlg::IDD, [](nuvtest::CDialogUser& user) {
    user.Click(CSizingDlg::IDC_COORDINATES);
    Retype(user, CSizingDlg::IDC_AXIS, "2");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  EXPECT_TRUE(FromPopup(*map, CMappingView::kSizeColumns));
  EXPECT_EQ(shown.m_sizing[1].m_kind, kMapCoordinates);
  EXPECT_EQ(map->Sizes(1), shown.ComputeSizes(1));
  Screenshot(*map, "zizuzoz-brushed-map.png");
}

// The typology's options with the seed controls: the label follows
// "Verify stability" at once, two radios for closed questions, and a number
// typed above 32767 is held at 32767.
TEST_F(AnalysisDialogs, TypologyOptionsFollowVerifyStability) {
  EXPECT_TRUE(FromMenu(kTypologyCommand)) << kTypologyCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CTypologieView>(CAnalyseApp::kTypologyTemplate);
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->FindWindow(CTypologieView::kOptions)->IsEnabled());
  using O = CTypologyOptionsDlg;
  Answer(O::IDD, [this](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_TRUE(Shown(d, O::IDC_FIRST_MODE));
    EXPECT_TRUE(Shown(d, O::IDC_SECOND_MODE));
    EXPECT_FALSE(Shown(d, O::IDC_THIRD_MODE));
    EXPECT_EQ(d.GetDlgItemText(O::IDC_FIRST_MODE), "Show responses as is");
    EXPECT_EQ(d.GetDlgItemText(O::IDC_SECOND_MODE), "Prefix responses by the question caption");
    EXPECT_EQ(d.GetDlgItemText(O::IDC_LABEL), "Seed:");
    user.Click(O::IDC_STABILITY);
    EXPECT_EQ(d.GetDlgItemText(O::IDC_LABEL), "Number of iterations:");
    user.Click(O::IDC_STABILITY);
    EXPECT_EQ(d.GetDlgItemText(O::IDC_LABEL), "Seed:");
    user.Click(O::IDC_STABILITY);
    // The number is one spin control, which holds a number typed above its range at 32767.
    EXPECT_EQ(SpinControls(d), std::make_pair(1, 0));
    Retype(user, O::IDC_NUMBER, "40000");
    EXPECT_EQ(d.GetDlgItemText(O::IDC_NUMBER), "32767");
    Retype(user, O::IDC_NUMBER, "5");
    user.Click(O::IDC_SECOND_MODE);
    Screenshot(*d.GetSafeHwnd(), "zizuzoz-typology-options.png");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CTypologieView::kOptions);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(view->Run().m_stability);
  EXPECT_EQ(view->Run().m_number, 5);
  EXPECT_EQ(view->Run().m_mode, 1);
  // Cancel keeps what was chosen.
  Answer(O::IDD, [](nuvtest::CDialogUser& user) {
    EXPECT_TRUE(Ticked(user.Dialog(), O::IDC_STABILITY));
    EXPECT_EQ(user.Dialog().GetDlgItemText(O::IDC_NUMBER), "5");
    user.Click(O::IDC_STABILITY);
    user.Key(WXK_ESCAPE);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CTypologieView::kOptions);
  EXPECT_TRUE(view->Run().m_stability);
}

// Classification options: the seed and starting groups only while a typology
// chooses them; a seed or a group count typed out of range is held at its edge.
TEST_F(AnalysisDialogs, ClassificationOptionsEnableTheTypologyControls) {
  EXPECT_TRUE(FromMenu(kNumericClassificationCommand)) << kNumericClassificationCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CClassificationView>(CAnalyseApp::kClassificationTemplate);
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->FindWindow(CClassificationView::kOptions)->IsEnabled());
  using C = CClassificationOptionsDlg;
  Answer(C::IDD, [this](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_EQ(d.GetWindowText(), "Classification options");
    EXPECT_TRUE(Shown(d, C::IDC_THIRD_MODE));
    EXPECT_FALSE(Ticked(d, C::IDC_USE_TYPOLOGY));
    EXPECT_EQ(SpinControls(d), std::make_pair(2, 0));
    for (int id : {C::IDC_SEED, C::IDC_GROUPS}) EXPECT_FALSE(d.GetDlgItem(id)->IsEnabled()) << id;
    user.Click(C::IDC_USE_TYPOLOGY);
    for (int id : {C::IDC_SEED, C::IDC_GROUPS}) EXPECT_TRUE(d.GetDlgItem(id)->IsEnabled()) << id;
    // Each spin control holds a value typed out of its range at the nearer edge.
    Retype(user, C::IDC_SEED, "32768");
    EXPECT_EQ(d.GetDlgItemText(C::IDC_SEED), "32767");
    Retype(user, C::IDC_SEED, "7");
    Retype(user, C::IDC_GROUPS, "2");
    EXPECT_EQ(d.GetDlgItemText(C::IDC_GROUPS), "3");
    Retype(user, C::IDC_GROUPS, "12");
    user.Click(C::IDC_THIRD_MODE);
    Screenshot(*d.GetSafeHwnd(), "zizuzoz-classification-options.png");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CClassificationView::kOptions);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(view->Run().m_useTypology);
  EXPECT_EQ(view->Run().m_seed, 7);
  EXPECT_EQ(view->Run().m_startGroups, 12);
  EXPECT_EQ(view->Run().m_mode, 2);
}

namespace {

class LongRuns : public AnalysisDialogs {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("large.qes");
    test::WriteMvSurvey(m_survey, 29, kInterviews, 0.6, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  static constexpr int kInterviews = 6000;
};

}  // namespace

// A classification of thousands of interviews shows the progress window;
// its Cancel, pressed with the mouse, ends the run with no results, and the
// next Recalculer runs to the end.
TEST_F(LongRuns, ClassificationShowsProgressAndCancelLeavesNoResults) {
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n2 && n3);
  EXPECT_TRUE(FromMenu(kNumericClassificationCommand)) << kNumericClassificationCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CClassificationView>(CAnalyseApp::kClassificationTemplate);
  ASSERT_TRUE(view);
  ChooseNumeric({n2, n3});
  Click(*view, CClassificationView::kSelection);
  // Once the window is up, the mouse goes to its Cancel and clicks.
  bool seen = false, clicked = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    auto* window = dynamic_cast<CRunProgress*>(wxWindow::FindWindowByName("CRunProgress"));
    if (!window || !window->IsShown()) return;
    seen = true;
    if (clicked) return;
    clicked = true;
    watch.Stop();
    Screenshot(*window, "zizuzoz-run-progress.png", 0);
    wxWindow* cancel = window->FindWindow(CRunProgress::IDC_CANCEL_RUN);
    ASSERT_TRUE(cancel);
    wxUIActionSimulator mouse;
    mouse.MouseMove(cancel->ClientToScreen(wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2)));
    mouse.MouseClick();
  });
  watch.Start(20);
  Click(*view, CClassificationView::kRecalculate);
  watch.Stop();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(view->Run().Records().merges.empty());
  EXPECT_FALSE(view->Run().Tree());
  EXPECT_EQ(view->Tree().GetCount(), 0u);
  nuvtest::PumpRounds();
  EXPECT_FALSE(wxWindow::FindWindowByName("CRunProgress"));
  // Recalculer again, to the end: the group counts in dialog 232.
  Answer(CSelectGroupCountDlg::IDD, [](nuvtest::CDialogUser& user) {
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CClassificationView::kRecalculate);
  ASSERT_TRUE(view->Run().Tree());
  EXPECT_EQ(view->Run().Records().elements, kInterviews);
  EXPECT_EQ(view->Run().Records().merges.size(), static_cast<std::size_t>(kInterviews - 1));
  EXPECT_GT(view->Tree().GetCount(), 1u);
}

// Analyse > A. F. C. disjonctive: two closed questions moved into dialog
// 217, the caption mode of Options..., three axes; the map of axes 1 and 2
// opens with its responses labelled and its graduations apart.
TEST_F(AnalysisDialogs, MultipleCorrespondenceThroughTheRealDialogs) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  EXPECT_TRUE(FromMenu(kDisjunctiveCommand)) << kDisjunctiveCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->Run().m_kind, 5);
  test::ChooseClosed({s, b});
  Click(*view, CAnalyseFactorielleView::kSelection);
  EXPECT_EQ(view->Run().m_active.SumItemCounts(), s->GetNbreModalite() + b->GetNbreModalite());
  using O = CTypologyOptionsDlg;
  Answer(O::IDD, [](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_FALSE(Shown(d, O::IDC_THIRD_MODE));
    EXPECT_FALSE(Shown(d, O::IDC_NUMBER));
    EXPECT_EQ(d.GetDlgItemText(O::IDC_SECOND_MODE), "Prefix responses by the question caption");
    user.Click(O::IDC_SECOND_MODE);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 1);
  Answer(CSelectAxisCountDlg::IDD, [](nuvtest::CDialogUser& user) {
    Retype(user, CSelectAxisCountDlg::IDC_COUNT, "3");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  ASSERT_TRUE(view->Run().Computed());
  // Responses nobody gave stay out: the axes are the columns of mass less one per question.
  EXPECT_LE(view->Run().AxisLimit(), s->GetNbreModalite() + b->GetNbreModalite() - 2);
  ASSERT_EQ(view->Run().Maps().size(), 3u);
  const CMapping& first = *view->Run().Maps()[0];
  EXPECT_NE(first.GetPointLabel(1, 0).find(s->GetDisplayCaption()), std::string::npos);
  const CMapGeometry g(first);
  for (const auto& gs : {g.HorizontalGraduations(), g.VerticalGraduations()}) {
    EXPECT_GE(gs.size(), 4u);
    EXPECT_LE(gs.size(), 10u);
  }
  view->OpenResult(static_cast<int>(view->Run().Tables().size()));
  nuvtest::PumpRounds();
  auto* map = OpenView<CMappingView>(CAnalyseApp::kMapTemplate);
  ASSERT_TRUE(map);
  Screenshot(*map, "zizuzoz-mca-map.png");
}
