// The independence test and significant cross-tabs windows, opened from the
// program's menu on a generated survey under Xvfb, driven by their control
// ids, with the shell's factories answering their dialogs.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <tuple>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/compute/Distributions.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/mvresults/DirectRun.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvwindows/AnalyseDirecteView.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/ClassificationView.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/MvDocuments.h"
#include "analysis/mvwindows/RlmView.h"
#include "analysis/mvwindows/TrisSignificatifsView.h"
#include "analysis/mvwindows/TstIndependanceView.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/jet/Database.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

// The pictures of a result tree's items, in order, and how many the tree has.
std::vector<int> ItemImages(wxTreeCtrl& tree, int& pictures) {
  pictures = tree.GetImageList() ? tree.GetImageList()->GetImageCount() : 0;
  std::vector<int> images;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId i = tree.GetFirstChild(tree.GetRootItem(), cookie); i.IsOk();
       i = tree.GetNextChild(tree.GetRootItem(), cookie)) {
    EXPECT_EQ(tree.GetItemImage(i, wxTreeItemIcon_Selected), tree.GetItemImage(i));
    images.push_back(tree.GetItemImage(i));
  }
  return images;
}

class MvWindows : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    test::WriteMvSurvey(m_survey, 21, 120, 0.6, m_answers);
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

TEST_F(MvWindows, IndependenceTestFromTheTestMenu) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  ASSERT_TRUE(SelectInTree(s));
  m_app->SetModalFactory(166, [b](wxWindow*, void* record) {
    static_cast<SQuestionChoice*>(record)->question = b;
    return IDOK;
  });
  platform::ui::SendCommand(Frame(), kIndependenceCommand);
  nuvtest::PumpRounds();
  auto* view = OpenView<CTstIndependanceView>(CAnalyseApp::kIndependenceTemplate);
  ASSERT_TRUE(view);

  // The ticked responses of each side and its Total; interviews answering both, counted directly.
  auto ticked = [](CQuestionAna& q) {
    Responses all;
    q.BuildResponseList(all, false);
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& r) { return r->m_ticked; }));
  };
  const int L = view->LineCount(), C = view->ColumnCount();
  EXPECT_EQ(L, ticked(*s) + 1);
  EXPECT_EQ(C, ticked(*b) + 1);
  ASSERT_GE(L, 4);
  ASSERT_GE(C, 5);
  std::vector<double> o(static_cast<std::size_t>(L * C), 0.0);
  for (const auto& a : m_answers)
    if (a.single >= 0 && a.b >= 0) o[static_cast<std::size_t>(a.b + C * a.single)] += 1;
  const SIndependenceTest& t = view->Test();
  // Degrees over the lines and columns answered at all (an empty "Non réponse" counts for nothing).
  int answeredLines = 0, answeredColumns = 0;
  for (int l = 0; l < L - 1; ++l) {
    double m = 0;
    for (int c = 0; c < C - 1; ++c) m += o[static_cast<std::size_t>(c + C * l)];
    answeredLines += m > 0;
  }
  for (int c = 0; c < C - 1; ++c) {
    double m = 0;
    for (int l = 0; l < L - 1; ++l) m += o[static_cast<std::size_t>(c + C * l)];
    answeredColumns += m > 0;
  }
  EXPECT_EQ(t.degrees, (answeredLines - 1) * (answeredColumns - 1));
  EXPECT_TRUE(t.hasVerdict);
  for (int l = 0; l < 3; ++l)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.tables[kTestCounts][static_cast<std::size_t>(c + C * l)], o[static_cast<std::size_t>(c + C * l)]);
  EXPECT_EQ(view->VerdictText(), IndependenceVerdict(t));
  auto* chi = dynamic_cast<wxTextCtrl*>(view->FindWindow(CTstIndependanceView::kChiSquare));
  ASSERT_TRUE(chi);
  EXPECT_EQ(chi->GetValue(), wxString::Format("%g", t.chiSquare));

  // The contribution tab: percentage codes and the contribution values.
  auto* tabs = dynamic_cast<wxNotebook*>(view->FindWindow(CTstIndependanceView::kTabs));
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->GetPageCount(), 5u);
  tabs->SetSelection(kTestContribution);
  nuvtest::PumpRounds();
  CTableau& shown = view->TableView().Table();
  EXPECT_EQ(shown.GetCode(0, 0), 1);
  EXPECT_EQ(shown.GetValue(L - 1, C - 1), 100);
  EXPECT_EQ(shown.GetValue(0, 1), t.tables[kTestContribution][1]);
  Screenshot(*view, "independence-test.png");

  // "&Lines": the dialog leaves two responses and the Total; fewer degrees.
  m_app->SetModalFactory(CTstIndependanceView::kResponseDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SResponseSelection*>(record);
    (*request.responses)[2]->m_ticked = false;
    return IDOK;
  });
  Click(*view, CTstIndependanceView::kLines);
  EXPECT_EQ(view->LineCount(), L - 1);
  EXPECT_EQ(view->Test().degrees, (answeredLines - 2) * (answeredColumns - 1));
  EXPECT_EQ(view->TableView().Table().m_rows, L - 1);
}

// A survey where S r2 and B r3 are never answered: the window built after
// remembered response choices shows the ticked responses and Totals, and its
// test leaves the empty lines and columns out of chi-square and degrees.
class MvWindowsEmptyResponses : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string survey = m_dir.File("survey.qes");
    test::WriteMvSurvey(survey, 67, 150, 0.5, m_answers, 1, 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  std::vector<test::SMvAnswer> m_answers;
};

TEST_F(MvWindowsEmptyResponses, IndependenceTestMeetsRememberedChoices) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  struct Case {
    const char* name;
    bool remember;
    std::vector<int> lines, columns;  // response positions remembered
    bool lineTotal;
  };
  const Case cases[] = {
      {"as loaded", false, {}, {}, false},
      {"every response and the Totals", true, {0, 1, 2}, {0, 1, 2, 3}, true},
      {"line Total and B r1 unticked", true, {0, 1, 2}, {1, 2, 3}, false},
      {"back to every response and the Totals", true, {0, 1, 2}, {0, 1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remember) {
      for (auto [q, which, positions, total] :
           {std::tuple{s, 0, &c.lines, c.lineTotal}, std::tuple{b, 1, &c.columns, true}}) {
        std::vector<std::unique_ptr<CLigne>> lines;
        for (int p : *positions) lines.push_back(std::make_unique<CLigne>(q->ResponseAt(p)));
        if (total) lines.push_back(std::make_unique<CLigne>(*m_app->GetTotalModalite(which)));
        m_app->RememberResponseChoices(*q, lines, which);
      }
    }
    // The positions the study now ticks, counted directly over the interviews.
    auto ticked = [](CQuestionAna& q) {
      std::vector<int> positions;
      for (int i = 0; i < q.GetNbreModalite(); ++i)
        if (q.ResponseAt(i).m_ticked) positions.push_back(i);
      return positions;
    };
    const std::vector<int> lines = ticked(*s), columns = ticked(*b);
    auto* view = dynamic_cast<CTstIndependanceView*>(m_app->ShowIndependenceTest(s, b));
    ASSERT_TRUE(view);
    const bool lineTotal = m_app->GetTotalModalite(0)->m_ticked;
    EXPECT_EQ(lineTotal, !c.remember || c.lineTotal);
    EXPECT_EQ(view->LineCount(), static_cast<int>(lines.size()) + (lineTotal ? 1 : 0));
    EXPECT_EQ(view->ColumnCount(), static_cast<int>(columns.size()) + 1);
    std::vector<double> rows(lines.size()), cols(columns.size());
    std::vector<std::vector<double>> o(lines.size(), std::vector<double>(columns.size()));
    double n = 0;
    for (const auto& a : m_answers)
      for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t k = 0; k < columns.size(); ++k)
          if (a.single == lines[l] && a.b == columns[k]) {
            o[l][k] += 1;
            rows[l] += 1;
            cols[k] += 1;
            n += 1;
          }
    double chi2 = 0;
    int answeredLines = 0, answeredColumns = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      answeredLines += rows[l] > 0;
      for (std::size_t k = 0; k < columns.size(); ++k) {
        const double e = rows[l] * cols[k] / n;
        if (e > 0) chi2 += (o[l][k] - e) * (o[l][k] - e) / e;
      }
    }
    for (double m : cols) answeredColumns += m > 0;
    EXPECT_LT(answeredLines, static_cast<int>(lines.size()));
    EXPECT_LT(answeredColumns, static_cast<int>(columns.size()));
    EXPECT_EQ(view->Test().degrees, (answeredLines - 1) * (answeredColumns - 1));
    EXPECT_NEAR(view->Test().chiSquare, chi2, 1e-9 * std::max(1.0, chi2));
    wxDocument* doc =
        m_app->GetDocTemplate(CAnalyseApp::kIndependenceTemplate)->GetOpenDocuments().front();
    ASSERT_TRUE(doc->Close());
    doc->DeleteAllViews();
    nuvtest::PumpRounds();
  }
}

TEST_F(MvWindows, IndependenceTestWithoutDegreesShowsNoVerdict) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  wxWindow* window = m_app->ShowIndependenceTest(s, b);
  auto* view = dynamic_cast<CTstIndependanceView*>(window);
  ASSERT_TRUE(view);
  m_app->SetModalFactory(CTstIndependanceView::kResponseDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SResponseSelection*>(record);
    // One response besides the Total.
    for (std::size_t i = 1; i + 1 < request.responses->size(); ++i) (*request.responses)[i]->m_ticked = false;
    return IDOK;
  });
  Click(*view, CTstIndependanceView::kLines);
  EXPECT_EQ(view->LineCount(), 2);
  EXPECT_EQ(view->Test().degrees, 0);
  EXPECT_FALSE(view->Test().hasVerdict);
  EXPECT_EQ(view->Test().colour, kVerdictBlack);
  EXPECT_EQ(view->VerdictText(), "No test: the cross has no degree of freedom.");
  EXPECT_EQ(view->VerdictText().find("0.0 %"), std::string::npos);
}

TEST_F(MvWindows, SignificantCrossTabsFromTheMenu) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  platform::ui::SendCommand(Frame(), kCrossTabsCommand);
  nuvtest::PumpRounds();
  auto* view = OpenView<CTrisSignificatifsView>(CAnalyseApp::kCrossTabsTemplate);
  ASSERT_TRUE(view);
  auto& prompter = nuvtest::Prompter();

  // Empty profiles are refused, one side then the other.
  prompter.AnswerMessage(IDOK, "You have to select questions in line");
  Click(*view, CTrisSignificatifsView::kRecalculate);
  EXPECT_EQ(prompter.Pending(), 0u);
  // The profile dialog puts S and B on each side.
  m_app->SetModalFactory(CTrisSignificatifsView::kProfileDialog, [s, b](wxWindow*, void* record) {
    CProfil& p = *static_cast<SProfileRequest*>(record)->profile;
    p.Clear();
    p.AddItem(s, {});
    p.AddItem(b, {});
    return IDOK;
  });
  Click(*view, CTrisSignificatifsView::kLineProfile);
  prompter.AnswerMessage(IDOK, "You have to select questions in column");
  Click(*view, CTrisSignificatifsView::kRecalculate);
  EXPECT_EQ(prompter.Pending(), 0u);
  Click(*view, CTrisSignificatifsView::kColumnProfile);
  auto* count = dynamic_cast<wxStaticText*>(view->FindWindow(CTrisSignificatifsView::kColumnCount));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->GetLabel(), "2");

  // A threshold outside 0 to 100 gets the range message and nothing runs.
  auto* threshold = dynamic_cast<wxTextCtrl*>(view->FindWindow(CTrisSignificatifsView::kThreshold));
  ASSERT_TRUE(threshold);
  threshold->SetValue("101");
  prompter.AnswerMessage(IDOK, "between 0 and 100");
  Click(*view, CTrisSignificatifsView::kRecalculate);
  EXPECT_EQ(prompter.Pending(), 0u);
  EXPECT_TRUE(view->Results().empty());

  threshold->SetValue("100");
  Click(*view, CTrisSignificatifsView::kRecalculate);
  // Four pairs, each one merged cross table, listed by probability.
  ASSERT_EQ(view->Results().size(), 4u);
  auto* list = dynamic_cast<wxListCtrl*>(view->FindWindow(CTrisSignificatifsView::kList));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetItemCount(), 4);
  for (const auto& r : view->Results()) {
    EXPECT_EQ(r.table->GetDefinition()->m_tableKind, 2);
    EXPECT_EQ(r.table->GetDefinition()->m_lineKind, 0);
    EXPECT_EQ(r.table->GetDefinition()->m_columnKind, 0);
  }
  for (int i = 1; i < 4; ++i)
    EXPECT_LE(view->Results()[static_cast<std::size_t>(view->ListOrder()[i - 1])].probability,
              view->Results()[static_cast<std::size_t>(view->ListOrder()[i])].probability);
  // A question crossed with itself comes first.
  const SCrossTabResult& first = view->Results()[static_cast<std::size_t>(view->ListOrder()[0])];
  EXPECT_EQ(first.table->GetDefinition()->m_dims[0].question, first.table->GetDefinition()->m_dims[1].question);
  char text[40];
  std::snprintf(text, sizeof text, "%0.3lf", first.probability);
  wxListItem cell;
  cell.SetId(0);
  cell.SetColumn(1);
  cell.SetMask(wxLIST_MASK_TEXT);
  ASSERT_TRUE(list->GetItem(cell));
  EXPECT_EQ(cell.GetText(), text);

  // The headers sort by title, then back by probability.
  wxListEvent byTitle(wxEVT_LIST_COL_CLICK, list->GetId());
  byTitle.SetEventObject(list);
  byTitle.m_col = 0;
  list->GetEventHandler()->ProcessEvent(byTitle);
  for (int i = 1; i < 4; ++i) EXPECT_LE(list->GetItemText(i - 1), list->GetItemText(i));
  wxListEvent byProbability(wxEVT_LIST_COL_CLICK, list->GetId());
  byProbability.SetEventObject(list);
  byProbability.m_col = 1;
  list->GetEventHandler()->ProcessEvent(byProbability);
  for (int i = 1; i < 4; ++i)
    EXPECT_LE(view->Results()[static_cast<std::size_t>(view->ListOrder()[i - 1])].probability,
              view->Results()[static_cast<std::size_t>(view->ListOrder()[i])].probability);
  list->SetSize(list->GetSize().x, list->GetSize().y - 1);
  list->Refresh();
  list->Update();
  Screenshot(*view, "significant-cross-tabs.png");

  // A double click opens the table; recalculating closes it, and so does closing the window.
  const std::size_t before = Frame().TableWindows().size();
  wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
  activate.SetEventObject(list);
  activate.m_itemIndex = 0;
  list->GetEventHandler()->ProcessEvent(activate);
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().TableWindows().size(), before + 1);
  EXPECT_EQ(Frame().TableWindows().back()->Table().m_ownedByWindow, 0);
  Click(*view, CTrisSignificatifsView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_EQ(Frame().TableWindows().size(), before);
  list->GetEventHandler()->ProcessEvent(activate);
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().TableWindows().size(), before + 1);
  wxDocument* doc = m_app->GetDocTemplate(CAnalyseApp::kCrossTabsTemplate)->GetOpenDocuments().front();
  ASSERT_TRUE(doc->Close());
  doc->DeleteAllViews();
  nuvtest::PumpRounds();
  EXPECT_EQ(Frame().TableWindows().size(), before);
}

TEST_F(MvWindows, TypologyFromTheAnalysisMenuAndItsGeneratedQuestion) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  platform::ui::SendCommand(Frame(), kTypologyCommand);
  nuvtest::PumpRounds();
  auto* view = OpenView<CTypologieView>(CAnalyseApp::kTypologyTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 0);
  auto& prompter = nuvtest::Prompter();
  m_app->SetModalFactory(CTypologieView::kClosedProfiles, [s, b](wxWindow*, void* record) {
    auto& request = *static_cast<SProfileRequest*>(record);
    EXPECT_FALSE(request.numeric);
    CProfil& p = *request.profile;
    p.Clear();
    Responses rs, rb;
    for (int i = 0; i < 3; ++i) rs.push_back(std::make_unique<CModaliteAna>(s->ResponseAt(i)));
    for (int i = 0; i < 4; ++i) rb.push_back(std::make_unique<CModaliteAna>(b->ResponseAt(i)));
    p.AddItem(s, rs);
    p.AddItem(b, rb);
    return IDOK;
  });
  Click(*view, CTypologieView::kSelection);
  // The last ten interviews become illustrative: they are placed, and generated, too.
  m_app->SetModalFactory(CTypologieView::kInterviewDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SInterviewRequest*>(record);
    request.illustrative->assign(request.active->end() - 10, request.active->end());
    request.active->resize(request.active->size() - 10);
    return IDOK;
  });
  Click(*view, CTypologieView::kInterviews);
  EXPECT_EQ(view->Run().m_activeInterviews.size(), 110u);
  auto* groups = dynamic_cast<wxTextCtrl*>(view->FindWindow(CTypologieView::kGroups));
  ASSERT_TRUE(groups);
  // Fewer than two groups: the range message, and the engine does not run.
  groups->SetValue("1");
  prompter.AnswerMessage(IDOK, "between 2 and 30");
  Click(*view, CTypologieView::kRecalculate);
  EXPECT_EQ(prompter.Pending(), 0u);
  EXPECT_FALSE(view->Run().Computed());
  EXPECT_EQ(view->Tree().GetCount(), 0u);

  groups->SetValue("3");
  Click(*view, CTypologieView::kRecalculate);
  ASSERT_TRUE(view->Run().Computed());
  // The group table, the results by interview, one description per group.
  std::vector<std::string> titles;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId i = view->Tree().GetFirstChild(view->Tree().GetRootItem(), cookie); i.IsOk();
       i = view->Tree().GetNextChild(view->Tree().GetRootItem(), cookie))
    titles.push_back(view->Tree().GetItemText(i).utf8_string());
  EXPECT_EQ(titles, (std::vector<std::string>{"Group results", "Results by interview", "Group 1", "Group 2",
                                              "Group 3"}));
  int pictures = 0;
  EXPECT_EQ(ItemImages(view->Tree(), pictures), std::vector<int>(5, 1));
  EXPECT_EQ(pictures, 4);
  view->Tree().ExpandAll();
  Screenshot(*view, "typology.png");
  const std::size_t before = Frame().TableWindows().size();
  view->OpenResult(0);
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().TableWindows().size(), before + 1);
  Click(*view, CTypologieView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_EQ(Frame().TableWindows().size(), before);

  // Generate: a caption in use is refused, then the question joins the study.
  const int questions = m_app->GetQuestionCount();
  prompter.AnswerDialog(
      [s](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, s->GetShortcut());
        user.Key(WXK_RETURN);
        EXPECT_TRUE(user.WaitClosed());
      },
      CInputDlg::IDD);
  prompter.AnswerMessage(IDOK, "already used");
  prompter.AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, "Typo3");
        user.Key(WXK_RETURN);
        EXPECT_TRUE(user.WaitClosed());
      },
      CInputDlg::IDD);
  Click(*view, CTypologieView::kGenerate);
  EXPECT_EQ(prompter.Pending(), 0u);
  // The chapter and the question.
  EXPECT_EQ(m_app->GetQuestionCount(), questions + 2);
  CQuestionAna* generated = m_app->FindQuestionByName("Typo3");
  ASSERT_TRUE(generated);
  EXPECT_EQ(generated->GetNbreModalite(), 4);
  auto db = platform::jet::Database::Open(m_survey, true);
  std::vector<std::unique_ptr<CQuestionCalculee>> stored;
  std::string error;
  ASSERT_TRUE(ReadComputedVariables(db, stored, error)) << error;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->m_caption, "Typo3");
}

TEST_F(MvWindows, DisjunctiveAnalysisFromTheMenuItsMapsAndAnAxisVariable) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  platform::ui::SendCommand(Frame(), kDisjunctiveCommand);
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 5);
  m_app->SetModalFactory(CAnalyseFactorielleView::kClosedProfiles, [s, b](wxWindow*, void* record) {
    CProfil& p = *static_cast<SProfileRequest*>(record)->profile;
    p.Clear();
    Responses rs, rb;
    for (int i = 0; i < 3; ++i) rs.push_back(std::make_unique<CModaliteAna>(s->ResponseAt(i)));
    for (int i = 0; i < 4; ++i) rb.push_back(std::make_unique<CModaliteAna>(b->ResponseAt(i)));
    p.AddItem(s, rs);
    p.AddItem(b, rb);
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kSelection);
  // Cancelled at the number of axes: nothing listed, Generate stays off.
  m_app->SetModalFactory(CAnalyseFactorielleView::kAxisDialog, [](wxWindow*, void*) { return IDCANCEL; });
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(view->Tree().GetCount(), 0u);
  EXPECT_FALSE(view->FindWindow(CAnalyseFactorielleView::kGenerate)->IsEnabled());
  m_app->SetModalFactory(CAnalyseFactorielleView::kAxisDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SAxisCountRequest*>(record);
    EXPECT_EQ(request.maximum, 6);
    request.count = 2;
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  // Seven tables and the one map of axes 1 and 2; Generate waits for its dialog.
  ASSERT_EQ(view->Tree().GetCount(), 8u);
  EXPECT_EQ(view->FindWindow(CAnalyseFactorielleView::kGenerate)->IsEnabled(),
            m_app->HasModalFactory(CAnalyseFactorielleView::kGenerateDialog));
  int pictures = 0;
  EXPECT_EQ(ItemImages(view->Tree(), pictures), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 3}));
  EXPECT_EQ(pictures, 4);
  const std::string plain = view->Run().Maps()[0]->GetPointLabel(1, 0);
  // Options: the caption mode, without the seed controls; cancelled keeps it.
  m_app->SetModalFactory(CAnalyseFactorielleView::kOptionsDialog, [](wxWindow*, void* record) {
    auto& options = *static_cast<STypologyOptions*>(record);
    EXPECT_TRUE(options.closed);
    EXPECT_FALSE(options.seedControls);
    options.mode = 1;
    return IDCANCEL;
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 0);
  m_app->SetModalFactory(CAnalyseFactorielleView::kOptionsDialog, [](wxWindow*, void* record) {
    auto& options = *static_cast<STypologyOptions*>(record);
    EXPECT_EQ(options.mode, 0);
    options.mode = 1;
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 1);
  // The results stay until the next run, which prefixes every response with its question.
  EXPECT_EQ(view->Run().Maps()[0]->GetPointLabel(1, 0), plain);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  ASSERT_EQ(view->Tree().GetCount(), 8u);
  const std::string prefixed = view->Run().Maps()[0]->GetPointLabel(1, 0);
  EXPECT_NE(prefixed, plain);
  EXPECT_NE(prefixed.find(plain), std::string::npos) << prefixed;
  EXPECT_NE(prefixed.find(s->GetDisplayCaption()), std::string::npos) << prefixed;
  view->OpenResult(7);
  nuvtest::PumpRounds();
  auto maps = m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->GetUserReadableName(), "Mapping Axe 1 x 2");
  // Recalculating closes the map window before its results go.
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().empty());

  const int questions = m_app->GetQuestionCount();
  m_app->SetModalFactory(CAnalyseFactorielleView::kGenerateDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SGenerateRequest*>(record);
    EXPECT_EQ(request.largestAxis, 2);
    EXPECT_EQ(request.outputs.size(), 3u);
    request.caption = "Axe2";
    request.output = 0;
    request.axis = 2;
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kGenerate);
  EXPECT_EQ(m_app->GetQuestionCount(), questions + 2);
  CQuestionAna* generated = m_app->FindQuestionByName("Axe2");
  ASSERT_TRUE(generated);
  EXPECT_TRUE(generated->EstNumerique());

  // Closing the analysis closes its map windows, which point into it.
  view->OpenResult(7);
  nuvtest::PumpRounds();
  ASSERT_EQ(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().size(), 1u);
  wxDocument* doc = m_app->GetDocTemplate(CAnalyseApp::kFactorialTemplate)->GetOpenDocuments().front();
  ASSERT_TRUE(doc->Close());
  doc->DeleteAllViews();
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().empty());
}

TEST_F(MvWindows, RegressionFromTheAnalysisMenu) {
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  platform::ui::SendCommand(Frame(), kRegressionCommand);
  nuvtest::PumpRounds();
  auto* view = OpenView<CRlmView>(CAnalyseApp::kRegressionTemplate);
  ASSERT_TRUE(view);
  auto& prompter = nuvtest::Prompter();
  prompter.AnswerMessage(IDOK, "You have to select a question");
  Click(*view, CRlmView::kRecalculate);
  EXPECT_EQ(prompter.Pending(), 0u);
  m_app->SetModalFactory(CRlmView::kQuestionDialog, [n](wxWindow*, void* record) {
    auto& choice = *static_cast<SQuestionChoice*>(record);
    EXPECT_EQ(choice.mode, 2);
    choice.question = n;
    return IDOK;
  });
  Click(*view, CRlmView::kTarget);
  m_app->SetModalFactory(CRlmView::kNumericProfiles, [n2, n3](wxWindow*, void* record) {
    CProfil& p = *static_cast<SProfileRequest*>(record)->profile;
    p.Clear();
    p.AddQuestionItem(n2);
    p.AddQuestionItem(n3);
    return IDOK;
  });
  Click(*view, CRlmView::kExplicative);
  Click(*view, CRlmView::kRecalculate);
  ASSERT_EQ(view->Tree().GetCount(), 2u);
  ASSERT_EQ(view->Run().Tables().size(), 2u);
  EXPECT_EQ(view->Run().Tables()[0]->m_rows, 3);
  const std::size_t before = Frame().TableWindows().size();
  view->OpenResult(0);
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().TableWindows().size(), before + 1);
  EXPECT_EQ(Frame().TableWindows().back()->Table().m_title, "Coefficients");
  Screenshot(*Frame().TableWindows().back(), "regression-coefficients.png");
  Click(*view, CRlmView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_EQ(Frame().TableWindows().size(), before);
}

TEST_F(MvWindows, NumericClassificationFromTheMenuAndItsDendrogram) {
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n2 && n3);
  platform::ui::SendCommand(Frame(), kNumericClassificationCommand);
  nuvtest::PumpRounds();
  auto* view = OpenView<CClassificationView>(CAnalyseApp::kClassificationTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 3);
  m_app->SetModalFactory(CClassificationView::kNumericProfiles, [n2, n3](wxWindow*, void* record) {
    CProfil& p = *static_cast<SProfileRequest*>(record)->profile;
    p.Clear();
    p.AddQuestionItem(n2);
    p.AddQuestionItem(n3);
    return IDOK;
  });
  Click(*view, CClassificationView::kSelection);
  m_app->SetModalFactory(CClassificationView::kGroupCountDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SGroupCountRequest*>(record);
    EXPECT_EQ(request.elements, 120);
    EXPECT_EQ(request.classes, 5);
    EXPECT_EQ(request.groups, 30);
    request.classes = 3;
    request.groups = 8;
    return IDOK;
  });
  Click(*view, CClassificationView::kRecalculate);
  std::vector<std::string> titles;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId i = view->Tree().GetFirstChild(view->Tree().GetRootItem(), cookie); i.IsOk();
       i = view->Tree().GetNextChild(view->Tree().GetRootItem(), cookie))
    titles.push_back(view->Tree().GetItemText(i).utf8_string());
  EXPECT_EQ(titles, (std::vector<std::string>{"Dendrogram", "Group 1", "Group 2", "Group 3"}));
  // Each item's picture is its kind: the dendrogram 4, the tables 1.
  int pictures = 0;
  EXPECT_EQ(ItemImages(view->Tree(), pictures), (std::vector<int>{4, 1, 1, 1}));
  EXPECT_EQ(pictures, 5);
  view->OpenResult(0);
  nuvtest::PumpRounds();
  ASSERT_EQ(m_app->GetDocTemplate(CAnalyseApp::kDendrogramTemplate)->GetOpenDocuments().size(), 1u);
  Click(*view, CClassificationView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kDendrogramTemplate)->GetOpenDocuments().empty());
}

TEST_F(MvWindows, DirectAnalysisSentFromATableWindow) {
  auto table = std::make_unique<CTableau>(m_app.get(), 1, 1, 5, 3, 1);
  table->m_title = "Brands by age";
  const double cells[] = {12, 5, 9, 4, 16, 3, 10, 4, 11, 7, 8, 14, 6, 6, 6};
  for (int r = 0; r < 5; ++r) {
    CLigne line("Brand " + std::to_string(r + 1));
    table->SetLineHeader(0, r, &line);
    for (int c = 0; c < 3; ++c) table->SetValue(r, c, cells[r * 3 + c]);
  }
  for (int c = 0; c < 3; ++c) {
    CLigne line("Age " + std::to_string(c + 1));
    table->SetColumnHeader(0, c, &line);
  }
  m_app->ShowTableau(std::move(table));
  nuvtest::PumpRounds();
  ASSERT_FALSE(Frame().TableWindows().empty());
  CTableauView* tableView = Frame().TableWindows().back();
  ASSERT_TRUE(platform::ui::QueryUpdate(*tableView, CTableauView::kSendToAfc).m_enabled);
  platform::ui::SendCommand(*tableView, CTableauView::kSendToAfc);
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseDirecteView>(CAnalyseApp::kDirectTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 6);
  EXPECT_EQ(view->Run().m_lineCaptions[4], "Brand 5");
  // The last brand illustrative, through the selection dialog.
  m_app->SetModalFactory(CAnalyseDirecteView::kSelectionDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SLineSelection*>(record);
    EXPECT_EQ(request.captions->size(), 5u);
    request.active->pop_back();
    request.illustrative->push_back(4);
    return IDOK;
  });
  Click(*view, CAnalyseDirecteView::kLines);
  m_app->SetModalFactory(CAnalyseDirecteView::kAxisDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SAxisCountRequest*>(record);
    EXPECT_EQ(request.maximum, 2);
    request.count = 2;
    return IDOK;
  });
  Click(*view, CAnalyseDirecteView::kRecalculate);
  // Eight tables and one map.
  ASSERT_EQ(view->Tree().GetCount(), 9u);
  view->OpenResult(8);
  nuvtest::PumpRounds();
  ASSERT_EQ(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().size(), 1u);
  wxDocument* doc = m_app->GetDocTemplate(CAnalyseApp::kDirectTemplate)->GetOpenDocuments().front();
  ASSERT_TRUE(doc->Close());
  doc->DeleteAllViews();
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().empty());
}

TEST_F(MvWindows, PrincipalComponentsFromTheMenu) {
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  platform::ui::SendCommand(Frame(), kPcaCommand);
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 4);
  m_app->SetModalFactory(CAnalyseFactorielleView::kNumericProfiles, [n, n2, n3](wxWindow*, void* record) {
    auto& request = *static_cast<SProfileRequest*>(record);
    EXPECT_TRUE(request.numeric);
    request.profile->Clear();
    for (CQuestionAna* q : {n, n2, n3}) request.profile->AddQuestionItem(q);
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kSelection);
  m_app->SetModalFactory(CAnalyseFactorielleView::kAxisDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SAxisCountRequest*>(record);
    EXPECT_EQ(request.maximum, 3);
    request.count = 3;
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  // Six tables (with the correlation matrix) and the maps of three pairs of axes.
  ASSERT_EQ(view->Tree().GetCount(), 9u);
  const std::size_t kept = view->Run().Tables()[2]->m_rows;
  // Options: the missing-value mode; deleting interviews with a missing value keeps fewer lines.
  m_app->SetModalFactory(CAnalyseFactorielleView::kOptionsDialog, [](wxWindow*, void* record) {
    auto& options = *static_cast<STypologyOptions*>(record);
    EXPECT_FALSE(options.closed);
    EXPECT_FALSE(options.seedControls);
    options.mode = 2;
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 2);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  ASSERT_EQ(view->Tree().GetCount(), 9u);
  EXPECT_LT(static_cast<std::size_t>(view->Run().Tables()[2]->m_rows), kept);
  m_app->SetModalFactory(CAnalyseFactorielleView::kOptionsDialog, [](wxWindow*, void* record) {
    static_cast<STypologyOptions*>(record)->mode = 0;
    return IDOK;
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  ASSERT_EQ(view->Tree().GetCount(), 9u);
  EXPECT_EQ(static_cast<std::size_t>(view->Run().Tables()[2]->m_rows), kept);
  std::vector<std::string> titles;
  for (const auto& t : view->Run().Tables()) titles.push_back(t->m_title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Eigen values", "Correlation matrix", "Lines coordinates",
                                              "Lines quality", "Lines contribution",
                                              "Questions x Axis correlation"}));
  EXPECT_EQ(view->Run().Maps()[0]->m_centred, 1);
  double sum = 0;
  for (int j = 0; j < 3; ++j) sum += view->Run().Tables()[0]->GetValue(j, 0);
  // Standardised variables: the eigenvalues add up to their number.
  EXPECT_NEAR(sum, 3, 1e-6);
}

TEST_F(MvWindows, ClosedAndTypologyStartedClassificationsFromTheMenu) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(s && b && n2 && n3);
  const struct {
    const char* name;
    unsigned command;
    int kind;
    bool typologyStart;
    int elements;
  } cases[] = {{"closed", kClassificationCommand, 2, false, 120},
               {"typology start", kNumericClassificationCommand, 3, true, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::SendCommand(Frame(), c.command);
    nuvtest::PumpRounds();
    auto* view = OpenView<CClassificationView>(CAnalyseApp::kClassificationTemplate);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Run().m_kind, c.kind);
    const int dialog = c.kind == 2 ? CClassificationView::kClosedProfiles : CClassificationView::kNumericProfiles;
    m_app->SetModalFactory(dialog, [&, kind = c.kind](wxWindow*, void* record) {
      CProfil& p = *static_cast<SProfileRequest*>(record)->profile;
      p.Clear();
      if (kind == 2) {
        Responses rs, rb;
        for (int i = 0; i < 3; ++i) rs.push_back(std::make_unique<CModaliteAna>(s->ResponseAt(i)));
        for (int i = 0; i < 4; ++i) rb.push_back(std::make_unique<CModaliteAna>(b->ResponseAt(i)));
        p.AddItem(s, rs);
        p.AddItem(b, rb);
      } else {
        p.AddQuestionItem(n2);
        p.AddQuestionItem(n3);
      }
      return IDOK;
    });
    Click(*view, CClassificationView::kSelection);
    m_app->SetModalFactory(CClassificationView::kOptionsDialog, [&, typology = c.typologyStart](wxWindow*, void* record) {
      auto& options = *static_cast<SClassificationOptions*>(record);
      EXPECT_EQ(options.closed, c.kind == 2);
      options.useTypology = typology;
      options.groups = 8;
      return IDOK;
    });
    Click(*view, CClassificationView::kOptions);
    EXPECT_EQ(view->Run().m_useTypology, c.typologyStart);
    m_app->SetModalFactory(CClassificationView::kGroupCountDialog, [&, elements = c.elements](wxWindow*, void* record) {
      auto& request = *static_cast<SGroupCountRequest*>(record);
      EXPECT_EQ(request.elements, elements);
      request.classes = 3;
      request.groups = std::min(elements, 6);
      return IDOK;
    });
    Click(*view, CClassificationView::kRecalculate);
    ASSERT_TRUE(view->Run().Tree());
    EXPECT_EQ(view->Run().Tree()->Root()->m_count, 120);
    EXPECT_EQ(view->Run().Tree()->GetClassCount(), 3);
    int pictures = 0;
    EXPECT_EQ(ItemImages(view->Tree(), pictures), (std::vector<int>{4, 1, 1, 1}));
    // A description line per response (closed) or per question (numeric).
    EXPECT_EQ(view->Run().Tables()[0]->m_rows, c.kind == 2 ? 7 : 2);
    if (c.typologyStart)
      for (const auto& node : view->Run().Tree()->Nodes())
        if (node->m_mergeIndex == -1) {
          EXPECT_EQ(node->m_height, view->Run().Records().startShare);
        }
    wxDocument* doc = m_app->GetDocTemplate(CAnalyseApp::kClassificationTemplate)->GetOpenDocuments().front();
    ASSERT_TRUE(doc->Close());
    doc->DeleteAllViews();
    nuvtest::PumpRounds();
  }
}

TEST_F(MvWindows, NumericTypologyWithStabilityAndDirectPrincipalComponents) {
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n2 && n3);
  platform::ui::SendCommand(Frame(), kNumericTypologyCommand);
  nuvtest::PumpRounds();
  auto* typology = OpenView<CTypologieView>(CAnalyseApp::kTypologyTemplate);
  ASSERT_TRUE(typology);
  EXPECT_EQ(typology->Run().m_kind, 1);
  m_app->SetModalFactory(CTypologieView::kNumericProfiles, [n2, n3](wxWindow*, void* record) {
    auto& request = *static_cast<SProfileRequest*>(record);
    EXPECT_TRUE(request.numeric);
    request.profile->Clear();
    request.profile->AddQuestionItem(n2);
    request.profile->AddQuestionItem(n3);
    return IDOK;
  });
  Click(*typology, CTypologieView::kSelection);
  // Stability over five more seeds, interviews with a missing value left out.
  m_app->SetModalFactory(CTypologieView::kOptionsDialog, [](wxWindow*, void* record) {
    auto& options = *static_cast<STypologyOptions*>(record);
    EXPECT_FALSE(options.closed);
    EXPECT_TRUE(options.seedControls);
    options.stability = true;
    options.number = 5;
    options.mode = 2;
    return IDOK;
  });
  Click(*typology, CTypologieView::kOptions);
  EXPECT_TRUE(typology->Run().m_stability);
  auto* groups = dynamic_cast<wxTextCtrl*>(typology->FindWindow(CTypologieView::kGroups));
  ASSERT_TRUE(groups);
  groups->SetValue("4");
  Click(*typology, CTypologieView::kRecalculate);
  ASSERT_TRUE(typology->Run().Computed());
  const CTableau& table = *typology->Run().Tables()[0];
  double sizes = 0;
  for (int g = 0; g < 4; ++g) sizes += table.GetValue(g, 0);
  EXPECT_EQ(sizes, typology->Run().Tables()[1]->m_rows);
  EXPECT_LT(sizes, 120);
  EXPECT_EQ(typology->Tree().GetCount(), 6u);

  // The principal components of a computed table, sent from its window.
  auto source = std::make_unique<CTableau>(m_app.get(), 1, 1, 4, 3, 1);
  source->m_title = "Scores";
  const double cells[] = {1, 2, 3, 2, 1, 4, 5, 3, 1, 3, 3, 2};
  for (int r = 0; r < 4; ++r) {
    CLigne line("Item " + std::to_string(r + 1));
    source->SetLineHeader(0, r, &line);
    for (int c = 0; c < 3; ++c) source->SetValue(r, c, cells[r * 3 + c]);
  }
  for (int c = 0; c < 3; ++c) {
    CLigne line("Score " + std::to_string(c + 1));
    source->SetColumnHeader(0, c, &line);
  }
  m_app->ShowTableau(std::move(source));
  nuvtest::PumpRounds();
  CTableauView* tableView = Frame().TableWindows().back();
  ASSERT_TRUE(platform::ui::QueryUpdate(*tableView, CTableauView::kSendToAcp).m_enabled);
  platform::ui::SendCommand(*tableView, CTableauView::kSendToAcp);
  nuvtest::PumpRounds();
  auto* direct = OpenView<CAnalyseDirecteView>(CAnalyseApp::kDirectTemplate);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->Run().m_kind, 4);
  m_app->SetModalFactory(CAnalyseDirecteView::kAxisDialog, [](wxWindow*, void* record) {
    auto& request = *static_cast<SAxisCountRequest*>(record);
    EXPECT_EQ(request.maximum, 3);
    request.count = 3;
    return IDOK;
  });
  Click(*direct, CAnalyseDirecteView::kRecalculate);
  std::vector<std::string> titles;
  for (const auto& t : direct->Run().Tables()) titles.push_back(t->m_title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Eigen values", "Working matrix", "Correlation matrix",
                                              "Lines coordinates", "Lines quality", "Lines contribution",
                                              "Questions x Axis correlation"}));
  ASSERT_EQ(direct->Run().Maps().size(), 3u);
  EXPECT_EQ(direct->Run().Maps()[0]->m_centred, 1);
  int pictures = 0;
  EXPECT_EQ(ItemImages(direct->Tree(), pictures), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 3, 3, 3}));
}
