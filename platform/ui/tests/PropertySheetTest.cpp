// Property sheets and wizards: pages made when first shown, leaving a page
// validates it, OK and Apply apply the pages shown, Apply follows the pages'
// modified state; driven by real keys and clicks on the test display.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/notebook.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace platform::ui;
using nuvtest::CDialogUser;

namespace {

constexpr int kPageValue = 1201;

// A page with one number from 0 to 9; it records what the sheet asked of it.
class CDigitPage : public CPropertyPage {
 public:
  CDigitPage(int id, std::string caption, std::vector<std::string>& log)
      : CPropertyPage(CDialogTemplate{id,
                                      caption,
                                      160,
                                      60,
                                      false,
                                      true,
                                      {{IDC_STATIC, CtrlKind::Static, "Chiffre :", 7, 9, 40, 8},
                                       {kPageValue, CtrlKind::Edit, "", 50, 7, 40, 12}}}),
        m_log(log) {
    // Typing in the field marks the page as modified, which is what enables the sheet's Apply
    // button.
    MapChange(kPageValue, [this] { SetModified(); });
  }

  int m_value = 0;
  // -1 lies outside the 0 to 9 a page accepts, so it means the page was never applied, whereas 0
  // means it was applied with its untouched value.
  int m_applied = -1;
  bool m_refuseApply = false;

  bool OnSetActive() override {
    Note("active");
    return CPropertyPage::OnSetActive();
  }
  bool OnKillActive() override {
    Note("leave");
    return CPropertyPage::OnKillActive();
  }
  // The call is logged before the refusal is looked at, so a refused apply shows in the log too.
  // m_value is taken as it stands: the sheet leaves the active page first, and that is when the
  // field is read into it.
  bool OnApply() override {
    Note("apply");
    if (m_refuseApply) return false;
    m_applied = m_value;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { Note("reset"); }

 protected:
  bool OnInitDialog() override {
    Note("init");
    return CPropertyPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange& dx) override {
    // The field is read first and the range checked after, since the check looks at the value just
    // read. With "42" typed, m_value becomes 42 and the check refuses it with the message about 0
    // to 9.
    DDX_Text(dx, kPageValue, m_value);
    DDV_MinMaxInt(dx, m_value, 0, 9);
  }

 private:
  void Note(const char* what) { m_log.push_back(GetCaption() + " " + what); }
  std::vector<std::string>& m_log;
};

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  // The driver is queued before DoModal because that call returns only once the sheet has closed;
  // the steps run from inside it. A failed ASSERT in the lambda leaves the lambda only, so Run
  // still returns the sheet's result.
  int Run(CPropertySheet& sheet, std::function<void(CDialogUser&)> steps) {
    nuvtest::Prompter().AnswerDialog([steps](CModalWindow& window) {
      CDialogUser user(window);
      ASSERT_TRUE(user.Ready()) << "the sheet never took the focus";
      steps(user);
      user.WaitClosed();
    });
    return sheet.DoModal();
  }
  // A missing button counts as disabled, so a sheet without Apply gives false rather than a null
  // access.
  bool ApplyEnabled(CDialogUser& u) const {
    wxWindow* apply = u.Dialog().GetDlgItem(ID_APPLY_NOW);
    return apply && apply->IsEnabled();
  }

  // The pages keep a reference to this vector, so it must stay declared before them: members are
  // built in order and destroyed in reverse.
  std::vector<std::string> log;
  CDigitPage one{301, "Un", log}, two{302, "Deux", log}, three{303, "Trois", log};
};

}  // namespace

TEST_F(PropertySheetTest, OpensOnTheChosenPageAndMakesNoOtherUntilShown) {
  // The last argument is the index of the page to open on, here the second one.
  CPropertySheet sheet("Propriétés", nullptr, 1);
  for (CDigitPage* p : {&one, &two, &three}) sheet.AddPage(p);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  // Starts as the opposite of what is expected, so the check also fails if the steps never ran.
  bool applyAtStart = true;
  int focus = 0;
  std::vector<bool> shown;
  Run(sheet, [&](CDialogUser& u) {
    applyAtStart = ApplyEnabled(u);
    focus = u.FocusId();
    for (int i = 0; i < 3; ++i) shown.push_back(sheet.WasShown(i));
    u.Key(WXK_ESCAPE);
  });
  EXPECT_FALSE(applyAtStart);
  EXPECT_EQ(focus, kPageValue);
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
  // Only the second page appears: pages that were never shown are not initialised, and are not
  // reset on Cancel either.
  EXPECT_EQ(log, (std::vector<std::string>{"Deux init", "Deux active", "Deux reset"}));
}

TEST_F(PropertySheetTest, TypingEnablesApplyWhichAppliesTheShownPagesAndStaysOpen) {
  CPropertySheet sheet("Propriétés");
  for (CDigitPage* p : {&one, &two, &three}) sheet.AddPage(p);
  std::vector<bool> apply;
  int result = Run(sheet, [&](CDialogUser& u) {
    u.Type("4");
    apply.push_back(ApplyEnabled(u));
    u.Click(ID_APPLY_NOW);
    apply.push_back(ApplyEnabled(u));
    EXPECT_TRUE(u.Dialog().IsOpen());
    // This edit is made after Apply and then cancelled: m_applied must stay 4, as Cancel undoes
    // nothing already applied and applies nothing new.
    u.Type("6");
    u.Key(WXK_ESCAPE);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(apply, (std::vector<bool>{true, false}));
  EXPECT_EQ(one.m_applied, 4);
  EXPECT_EQ(two.m_applied, -1);
  // Apply leaves the page, which validates it, and then applies it, but the page remains the
  // active one. "Deux" and "Trois" were never shown, so they are not asked to apply.
  EXPECT_EQ(log, (std::vector<std::string>{"Un init", "Un active", "Un leave", "Un apply", "Un reset"}));
}

TEST_F(PropertySheetTest, APageThatDoesNotValidateKeepsTheUserOnIt) {
  CPropertySheet sheet("Propriétés");
  for (CDigitPage* p : {&one, &two}) sheet.AddPage(p);
  // Just one answer is queued, for the message that 42 brings up. A second message, on leaving
  // with 3, would find no answer and fail the test.
  nuvtest::Prompter().AnswerMessage(IDOK, "compris entre 0 et 9");
  std::vector<int> pages;
  int result = Run(sheet, [&](CDialogUser& u) {
    u.Type("42");
    u.Key(WXK_PAGEDOWN, wxMOD_CONTROL);  // the next tab, as the keyboard gives it
    pages.push_back(sheet.GetActiveIndex());
    u.Type("3");
    u.Key(WXK_PAGEDOWN, wxMOD_CONTROL);
    pages.push_back(sheet.GetActiveIndex());
    u.Type("8");
    u.Key(WXK_RETURN);
  });
  EXPECT_EQ(pages, (std::vector<int>{0, 1}));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(one.m_applied, 3);
  EXPECT_EQ(two.m_applied, 8);
  // "Un leave" comes twice, refused with 42 and accepted with 3. On OK the active page is left
  // first, and only then are the shown pages applied, in the order they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"Un init", "Un active", "Un leave", "Un leave", "Deux init", "Deux active",
                                           "Deux leave", "Un apply", "Deux apply"}));
}

TEST_F(PropertySheetTest, OkWithAPageRefusingToApplyStaysOnThatPage) {
  CPropertySheet sheet("Propriétés");
  for (CDigitPage* p : {&one, &two}) sheet.AddPage(p);
  one.m_refuseApply = true;
  std::vector<int> pages;
  int result = Run(sheet, [&](CDialogUser& u) {
    u.Key(WXK_PAGEDOWN, wxMOD_CONTROL);
    pages.push_back(sheet.GetActiveIndex());
    // Enter acts as OK: the second page is left without trouble, but the first refuses to apply.
    // The sheet then stays open and goes back to the page that refused, so the index recorded next
    // is 0.
    u.Key(WXK_RETURN);
    pages.push_back(sheet.GetActiveIndex());
    EXPECT_TRUE(u.Dialog().IsOpen());
    one.m_refuseApply = false;
    u.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(pages, (std::vector<int>{1, 0}));
  // Nothing was typed, so both pages apply their initial 0; had the second OK not reached them, -1
  // would still be there.
  EXPECT_EQ(one.m_applied, 0);
  EXPECT_EQ(two.m_applied, 0);
}

// The sheet's handler comes once every page shown has applied: not after a
// refused apply, nor on Cancel.
TEST_F(PropertySheetTest, TheAppliedHandlerComesAfterEveryPageApplied) {
  CPropertySheet sheet("Propri\xC3\xA9t\xC3\xA9s");
  for (CDigitPage* p : {&one, &two}) sheet.AddPage(p);
  sheet.SetAppliedHandler([&] { log.push_back("sheet applied"); });
  one.m_refuseApply = true;
  Run(sheet, [&](CDialogUser& u) {
    u.Key(WXK_PAGEDOWN, wxMOD_CONTROL);
    u.Type("5");
    // The first page refuses here, so the handler must not run. The second click, with the refusal
    // lifted, applies both pages and calls it once.
    u.Click(ID_APPLY_NOW);
    one.m_refuseApply = false;
    u.Click(ID_APPLY_NOW);
    u.Type("7");
    u.Key(WXK_ESCAPE);
  });
  EXPECT_EQ(std::count(log.begin(), log.end(), "sheet applied"), 1);
  const auto handler = std::find(log.begin(), log.end(), "sheet applied");
  ASSERT_NE(handler, log.end());
  // The entry just before the handler's is the last page's apply, which shows that the handler
  // waits for all the pages and not just the first.
  EXPECT_EQ(*(handler - 1), "Deux apply");
  EXPECT_EQ(log.back(), "Deux reset");
  EXPECT_EQ(two.m_applied, 5);
}

TEST_F(PropertySheetTest, ASheetWithoutApplyHasNoApplyButton) {
  CPropertySheet sheet("Simple");
  sheet.AddPage(&one);
  sheet.SetApplyButton(false);
  bool hasApply = true, hasOk = false;
  Run(sheet, [&](CDialogUser& u) {
    hasApply = u.Dialog().GetDlgItem(ID_APPLY_NOW) != nullptr;
    hasOk = u.Dialog().GetDlgItem(IDOK) != nullptr;
    u.Key(WXK_ESCAPE);
  });
  EXPECT_FALSE(hasApply);
  EXPECT_TRUE(hasOk);
}

namespace {

// A wizard page that sets its buttons as the interactive library's do.
class CStepPage : public CDigitPage {
 public:
  CStepPage(int id, std::string caption, std::vector<std::string>& log, bool first, bool last)
      : CDigitPage(id, std::move(caption), log), m_first(first), m_last(last) {}
  bool OnSetActive() override {
    // The first page gets Next only, a middle one Back and Next, the last Back and Finish. This is
    // set again each time a page becomes active, so going back from the last page brings Next in
    // place of Finish.
    GetSheet()->SetWizardButtons((m_first ? 0 : PSWIZB_BACK) | (m_last ? PSWIZB_FINISH : PSWIZB_NEXT));
    return CDigitPage::OnSetActive();
  }
  // Finish goes through the same step as leaving the page, so the last page's number is read and
  // checked before the wizard closes.
  bool OnWizardFinish() override { return OnKillActive(); }

 private:
  bool m_first, m_last;
};

}  // namespace

TEST_F(PropertySheetTest, AWizardStepsWithNextAndBackAndEndsWithFinish) {
  std::vector<std::string> steps;
  CStepPage a{401, "A", steps, true, false}, b{402, "B", steps, false, false}, c{403, "C", steps, false, true};
  CPropertySheet sheet("Bibliothèque interactive");
  for (CStepPage* p : {&a, &b, &c}) sheet.AddPage(p);
  sheet.SetWizardMode();
  nuvtest::Prompter().AnswerMessage(IDOK, "compris entre 0 et 9");
  std::vector<int> pages;
  std::vector<bool> finishShown;
  int result = Run(sheet, [&](CDialogUser& u) {
    EXPECT_FALSE(u.Dialog().GetDlgItem(ID_WIZBACK)->IsEnabled());
    u.Type("1");
    u.Key(WXK_RETURN);  // Enter is Next
    pages.push_back(sheet.GetActiveIndex());
    // 55 is out of range, so Next brings up the one message answered above and the index stays 1;
    // typing 2 then lets the page go.
    u.Type("55");
    u.Click(ID_WIZNEXT);  // refused: the page stays
    pages.push_back(sheet.GetActiveIndex());
    u.Type("2");
    u.Click(ID_WIZNEXT);
    pages.push_back(sheet.GetActiveIndex());
    finishShown.push_back(u.Dialog().GetDlgItem(ID_WIZFINISH)->IsShown());
    u.Click(ID_WIZBACK);
    pages.push_back(sheet.GetActiveIndex());
    finishShown.push_back(u.Dialog().GetDlgItem(ID_WIZFINISH)->IsShown());
    u.Click(ID_WIZNEXT);
    u.Type("3");
    u.Key(WXK_RETURN);  // Enter is Finish on the last page
  });
  // A finished wizard returns the id of its Finish button, not IDOK as a sheet does.
  EXPECT_EQ(result, ID_WIZFINISH);
  // In order: 1 after Enter on the first page, 1 again after the refused 55, 2 once 2 is accepted,
  // and 1 after Back.
  EXPECT_EQ(pages, (std::vector<int>{1, 1, 2, 1}));
  EXPECT_EQ(finishShown, (std::vector<bool>{true, false}));
  EXPECT_EQ(a.m_value, 1);
  EXPECT_EQ(b.m_value, 2);
  EXPECT_EQ(c.m_value, 3);
}
