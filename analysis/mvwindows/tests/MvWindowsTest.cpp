// The multivariate windows, opened from the program's menu on a generated
// survey under Xvfb, driven by their control ids; every dialog they open is
// the real one, answered through the prompter with keys and clicks.
#include <gtest/gtest.h>
#include <wx/spinctrl.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <tuple>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/compute/Distributions.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/WeightingDlg.h"
#include "analysis/mvresults/DirectRun.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "analysis/mvwindows/AnalyseDirecteView.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/AnalysisDialogs.h"
#include "analysis/mvwindows/ClassificationView.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/MvDocuments.h"
#include "analysis/mvwindows/RlmView.h"
#include "analysis/mvwindows/TrisSignificatifsView.h"
#include "analysis/mvwindows/TstIndependanceView.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/ChampEtude.h"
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
  // The number of pictures comes back through `pictures`, 0 when the tree has no image list. The
  // returned vector holds one index per direct child of the root, in display order; items nested
  // deeper are not visited, so callers compare it with a flat list of results.
  pictures = tree.GetImageList() ? tree.GetImageList()->GetImageCount() : 0;
  std::vector<int> images;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId i = tree.GetFirstChild(tree.GetRootItem(), cookie); i.IsOk();
       i = tree.GetNextChild(tree.GetRootItem(), cookie)) {
    // A separate picture for the selected state would make a result change its look when clicked.
    // Checking it here covers the callers of this helper, and being an EXPECT it still lets the
    // whole list be collected.
    EXPECT_EQ(tree.GetItemImage(i, wxTreeItemIcon_Selected), tree.GetItemImage(i));
    images.push_back(tree.GetItemImage(i));
  }
  return images;
}

// Starts the program on a freshly written survey for each test and keeps, beside the file, the
// answers that were written into it. The tests use m_answers as their own source of truth: they
// recount from it and compare with what the windows computed.
class MvWindows : public test::AppWindowTest {
 protected:
  // The base SetUp may skip or fail, and a fatal assertion leaves only the function it is in, so
  // the state is tested again after each call before going on. Without these returns the program
  // would be started on a survey that may not exist.
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    // Later tests lean on the 120 interviews written here: 110 active plus 10 illustrative ones in
    // the typology, 120 elements in the classifications. Changing the count means changing those
    // expectations too.
    test::WriteMvSurvey(m_survey, 21, 120, 0.6, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  // Finds a window by its document: among the template's open documents it takes the first view
  // whose frame is a `View`, and gives nullptr when there is none. With two windows of one
  // template open it returns the first, so tests that open several in turn close the previous one.
  // The window keeps ownership, and the pointer dies with it.
  template <class View>
  View* OpenView(int templateNumber) {
    for (wxDocument* d : m_app->GetDocTemplate(templateNumber)->GetOpenDocuments())
      if (wxView* v = d->GetFirstView())
        if (auto* view = dynamic_cast<View*>(v->GetFrame())) return view;
    return nullptr;
  }
  // The study remembers the line responses of `q` that are ticked now but
  // the one at `position`, with the line Total.
  void RememberTicked(CQuestionAna& q, int position) {
    // Because the list is built from what is ticked at the moment of the call, repeated calls add
    // up: leaving out position 1 and then position 2 leaves both unticked. The test without
    // degrees of freedom uses this to whittle S down to a single response.
    std::vector<std::unique_ptr<CLigne>> lines;
    for (int i = 0; i < q.GetNbreModalite(); ++i)
      if (i != position && q.ResponseAt(i).m_ticked) lines.push_back(std::make_unique<CLigne>(q.ResponseAt(i)));
    // The Total goes in like any other line; a Total missing from the remembered list comes out
    // unticked. The 0 here and in the next call is the line side, 1 being the column side.
    lines.push_back(std::make_unique<CLigne>(*m_app->GetTotalModalite(0)));
    m_app->RememberResponseChoices(q, lines, 0);
  }

  // Kept after the start because the typology test opens the same file again to look at what was
  // stored.
  std::string m_survey;
  std::vector<test::SMvAnswer> m_answers;
};

}  // namespace

// The question selected in the tree gives the lines and the one chosen in the dialog the columns.
// The test recounts the cross from m_answers, compares counts, degrees and texts, then narrows the
// remembered responses and opens a second window to see the smaller test.
TEST_F(MvWindows, IndependenceTestFromTheTestMenu) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  ASSERT_TRUE(SelectInTree(s));
  // The second question among the closed ones: N is greyed.
  test::ChooseQuestion(b, Question(nuvtest::SurveyIds::kNumber));
  // The driver has to be queued before the command runs: the dialog is modal, so the call does not
  // come back until something has answered it. The window is looked up only after pending events
  // have been pumped.
  EXPECT_TRUE(FromMenu(kIndependenceCommand)) << kIndependenceCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CTstIndependanceView>(CAnalyseApp::kIndependenceTemplate);
  ASSERT_TRUE(view);

  // The ticked responses of each side and its Total; interviews answering both, counted directly.
  auto ticked = [](CQuestionAna& q) {
    Responses all;
    q.BuildResponseList(all, false);
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& r) { return r->m_ticked; }));
  };
  // Both counts include the Total, so the responses run from 0 to L - 2 and 0 to C - 2, and the
  // Totals stand at L - 1 and C - 1. The loops below stop one short for that reason.
  const int L = view->LineCount(), C = view->ColumnCount();
  EXPECT_EQ(L, ticked(*s) + 1);
  EXPECT_EQ(C, ticked(*b) + 1);
  // These bounds protect the fixed loops further down, which read 3 lines by 4 columns: three
  // responses and a Total make 4, four responses and a Total make 5.
  ASSERT_GE(L, 4);
  ASSERT_GE(C, 5);
  // Laid out like the test's own tables, line after line: cell (l, c) is at c + C * l. With C = 5,
  // the third line and second column fall at 1 + 5 * 2 = 11. The Total line and column stay at
  // zero here, since only the response cells are compared.
  std::vector<double> o(static_cast<std::size_t>(L * C), 0.0);
  // Negative positions stand for no answer and must be dropped before they are used as an index.
  // Answer positions serve directly as line and column numbers, which works because the ticked
  // responses begin at position 0 with no gap in the part that is compared.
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
  // With three lines and four columns answered this gives 2 * 3 = 6, whatever the number of lines
  // displayed.
  EXPECT_EQ(t.degrees, (answeredLines - 1) * (answeredColumns - 1));
  EXPECT_TRUE(t.hasVerdict);
  for (int l = 0; l < 3; ++l)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.tables[kTestCounts][static_cast<std::size_t>(c + C * l)], o[static_cast<std::size_t>(c + C * l)]);
  EXPECT_EQ(view->VerdictText(), IndependenceVerdict(t));
  auto* chi = dynamic_cast<wxTextCtrl*>(view->FindWindow(CTstIndependanceView::kChiSquare));
  ASSERT_TRUE(chi);
  // The field shows the statistic through %g, six significant digits, so the comparison is between
  // texts: 12.345678 would appear as 12.3457. The precise value is compared in the test on empty
  // responses.
  EXPECT_EQ(chi->GetValue(), wxString::Format("%g", t.chiSquare));

  // The contribution tab: percentage codes and the contribution values.
  auto* tabs = dynamic_cast<wxNotebook*>(view->FindWindow(CTstIndependanceView::kTabs));
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->GetPageCount(), 5u);
  // The same constant serves as the page number and as the index into t.tables, so pages and
  // tables have to stay in the same order.
  tabs->SetSelection(kTestContribution);
  nuvtest::PumpRounds();
  CTableau& shown = view->TableView().Table();
  EXPECT_EQ(shown.GetCode(0, 0), 1);
  EXPECT_EQ(shown.GetValue(L - 1, C - 1), 100);
  EXPECT_EQ(shown.GetValue(0, 1), t.tables[kTestContribution][1]);
  Screenshot(*view, "independence-test.png");

  // The response selection is in the program: its buttons are on.
  for (int id : {CTstIndependanceView::kLines, CTstIndependanceView::kColumns})
    EXPECT_TRUE(view->FindWindow(id)->IsEnabled()) << id;

  // The third response of S left out of the remembered choices: the next
  // window has one line less, and fewer degrees.
  wxDocument* doc = m_app->GetDocTemplate(CAnalyseApp::kIndependenceTemplate)->GetOpenDocuments().front();
  // Close only asks whether the document may go; DeleteAllViews then takes the views down, and the
  // document goes with its last view. After that neither `doc` nor `view` may be used, which is
  // why `view` is looked up again below.
  ASSERT_TRUE(doc->Close());
  doc->DeleteAllViews();
  nuvtest::PumpRounds();
  RememberTicked(*s, 2);
  test::ChooseQuestion(b);
  EXPECT_TRUE(FromMenu(kIndependenceCommand)) << kIndependenceCommand;
  nuvtest::PumpRounds();
  view = OpenView<CTstIndependanceView>(CAnalyseApp::kIndependenceTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->LineCount(), L - 1);
  // One answered line less than before: with three lines and four columns answered the degrees
  // fall from 2 * 3 = 6 to 1 * 3 = 3. This counts on the third response of S having been given by
  // at least one interview.
  EXPECT_EQ(view->Test().degrees, (answeredLines - 2) * (answeredColumns - 1));
  EXPECT_EQ(view->TableView().Table().m_rows, L - 1);
}

// A survey where S r2 and B r3 are never answered: the window built after
// remembered response choices shows the ticked responses and Totals, and its
// test leaves the empty lines and columns out of chi-square and degrees.
class MvWindowsEmptyResponses : public test::AppWindowTest {
 protected:
  // Does not share the other fixture's SetUp because the survey has to be written differently
  // before the program starts on it.
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string survey = m_dir.File("survey.qes");
    // The last two arguments are zero-based positions: 1 is S r2 and 2 is B r3, the responses
    // nobody gives. The test asserts that empty lines and columns really occur, so losing these
    // arguments would make it fail rather than pass for nothing.
    test::WriteMvSurvey(survey, 67, 150, 0.5, m_answers, 1, 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  std::vector<test::SMvAnswer> m_answers;
};

// Runs the same check over several remembered selections. For each one it reads back what the
// study ticks, builds the cross of just those responses from m_answers, and computes chi-square
// and degrees itself to compare with the window.
TEST_F(MvWindowsEmptyResponses, IndependenceTestMeetsRememberedChoices) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  // One selection to remember before the window is built. When `remember` is false the other
  // fields are ignored and the study stays as it was loaded; `lineTotal` concerns the lines only,
  // since the column Total is remembered in all the cases that remember anything.
  struct Case {
    const char* name;
    bool remember;
    std::vector<int> lines, columns;  // response positions remembered
    bool lineTotal;
  };
  // The cases run in this order on one open study, and what one remembers is still there for the
  // next. The first must therefore stay first to see the loaded state, and the last shows that the
  // responses and Total taken away by the third can be brought back.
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
        // A fresh list for each side: the first pass remembers the lines under number 0, the
        // second the columns under number 1. The Total is fetched with the same number, so that it
        // belongs to the side being remembered.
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
    // What is ticked is read back from the study instead of taken from the case, because the first
    // case remembers nothing and has empty position lists.
    const std::vector<int> lines = ticked(*s), columns = ticked(*b);
    // Opens the window straight from the application, without menu or dialog, as only the
    // selection matters here. The first question makes the lines and the second the columns.
    auto* view = dynamic_cast<CTstIndependanceView*>(m_app->ShowIndependenceTest(s, b));
    ASSERT_TRUE(view);
    const bool lineTotal = m_app->GetTotalModalite(0)->m_ticked;
    // A study as loaded has its line Total ticked, although the first case carries `false`; in the
    // other cases the Total follows what was remembered.
    EXPECT_EQ(lineTotal, !c.remember || c.lineTotal);
    EXPECT_EQ(view->LineCount(), static_cast<int>(lines.size()) + (lineTotal ? 1 : 0));
    EXPECT_EQ(view->ColumnCount(), static_cast<int>(columns.size()) + 1);
    // Margins and total are counted over the ticked responses only. In the case without B r1, an
    // interview that answered B r1 matches no column and so is missing from n as well, which
    // changes the expected counts of all the other cells.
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
        // A response nobody gave makes its margin, and so the expected count, 0. Dividing by it
        // would give 0 / 0 and spoil the whole sum, so such a cell is passed over.
        const double e = rows[l] * cols[k] / n;
        if (e > 0) chi2 += (o[l][k] - e) * (o[l][k] - e) / e;
      }
    }
    for (double m : cols) answeredColumns += m > 0;
    // Guards the survey itself: if no selected line or column were empty, the checks on degrees
    // would prove nothing about leaving empty ones out.
    EXPECT_LT(answeredLines, static_cast<int>(lines.size()));
    EXPECT_LT(answeredColumns, static_cast<int>(columns.size()));
    // With all the responses remembered, S has three lines of which r2 is empty and B four columns
    // of which r3 is empty. If the others are answered, the degrees are (2 - 1) * (3 - 1) = 2, not
    // the 6 that the displayed size would suggest.
    EXPECT_EQ(view->Test().degrees, (answeredLines - 1) * (answeredColumns - 1));
    // The tolerance grows with the statistic but never drops below 1e-9, so that a chi-square near
    // zero is not held to an impossible precision.
    EXPECT_NEAR(view->Test().chiSquare, chi2, 1e-9 * std::max(1.0, chi2));
    // Closing the window at the end of each turn makes the next one the only document of the
    // template, which is what front() relies on.
    wxDocument* doc =
        m_app->GetDocTemplate(CAnalyseApp::kIndependenceTemplate)->GetOpenDocuments().front();
    ASSERT_TRUE(doc->Close());
    doc->DeleteAllViews();
    nuvtest::PumpRounds();
  }
}

// Unticks the responses of S one after another from the second on, so that a single line is left
// beside the Total. One line gives (1 - 1) * (columns - 1) = 0 degrees, and the window must then
// say that there is no test instead of showing a probability.
TEST_F(MvWindows, IndependenceTestWithoutDegreesShowsNoVerdict) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  // One response of S besides the Total.
  for (int i = 1; i < s->GetNbreModalite(); ++i) RememberTicked(*s, i);
  auto* view = dynamic_cast<CTstIndependanceView*>(m_app->ShowIndependenceTest(s, b));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->LineCount(), 2);
  EXPECT_EQ(view->Test().degrees, 0);
  EXPECT_FALSE(view->Test().hasVerdict);
  EXPECT_EQ(view->Test().colour, kVerdictBlack);
  EXPECT_EQ(view->VerdictText(), "No test: the cross has no degree of freedom.");
  EXPECT_EQ(view->VerdictText().find("0.0 %"), std::string::npos);
}

// Follows the window through its life: refused while a side is empty, computed, sorted both ways,
// a table opened and closed again. Each dialog or message is queued just before the click that
// brings it up.
TEST_F(MvWindows, SignificantCrossTabsFromTheMenu) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  EXPECT_TRUE(FromMenu(kCrossTabsCommand)) << kCrossTabsCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CTrisSignificatifsView>(CAnalyseApp::kCrossTabsTemplate);
  ASSERT_TRUE(view);
  auto& prompter = nuvtest::Prompter();

  // Empty profiles are refused, one side then the other.
  prompter.AnswerMessage(IDOK, "You have to select questions in line");
  Click(*view, CTrisSignificatifsView::kRecalculate);
  // Nothing pending means the queued message really appeared. Without this check an unanswered
  // expectation would go unnoticed here and could be met by a later step.
  EXPECT_EQ(prompter.Pending(), 0u);
  // The profile dialog puts S and B on each side.
  test::ChooseProfile({s, b});
  Click(*view, CTrisSignificatifsView::kLineProfile);
  prompter.AnswerMessage(IDOK, "You have to select questions in column");
  Click(*view, CTrisSignificatifsView::kRecalculate);
  EXPECT_EQ(prompter.Pending(), 0u);
  test::ChooseProfile({s, b});
  Click(*view, CTrisSignificatifsView::kColumnProfile);
  auto* count = dynamic_cast<wxStaticText*>(view->FindWindow(CTrisSignificatifsView::kColumnCount));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->GetLabel(), "2");

  // The threshold is one spin control: a threshold typed above 100 is held at 100.
  auto* threshold = dynamic_cast<wxSpinCtrl*>(view->FindWindow(CTrisSignificatifsView::kThreshold));
  ASSERT_TRUE(threshold);
  threshold->SetValue("101");
  EXPECT_EQ(threshold->GetValue(), 100);
  // Neither refused calculation nor the typed threshold may have produced anything; results come
  // only from the successful run below.
  EXPECT_TRUE(view->Results().empty());

  threshold->SetValue("100");
  // At a threshold of 100 no pair can be dropped, so the two questions on each side give their
  // full product: S x S, S x B, B x S and B x B.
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
  // ListOrder gives, for a row of the list, the index of its result. The results themselves need
  // not be sorted, so reading them by row number without going through it would compare the wrong
  // pairs.
  for (int i = 1; i < 4; ++i)
    EXPECT_LE(view->Results()[static_cast<std::size_t>(view->ListOrder()[i - 1])].probability,
              view->Results()[static_cast<std::size_t>(view->ListOrder()[i])].probability);
  // A question crossed with itself comes first.
  const SCrossTabResult& first = view->Results()[static_cast<std::size_t>(view->ListOrder()[0])];
  // Such a cross has all its counts on the diagonal, the strongest dependence there is, and so the
  // lowest probability. Both dimensions pointing to the same question identify it.
  EXPECT_EQ(first.table->GetDefinition()->m_dims[0].question, first.table->GetDefinition()->m_dims[1].question);
  // The list shows the probability with three decimals, so the expected text is made with the same
  // format and compared as text.
  char text[40];
  std::snprintf(text, sizeof text, "%0.3lf", first.probability);
  // The row, the column and the mask must be set before GetItem: the mask says which attributes to
  // fetch, and without the text bit the text would not be filled in.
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
  // The window only shows the table, which still belongs to the results. That is why a new
  // calculation has to close the window: it would otherwise be left showing a table that has been
  // replaced.
  EXPECT_EQ(Frame().TableWindows().back()->Table().m_ownedByWindow, 0);
  Click(*view, CTrisSignificatifsView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_EQ(Frame().TableWindows().size(), before);
  // The same event is sent again. It names row 0, which exists once more because the calculation
  // has refilled the list, and the second window then serves to test closing the analysis itself.
  list->GetEventHandler()->ProcessEvent(activate);
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().TableWindows().size(), before + 1);
  wxDocument* doc = m_app->GetDocTemplate(CAnalyseApp::kCrossTabsTemplate)->GetOpenDocuments().front();
  ASSERT_TRUE(doc->Close());
  doc->DeleteAllViews();
  nuvtest::PumpRounds();
  EXPECT_EQ(Frame().TableWindows().size(), before);
}

// S and B nearly independent, so that their probabilities tell weightings apart.
class MvWindowsWeakDependence : public MvWindows {
 protected:
  // Goes past MvWindows::SetUp to the base class on purpose: the parent's version would write its
  // own survey and start the program on it. The steps are the same, with 300 interviews and a
  // dependence of 0.03 instead of 0.6.
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    test::WriteMvSurvey(m_survey, 31, 300, 0.03, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
};

// The cross-tabs of S and B on the interviews whose B is r1 to r3, weighted
// by a weighting of twice as many interviews: each pair's probability is the
// chi-square's of the weighted counts of those interviews, computed directly.
TEST_F(MvWindowsWeakDependence, SignificantCrossTabsOnASubPopulationWithAWeighting) {
  // Creates a sub-population and a weighting, picks both through their dialogs, and checks the
  // probabilities against a direct calculation. The order matters: both must exist before the
  // window's dialogs are opened, or their lists would have no second name to choose.
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  CChampEtude part;
  part.m_name = "B r1 to r3";
  part.m_operators = {1, 1, 1};
  CChampCondition& c = part.m_conditions[0];
  c.m_question = b;
  // Zero-based positions, so 0, 1, 2 are r1 to r3. The direct calculation below must apply the
  // same limits, and does so by leaving out any b outside 0 to 2.
  c.m_responses = {0, 1, 2};
  CEtude::EncodeQuestionKeys(b, c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
  std::vector<std::unique_ptr<CIdName>> loaded;
  m_app->GetSubPopulationNames(loaded);
  std::string error;
  ASSERT_TRUE(m_app->SubPopulationStore().save(part, error)) << error;
  m_app->StoreSubPopulation(part);
  CRedressement w;
  w.m_name = "Doubled";
  // A total of 600 for 300 interviews means that each one weighs 2, which is the step by which the
  // direct calculation counts.
  w.m_total = 2.0 * static_cast<double>(m_answers.size());
  m_app->GetWeightingNames(loaded);
  ASSERT_TRUE(m_app->WeightingStore().save(w, error)) << error;
  m_app->StoreWeighting(w);

  EXPECT_TRUE(FromMenu(kCrossTabsCommand)) << kCrossTabsCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CTrisSignificatifsView>(CAnalyseApp::kCrossTabsTemplate);
  ASSERT_TRUE(view);
  // Each "..." opens its dialog; the second name of its list is the new one.
  for (int dialog : {int(CSubPopulationDlg::IDD), int(CWeightingDlg::IDD)}) {
    test::Answer(dialog, [dialog](nuvtest::CDialogUser& user) {
      platform::ui::CDialog& d = user.Dialog();
      // The two constants are enumerators of different classes, so both are cast to int to share
      // one conditional expression.
      const int name = dialog == CSubPopulationDlg::IDD ? int(CSubPopulationDlg::IDC_NAME) : int(CWeightingDlg::IDC_NAME);
      ASSERT_TRUE(nuvtest::ChooseFromList(*d.Item<wxComboBox>(name), 1));
      user.Click(IDOK);
      EXPECT_TRUE(user.WaitClosed());
    });
    Click(*view, dialog == CSubPopulationDlg::IDD ? CTrisSignificatifsView::kSubPopulation
                                                  : CTrisSignificatifsView::kWeighting);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  // Stops here if either choice did not reach the run; the comparison of probabilities would
  // otherwise fail further down without saying why.
  ASSERT_EQ(view->Run().m_subPopulation, part.m_code);
  ASSERT_EQ(view->Run().m_weighting, w.m_code);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(CTrisSignificatifsView::kSubPopulationText))->GetLabel(),
            "B r1 to r3");
  test::ChooseProfile({s, b});
  Click(*view, CTrisSignificatifsView::kLineProfile);
  test::ChooseProfile({s, b});
  Click(*view, CTrisSignificatifsView::kColumnProfile);
  dynamic_cast<wxSpinCtrl*>(view->FindWindow(CTrisSignificatifsView::kThreshold))->SetValue("100");
  Click(*view, CTrisSignificatifsView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The oracle: the answers of the members, each counted twice.
  auto value = [](const test::SMvAnswer& a, const CQuestionAna* q, const CQuestionAna* single) {
    return q == single ? a.single : a.b;
  };
  // Returns the probability in percent, or -1 when the cross has no degree of freedom, and hands
  // the degrees back through the reference. The margins are maps filled as answers are met, so a
  // response nobody gave has no entry and takes no part in the degrees.
  auto probability = [&](const CQuestionAna* x, const CQuestionAna* y, int& degrees) {
    std::map<std::pair<int, int>, double> o;
    std::map<int, double> rows, cols;
    double n = 0;
    for (const auto& a : m_answers) {
      if (a.b < 0 || a.b > 2) continue;
      const int i = value(a, x, s), j = value(a, y, s);
      if (i < 0 || j < 0) continue;
      // Doubling all counts doubles chi-square: an observed 30 against an expected 20 gives 100 /
      // 20 = 5, while 60 against 40 gives 400 / 40 = 10. A run that ignored the weighting would
      // therefore show another probability.
      o[{i, j}] += 2;
      rows[i] += 2;
      cols[j] += 2;
      n += 2;
    }
    double chi2 = 0;
    for (const auto& [i, r] : rows)
      for (const auto& [j, k] : cols) {
        const double e = r * k / n;
        // A pair of answers that never occurs has no entry but still counts: with 0 observed, its
        // term is e * e / e = e. Going over the entries of `o` alone would leave these terms out
        // and make chi-square too small.
        const auto cell = o.find({i, j});
        const double observed = cell == o.end() ? 0 : cell->second;
        chi2 += (observed - e) * (observed - e) / e;
      }
    degrees = static_cast<int>(rows.size() - 1) * static_cast<int>(cols.size() - 1);
    // ChiSquareProbability gives the share of the distribution below chi2, so what is left above
    // it, times 100, is the chance of a cross at least this uneven under independence. Strong
    // dependence comes out near 0.
    return degrees > 0 ? (1 - ChiSquareProbability(chi2, degrees)) * 100 : -1;
  };
  int retained = 0;
  for (const CQuestionAna* x : {s, b})
    for (const CQuestionAna* y : {s, b}) {
      int degrees = 0;
      const double p = probability(x, y, degrees);
      if (degrees <= 0) continue;
      // Counts the pairs that must be listed. Comparing it with the number of results afterwards
      // catches an extra table, which the search pair by pair could not notice.
      ++retained;
      const auto found = std::find_if(view->Results().begin(), view->Results().end(), [&](const SCrossTabResult& r) {
        return r.table->GetDefinition()->m_dims[0].question == x && r.table->GetDefinition()->m_dims[1].question == y;
      });
      ASSERT_NE(found, view->Results().end()) << x->GetShortcut() << " x " << y->GetShortcut();
      EXPECT_NEAR(found->probability, p, 1e-9 * std::max(1.0, p)) << x->GetShortcut() << " x " << y->GetShortcut();
      if (x != y) {
        // Far enough from 0 and 100 that counting each interview once would show.
        EXPECT_GT(p, 0.01) << x->GetShortcut() << " x " << y->GetShortcut();
        EXPECT_LT(p, 99.99) << x->GetShortcut() << " x " << y->GetShortcut();
      }
      EXPECT_EQ(found->table->GetDefinition()->m_subPopulationId, part.m_code);
      EXPECT_EQ(found->table->GetDefinition()->m_weightingId, w.m_code);
    }
  EXPECT_EQ(static_cast<int>(view->Results().size()), retained);
  auto* list = dynamic_cast<wxListCtrl*>(view->FindWindow(CTrisSignificatifsView::kList));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetItemCount(), retained);
  // As in the cross-tabs test above: the picture is taken once the list has been laid out again.
  list->SetSize(list->GetSize().x, list->GetSize().y - 1);
  list->Refresh();
  list->Update();
  Screenshot(*view, "zizuzoz-cross-tabs-sub-population.png");
}

// Takes a typology from the choice of questions to a new question in the study. It checks the
// selection, the split of the interviews, the limits on the number of groups and the result tree,
// then generates the question and reads it back from the survey file.
TEST_F(MvWindows, TypologyFromTheAnalysisMenuAndItsGeneratedQuestion) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  EXPECT_TRUE(FromMenu(kTypologyCommand)) << kTypologyCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CTypologieView>(CAnalyseApp::kTypologyTemplate);
  ASSERT_TRUE(view);
  // The menu command settles the kind: 0 for closed questions here, 1 when the numeric typology is
  // opened.
  EXPECT_EQ(view->Run().m_kind, 0);
  auto& prompter = nuvtest::Prompter();
  test::ChooseClosed({s, b});
  Click(*view, CTypologieView::kSelection);
  // The whole of both questions went over, so the items counted are responses, not the two
  // questions.
  EXPECT_EQ(view->Run().m_active.SumItemCounts(), s->GetNbreModalite() + b->GetNbreModalite());
  // The last ten interviews become illustrative: they are placed, and generated, too.
  test::MoveLastToIllustratives<CSelectInterviewsDlg>(10);
  Click(*view, CTypologieView::kInterviews);
  EXPECT_EQ(view->Run().m_activeInterviews.size(), 110u);
  EXPECT_EQ(view->Run().m_illustrativeInterviews.size(), 10u);
  auto* groups = dynamic_cast<wxSpinCtrl*>(view->FindWindow(CTypologieView::kGroups));
  ASSERT_TRUE(groups);
  // One spin control: fewer than two groups or more than thirty typed are held at the edge.
  for (const auto& [typed, held] : {std::pair{"1", 2}, {"31", 30}}) {
    groups->SetValue(typed);
    EXPECT_EQ(groups->GetValue(), held) << typed;
  }
  // Changing the number of groups does not compute anything by itself; only the recalculate button
  // does.
  EXPECT_FALSE(view->Run().Computed());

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
  // All five items are tables and carry picture 1. The second check is on the size of the image
  // list, which is larger than the one picture used here.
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
  // A single click on Generate sets off three prompts in a row: the caption dialog, the refusal,
  // and the caption dialog again. All three answers must therefore be queued before the click, in
  // that order.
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
  // One response more than the three groups that were asked for.
  EXPECT_EQ(generated->GetNbreModalite(), 4);
  // Reads the survey file itself, because finding the question in the open study would not show
  // that it had also been written to the file.
  auto db = platform::jet::Database::Open(m_survey, true);
  std::vector<std::unique_ptr<CQuestionCalculee>> stored;
  SMessage error;
  ASSERT_TRUE(ReadComputedVariables(db, stored, error)) << error;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->m_caption, "Typo3");
}

// Covers the analysis from a cancelled run to its closing: the axis count, the option on captions,
// the map windows that depend on the results, and an axis turned into a numeric question.
TEST_F(MvWindows, DisjunctiveAnalysisFromTheMenuItsMapsAndAnAxisVariable) {
  CQuestionAna* s = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(s && b);
  EXPECT_TRUE(FromMenu(kDisjunctiveCommand)) << kDisjunctiveCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 5);
  test::ChooseClosed({s, b});
  Click(*view, CAnalyseFactorielleView::kSelection);
  // Cancelled at the number of axes: nothing listed, Generate stays off.
  test::CancelAxisCount();
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(view->Tree().GetCount(), 0u);
  EXPECT_FALSE(view->FindWindow(CAnalyseFactorielleView::kGenerate)->IsEnabled());
  // A largest value of 0 tells the driver not to check the upper limit: it types 9999, then 2. Two
  // axes give just one map.
  test::ChooseAxisCount(0, 2);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Responses nobody gave stay out: the axes are the columns of mass less one per question.
  EXPECT_LE(view->Run().AxisLimit(), s->GetNbreModalite() + b->GetNbreModalite() - 2);
  // Seven tables and the one map of axes 1 and 2; Generate now on.
  ASSERT_EQ(view->Tree().GetCount(), 8u);
  EXPECT_TRUE(view->FindWindow(CAnalyseFactorielleView::kGenerate)->IsEnabled());
  int pictures = 0;
  EXPECT_EQ(ItemImages(view->Tree(), pictures), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 3}));
  EXPECT_EQ(pictures, 4);
  // Copied as text before the option changes, because the maps are replaced by the next run and
  // the label is needed to compare both versions.
  const std::string plain = view->Run().Maps()[0]->GetPointLabel(1, 0);
  // Options: the caption mode, without the seed controls; cancelled keeps it.
  using O = CTypologyOptionsDlg;
  // The second mode is chosen and then dropped with Escape. The option must remain 0, and the
  // dialog opened next must show the first mode again, so the choice is taken over only on OK.
  test::Answer(O::IDD, [](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_FALSE(test::Shown(d, O::IDC_THIRD_MODE));
    EXPECT_FALSE(test::Shown(d, O::IDC_NUMBER));
    user.Click(O::IDC_SECOND_MODE);
    user.Key(WXK_ESCAPE);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 0);
  test::Answer(O::IDD, [](nuvtest::CDialogUser& user) {
    EXPECT_TRUE(user.Dialog().Item<wxRadioButton>(O::IDC_FIRST_MODE)->GetValue());
    user.Click(O::IDC_SECOND_MODE);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 1);
  // The results stay until the next run, which prefixes every response with its question.
  EXPECT_EQ(view->Run().Maps()[0]->GetPointLabel(1, 0), plain);
  test::ChooseAxisCount(0, 2);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  ASSERT_EQ(view->Tree().GetCount(), 8u);
  const std::string prefixed = view->Run().Maps()[0]->GetPointLabel(1, 0);
  EXPECT_NE(prefixed, plain);
  // The new label must contain both the former one and the caption of S, so the prefix adds to the
  // response's text instead of replacing it.
  EXPECT_NE(prefixed.find(plain), std::string::npos) << prefixed;
  EXPECT_NE(prefixed.find(s->GetDisplayCaption()), std::string::npos) << prefixed;
  // Results are numbered from 0 in the order of the tree: tables 0 to 6, then the map at 7.
  view->OpenResult(7);
  nuvtest::PumpRounds();
  auto maps = m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->GetUserReadableName(), "Mapping Axe 1 x 2");
  // Recalculating closes the map window before its results go.
  test::ChooseAxisCount(0, 2);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().empty());

  const int questions = m_app->GetQuestionCount();
  using G = CGenerateVariableDlg;
  // The run kept two axes, so a 3 typed as the axis must fall back to 2. The caption is what the
  // new question is looked up by afterwards.
  test::Answer(G::IDD, [](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_EQ(d.Item<wxChoice>(G::IDC_OUTPUT)->GetCount(), 3u);
    test::Retype(user, G::IDC_AXIS, "3");
    EXPECT_EQ(d.GetDlgItemText(G::IDC_AXIS), "2");  // held at the last axis
    test::Retype(user, G::IDC_CAPTION, "Axe2");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kGenerate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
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

// Checks first that a calculation without a question to explain is refused, then explains N by two
// other numeric questions. It ends by showing that a new calculation closes the table window
// opened from the earlier results.
TEST_F(MvWindows, RegressionFromTheAnalysisMenu) {
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  EXPECT_TRUE(FromMenu(kRegressionCommand)) << kRegressionCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CRlmView>(CAnalyseApp::kRegressionTemplate);
  ASSERT_TRUE(view);
  auto& prompter = nuvtest::Prompter();
  prompter.AnswerMessage(IDOK, "You have to select a question");
  Click(*view, CRlmView::kRecalculate);
  EXPECT_EQ(prompter.Pending(), 0u);
  // The question to explain among the numeric questions: S is greyed.
  test::ChooseQuestion(n, Question(nuvtest::SurveyIds::kSingle));
  Click(*view, CRlmView::kTarget);
  EXPECT_EQ(prompter.Pending(), 0u);
  test::ChooseNumeric({n2, n3});
  Click(*view, CRlmView::kExplicative);
  EXPECT_EQ(prompter.Pending(), 0u);
  Click(*view, CRlmView::kRecalculate);
  ASSERT_EQ(view->Tree().GetCount(), 2u);
  ASSERT_EQ(view->Run().Tables().size(), 2u);
  // One row more than the two questions chosen to explain N.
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

// Classifies the interviews on two numeric questions, checks what the tree lists, and opens the
// dendrogram to see that the next calculation closes it.
TEST_F(MvWindows, NumericClassificationFromTheMenuAndItsDendrogram) {
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n2 && n3);
  EXPECT_TRUE(FromMenu(kNumericClassificationCommand)) << kNumericClassificationCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CClassificationView>(CAnalyseApp::kClassificationTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 3);
  test::ChooseNumeric({n2, n3});
  Click(*view, CClassificationView::kSelection);
  // The first pair holds the counts the dialog must propose, the second those that are typed over
  // them. The 3 classes decide how many groups are listed below.
  test::ChooseGroupCounts("5", "30", 3, 8);
  Click(*view, CClassificationView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(view->Run().Tree());
  EXPECT_EQ(view->Run().Records().elements, 120);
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
  // Empty strings skip the check of the proposed counts, which is made once, on the first opening.
  test::ChooseGroupCounts("", "", 3, 8);
  Click(*view, CClassificationView::kRecalculate);
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kDendrogramTemplate)->GetOpenDocuments().empty());
}

// Sends a table built by hand to the direct analysis from its window's popup menu, makes one line
// illustrative, computes, and checks that closing the analysis takes its map window along.
TEST_F(MvWindows, DirectAnalysisSentFromATableWindow) {
  auto table = std::make_unique<CTableau>(m_app.get(), 1, 1, 5, 3, 1);
  table->m_title = "Brands by age";
  // Stored line after line, three to a line: Brand 2 and Age 3 are at 1 * 3 + 2 = 5, which is 3.
  const double cells[] = {12, 5, 9, 4, 16, 3, 10, 4, 11, 7, 8, 14, 6, 6, 6};
  for (int r = 0; r < 5; ++r) {
    // This header lives only until the end of the turn, so the table must take what it needs
    // during the call. The caption "Brand 5" found later in the analysis shows that it does.
    CLigne line("Brand " + std::to_string(r + 1));
    table->SetLineHeader(0, r, &line);
    for (int c = 0; c < 3; ++c) table->SetValue(r, c, cells[r * 3 + c]);
  }
  for (int c = 0; c < 3; ++c) {
    CLigne line("Age " + std::to_string(c + 1));
    table->SetColumnHeader(0, c, &line);
  }
  // The table is handed over here and the local pointer is empty afterwards; anything further
  // about it has to go through its window.
  m_app->ShowTableau(std::move(table));
  nuvtest::PumpRounds();
  ASSERT_FALSE(Frame().TableWindows().empty());
  CTableauView* tableView = Frame().TableWindows().back();
  ASSERT_TRUE(ShownInPopup(*tableView, CTableauView::kSendToAfc));
  EXPECT_TRUE(FromPopup(*tableView, CTableauView::kSendToAfc));
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseDirecteView>(CAnalyseApp::kDirectTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 6);
  EXPECT_EQ(view->Run().m_lineCaptions[4], "Brand 5");
  // The last brand illustrative, through the selection dialog.
  test::MoveLastToIllustratives<CSelectLinesDlg>(1);
  Click(*view, CAnalyseDirecteView::kLines);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The illustrative lines are zero-based, so the fifth brand is 4.
  ASSERT_EQ(view->Run().m_illustrativeLines, (std::vector<std::int32_t>{4}));
  // Four lines stay active against three columns, and such an analysis has at most the smaller
  // number less one: 3 - 1 = 2 axes. The driver types 3, expects it to be held at 2, then types 2.
  test::ChooseAxisCount(2, 2);
  Click(*view, CAnalyseDirecteView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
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

// Runs the analysis three times, changing the treatment of missing values and changing it back,
// and compares the number of lines kept. The titles and eigenvalues are checked on the last run.
TEST_F(MvWindows, PrincipalComponentsFromTheMenu) {
  CQuestionAna* n = Question(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  EXPECT_TRUE(FromMenu(kPcaCommand)) << kPcaCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Run().m_kind, 4);
  test::ChooseNumeric({n, n2, n3});
  Click(*view, CAnalyseFactorielleView::kSelection);
  // Three questions allow three axes: the driver types 4, expects 3, then types 3. The maps are
  // then those of axes 1 and 2, 1 and 3, 2 and 3, which with the six tables makes the 9 items.
  test::ChooseAxisCount(3, 3);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Six tables (with the correlation matrix) and the maps of three pairs of axes.
  ASSERT_EQ(view->Tree().GetCount(), 9u);
  // Table 2 is "Lines coordinates", with a row per interview kept. Its row count is therefore the
  // measure of how many interviews the option leaves in, and its place in the list must not change
  // without changing this index.
  const std::size_t kept = view->Run().Tables()[2]->m_rows;
  // Options: the missing-value mode; deleting interviews with a missing value keeps fewer lines.
  using O = CTypologyOptionsDlg;
  test::Answer(O::IDD, [](nuvtest::CDialogUser& user) {
    EXPECT_TRUE(test::Shown(user.Dialog(), O::IDC_THIRD_MODE));
    EXPECT_FALSE(test::Shown(user.Dialog(), O::IDC_NUMBER));
    user.Click(O::IDC_THIRD_MODE);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  EXPECT_EQ(view->Run().m_option, 2);
  test::ChooseAxisCount(3, 3);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  ASSERT_EQ(view->Tree().GetCount(), 9u);
  EXPECT_LT(static_cast<std::size_t>(view->Run().Tables()[2]->m_rows), kept);
  test::Answer(O::IDD, [](nuvtest::CDialogUser& user) {
    user.Click(O::IDC_FIRST_MODE);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kOptions);
  test::ChooseAxisCount(3, 3);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(view->Tree().GetCount(), 9u);
  // Back in the first mode, the row count must be that of the first run; the interviews left out
  // in between were not lost for good.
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

// Runs two classifications through the same steps: closed questions starting from the interviews,
// and numeric ones starting from the groups of a typology. `elements` is the number of starting
// items, 120 interviews or 8 groups.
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
    EXPECT_TRUE(FromMenu(c.command)) << c.command;
    nuvtest::PumpRounds();
    auto* view = OpenView<CClassificationView>(CAnalyseApp::kClassificationTemplate);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Run().m_kind, c.kind);
    if (c.kind == 2) test::ChooseClosed({s, b});
    else test::ChooseNumeric({n2, n3});
    Click(*view, CClassificationView::kSelection);
    using O = CClassificationOptionsDlg;
    // The case is captured by reference, which holds because the dialog is opened and closed by
    // the click just below, within the same turn of the loop.
    test::Answer(O::IDD, [&c](nuvtest::CDialogUser& user) {
      EXPECT_EQ(test::Shown(user.Dialog(), O::IDC_THIRD_MODE), c.kind == 3);
      if (c.typologyStart) {
        user.Click(O::IDC_USE_TYPOLOGY);
        test::Retype(user, O::IDC_GROUPS, "8");
      }
      user.Click(IDOK);
      EXPECT_TRUE(user.WaitClosed());
    });
    Click(*view, CClassificationView::kOptions);
    EXPECT_EQ(view->Run().m_useTypology, c.typologyStart);
    // The proposed number of dendrogram groups is not checked for the typology start. The number
    // typed is kept from exceeding the elements and is 6 in both cases.
    test::ChooseGroupCounts("5", c.typologyStart ? "" : "30", 3, std::min(c.elements, 6));
    Click(*view, CClassificationView::kRecalculate);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(view->Run().Tree());
    EXPECT_EQ(view->Run().Records().elements, c.elements);
    // The root counts interviews, not starting items: even when only 8 groups are merged, they
    // carry their interviews with them and add up to 120.
    EXPECT_EQ(view->Run().Tree()->Root()->m_count, 120);
    EXPECT_EQ(view->Run().Tree()->GetClassCount(), 3);
    int pictures = 0;
    EXPECT_EQ(ItemImages(view->Tree(), pictures), (std::vector<int>{4, 1, 1, 1}));
    // A description line per response (closed) or per question (numeric).
    EXPECT_EQ(view->Run().Tables()[0]->m_rows, c.kind == 2 ? s->GetNbreModalite() + b->GetNbreModalite() : 2);
    // A merge index of -1 marks the starting items, which no merge produced. When they come from a
    // typology they do not begin at an arbitrary height but at the start share recorded by the
    // run.
    if (c.typologyStart)
      for (const auto& node : view->Run().Tree()->Nodes())
        if (node->m_mergeIndex == -1) {
          EXPECT_EQ(node->m_height, view->Run().Records().startShare);
        }
    // Closed before the next case, because both use the same template and OpenView would otherwise
    // return the first window again.
    wxDocument* doc = m_app->GetDocTemplate(CAnalyseApp::kClassificationTemplate)->GetOpenDocuments().front();
    ASSERT_TRUE(doc->Close());
    doc->DeleteAllViews();
    nuvtest::PumpRounds();
  }
}

// Two runs in one test: a numeric typology with the stability option and missing values left out,
// then principal components on a table sent from its own window, as opposed to questions of the
// survey.
TEST_F(MvWindows, NumericTypologyWithStabilityAndDirectPrincipalComponents) {
  CQuestionAna* n2 = Question(test::kNumber2);
  CQuestionAna* n3 = Question(test::kNumber3);
  ASSERT_TRUE(n2 && n3);
  EXPECT_TRUE(FromMenu(kNumericTypologyCommand)) << kNumericTypologyCommand;
  nuvtest::PumpRounds();
  auto* typology = OpenView<CTypologieView>(CAnalyseApp::kTypologyTemplate);
  ASSERT_TRUE(typology);
  EXPECT_EQ(typology->Run().m_kind, 1);
  test::ChooseNumeric({n2, n3});
  Click(*typology, CTypologieView::kSelection);
  // Stability over five more seeds, interviews with a missing value left out.
  using O = CTypologyOptionsDlg;
  test::Answer(O::IDD, [](nuvtest::CDialogUser& user) {
    EXPECT_TRUE(test::Shown(user.Dialog(), O::IDC_THIRD_MODE));
    EXPECT_TRUE(test::Shown(user.Dialog(), O::IDC_NUMBER));
    user.Click(O::IDC_STABILITY);
    test::Retype(user, O::IDC_NUMBER, "5");
    user.Click(O::IDC_THIRD_MODE);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*typology, CTypologieView::kOptions);
  EXPECT_EQ(typology->Run().m_number, 5);
  EXPECT_EQ(typology->Run().m_mode, 2);
  EXPECT_TRUE(typology->Run().m_stability);
  auto* groups = dynamic_cast<wxSpinCtrl*>(typology->FindWindow(CTypologieView::kGroups));
  ASSERT_TRUE(groups);
  groups->SetValue("4");
  Click(*typology, CTypologieView::kRecalculate);
  ASSERT_TRUE(typology->Run().Computed());
  const CTableau& table = *typology->Run().Tables()[0];
  double sizes = 0;
  for (int g = 0; g < 4; ++g) sizes += table.GetValue(g, 0);
  // The group sizes stand in column 0 of the first table, and the second has a row per placed
  // interview. The two must agree, so no interview is lost or counted twice, and the sum below 120
  // shows that the option really left some out.
  EXPECT_EQ(sizes, typology->Run().Tables()[1]->m_rows);
  EXPECT_LT(sizes, 120);
  // The group table, the results by interview and one description for each of the four groups: 2 +
  // 4 = 6.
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
  // The typology has not opened any of its tables, and the window just shown is the last in the
  // list.
  CTableauView* tableView = Frame().TableWindows().back();
  ASSERT_TRUE(ShownInPopup(*tableView, CTableauView::kSendToAcp));
  EXPECT_TRUE(FromPopup(*tableView, CTableauView::kSendToAcp));
  nuvtest::PumpRounds();
  auto* direct = OpenView<CAnalyseDirecteView>(CAnalyseApp::kDirectTemplate);
  ASSERT_TRUE(direct);
  // The same kind as the principal components opened from the menu, although this one works on a
  // table; the other popup command gives 6.
  EXPECT_EQ(direct->Run().m_kind, 4);
  // Three columns over four lines give up to three axes, so the driver checks that a typed 4 is
  // held at 3.
  test::ChooseAxisCount(3, 3);
  Click(*direct, CAnalyseDirecteView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> titles;
  for (const auto& t : direct->Run().Tables()) titles.push_back(t->m_title);
  // One table more than the analysis on questions gives: the working matrix comes second and moves
  // the following tables down by one place.
  EXPECT_EQ(titles, (std::vector<std::string>{"Eigen values", "Working matrix", "Correlation matrix",
                                              "Lines coordinates", "Lines quality", "Lines contribution",
                                              "Questions x Axis correlation"}));
  ASSERT_EQ(direct->Run().Maps().size(), 3u);
  EXPECT_EQ(direct->Run().Maps()[0]->m_centred, 1);
  int pictures = 0;
  // Seven tables with picture 1, followed by the maps of the three pairs of axes with picture 3.
  EXPECT_EQ(ItemImages(direct->Tree(), pictures), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 3, 3, 3}));
}
