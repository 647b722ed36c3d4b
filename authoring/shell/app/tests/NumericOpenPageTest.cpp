// The numeric and open question pages: typed fields merge into one step,
// text that does not parse records nothing, the flags and the fast finder.
#include "authoring/properties/FastFinderDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/frame/QuestionSubPage.h"
#include "authoring/shell/frame/RightNumericPage.h"
#include "nuvcmn/Types.h"

using namespace pagetest;
using duvodi::CRightNumericPage;
using duvodi::CRightOpenPage;

namespace {

// Finds a question of the wanted type in the sample, selects it so that its sub-page shows, then
// drives the controls with real keys and clicks. Each edit is checked twice: in the live
// question's fields and in the count and detail of the recorded steps. Step counts are compared
// with a number taken beforehand, so the order of the edits matters.
class NumericOpenPageTest : public QuestionPageTest {
 protected:
  // The first match in model order, or -1, which callers must rule out before selecting.
  // EstQuestion is tested first because loops carry a GetTypeQuestion value too.
  int IndexOfType(std::int16_t type) {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i)
      if (Live(i).EstQuestion() && Live(i).GetTypeQuestion() == type) return i;
    return -1;
  }
  // Null when the id is absent or belongs to another kind of control; callers dereference the
  // result directly.
  wxTextCtrl* Field(wxWindow& page, int id) { return dynamic_cast<wxTextCtrl*>(page.FindWindow(id)); }
  // Replaces the field's text by typing, as the user does.
  void Retype(wxTextCtrl& field, const std::string& text) {
    // A failed assertion here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(Focus(field));
    field.SelectAll();
    // Deleting is an edit of its own, so the field passes through empty before the new text; an
    // empty text stops there.
    Key(WXK_DELETE);
    if (!text.empty()) Type(text);
  }
};

}  // namespace

TEST_F(NumericOpenPageTest, NumericFieldsAreMergedStepsAndUnparsedTextRecordsNothing) {
  const int index = IndexOfType(nuv::kTypeNumeric);
  ASSERT_GE(index, 0);
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  wxWindow* numeric = page->GetNumericPage();
  ASSERT_EQ(page->GetShownSubPage(), numeric);
  KeepPicture(*frame, "duvodi-numeric-page");
  // Each row starts from the state the previous one left: the minimum goes from none to 0.1 within
  // one step, and the length from 2 to 12 to 99 within another.
  struct Case {
    int id;
    const char* typed;
    std::int32_t detail;
    double minimum, maximum;
    std::int16_t length;
    int newSteps;  // edits of one field in a row merge into its last step
  } cases[] = {
      {CRightNumericPage::IDC_MIN, "", CRightNumericPage::kDetailMin, nuv::kNotSet, 20, 2, 1},
      {CRightNumericPage::IDC_MIN, "0.1", CRightNumericPage::kDetailMin, 0.1, 20, 2, 0},
      {CRightNumericPage::IDC_MAX, "abc", 0, 0.1, 20, 2, 0},  // cleared (20 -> none) then text: one step
      {CRightNumericPage::IDC_DECIMALS, "12", CRightNumericPage::kDetailLength, 0.1, nuv::kNotSet, 12, 1},
      {CRightNumericPage::IDC_DECIMALS, "99", CRightNumericPage::kDetailLength, 0.1, nuv::kNotSet, 99, 0},
  };
  for (const Case& c : cases) {
    const int steps = Steps();
    Retype(*Field(*numeric, c.id), c.typed);
    nuvtest::PumpRounds(5);
    if (c.id == CRightNumericPage::IDC_MAX) {
      // Clearing the maximum stored "no maximum"; the letters after it nothing.
      EXPECT_EQ(Live(index).m_maximum, nuv::kNotSet);
      EXPECT_EQ(Steps(), steps + 1);
      continue;
    }
    EXPECT_EQ(Live(index).m_minimum, c.minimum) << c.typed;
    EXPECT_EQ(Live(index).m_length, c.length) << c.typed;
    EXPECT_EQ(Steps(), steps + c.newSteps) << c.typed;
    EXPECT_EQ(LastStep()->GetDetail(), c.detail);
  }
  // Reloaded: the minimum in "%.16g", no maximum as an empty field.
  Select(FirstQuestion(Model()));
  // Moving to another question and back makes the page fill its fields from the model again.
  Select(index);
  EXPECT_EQ(Field(*numeric, CRightNumericPage::IDC_MIN)->GetValue(), "0.1");
  EXPECT_EQ(Field(*numeric, CRightNumericPage::IDC_MAX)->GetValue(), "");
  wxTextCtrl* nr = Field(*numeric, CRightNumericPage::IDC_NR_CODE);
  // Of 25 typed digits, 20 are kept.
  Retype(*nr, std::string(25, '9'));
  EXPECT_EQ(Live(index).m_nrEntry, std::string(20, '9'));
}

TEST_F(NumericOpenPageTest, OpenFlagsSizeAndFastFinder) {
  const int index = IndexOfType(nuv::kTypeOpen);
  ASSERT_GE(index, 0);
  // Written straight to the model before the page is selected, and before the steps are counted.
  Model().GetAdrQuestion(index)->SetFastFinderQuery("SELECT nom FROM villes");
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  wxWindow* open = page->GetOpenPage();
  ASSERT_EQ(page->GetShownSubPage(), open);
  KeepPicture(*frame, "duvodi-open-page");
  auto* finder = dynamic_cast<wxButton*>(open->FindWindow(CRightOpenPage::IDC_FAST_FINDER));
  // A query without a base still counts as inactive.
  EXPECT_EQ(finder->GetLabel(), "Fast Finder (inactif)...");
  const int steps = Steps();
  auto* upper = dynamic_cast<wxCheckBox*>(open->FindWindow(CRightOpenPage::IDC_UPPER));
  ClickOn(*upper);
  ClickOn(*upper);
  EXPECT_FALSE(Live(index).m_upperCase);
  // Unlike typing, two clicks on one box stay two steps, even though the flag ends where it began.
  EXPECT_EQ(Steps(), steps + 2);
  Retype(*Field(*open, CRightOpenPage::IDC_SIZE), "300");
  EXPECT_EQ(Live(index).m_length, 300);
  // Cleared, then 3, 30 and 300: the typing is one step.
  EXPECT_EQ(Steps(), steps + 3);
  EXPECT_EQ(LastStep()->GetDetail(), CRightOpenPage::kDetailLength);
  for (const char* base : {"", "DSN=villes"}) {
    // The answer is queued before the click, since the dialog is modal and runs inside it.
    nuvtest::Prompter().AnswerDialog(
        [base](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(user.Dialog().GetDlgItemText(duvodi::CFastFinderDlg::IDC_QUERY), "SELECT nom FROM villes");
          if (*base) user.Dialog().SetDlgItemText(duvodi::CFastFinderDlg::IDC_BASE, base);
          KeepPicture(*user.Dialog().GetSafeHwnd(), "duvodi-fast-finder-dialog");
          ASSERT_TRUE(user.Click(IDOK));
        },
        duvodi::CFastFinderDlg::IDD);
    ClickOn(*finder);
    nuvtest::PumpRounds(5);
  }
  EXPECT_EQ(Live(index).m_fastFinderBase, "DSN=villes");
  // Two dialogs closed with OK add one step in total: the first pass changes nothing, the second
  // sets the base.
  EXPECT_EQ(Steps(), steps + 4);
  EXPECT_EQ(finder->GetLabel(), "Fast Finder (actif)...");
}
