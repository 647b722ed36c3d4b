// Weightings as the analyst builds them: Options > Pondération, a question
// split by its responses with a margin inside one response, the targets typed
// on the lines, the save in the survey, the library both ways, and the choice
// in a cross tab's title pane.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/scrolbar.h>
#include <wx/treectrl.h>

#include <map>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/data/Bibliotheque.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/Panes.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/dialogs/WeightingDlg.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tablewindow/TableauView.h"
#include "analysis/variables/Redressement.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;

namespace {

// Dialog 166 answered with `q`, chosen in its tree.
void AnswerQuestionDialog(CQuestionAna* q) {
  // Only queues the answer: the lambda runs later, when a click opens the dialog. So `q` is
  // captured by value, this function having returned by then, and the call has to come before the
  // click that it serves.
  nuvtest::Prompter().AnswerDialog(
      [q](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        platform::ui::CMultiTree& tree = *static_cast<CSelectQuestionDlg&>(user.Dialog()).Tree();
        // A depth-first walk with an explicit stack over the whole tree. It does not stop at a
        // match, so if two items carried the caption of `q` the last one visited would be the last
        // selected. The root is passed over because it stands for no question.
        std::vector<wxTreeItemId> pending{tree.GetRootItem()};
        while (!pending.empty()) {
          const wxTreeItemId at = pending.back();
          pending.pop_back();
          if (at != tree.GetRootItem() &&
              tree.GetItemText(at).utf8_string() == q->GetDisplayCaption())
            tree.SelectItemAlone(at);
          wxTreeItemIdValue c;
          for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk();
               child = tree.GetNextChild(at, c))
            pending.push_back(child);
        }
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectQuestionDlg::IDD);
}

// Runs the application on a generated survey with a library database of its own, and keeps the
// generated answers so that the tests can work out the expected counts and weights themselves.
class Weightings : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function only, so it has to be
    // looked for here before anything is built on its results.
    if (IsSkipped() || HasFatalFailure()) return;
    m_library = m_dir.File("library.mdb");
    platform::jet::Database::Create(m_library);
    // Written before StartApp, so the path is in place whenever the application comes to read it.
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("Bibliotheque", "Chemin", m_library,
                                                             "Nuvra.ini"));
    m_survey = m_dir.File("survey.qes");
    // Fills m_answers with the answers written to the survey, one entry per interview. The 150
    // comes back below as the total that the dialog proposes for a new weighting. The ASSERTs
    // inside a helper leave only the helper, hence the check that follows.
    test::WriteMvSurvey(m_survey, 23, 150, 0.5, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    m_s = Question(nuvtest::SurveyIds::kSingle);
    m_b = Question(test::kQuestionB);
    ASSERT_TRUE(m_s && m_b);
  }
  // Reads the weightings back from the survey file and not from the application's memory, so the
  // tests check what was really saved.
  std::vector<std::unique_ptr<CRedressement>> Stored() {
    ObArray<CRedressement> list;
    SMessage error;
    auto db = platform::jet::Database::Open(m_survey, true);
    EXPECT_TRUE(GetWeightingList(db, list, error)) << error;
    std::vector<std::unique_ptr<CRedressement>> out;
    // Code -1 stands for "No Weighting" and is left out, so the size returned is the number of
    // real weightings.
    for (auto& w : list)
      if (w->m_code != -1) {
        // Binds each weighting to the open study first, because ExpectTree compares question
        // pointers with m_s and m_b.
        w->Bind(*m_app);
        out.push_back(std::move(w));
      }
    return out;
  }
  void AnswerQuestion(CQuestionAna* q) { AnswerQuestionDialog(q); }
  // Returns the nth direct child, counting from 0. With too few children the loop ends on an
  // invalid item, so callers test IsOk() before they use it.
  static wxTreeItemId Child(wxTreeCtrl& tree, const wxTreeItemId& parent, int n) {
    wxTreeItemIdValue c;
    wxTreeItemId child = tree.GetFirstChild(parent, c);
    for (int i = 0; i < n && child.IsOk(); ++i) child = tree.GetNextChild(parent, c);
    return child;
  }
  // Counts interviews by zero-based response; a negative argument means any answer, a missing one
  // included. Count(0, -1) is everyone in S r1, Count(0, 2) only those of S r1 who also gave B r3.
  double Count(int single, int b) const {
    double n = 0;
    for (const auto& a : m_answers)
      if ((single < 0 || a.single == single) && (b < 0 || a.b == b)) n += 1;
    return n;
  }
  std::string m_survey, m_library;
  std::vector<test::SMvAnswer> m_answers;
  // Questions of the open study, looked up again for each test and not owned here.
  CQuestionAna* m_s = nullptr;
  CQuestionAna* m_b = nullptr;
};

// The tree a weighting keeps: S split, B as a margin within S's first response.
void ExpectTree(const CNoeudRedressement& root, const CQuestionAna* s, const CQuestionAna* b,
                double target) {
  // The ASSERTs guard the indexing and front() style accesses below. They leave only this
  // function, so the caller goes on after a failure.
  ASSERT_EQ(root.m_children.size(), 1u);
  const CNoeudRedressement& split = root.m_children[0];
  EXPECT_EQ(split.m_question, s);
  // The kinds seen in the tree are 0 for a split, 1 for a response and 2 for a margin. A split has
  // one child per response of its question, even where nothing hangs below that response.
  EXPECT_EQ(split.m_kind, 0);
  ASSERT_EQ(split.m_children.size(), static_cast<std::size_t>(s->GetNbreModalite()));
  const CNoeudRedressement& first = split.m_children[0];
  // A response node carries no question of its own; it is known by its position under the split.
  EXPECT_EQ(first.m_question, nullptr);
  EXPECT_EQ(first.m_kind, 1);
  ASSERT_EQ(first.m_children.size(), 1u);
  EXPECT_EQ(first.m_children[0].m_question, b);
  EXPECT_EQ(first.m_children[0].m_kind, 2);
  ASSERT_FALSE(first.m_children[0].m_targets.empty());
  EXPECT_EQ(first.m_children[0].m_targets[0], target);
  // Starts at 1 because only the first response was given a margin.
  for (std::size_t r = 1; r < split.m_children.size(); ++r)
    EXPECT_TRUE(split.m_children[r].m_children.empty());
}

TEST_F(Weightings, SplitAndMarginSavedSentToTheLibraryLoadedBackAndChosenInTheTitlePane) {
  const std::string name = "Sexe puis B";
  // The dialog is modal and runs inside FromMenu(32792) further down, so this script is queued
  // first. Capturing by reference holds because that call is made while the test's locals are
  // still alive.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CWeightingDlg&>(user.Dialog());
        EXPECT_EQ(d.GetWindowText(), "Weighting");
        EXPECT_FALSE(d.GetDlgItem(CWeightingDlg::IDC_TREE)->IsEnabled());
        user.Click(CWeightingDlg::IDC_NEW);
        EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_NAME), "New Weighting");
        d.SetDlgItemText(CWeightingDlg::IDC_NAME, name);
        EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_TOTAL), "150");
        wxTreeCtrl& tree = *d.Tree();
        // The button opens dialog 166 during the click, so its answer must already be waiting.
        AnswerQuestion(m_s);
        user.Click(CWeightingDlg::IDC_ADD_SPLIT);
        const wxTreeItemId split = Child(tree, tree.GetRootItem(), 0);
        ASSERT_TRUE(split.IsOk());
        EXPECT_EQ(tree.GetItemText(split).utf8_string(), m_s->GetShortcut());
        // The false asks for direct children only, so the count is that of the responses and not
        // of whatever is later hung below them.
        EXPECT_EQ(static_cast<int>(tree.GetChildrenCount(split, false)), m_s->GetNbreModalite());
        // A response item shows its question's lines: everyone's counts of S.
        const wxTreeItemId first = Child(tree, split, 0);
        tree.SelectItem(first);
        // Lets the events of the selection run, so that the lines are read after they have been
        // refilled for the new item.
        nuvtest::PumpRounds(3);
        EXPECT_EQ(d.Line(0)->GetDlgItemText(CWeightingLineDlg::IDC_CAPTION), "S r1");
        EXPECT_EQ(d.Line(0)->GetDlgItemText(CWeightingLineDlg::IDC_COUNT),
                  std::to_string(int(Count(0, -1))));
        // Before any typing, a line's target is its observed count, which is why a target is
        // compared with Count() here.
        EXPECT_EQ(d.Line(1)->GetDlgItemText(CWeightingLineDlg::IDC_TARGET),
                  std::to_string(int(Count(1, -1))));
        // B as a margin within S's first response: its counts are those of S r1 only.
        AnswerQuestion(m_b);
        user.Click(CWeightingDlg::IDC_ADD_MARGIN);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        const wxTreeItemId margin = Child(tree, first, 0);
        ASSERT_TRUE(margin.IsOk());
        // The new margin becomes the selected item, so the lines now show B without a further
        // click.
        EXPECT_EQ(tree.GetSelection(), margin);
        for (int r = 0; r < 4; ++r)
          EXPECT_EQ(d.Line(r)->GetDlgItemText(CWeightingLineDlg::IDC_COUNT),
                    std::to_string(int(Count(0, r))))
              << r;
        // The bar is needed only when a question has more responses than there are lines; B fits.
        EXPECT_FALSE(d.ScrollBar()->IsShown());
        d.Line(0)->SetDlgItemText(CWeightingLineDlg::IDC_TARGET, "30");
        EXPECT_TRUE(d.IsModified());
        // The other lines have not been edited, so their counts are still their targets and their
        // sum completes the denominator. If they added up to 50, a target of 30 would show 100 *
        // 30 / 80 = 37.50.
        double others = 0;
        for (int r = 1; r < m_b->GetNbreModalite(); ++r)
          others += std::stod(d.Line(r)->GetDlgItemText(CWeightingLineDlg::IDC_COUNT));
        char percent[32];
        std::snprintf(percent, sizeof percent, "%.2f", 100 * 30 / (30 + others));
        EXPECT_EQ(d.Line(0)->GetDlgItemText(CWeightingLineDlg::IDC_TARGET_PERCENT), percent);
        nuvtest::KeepPicture(*d.GetSafeHwnd(), "zizuzoz-weighting-dialog");
        d.Line(1)->SetDlgItemText(CWeightingLineDlg::IDC_TARGET,
                                  "not a number");  // changes nothing
        // The rejected text leaves this line's target at its count, Count(0, 1), and the sum of
        // targets at 30 + others. Both have to hold for the percent to match.
        EXPECT_EQ(d.Line(1)->GetDlgItemText(CWeightingLineDlg::IDC_TARGET_PERCENT), [&] {
          char p[32];
          std::snprintf(p, sizeof p, "%.2f", 100 * Count(0, 1) / (30 + others));
          return std::string(p);
        }());
        nuvtest::Prompter().AnswerMessage(IDOK, "Successfully added to the library");
        user.Click(CWeightingDlg::IDC_TO_LIBRARY);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // OK saves the modified weighting without asking.
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CWeightingDlg::IDD);
  // The queued script runs within this call. The check on Pending() then shows that the dialog did
  // open; otherwise none of the expectations in the script would have been tried.
  EXPECT_TRUE(FromMenu(32792));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->m_name, name);
  EXPECT_EQ(stored[0]->m_total, 150);
  ExpectTree(stored[0]->m_root, m_s, m_b, 30);
  // Kept apart because `stored` is read again after the second dialog and the order of the list is
  // not relied on.
  const std::int32_t code = stored[0]->m_code;
  {
    // The block closes the library before the next dialog opens the same file.
    CBibliotheque library;
    ASSERT_TRUE(library.Open(m_library));
    std::vector<CIdName> list;
    ASSERT_TRUE(library.GetWeightingList(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_name, name);
    std::string n, description, tree;
    ASSERT_TRUE(library.ReadWeighting(list[0].m_code, n, description, tree));
    EXPECT_EQ(tree, LibraryTreeText(stored[0]->m_root));
    // The first eight characters hold the root's record up to its '#', then the start of the next
    // one, which names the question by its shortcut S.
    EXPECT_EQ(tree.substr(0, 8), " |0|1|#S");
  }

  // A new weighting loaded from the library, then saved: the same tree.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CWeightingDlg&>(user.Dialog());
        // Opened on the study's weighting (none): "No Weighting".
        EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_NAME), "No Weighting");
        user.Click(CWeightingDlg::IDC_NEW);
        // Queued from inside the outer script, just before the click that opens the list, because
        // this dialog is nested in the weighting dialog.
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& w) {
              nuvtest::CDialogUser inner(w);
              ASSERT_TRUE(inner.Ready());
              // The library holds one weighting at this point, so the first entry is the one sent
              // above.
              inner.Dialog().Item<wxListBox>(CSelectItemDlg::IDC_LIST)->SetSelection(0);
              inner.Click(IDOK);
              EXPECT_TRUE(inner.WaitClosed());
            },
            CSelectItemDlg::IDD);
        user.Click(CWeightingDlg::IDC_FROM_LIBRARY);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_NAME), name);
        // Its own name is taken by the first: renamed before the save.
        d.SetDlgItemText(CWeightingDlg::IDC_NAME, "Copie");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CWeightingDlg::IDD);
  EXPECT_TRUE(FromMenu(32792));
  stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  // Accepts the two weightings in either order: one is known by its new name, the other by the
  // code kept from the first save.
  for (const auto& w : stored) {
    EXPECT_TRUE(w->m_name == "Copie" || w->m_code == code) << w->m_name;
    ExpectTree(w->m_root, m_s, m_b, 30);
  }

  // The first weighting chosen in the cross tab's title pane.
  ASSERT_TRUE(SelectInTree(m_s));
  AnswerQuestion(m_b);
  std::string shown;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        CTitlePane& pane = *static_cast<CCrossedTabDlg&>(user.Dialog()).TitlePane();
        ASSERT_TRUE(pane.GetDlgItem(CTitlePane::IDC_CHOOSE_WEIGHTING)->IsEnabled());
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& w) {
              nuvtest::CDialogUser inner(w);
              ASSERT_TRUE(inner.Ready());
              auto& d = static_cast<CWeightingDlg&>(inner.Dialog());
              // Entry 0 is "No Weighting", so 1 is the first weighting saved. The name is checked
              // next in case the order differs.
              ASSERT_TRUE(nuvtest::ChooseFromList(*d.Item<wxComboBox>(CWeightingDlg::IDC_NAME), 1));
              EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_NAME), name);
              // Choosing another weighting does not count as a change, so OK has nothing to save
              // and asks nothing.
              EXPECT_FALSE(d.IsModified());
              inner.Click(IDOK);
              EXPECT_TRUE(inner.WaitClosed());
            },
            CWeightingDlg::IDD);
        user.Click(*pane.GetDlgItem(CTitlePane::IDC_CHOOSE_WEIGHTING));
        // The click returns once the nested dialog has closed, so the pane already shows the
        // choice. The text is copied because the pane does not outlive the dialog.
        shown = pane.GetDlgItemText(CTitlePane::IDC_WEIGHTING);
        // Counts alone: "Percentage across" unticked with Space.
        CCalculationCheckList& list =
            *static_cast<CCrossedTabDlg&>(user.Dialog()).CalculationPane()->CheckList();
        // Space toggles the row, so it must be ticked beforehand; otherwise the key would add the
        // percentages instead of removing them.
        ASSERT_EQ(list.ItemAt(1).m_selected, 1);
        // The key goes to the focused window, and the loop leaves row 1 as the only selected row,
        // so that Space acts on that calculation alone.
        list.SetFocus();
        for (long r = 0; r < list.GetItemCount(); ++r)
          list.SetItemState(r, r == 1 ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        nuvtest::PumpRounds(3);
        user.Key(WXK_SPACE);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32789));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(shown, name);
  auto windows = Frame().TableWindows();
  ASSERT_FALSE(windows.empty());
  CTableau& table = windows.back()->Table();
  ASSERT_TRUE(table.GetDefinition());
  EXPECT_EQ(table.GetDefinition()->m_weightingId, code);
  // Each cell is the sum of the weights the computation gives its interviews.
  CVecteur weights;
  SMessage message;
  // The expected cells come from the weights themselves, one per interview in the order of
  // m_answers. The size check below protects the indexing by interview.
  ASSERT_TRUE(ComputeWeights(code, 0, weights, *m_app, message)) << message;
  ASSERT_EQ(weights.GetSize(), static_cast<std::int32_t>(m_answers.size()));
  // B r1 within S r1 was raised from its count to 30: those interviews weigh more than 1.
  for (std::size_t i = 0; i < m_answers.size(); ++i)
    if (m_answers[i].single == 0 && m_answers[i].b == 0)
      EXPECT_GT(weights.GetAt(static_cast<std::int32_t>(i)), 1.0) << i;
  // Rows are responses of S and columns responses of B. Interviews lacking either answer are left
  // out, and a pair that no interview gave reads as 0 through operator[].
  std::map<std::pair<int, int>, double> cells;
  for (std::size_t i = 0; i < m_answers.size(); ++i)
    if (m_answers[i].single >= 0 && m_answers[i].b >= 0)
      cells[{m_answers[i].single, m_answers[i].b}] += weights.GetAt(static_cast<std::int32_t>(i));
  // At least, and not exactly, three rows and four columns: only the cells of the responses are
  // compared, and the table may hold more.
  ASSERT_GE(table.m_rows, 3);
  ASSERT_GE(table.m_columns, 4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(table.GetValue(r, c), cells[std::make_pair(r, c)], 1e-9) << r << " " << c;
}

// Desired percents typed with the keyboard set the counts and the other
// lines' percents; a margin typed in percents gives the weights of the same
// margin typed in counts (twice as many), on S and on B.
TEST_F(Weightings, PercentsTypedGiveTheWeightsOfCountsTyped) {
  // Each list adds up to 100, in the order of the question's responses. It serves both for typing
  // and for the check of the weighted shares.
  const struct {
    CQuestionAna* question;
    std::vector<double> percents;
  } cases[] = {{m_s, {20, 30, 50}}, {m_b, {25, 25, 20, 30}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question->GetShortcut());
    const std::string name = c.question->GetShortcut();
    // Each question gets two weightings, for instance "S n" typed in counts and "S %" typed in
    // percents, so that both can be read back and compared.
    for (bool inPercents : {false, true}) {
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& window) {
            nuvtest::CDialogUser user(window);
            ASSERT_TRUE(user.Ready());
            auto& d = static_cast<CWeightingDlg&>(user.Dialog());
            user.Click(CWeightingDlg::IDC_NEW);
            d.SetDlgItemText(CWeightingDlg::IDC_NAME, name + (inPercents ? " %" : " n"));
            AnswerQuestion(c.question);
            user.Click(CWeightingDlg::IDC_ADD_MARGIN);
            // Sum of the counts on the visible lines, the base on which the dialog turns a percent
            // into a count. Hidden lines belong to no response and are skipped.
            double observed = 0;
            for (int k = 0; k < CWeightingDlg::kLines; ++k)
              if (d.Line(k)->GetSafeHwnd()->IsShown())
                observed += std::stod(d.Line(k)->GetDlgItemText(CWeightingLineDlg::IDC_COUNT));
            for (int k = 0; k < CWeightingDlg::kLines; ++k) {
              CWeightingLineDlg& line = *d.Line(k);
              if (!line.GetSafeHwnd()->IsShown()) continue;
              // Responses beyond the listed percents get 0, so the typed values still add up to
              // 100.
              const double p = static_cast<std::size_t>(k) < c.percents.size() ? c.percents[static_cast<std::size_t>(k)] : 0;
              const int field = inPercents ? CWeightingLineDlg::IDC_TARGET_PERCENT : CWeightingLineDlg::IDC_TARGET;
              // Click, Ctrl+A and typing go through the real key events. Selecting everything
              // first makes the new text replace the old value instead of being added to it.
              user.Click(*line.GetDlgItem(field));
              user.Key('A', wxMOD_CONTROL);
              char text[32];
              // In counts, 20, 30 and 50 are typed as 40, 60 and 100: twice as many, but the same
              // shares of 200. %g writes them without trailing zeros, so the field can be compared
              // with the text as typed.
              std::snprintf(text, sizeof text, "%g", inPercents ? p : 2 * p);
              user.Type(text);
              EXPECT_EQ(line.GetDlgItemText(field), text);
              // The count follows from the observed sum and not from the other targets: 20 percent
              // of 150 observed gives 30, whatever the other lines hold at that moment.
              if (inPercents) EXPECT_NEAR(std::stod(line.GetDlgItemText(CWeightingLineDlg::IDC_TARGET)), p * observed / 100, 1e-9);
            }
            // Every line's percent shows what was typed once all are typed.
            for (std::size_t k = 0; k < c.percents.size(); ++k)
              EXPECT_NEAR(std::stod(d.Line(static_cast<int>(k))->GetDlgItemText(CWeightingLineDlg::IDC_TARGET_PERCENT)),
                          c.percents[k], 0.005)
                  << k;
            user.Click(IDOK);
            EXPECT_TRUE(user.WaitClosed());
          },
          CWeightingDlg::IDD);
      EXPECT_TRUE(FromMenu(32792));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    }
    std::map<std::string, std::int32_t> codes;
    for (const auto& w : Stored()) codes[w->m_name] = w->m_code;
    // Checked before the lookups below because operator[] would quietly add a missing name with
    // code 0.
    ASSERT_TRUE(codes.count(name + " n") && codes.count(name + " %"));
    CVecteur counted, typed;
    SMessage message;
    ASSERT_TRUE(ComputeWeights(codes[name + " n"], 0, counted, *m_app, message)) << message;
    ASSERT_TRUE(ComputeWeights(codes[name + " %"], 0, typed, *m_app, message)) << message;
    ASSERT_EQ(counted.GetSize(), typed.GetSize());
    std::vector<double> share(c.percents.size(), 0);
    for (std::int32_t i = 0; i < typed.GetSize(); ++i) {
      // Compared interview by interview, not only in total: doubling all the targets of a margin
      // must leave each weight as it was.
      EXPECT_NEAR(typed.GetAt(i), counted.GetAt(i), 1e-9) << i;
      const int answer = c.question == m_s ? m_answers[static_cast<std::size_t>(i)].single
                                           : m_answers[static_cast<std::size_t>(i)].b;
      // Interviews without an answer, or with one past the listed percents, enter no share. They
      // are therefore absent from `total` too, and the shares are taken among those who answered.
      if (answer >= 0 && static_cast<std::size_t>(answer) < share.size()) share[static_cast<std::size_t>(answer)] += typed.GetAt(i);
    }
    // The weighted shares are the percents typed.
    double total = 0;
    for (double v : share) total += v;
    for (std::size_t k = 0; k < share.size(); ++k) EXPECT_NEAR(100 * share[k] / total, c.percents[k], 1e-6) << k;
  }
}

// The dialog's rules, each row driving the real dialog.
TEST_F(Weightings, EdgeCasesOfTheDialog) {
  CRedressement first;
  first.m_name = "Stored";
  first.m_total = 150;
  first.m_root.m_kind = 1;
  std::string error;
  std::vector<std::unique_ptr<CIdName>> loaded;
  m_app->GetWeightingNames(loaded);
  // The weighting is saved in the survey and then handed to the running application. The table of
  // cases comes after both calls because it copies first.m_code.
  ASSERT_TRUE(m_app->WeightingStore().save(first, error)) << error;
  m_app->StoreWeighting(first);
  // One row is one opening of the dialog: the weighting it opens on, what the user does, and the
  // id expected after OK. Rows share the application, the survey and the library, and later ones
  // build on what earlier ones saved, so their order matters.
  struct Case {
    const char* what;
    std::int32_t initial;
    std::function<void(nuvtest::CDialogUser&, CWeightingDlg&)> drive;
    std::int32_t chosen;
  };
  auto combo = [](CWeightingDlg& d) { return d.Item<wxComboBox>(CWeightingDlg::IDC_NAME); };
  const std::vector<Case> cases = {
      {"No Weighting: Delete only beeps, the tree's buttons are greyed", -1,
       [&](nuvtest::CDialogUser& user, CWeightingDlg& d) {
         user.Click(CWeightingDlg::IDC_DELETE);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         for (int id : {CWeightingDlg::IDC_ADD_SPLIT, CWeightingDlg::IDC_ADD_MARGIN,
                        CWeightingDlg::IDC_REMOVE, CWeightingDlg::IDC_TO_LIBRARY,
                        CWeightingDlg::IDC_FROM_LIBRARY})
           EXPECT_FALSE(d.GetDlgItem(id)->IsEnabled()) << id;
       },
       -1},
      {"a new weighting left with No goes", first.m_code,
       [&](nuvtest::CDialogUser& user, CWeightingDlg& d) {
         user.Click(CWeightingDlg::IDC_NEW);
         // Three entries: "No Weighting", "Stored" and the new one. Answering No removes the new
         // one and leaves two.
         ASSERT_EQ(combo(d)->GetCount(), 3u);
         nuvtest::Prompter().AnswerMessage(IDNO, "save modifications");
         ASSERT_TRUE(nuvtest::ChooseFromList(*combo(d), 1));
         EXPECT_EQ(combo(d)->GetCount(), 2u);
         EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_NAME), "Stored");
       },
       first.m_code},
      {"a total of 0 or of letters refuses the save", first.m_code,
       [&](nuvtest::CDialogUser& user, CWeightingDlg& d) {
         // Each refusal keeps the dialog open, which is what lets the loop press OK again with the
         // next total.
         for (const char* total : {"0", "abc"}) {
           d.SetDlgItemText(CWeightingDlg::IDC_TOTAL, total);
           nuvtest::Prompter().AnswerMessage(IDOK, "You have to input a positif number");
           user.Click(IDOK);
           EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << total;
         }
         // A valid total is needed for the common OK after the row to close the dialog. The 1000
         // is found again in the survey after all the rows.
         d.SetDlgItemText(CWeightingDlg::IDC_TOTAL, "1000");
       },
       first.m_code},
      {"the initial weight is a numeric question chosen in dialog 166", first.m_code,
       [&](nuvtest::CDialogUser& user, CWeightingDlg& d) {
         AnswerQuestion(Question(test::kNumber2));
         user.Click(CWeightingDlg::IDC_CHOOSE_INITIAL);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_INITIAL), "N2");
         EXPECT_TRUE(d.IsModified());
       },
       first.m_code},
      {"Set as default stores the code", first.m_code,
       [&](nuvtest::CDialogUser& user, CWeightingDlg&) { user.Click(CWeightingDlg::IDC_DEFAULT); },
       first.m_code},
      {"sending a name the library has asks first; No stores nothing", first.m_code,
       [&](nuvtest::CDialogUser& user, CWeightingDlg&) {
         // The library is still empty, so the first send succeeds at once. The second finds the
         // name taken and asks; after No the list still has its single entry.
         nuvtest::Prompter().AnswerMessage(IDOK, "Successfully added to the library");
         user.Click(CWeightingDlg::IDC_TO_LIBRARY);
         nuvtest::Prompter().AnswerMessage(IDNO, "overwrite this weighting");
         user.Click(CWeightingDlg::IDC_TO_LIBRARY);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         CBibliotheque library;
         ASSERT_TRUE(library.Open(m_library));
         std::vector<CIdName> list;
         ASSERT_TRUE(library.GetWeightingList(list));
         EXPECT_EQ(list.size(), 1u);
       },
       first.m_code},
      {"a library question the survey lacks is asked for", first.m_code,
       [&](nuvtest::CDialogUser& user, CWeightingDlg& d) {
         {
           // Closed by the end of the block, before the dialog reads the library.
           CBibliotheque library;
           ASSERT_TRUE(library.Open(m_library));
           // In this text '#' ends a node and '@' follows each target. The second node names ZZ,
           // is a margin (2) and has the targets 5, 6, 7 and 8, which are checked once B has taken
           // the place of ZZ.
           ASSERT_TRUE(library.SaveWeighting("Foreign", "", " |0|1|#ZZ|1|2|5@6@7@8@#"));
         }
         nuvtest::Prompter().AnswerDialog(
             [&](platform::ui::CModalWindow& w) {
               nuvtest::CDialogUser inner(w);
               ASSERT_TRUE(inner.Ready());
               auto* list = inner.Dialog().Item<wxListBox>(CSelectItemDlg::IDC_LIST);
               // Found by name because the library also holds "Stored" from the row before.
               list->SetSelection(list->FindString("Foreign"));
               inner.Click(IDOK);
               EXPECT_TRUE(inner.WaitClosed());
             },
             CSelectItemDlg::IDD);
         // Declared outside the script so that the title can be checked after the dialog has
         // closed.
         std::string asked;
         nuvtest::Prompter().AnswerDialog(
             [&](platform::ui::CModalWindow& w) {
               nuvtest::CDialogUser inner(w);
               ASSERT_TRUE(inner.Ready());
               asked = inner.Dialog().GetWindowText();
               inner.Click(IDCANCEL);
               EXPECT_TRUE(inner.WaitClosed());
             },
             CSelectQuestionDlg::IDD);
         // Cancel drops the record; a second load takes the question chosen.
         user.Click(CWeightingDlg::IDC_FROM_LIBRARY);
         EXPECT_EQ(asked, "Select question corresponding to 'ZZ'");
         wxTreeItemIdValue none;
         // Cancelling must leave no half-loaded node behind, so the root is expected to have no
         // child at all.
         EXPECT_FALSE(d.Tree()->GetFirstChild(d.Tree()->GetRootItem(), none).IsOk());
         nuvtest::Prompter().AnswerDialog(
             [&](platform::ui::CModalWindow& w) {
               nuvtest::CDialogUser inner(w);
               ASSERT_TRUE(inner.Ready());
               auto* list = inner.Dialog().Item<wxListBox>(CSelectItemDlg::IDC_LIST);
               list->SetSelection(list->FindString("Foreign"));
               inner.Click(IDOK);
               EXPECT_TRUE(inner.WaitClosed());
             },
             CSelectItemDlg::IDD);
         AnswerQuestion(m_b);
         user.Click(CWeightingDlg::IDC_FROM_LIBRARY);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         wxTreeItemIdValue cookie;
         const wxTreeItemId item = d.Tree()->GetFirstChild(d.Tree()->GetRootItem(), cookie);
         ASSERT_TRUE(item.IsOk());
         EXPECT_EQ(d.Tree()->GetItemText(item).utf8_string(), "B");
         // The targets are read from the node itself, not from the lines on screen. Only the first
         // four are compared, as the library text gives four.
         SWeightingNode* node = d.NodeOf(item);
         ASSERT_TRUE(node);
         EXPECT_EQ(
             std::vector<double>(node->node.m_targets.begin(), node->node.m_targets.begin() + 4),
             (std::vector<double>{5, 6, 7, 8}));
         EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_NAME), "Foreign");
       },
       first.m_code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Carries the id both ways: the weighting to open on goes in, the one chosen comes out.
    SChoiceRequest choice;
    choice.id = c.initial;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          c.drive(user, static_cast<CWeightingDlg&>(user.Dialog()));
          // Shared by all rows, so a `drive` function must leave the dialog open and in a state
          // that OK accepts.
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CWeightingDlg::IDD);
    // Opened directly rather than from the menu, so that each row can say which weighting the
    // dialog starts on.
    EXPECT_EQ(m_app->RunModal(CWeightingDlg::IDD, &Frame(), &choice), IDOK);
    EXPECT_EQ(choice.id, c.chosen);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  // Set by the "Set as default" row and still in place after the rows that follow it.
  EXPECT_EQ(m_app->m_weighting, first.m_code);
  auto stored = Stored();
  // All the saves went to the same record, and the abandoned new weighting left none. The total
  // and the initial question also survive the last row, since loading from the library replaced
  // the name and the tree but not these two.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->m_total, 1000);
  EXPECT_EQ(stored[0]->m_question, Question(test::kNumber2));
}

// Two margins that two adjustments cannot meet at the accuracy asked: the
// table is computed and the user is told that the weights did not converge.
TEST_F(Weightings, NonConvergenceIsShownWhenATableUsesTheWeighting) {
  // Set before the table is computed. One iteration per question with two margins leaves two
  // adjustments, too few for the accuracy asked.
  m_app->m_accuracy = 12;
  m_app->m_iterationsPerQuestion = 1;
  CRedressement w;
  w.m_name = "Too few iterations";
  w.m_total = 150;
  w.m_root.m_kind = 1;
  // The two margins stand side by side under the root, with no split. Each list adds up to 100, so
  // their totals agree and the failure comes from the few adjustments allowed.
  for (auto [q, targets] : {std::pair{m_s, std::vector<double>{10, 20, 70}},
                            std::pair{m_b, std::vector<double>{40, 30, 20, 10}}}) {
    CNoeudRedressement margin;
    margin.m_question = q;
    margin.m_kind = 2;
    // One target per response, 0 by default, then the listed values over the first ones. The copy
    // requires the question to have at least as many responses as there are targets.
    margin.m_targets.assign(static_cast<std::size_t>(q->GetNbreModalite()), 0);
    std::copy(targets.begin(), targets.end(), margin.m_targets.begin());
    w.m_root.m_children.push_back(margin);
  }
  std::vector<std::unique_ptr<CIdName>> loaded;
  m_app->GetWeightingNames(loaded);
  std::string error;
  ASSERT_TRUE(m_app->WeightingStore().save(w, error)) << error;
  m_app->StoreWeighting(w);
  ASSERT_TRUE(SelectInTree(m_s));
  AnswerQuestion(m_b);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        CTitlePane& pane = *static_cast<CCrossedTabDlg&>(user.Dialog()).TitlePane();
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser u(inner);
              ASSERT_TRUE(u.Ready());
              auto& d = static_cast<CWeightingDlg&>(u.Dialog());
              ASSERT_TRUE(nuvtest::ChooseFromList(*d.Item<wxComboBox>(CWeightingDlg::IDC_NAME), 1));
              u.Click(IDOK);
              EXPECT_TRUE(u.WaitClosed());
            },
            CWeightingDlg::IDD);
        user.Click(*pane.GetDlgItem(CTitlePane::IDC_CHOOSE_WEIGHTING));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedTabDlg::IDD);
  // The message appears while the table is being computed, after the cross tab dialog has closed,
  // but still within the FromMenu call.
  nuvtest::Prompter().AnswerMessage(IDOK, "The weighting does not converge");
  EXPECT_TRUE(FromMenu(32789));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  auto windows = Frame().TableWindows();
  ASSERT_FALSE(windows.empty());
  // The window exists and keeps the weighting's code: the message informs the user and does not
  // cancel the table.
  EXPECT_EQ(windows.back()->Table().GetDefinition()->m_weightingId, w.m_code);
}

// A question of twenty responses: eight lines and the scroll bar, whose
// bottom shows responses 13 to 20.
class WideWeighting : public test::AppWindowTest {
 protected:
  // Builds its own survey because scrolling needs a question with more responses than the dialog
  // has lines.
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto q = nuvtest::MakeSurvey();
    CQuestion* wide =
        nuvtest::AddElement(*q, 40, nuv::kElementQuestion, nuv::kTypeClosed, 1, "W", 20);
    // Names the responses W1 to W20 in both languages, so that the captions read the same
    // whichever of the two is displayed.
    for (std::size_t r = 0; r < wide->GetModalites().size(); ++r)
      for (std::uint32_t language : {1036u, 2057u})
        wide->GetModalites()[r]->SetShortCaption(language, "W" + std::to_string(r + 1));
    const std::string path = m_dir.File("wide.qes");
    ASSERT_TRUE(nuvtest::MakeSurveyFile(path, *q));
    ASSERT_TRUE(StartApp({path}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
};

TEST_F(WideWeighting, TwentyResponsesScrollToTheLastEight) {
  CQuestionAna* wide = Question(40);
  ASSERT_TRUE(wide);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CWeightingDlg&>(user.Dialog());
        user.Click(CWeightingDlg::IDC_NEW);
        AnswerQuestionDialog(wide);
        user.Click(CWeightingDlg::IDC_ADD_MARGIN);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        ASSERT_GE(wide->GetNbreModalite(), 20);
        wxScrollBar& bar = *d.ScrollBar();
        EXPECT_TRUE(bar.IsShown());
        EXPECT_EQ(d.Line(0)->GetDlgItemText(CWeightingLineDlg::IDC_CAPTION), "W1");
        // Setting the thumb from code sends no scroll event in wxWidgets, so the event a user
        // would cause is built and processed by hand. Range minus thumb size is the furthest
        // position of the thumb.
        bar.SetThumbPosition(bar.GetRange() - bar.GetThumbSize());
        wxScrollEvent bottom(wxEVT_SCROLL_BOTTOM, bar.GetId(), bar.GetThumbPosition(), wxVERTICAL);
        bottom.SetEventObject(&bar);
        bar.GetEventHandler()->ProcessEvent(bottom);
        const int n = wide->GetNbreModalite();
        for (int k = 0; k < CWeightingDlg::kLines; ++k)
          EXPECT_EQ(d.Line(k)->Response(), n - CWeightingDlg::kLines + k) << k;
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CWeightingDlg::IDD);
  EXPECT_TRUE(FromMenu(32792));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
