// Sub-populations as the analyst defines and uses them: Options >
// Sous-population, the condition dialog, the save in the survey, and the
// choice in a cross tab's title pane, whose table is then counted on the
// chosen interviews only.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/treectrl.h>

#include <map>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/Panes.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/TransferDlgs.h"
#include "analysis/dialogs/WeightingDlg.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/TrisSignificatifsView.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Ligne.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/jet/Database.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;
using platform::ui::SendCommand;

namespace {

// Runs the real application on a generated survey and drives its modal dialogs, then compares the
// results with the survey file, the open views or the seeded answers. A dialog blocks the call
// that opens it, so each test first queues a handler with the prompter, then triggers the menu
// command or button, and finally checks that no handler is left pending, which shows that the
// dialog did appear. Handlers for inner dialogs are queued from within the outer handler. Put
// seeds sub-populations without the dialog, Stored reads them back from the file, and m_answers
// holds the answers from which expected results are worked out.
class SubPopulations : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    test::WriteMvSurvey(m_survey, 41, 120, 0.5, m_answers);
    // A fatal assertion inside WriteMvSurvey returns from that helper alone, so it is checked here
    // before the application is started on the file.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  bool Enabled(unsigned id) { return ShownEnabled(id); }
  // The sub-populations as the survey holds them, the fixed entry aside.
  std::vector<std::unique_ptr<CChampEtude>> Stored() {
    // The list is read through a database connection of its own, not from the study in memory, so
    // a test sees what was really written to the survey.
    ObArray<CChampEtude> list;
    SMessage error;
    auto db = platform::jet::Database::Open(m_survey, true);
    EXPECT_TRUE(ReadSubPopulationList(db, list, error)) << error;
    std::vector<std::unique_ptr<CChampEtude>> out;
    for (auto& s : list)
      if (s->m_code != -1) out.push_back(std::move(s));
    return out;
  }
  // Saves a sub-population straight into the survey and the study.
  std::int32_t Put(CChampEtude s) {
    std::vector<std::unique_ptr<CIdName>> loaded;  // the study reads its list first
    m_app->GetSubPopulationNames(loaded);
    std::string error;
    // Here s is the function's own copy. The code returned is the one it has after the save, and
    // the caller's object is left as it was, so callers must keep the returned value.
    EXPECT_TRUE(m_app->SubPopulationStore().save(s, error)) << error;
    m_app->StoreSubPopulation(s);
    return s.m_code;
  }
  std::string m_survey;
  std::vector<test::SMvAnswer> m_answers;
};

// Selects the tree item of a question (or "None" for null) in dialog 173.
void ChooseQuestion(CConditionDlg& dialog, const CQuestionAna* q) {
  wxTreeCtrl& tree = *dialog.Tree();
  // Walks the tree with an explicit stack. The root is only the starting point and its text is not
  // compared. Children are pushed in order and popped from the end, so of two items with the same
  // text under one parent the later one is found first.
  std::vector<wxTreeItemId> pending{tree.GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId at = pending.back();
    pending.pop_back();
    if (at != tree.GetRootItem() &&
        tree.GetItemText(at).utf8_string() == (q ? q->GetShortcut() : std::string("None"))) {
      tree.SelectItem(at);
      // Lets the selection events run, so that the page matching the question is shown before the
      // caller looks at it.
      nuvtest::PumpRounds(3);
      return;
    }
    wxTreeItemIdValue c;
    for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk();
         child = tree.GetNextChild(at, c))
      pending.push_back(child);
  }
  // This failure is not fatal: the caller goes on with whatever question was selected before.
  ADD_FAILURE() << "no tree item for the question";
}

// Defines condition `panel` of dialog 171 through its Define button.
void DefineCondition(nuvtest::CDialogUser& user, int panel,
                     std::function<void(nuvtest::CDialogUser&, CConditionDlg&)> edit) {
  auto& dialog = static_cast<CSubPopulationDlg&>(user.Dialog());
  // The handler must be queued before the click below, because the click returns only once the
  // modal dialog has closed. That is also why the locals can be captured by reference.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser inner(window);
        // Inside a lambda a failed ASSERT leaves only the lambda, not the test around it.
        ASSERT_TRUE(inner.Ready());
        auto& d = static_cast<CConditionDlg&>(inner.Dialog());
        EXPECT_EQ(d.GetWindowText(), "Definition of a condition");
        edit(inner, d);
      },
      CConditionDlg::IDD);
  user.Click(*dialog.Panel(panel)->GetDlgItem(CConditionPanel::IDC_DEFINE));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(SubPopulations, YoungWomenDefinedSavedChosenInTheCrossTabAndCounted) {
  CQuestionAna* sex = Question(nuvtest::SurveyIds::kSingle);
  CQuestionAna* age = Question(test::kNumber2);
  CQuestionAna* b = Question(test::kQuestionB);
  ASSERT_TRUE(sex && age && b);
  const std::string name = "Femmes de moins de 35 ans";
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CSubPopulationDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetWindowText(), "Sub-population");
        // "All interviews" first: nothing to edit.
        EXPECT_FALSE(dialog.GetDlgItem(CSubPopulationDlg::IDC_DESCRIPTION)->IsEnabled());
        user.Click(CSubPopulationDlg::IDC_NEW);
        EXPECT_EQ(dialog.GetDlgItemText(CSubPopulationDlg::IDC_NAME), "New Sub-population");
        EXPECT_TRUE(dialog.GetDlgItem(CSubPopulationDlg::IDC_DESCRIPTION)->IsEnabled());
        dialog.SetDlgItemText(CSubPopulationDlg::IDC_NAME, name);
        // Panel 0 holds the first condition. The zero-based row 1 clicked in its response list is
        // what m_responses is expected to hold after the save, as {1}.
        DefineCondition(user, 0, [&](nuvtest::CDialogUser& inner, CConditionDlg& d) {
          ChooseQuestion(d, sex);
          ASSERT_TRUE(d.ClosedPage()->GetSafeHwnd()->IsShown());
          EXPECT_FALSE(d.NumericPage()->GetSafeHwnd()->IsShown());
          auto* list = d.ClosedPage()->Item<wxListBox>(CClosedConditionPage::IDC_RESPONSES);
          ASSERT_GE(list->GetCount(), 3u);
          // the second response stands for women
          ASSERT_TRUE(nuvtest::ClickListRow(*list, 1));
          // One answer only: "All" and the "no other" kinds are greyed.
          EXPECT_FALSE(
              d.ClosedPage()->GetDlgItem(CClosedConditionPage::IDC_AT_LEAST_ONE + 2)->IsEnabled());
          inner.Click(IDOK);
          EXPECT_TRUE(inner.WaitClosed());
        });
        EXPECT_EQ(
            dialog.Panel(0)->GetDlgItemText(CConditionPanel::IDC_TEXT).find(sex->GetShortcut()) !=
                std::string::npos,
            true);
        DefineCondition(user, 1, [&](nuvtest::CDialogUser& inner, CConditionDlg& d) {
          ChooseQuestion(d, age);
          CNumericConditionPage& page = *d.NumericPage();
          ASSERT_TRUE(page.GetSafeHwnd()->IsShown());
          // The kinds are radio buttons with consecutive ids, so the offset from IDC_FIRST_KIND is
          // the stored m_kind, here 4. This kind compares with one bound, which is why only field
          // A is enabled.
          inner.Click(*page.GetDlgItem(CNumericConditionPage::IDC_FIRST_KIND + 4));  // x < a
          EXPECT_TRUE(page.GetDlgItem(CNumericConditionPage::IDC_A)->IsEnabled());
          EXPECT_FALSE(page.GetDlgItem(CNumericConditionPage::IDC_B)->IsEnabled());
          page.SetDlgItemText(CNumericConditionPage::IDC_A, "35");
          nuvtest::KeepPicture(*d.GetSafeHwnd(), "zizuzoz-condition-dialog");
          inner.Click(IDOK);
          EXPECT_TRUE(inner.WaitClosed());
        });
        EXPECT_TRUE(dialog.IsModified());
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "zizuzoz-sub-population-dialog");
        // OK saves a modified entry without asking.
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSubPopulationDlg::IDD);
  // The command runs the whole dialog session queued above, and returns after the handler has
  // clicked OK.
  EXPECT_TRUE(FromMenu(32791));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  auto stored = Stored();
  // The fixed "All interviews" entry is left out by Stored, so one saved definition gives a size
  // of 1.
  ASSERT_EQ(stored.size(), 1u);
  const CChampEtude& s = *stored[0];
  EXPECT_EQ(s.m_name, name);
  EXPECT_EQ(s.m_operators[0], 1);  // AND
  EXPECT_EQ(s.m_conditions[0].m_keys.m_code, sex->GetCodeQuestion());
  EXPECT_EQ(s.m_conditions[0].m_responses, std::vector<std::int32_t>{1});
  EXPECT_EQ(s.m_conditions[1].m_keys.m_code, age->GetCodeQuestion());
  EXPECT_EQ(s.m_conditions[1].m_kind, 4);
  EXPECT_EQ(s.m_conditions[1].m_lower, 35);
  // Question code 0 marks a condition that was not filled in. Only two of the conditions were
  // defined.
  EXPECT_EQ(s.m_conditions[2].m_keys.m_code, 0);

  // The cross tab S x B, the sub-population chosen through the title pane.
  ASSERT_TRUE(SelectInTree(sex));
  // Two dialogs follow each other on the menu command further down: first the choice of the
  // crossing question, then the cross tab's settings. Both handlers are queued before the command,
  // each under its dialog's id.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CSelectQuestionDlg&>(user.Dialog());
        platform::ui::CMultiTree& tree = *d.Tree();
        // The same stack walk as in ChooseQuestion, but matched on the display caption. It does
        // not stop at a match, and SelectItemAlone leaves B as the one question selected for the
        // crossing.
        std::vector<wxTreeItemId> pending{tree.GetRootItem()};
        while (!pending.empty()) {
          const wxTreeItemId at = pending.back();
          pending.pop_back();
          if (at != tree.GetRootItem() &&
              tree.GetItemText(at).utf8_string() == b->GetDisplayCaption())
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
  std::string shownName;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCrossedTabDlg&>(user.Dialog());
        CTitlePane& pane = *dialog.TitlePane();
        ASSERT_TRUE(pane.GetDlgItem(CTitlePane::IDC_CHOOSE_SUBPOPULATION)->IsEnabled());
        // Queued while the outer dialog is open, since the button clicked below opens dialog 171
        // on top of it.
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& w) {
              nuvtest::CDialogUser inner(w);
              ASSERT_TRUE(inner.Ready());
              auto& sub = static_cast<CSubPopulationDlg&>(inner.Dialog());
              auto* combo = sub.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME);
              // Two entries: "All interviews" at index 0 and the definition saved above at index
              // 1.
              ASSERT_EQ(combo->GetCount(), 2u);
              ASSERT_TRUE(nuvtest::ChooseFromList(*combo, 1));
              EXPECT_EQ(sub.Panel(1)->GetDlgItemText(CConditionPanel::IDC_TEXT).empty(), false);
              inner.Click(IDOK);
              EXPECT_TRUE(inner.WaitClosed());
            },
            CSubPopulationDlg::IDD);
        user.Click(*pane.GetDlgItem(CTitlePane::IDC_CHOOSE_SUBPOPULATION));
        // Read while the pane still exists. The variable lives outside the handler so that the
        // name can be compared after the dialog has closed.
        shownName = pane.GetDlgItemText(CTitlePane::IDC_SUBPOPULATION);
        // Counts alone: "Percentage across" unticked with Space.
        CCalculationCheckList& list = *dialog.CalculationPane()->CheckList();
        ASSERT_EQ(list.ItemAt(1).m_selected, 1);
        list.SetFocus();
        // The mask covers both flags, so row 1 gets selection and focus while the other rows lose
        // them. Space then acts on that row alone.
        for (long r = 0; r < list.GetItemCount(); ++r)
          list.SetItemState(r, r == 1 ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        nuvtest::PumpRounds(3);
        user.Key(WXK_SPACE);
        // With the percentage off, the cells compared at the end can be read by plain row and
        // column as counts.
        ASSERT_EQ(list.ItemAt(1).m_selected, 0);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32789));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(shownName, name);
  auto windows = Frame().TableWindows();
  ASSERT_FALSE(windows.empty());
  CTableau& table = windows.back()->Table();
  ASSERT_TRUE(table.GetDefinition());
  EXPECT_EQ(table.GetDefinition()->m_subPopulationName, name);
  EXPECT_EQ(table.GetDefinition()->GetQuestion(1), b);
  // A direct count over the seeded answers of the women under 35.
  std::map<std::pair<int, int>, double> counts;
  // Counts every woman under 35, including those with no answer to B (a negative b), who are left
  // out of the cell counts.
  double members = 0;
  for (const auto& a : m_answers)
    if (a.single == 1 && a.n2 < 35) {
      members += 1;
      if (a.b >= 0) counts[{a.single, a.b}] += 1;
    }
  // Guards against an empty comparison: with hardly any members the cells would be nearly all zero
  // and would match too easily.
  ASSERT_GT(members, 5);
  ASSERT_GE(table.m_rows, 3);
  ASSERT_GE(table.m_columns, 4);
  // Reading a missing pair from the map gives 0. As the sub-population holds only answers with
  // single equal to 1, rows 0 and 2 must be zero throughout, and a table counted on all interviews
  // would fail there.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_DOUBLE_EQ(table.GetValue(r, c), counts[std::make_pair(r, c)]) << r << " " << c;
}

// The dialog's rules, each row driving the real dialog from the menu.
TEST_F(SubPopulations, EdgeCasesOfTheDialog) {
  CQuestionAna* sex = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(sex);
  CChampEtude first;
  first.m_name = "First";
  first.m_operators = {1, 1, 1};
  first.m_conditions[0].m_question = sex;
  first.m_conditions[0].m_kind = 3;  // "no other" on a single answer
  first.m_conditions[0].m_responses = {0};
  // Fills the condition's stored keys from the question. The pointer and the keys are set together
  // so that they name the same question.
  CEtude::EncodeQuestionKeys(sex, first.m_conditions[0].m_keys.m_code,
                             first.m_conditions[0].m_keys.m_keys,
                             first.m_conditions[0].m_keys.m_regroupingCode);
  const std::int32_t firstCode = Put(first);
  // Copies the conditions of the first entry. The code is set to 0 because this is a new entry,
  // not another version of the first, and the complex text is added for the last case of the
  // table.
  CChampEtude second = first;
  second.m_code = 0;
  second.m_name = "Second";
  second.m_complex = true;
  second.m_complexText = "??S?? = 1";
  const std::int32_t secondCode = Put(second);

  // The loop question LQ in its own level, and the counter's KN.
  auto inLevel = [&](std::int32_t code) -> CQuestionAna* {
    for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
      CQuestionAna* q = m_app->GetQuestionAt(i);
      if (q->GetCodeQuestion() == code && m_app->GetQuestionLevelIndex(*q) != 0) return q;
    }
    return nullptr;
  };
  CQuestionAna* loop = inLevel(nuvtest::SurveyIds::kInLoop);
  CQuestionAna* counter = inLevel(nuvtest::SurveyIds::kInCounter);
  ASSERT_TRUE(loop && counter);
  // Counts the interview-level copies that share the loop question's code and regrouping. Copy
  // loop is expected to create exactly this many entries, so the number is taken from the study
  // and not fixed in the test.
  int occurrences = 0;
  for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
    const CQuestionAna* q = m_app->GetQuestionAt(i);
    occurrences += q->GetCodeQuestion() == loop->GetCodeQuestion() &&
                   q->m_regroupingCode == loop->m_regroupingCode &&
                   m_app->GetQuestionLevelIndex(*q) == 0;
  }
  auto onQuestion = [](CChampCondition& c, CQuestionAna* q) {
    c.m_question = q;
    CEtude::EncodeQuestionKeys(q, c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
  };
  CChampEtude perLoop = first;
  perLoop.m_code = 0;
  perLoop.m_name = "Loop";
  onQuestion(perLoop.m_conditions[0], loop);
  perLoop.m_conditions[0].m_kind = 0;
  const std::int32_t loopCode = Put(perLoop);
  // Keeps the loop condition at index 0 and adds the counter question at index 1, which gives two
  // conditions outside the interview level, the situation Copy loop must refuse.
  CChampEtude twoLoops = perLoop;
  twoLoops.m_code = 0;
  twoLoops.m_name = "Two loops";
  onQuestion(twoLoops.m_conditions[1], counter);
  const std::int32_t twoLoopsCode = Put(twoLoops);

  // One row of the table: the code the dialog opens on, the steps taken in it, and the code
  // expected back. The loop below clicks OK after the steps, so a row must leave the dialog open.
  struct Case {
    const char* what;
    std::int32_t initial;
    std::function<void(nuvtest::CDialogUser&, CSubPopulationDlg&)> drive;
    std::int32_t chosen;  // the code OK returns; -2: the dialog is cancelled
  };
  auto combo = [](CSubPopulationDlg& d) { return d.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME); };
  const std::vector<Case> cases = {
      {"an unknown code shows All interviews; Delete only beeps", 999,
       [&](nuvtest::CDialogUser& user, CSubPopulationDlg& d) {
         // No entry has code 999, so the dialog falls back to the fixed entry, whose code -1 is
         // then returned by OK.
         EXPECT_EQ(d.GetDlgItemText(CSubPopulationDlg::IDC_NAME), "All interviews");
         EXPECT_TRUE(user.Click(CSubPopulationDlg::IDC_DELETE));
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
       },
       -1},
      {"another entry's name is refused, its own name accepted", firstCode,
       [&](nuvtest::CDialogUser& user, CSubPopulationDlg& d) {
         d.SetDlgItemText(CSubPopulationDlg::IDC_NAME, "Second");
         nuvtest::Prompter().AnswerMessage(IDOK, "Already used named");
         // The refused name keeps the dialog open with its change pending, so the row can put the
         // old name back and let the final OK succeed.
         user.Click(IDOK);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         EXPECT_TRUE(d.IsModified());
         d.SetDlgItemText(CSubPopulationDlg::IDC_NAME, "First");
       },
       firstCode},
      {"a new entry left with No goes; with Cancel it stays", firstCode,
       [&](nuvtest::CDialogUser& user, CSubPopulationDlg& d) {
         // The count is read here because the rows share one study, and entries saved or created
         // earlier are still in the list. The new entry goes to the end, so its index equals the
         // old count.
         const unsigned before = combo(d)->GetCount();
         user.Click(CSubPopulationDlg::IDC_NEW);
         ASSERT_EQ(combo(d)->GetCount(), before + 1);
         nuvtest::Prompter().AnswerMessage(IDCANCEL, "save modifications");
         // Cancel refuses the change of entry: the list must return to the new entry at index
         // `before`, and not stay on the row that was clicked.
         EXPECT_TRUE(nuvtest::ChooseFromListRefusable(*combo(d), 1));
         EXPECT_EQ(combo(d)->GetCount(), before + 1);
         EXPECT_EQ(combo(d)->GetSelection(), static_cast<int>(before));
         EXPECT_EQ(d.GetDlgItemText(CSubPopulationDlg::IDC_NAME), "New Sub-population");
         // The same choice answered with No drops the unsaved entry, so the count falls back to
         // `before` and index 1 shows "First".
         nuvtest::Prompter().AnswerMessage(IDNO, "save modifications");
         EXPECT_TRUE(nuvtest::ChooseFromList(*combo(d), 1));
         EXPECT_EQ(combo(d)->GetCount(), before);
         EXPECT_EQ(d.GetDlgItemText(CSubPopulationDlg::IDC_NAME), "First");
       },
       firstCode},
      {"a single-answer condition of kind 3 loads as kind 0; numeric kind 8 needs b", firstCode,
       [&](nuvtest::CDialogUser& user, CSubPopulationDlg& d) {
         DefineCondition(user, 0, [&](nuvtest::CDialogUser& inner, CConditionDlg& c) {
           EXPECT_EQ(c.GetCondition().m_kind, 0);
           EXPECT_TRUE(c.ClosedPage()
                           ->Item<wxRadioButton>(CClosedConditionPage::IDC_AT_LEAST_ONE)
                           ->GetValue());
           ChooseQuestion(c, Question(test::kNumber2));
           CNumericConditionPage& page = *c.NumericPage();
           // Kind 8 needs both bounds. With A set to 1 and B empty, OK shows the message, leaves
           // the dialog open and puts the focus on B, the field to fill in.
           inner.Click(*page.GetDlgItem(CNumericConditionPage::IDC_FIRST_KIND + 8));
           page.SetDlgItemText(CNumericConditionPage::IDC_A, "1");
           page.SetDlgItemText(CNumericConditionPage::IDC_B, "");
           nuvtest::Prompter().AnswerMessage(IDOK, "You have to input a number");
           inner.Click(IDOK);
           EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
           EXPECT_EQ(inner.FocusId(), CNumericConditionPage::IDC_B);
           inner.Click(IDCANCEL);
           EXPECT_TRUE(inner.WaitClosed());
         });
         // The condition dialog was left with Cancel, so neither the other question nor the bounds
         // tried in it may mark the sub-population as modified.
         EXPECT_FALSE(d.IsModified());
       },
       firstCode},
      {"Copy loop without a loop condition is refused", firstCode,
       [&](nuvtest::CDialogUser& user, CSubPopulationDlg&) {
         nuvtest::Prompter().AnswerMessage(
             IDOK, "at least one condition related to a question in another level");
         user.Click(CSubPopulationDlg::IDC_COPY_LOOP);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
       },
       firstCode},
      {"Copy loop with two conditions in other levels is refused", twoLoopsCode,
       [&](nuvtest::CDialogUser& user, CSubPopulationDlg&) {
         nuvtest::Prompter().AnswerMessage(IDOK,
                                           "You can only have one condition in another level");
         user.Click(CSubPopulationDlg::IDC_COPY_LOOP);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
       },
       twoLoopsCode},
      {"Copy loop makes one sub-population per interview-level copy of the loop question", loopCode,
       [&](nuvtest::CDialogUser& user, CSubPopulationDlg& d) {
         const unsigned before = combo(d)->GetCount();
         nuvtest::Prompter().AnswerMessage(
             IDOK, std::to_string(occurrences) + " sub-populations have been created");
         user.Click(CSubPopulationDlg::IDC_COPY_LOOP);
         EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
         ASSERT_EQ(combo(d)->GetCount(), before + static_cast<unsigned>(occurrences));
         // The copies are numbered from 1 after the name of the entry they come from, such as
         // "Loop - 1". The search is case-sensitive.
         for (int k = 1; k <= occurrences; ++k)
           EXPECT_NE(combo(d)->FindString(wxString::FromUTF8("Loop - " + std::to_string(k)), true),
                     wxNOT_FOUND)
               << k;
         // The entry shown keeps its loop question and is not saved by the command.
         EXPECT_EQ(d.GetDlgItemText(CSubPopulationDlg::IDC_NAME), "Loop");
       },
       loopCode},
      {"a save keeps the loaded complex condition", secondCode,
       [&](nuvtest::CDialogUser&, CSubPopulationDlg& d) {
         // Only the description is touched. The checks after the loop read the entry from the
         // survey to see that this save did not drop the complex text, which the row never edits.
         d.SetDlgItemText(CSubPopulationDlg::IDC_DESCRIPTION, "edited");
         EXPECT_TRUE(d.IsModified());
       },
       secondCode},
  };
  // The rows run in order in one application, so entries created by an earlier row are still there
  // for the later ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SChoiceRequest choice;
    choice.id = c.initial;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& d = static_cast<CSubPopulationDlg&>(user.Dialog());
          c.drive(user, d);
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CSubPopulationDlg::IDD);
    // RunModal blocks until the queued handler has closed the dialog, and the chosen code comes
    // back through the same request object that carried the initial one.
    EXPECT_EQ(m_app->RunModal(CSubPopulationDlg::IDD, &Frame(), &choice), IDOK);
    EXPECT_EQ(choice.id, c.chosen);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  // The complex condition is still in the survey, and still the one the tables run.
  for (const auto& s : Stored())
    if (s->m_code == secondCode) {
      EXPECT_EQ(s->m_description, "edited");
      EXPECT_TRUE(s->m_complex);
      EXPECT_EQ(s->m_complexText, "??S?? = 1");
    }
}

TEST_F(SubPopulations, OnePerResponseFromTheMenu) {
  CQuestionAna* sex = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(sex && SelectInTree(sex));
  // The command shows its result in a message box, so the answer is queued before the menu call.
  // The text also checks the number created, one for each of the question's three responses.
  nuvtest::Prompter().AnswerMessage(IDOK, "3 sub-populations have been created");
  EXPECT_TRUE(FromMenu(32912));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  for (int r = 0; r < 3; ++r) {
    // Names count responses from 1 while the stored condition counts from 0: the entry "S r1"
    // holds response {0}.
    EXPECT_EQ(stored[static_cast<std::size_t>(r)]->m_name, "S r" + std::to_string(r + 1));
    EXPECT_EQ(stored[static_cast<std::size_t>(r)]->m_conditions[0].m_responses,
              std::vector<std::int32_t>{r});
  }
}

// Interviews... of the principal components: a sub-population chosen in
// dialog 171 moves exactly its members to the illustratives.
TEST_F(SubPopulations, InterviewSelectionMovesTheMembersOfAChosenOne) {
  CQuestionAna* sex = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(sex && SelectInTree(sex));
  CChampEtude women;
  women.m_name = "Women";
  women.m_operators = {1, 1, 1};
  CChampCondition& c = women.m_conditions[0];
  c.m_question = sex;
  c.m_responses = {1};
  CEtude::EncodeQuestionKeys(sex, c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
  Put(women);
  // The page count is taken before the command, so the test can tell that a new page was opened
  // and is not looking at one that was already there.
  const std::size_t pages = Frame().GetNotebook()->GetPageCount();
  EXPECT_TRUE(FromMenu(32863));
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().GetNotebook()->GetPageCount(), pages + 1);
  auto* pca = dynamic_cast<CAnalyseFactorielleView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(pca);
  std::vector<int> moved;
  using D = CSelectInterviewsDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& w) {
              nuvtest::CDialogUser inner(w);
              ASSERT_TRUE(inner.Ready());
              auto& sub = static_cast<CSubPopulationDlg&>(inner.Dialog());
              ASSERT_TRUE(nuvtest::ChooseFromList(*sub.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME), 1));
              inner.Click(IDOK);
              EXPECT_TRUE(inner.WaitClosed());
            },
            CSubPopulationDlg::IDD);
        user.Click(D::IDC_SUB_TO_RIGHT);
        // The right-hand list is copied before OK, since it goes away with the dialog.
        moved = dialog.List(D::IDC_RIGHT)->Elements();
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  // This click opens the interview dialog and runs both nested handlers before it returns.
  Click(*pca, CAnalyseFactorielleView::kInterviews);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<int> expected;
  // Interviews are identified by their zero-based position in the seeded answers. The vectors are
  // compared whole, so a missing member, an extra one or a different order all fail.
  for (std::size_t i = 0; i < m_answers.size(); ++i)
    if (m_answers[i].single == 1) expected.push_back(static_cast<int>(i));
  EXPECT_EQ(moved, expected);
}

// The significant cross-tabs take their sub-population from dialog 171 and
// their weighting from dialog 176.
TEST_F(SubPopulations, SignificantCrossTabsChooseThroughBothDialogs) {
  CQuestionAna* sex = Question(nuvtest::SurveyIds::kSingle);
  ASSERT_TRUE(sex);
  CChampEtude women;
  women.m_name = "Women";
  women.m_operators = {1, 1, 1};
  CChampCondition& c = women.m_conditions[0];
  c.m_question = sex;
  c.m_responses = {1};
  CEtude::EncodeQuestionKeys(sex, c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
  const std::int32_t code = Put(women);
  CRedressement w;
  w.m_name = "Flat";
  w.m_total = 120;
  // The list of names is read before the save, in the same order as Put does for sub-populations.
  std::vector<std::unique_ptr<CIdName>> names;
  m_app->GetWeightingNames(names);
  std::string error;
  ASSERT_TRUE(m_app->WeightingStore().save(w, error)) << error;
  m_app->StoreWeighting(w);
  const std::size_t pages = Frame().GetNotebook()->GetPageCount();
  EXPECT_TRUE(FromMenu(32893));
  nuvtest::PumpRounds();
  ASSERT_EQ(Frame().GetNotebook()->GetPageCount(), pages + 1);
  auto* view = dynamic_cast<CTrisSignificatifsView*>(Frame().GetNotebook()->GetCurrentPage());
  ASSERT_TRUE(view);
  // The ids come from separate enumerations, so they are cast to int to give the list one element
  // type.
  for (int dialog : {int(CSubPopulationDlg::IDD), int(CWeightingDlg::IDD)}) {
    nuvtest::Prompter().AnswerDialog(
        [dialog](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          platform::ui::CDialog& d = user.Dialog();
          const int name = dialog == CSubPopulationDlg::IDD ? int(CSubPopulationDlg::IDC_NAME)
                                                            : int(CWeightingDlg::IDC_NAME);
          // Index 0 is skipped in both lists. Index 1 is the entry saved above, as the names and
          // codes checked at the end confirm.
          ASSERT_TRUE(nuvtest::ChooseFromList(*d.Item<wxComboBox>(name), 1));
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        dialog);
    Click(*view, dialog == CSubPopulationDlg::IDD ? CTrisSignificatifsView::kSubPopulation
                                                  : CTrisSignificatifsView::kWeighting);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  EXPECT_EQ(view->Run().m_subPopulation, code);
  EXPECT_EQ(view->Run().m_subPopulationName, "Women");
  // Here w itself was passed to the save, so its m_code is compared directly, while the
  // sub-population's code had to come from Put.
  EXPECT_EQ(view->Run().m_weighting, w.m_code);
  EXPECT_EQ(view->Run().m_weightingName, "Flat");
}

}  // namespace
