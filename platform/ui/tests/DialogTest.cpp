// The dialog base: template layout, data exchange with validation, and the
// modal run through the prompter, driven by real keys on the test display.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace platform::ui;
using nuvtest::CDialogUser;

namespace {

// The tests find controls by these ids. DDX_Radio is given kFirst alone, so kSecond matters only
// as the next button of that group and as something to click.
enum { kName = 1102, kCount = 1103, kActive = 1104, kFirst = 1105, kSecond = 1106 };

// Positions and sizes are in dialog units, not pixels. The order of the entries is also the tab
// order, so moving or adding a control that takes the focus changes the tests that count Tab
// presses: from kName, five of them lead to IDCANCEL.
CDialogTemplate CardTemplate() {
  return {500,
          "Fiche",
          200,
          90,
          false,
          false,
          {{IDC_STATIC, CtrlKind::Static, "Nom :", 7, 9, 40, 8},
           {kName, CtrlKind::Edit, "", 50, 7, 100, 12},
           {IDC_STATIC, CtrlKind::Static, "Nombre :", 7, 25, 40, 8},
           {kCount, CtrlKind::Edit, "", 50, 23, 40, 12},
           {kActive, CtrlKind::CheckBox, "Actif", 50, 40, 60, 10},
           {kFirst, CtrlKind::RadioButton, "Premier", 50, 54, 60, 10, kCtrlGroup},
           {kSecond, CtrlKind::RadioButton, "Second", 50, 66, 60, 10},
           {IDOK, CtrlKind::Button, "OK", 143, 52, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 143, 69, 50, 14}}};
}

// The starting values are what a cancelled run must leave behind. The counters outlive the window,
// because the tests keep the dialog object on the stack and read it after the window is gone.
class CCardDlg : public CDialog {
 public:
  explicit CCardDlg(wxWindow* parent = nullptr) : CDialog(CardTemplate(), parent) {}

  std::string m_name = "Martin";
  int m_count = 5;
  int m_active = 0;
  int m_choice = 0;
  int m_inits = 0;
  int m_destroyed = 0;
  bool m_endAtOnce = false;

 protected:
  bool OnInitDialog() override {
    ++m_inits;
    CDialog::OnInitDialog();
    // Ending here, before the window is shown, makes DoModal return IDCANCEL without running a
    // driver. m_inits has already gone up, so the test can still see that initialisation took
    // place.
    if (m_endAtOnce) EndDialog(IDCANCEL);
    return true;
  }
  // Runs in both directions: it fills the controls from the members at initialisation and reads
  // them back on OK. A check gets the value but no control id, so it stands right after the
  // exchange of its own field; a bad count must bring the focus back to kCount.
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, kName, m_name);
    // The limit also holds while typing: of the twelve letters "ABCDEFGHIJKL" the edit keeps
    // "ABCDEFGHIJ", and Enter then succeeds without a message.
    DDV_MaxChars(dx, m_name, 10);
    DDX_Text(dx, kCount, m_count);
    DDV_MinMaxInt(dx, m_count, 1, 99);
    DDX_Check(dx, kActive, m_active);
    // m_choice is the zero-based place in the group that starts at kFirst: 0 is kFirst, 1 is
    // kSecond.
    DDX_Radio(dx, kFirst, m_choice);
  }
  // Counts the end of the window, not of the object. It must not delete the dialog, which belongs
  // to the test's stack frame.
  void PostNcDestroy() override { ++m_destroyed; }
};

// Runs the dialog with `steps` as the user's hands; the driver checks the
// dialog came up ready for keys.
int RunWith(CCardDlg& dialog, std::function<void(CDialogUser&)> steps) {
  // The answer has to be queued before DoModal, which does not return until the dialog has ended;
  // the steps run inside that call. 500 is the id in CardTemplate, and an answer queued for
  // another id is not used.
  nuvtest::Prompter().AnswerDialog(
      [steps](CModalWindow& window) {
        CDialogUser user(window);
        // A failed ASSERT leaves only this lambda, not the test: the steps are skipped and DoModal
        // still returns a result to the caller.
        ASSERT_TRUE(user.Ready()) << "the dialog never took the focus";
        steps(user);
        // A driver that returns while its dialog is still open gets the dialog cancelled and
        // reported, so it waits here until the closing key or click has taken effect.
        user.WaitClosed();
      },
      500);
  return dialog.DoModal();
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

}  // namespace

TEST_F(DialogTest, ControlsStandAtTheirTemplatePlacesInTabOrder) {
  CCardDlg dialog;
  ASSERT_TRUE(dialog.Create());
  wxWindow* window = dialog.GetSafeHwnd();
  ASSERT_NE(window, nullptr);
  // The template's 200 by 90 is the client area, without the title bar and borders.
  EXPECT_EQ(window->GetClientSize(), DialogToPixels(*window, 200, 90));
  EXPECT_EQ(dialog.Title(), "Fiche");
  for (const CDialogControl& c : CardTemplate().controls) {
    // The labels share IDC_STATIC, so an id lookup cannot tell one from the other.
    if (c.id == IDC_STATIC) continue;
    wxWindow* control = dialog.GetDlgItem(c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(control->GetRect(), dialog.MapDialogRect(CDlgRect::FromXYWH(c.x, c.y, c.cx, c.cy))) << c.id;
  }
  EXPECT_EQ(dialog.GetDlgItem(IDOK)->GetId(), wxID_OK);
  // The members went into the controls at initialisation.
  EXPECT_EQ(dialog.GetDlgItemText(kName), "Martin");
  EXPECT_EQ(dialog.GetDlgItemText(kCount), "5");
  EXPECT_TRUE(dialog.Item<wxRadioButton>(kFirst)->GetValue());
  EXPECT_EQ(dialog.m_inits, 1);
  // Destroying the window leaves the C++ object usable: its handle becomes null and PostNcDestroy
  // has run exactly once.
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dialog.m_destroyed, 1);
}

TEST_F(DialogTest, EnterTakesWhatWasTypedAndEscapeOrTheCloseBoxLeaveTheMembers) {
  // The last four fields are the members expected after the run. An untouched dialog gives
  // "Martin", 5, 0, 0, so a row differs from that only where its steps should have been taken
  // over.
  struct Case {
    const char* what;
    std::function<void(CDialogUser&)> steps;
    int result;
    std::string name;
    int count;
    int active;
    int choice;
  };
  const std::vector<Case> cases = {
      {"Enter in an edit",
       [](CDialogUser& u) {
         // Nothing is cleared first: the focus starts in the name edit with its text selected, so
         // "Durand" replaces "Martin" instead of joining it. The same holds for 12 over 5 after
         // the Tab.
         u.Type("Durand");
         u.Key(WXK_TAB);
         u.Type("12");
         u.Key(WXK_RETURN);
       },
       IDOK, "Durand", 12, 0, 0},
      {"Space on the check box, Enter there",
       [](CDialogUser& u) {
         u.Key(WXK_TAB);
         u.Key(WXK_TAB);
         EXPECT_EQ(u.FocusId(), kActive);
         u.Key(WXK_SPACE);
         // The check box does not use Enter itself, so the key reaches the default button, OK.
         u.Key(WXK_RETURN);
       },
       IDOK, "Martin", 5, 1, 0},
      {"a click on the second radio button, then OK clicked",
       [](CDialogUser& u) {
         u.Click(kSecond);
         u.Click(IDOK);
       },
       IDOK, "Martin", 5, 0, 1},
      {"Escape after typing",
       [](CDialogUser& u) {
         u.Type("Durand");
         u.Key(WXK_ESCAPE);
       },
       IDCANCEL, "Martin", 5, 0, 0},
      {"Enter on the focused Cancel button",
       [](CDialogUser& u) {
         u.Type("Durand");
         // The five stops are kCount, kActive, kFirst, IDOK and IDCANCEL. Enter must then press
         // the focused button, not the default one; otherwise "Durand" would be stored.
         for (int i = 0; i < 5; ++i) u.Key(WXK_TAB);
         EXPECT_EQ(u.FocusId(), IDCANCEL);
         u.Key(WXK_RETURN);
       },
       IDCANCEL, "Martin", 5, 0, 0},
      {"the close box",
       [](CDialogUser& u) {
         u.Type("Durand");
         u.Dialog().GetSafeHwnd()->Close();
       },
       IDCANCEL, "Martin", 5, 0, 0},
      {"a name longer than the edit takes",
       [](CDialogUser& u) {
         u.Type("ABCDEFGHIJKL");
         u.Key(WXK_RETURN);
       },
       IDOK, "ABCDEFGHIJ", 5, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh dialog for each case, so neither the members nor m_destroyed carry over from the row
    // before.
    CCardDlg dialog;
    EXPECT_EQ(RunWith(dialog, c.steps), c.result) << c.what;
    EXPECT_EQ(dialog.m_name, c.name) << c.what;
    EXPECT_EQ(dialog.m_count, c.count) << c.what;
    EXPECT_EQ(dialog.m_active, c.active) << c.what;
    EXPECT_EQ(dialog.m_choice, c.choice) << c.what;
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << c.what;
    EXPECT_EQ(dialog.m_destroyed, 1) << c.what;
  }
}

TEST_F(DialogTest, TabGoesThroughTheControlsInTemplateOrder) {
  CCardDlg dialog;
  std::vector<int> order;
  RunWith(dialog, [&](CDialogUser& u) {
    // The id is noted before the Tab, so the first entry is the initial focus. Six stops and a
    // seventh reading show the wrap back to kName. kSecond is absent because a radio group is a
    // single stop.
    for (int i = 0; i < 7; ++i) {
      order.push_back(u.FocusId());
      u.Key(WXK_TAB);
    }
    u.Key(WXK_ESCAPE);
  });
  EXPECT_EQ(order, (std::vector<int>{kName, kCount, kActive, kFirst, IDOK, IDCANCEL, kName}));
}

TEST_F(DialogTest, AFailedCheckSpeaksAndKeepsTheDialogOnTheControl) {
  struct Case {
    const char* typed;
    const char* message;
  };
  // "abc" is not a number, 150 is above 99 and 0 is below 1. The last row gives just the tail of
  // the range message, as part of the text is enough for a match.
  for (const Case& c : {Case{"abc", "Veuillez entrer un nombre entier."},
                        Case{"150", "Veuillez entrer un nombre entier compris entre 1 et 99."},
                        Case{"0", "compris entre 1 et 99"}}) {
    CCardDlg dialog;
    // Queued ahead because the message box comes up in the middle of the modal run, while the
    // driver is still sending keys.
    nuvtest::Prompter().AnswerMessage(IDOK, c.message);
    bool stayed = false;
    int focus = 0;
    const int result = RunWith(dialog, [&](CDialogUser& u) {
      u.Key(WXK_TAB);
      u.Type(c.typed);
      u.Key(WXK_RETURN);
      // Both values are copied out during the run, since the second Enter closes the dialog and
      // they could not be read afterwards.
      stayed = u.Dialog().IsOpen();
      focus = u.FocusId();
      // The text is selected: what is typed next replaces it.
      u.Type("7");
      u.Key(WXK_RETURN);
    });
    EXPECT_TRUE(stayed) << c.typed;
    EXPECT_EQ(focus, kCount) << c.typed;
    EXPECT_EQ(result, IDOK) << c.typed;
    // 7 rather than, say, 1507 shows that the refused text was selected and replaced.
    EXPECT_EQ(dialog.m_count, 7) << c.typed;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.typed;
  }
}

TEST_F(DialogTest, ADialogEndedDuringItsInitialisationIsNeverShown) {
  CCardDlg dialog;
  dialog.m_endAtOnce = true;
  // This driver must not run. It gives the prompter an answer to hand out, so a dialog that did
  // come up would be noticed.
  nuvtest::Prompter().AnswerDialog([](CModalWindow&) { ADD_FAILURE() << "the driver ran"; });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_inits, 1);
  // Drops the answer that was left unused, so that it does not wait for a dialog of a later test.
  nuvtest::Prompter().Reset();
}

TEST_F(DialogTest, ADialogNoTestAnswersIsCancelledAndReported) {
  // A prompter of this test's own, so the reports do not fail it.
  auto own = std::make_unique<CTestPrompter>();
  // The reference is taken before the pointer is moved away. It stays valid because SetPrompter
  // holds the object until it is handed back as `mine`.
  CTestPrompter& prompter = *own;
  std::vector<std::string> reports;
  prompter.SetUnansweredHandler([&](const std::string& what) { reports.push_back(what); });
  auto previous = SetPrompter(std::move(own));

  // Three ways to miss an answer: none is queued, the driver returns without ending the dialog, or
  // the queued answer is for template 501 while the dialog is 500. In the third the driver's IDOK
  // must not come through.
  CCardDlg first;
  EXPECT_EQ(first.DoModal(), IDCANCEL);
  prompter.AnswerDialog([](CModalWindow&) {}, 500);
  CCardDlg second;
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  prompter.AnswerDialog([](CModalWindow& w) { w.End(IDOK); }, 501);
  CCardDlg third;
  EXPECT_EQ(third.DoModal(), IDCANCEL);
  // The shared prompter goes back before the first ASSERT, because a failed one leaves the test at
  // once and would keep this one installed.
  auto mine = SetPrompter(std::move(previous));  // kept alive for the checks below

  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], "dialog \"Fiche\" (template 500)");
  EXPECT_EQ(reports[1], "dialog \"Fiche\" (template 500), left open by the test that drove it");
  EXPECT_EQ(reports[2], "dialog \"Fiche\" (template 500) (the answer waiting was for template 501)");
  ASSERT_EQ(prompter.History().size(), 3u);
  EXPECT_EQ(prompter.History()[0].kind, CTestPrompter::Kind::Dialog);
  EXPECT_EQ(prompter.History()[0].type, 500u);
}

TEST_F(DialogTest, AModelessChildDialogGoesWithItsParent) {
  auto* frame = new wxDialog(nullptr, wxID_ANY, "Parent");
  CDialogTemplate child = CardTemplate();
  // Makes the dialog a child window inside the frame instead of a top-level one.
  child.child = true;
  struct CChild : CDialog {
    using CDialog::CDialog;
    int destroyed = 0;
    void PostNcDestroy() override { ++destroyed; }
  } dialog(child, frame);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetSafeHwnd()->GetParent(), frame);
  EXPECT_EQ(dialog.GetDlgItemText(kName), "");  // no data exchange of its own
  // Deleted directly because Destroy may put off the deletion of a top-level window, and the
  // checks below need the children gone now. The dialog object is on the stack and must outlive
  // its window.
  delete frame;
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dialog.destroyed, 1);
}

namespace {

// Only one of the two edits is exchanged, chosen by m_realOnly, so a refusal can come only from
// the field under test. The other edit stays empty, and an empty text is itself refused as an
// integer.
class CNumbersDlg : public CDialog {
 public:
  CNumbersDlg()
      : CDialog({510,
                 "Nombres",
                 120,
                 40,
                 false,
                 false,
                 {{1301, CtrlKind::Edit, "", 7, 7, 50, 12}, {1302, CtrlKind::Edit, "", 7, 22, 50, 12}}}) {}
  int m_whole = 0;
  double m_real = 0;
  bool m_realOnly = false;

 protected:
  void DoDataExchange(CDataExchange& dx) override {
    if (!m_realOnly) DDX_Text(dx, 1301, m_whole);
    if (m_realOnly) DDX_Text(dx, 1302, m_real);
  }
};

}  // namespace

TEST_F(DialogTest, NumbersAreReadAsAUserTypesThemOrRefused) {
  struct Case {
    const char* typed;
    bool real;
    bool taken;
    double value;
  };
  // Whole numbers may have outer spaces and a sign, but no exponent or decimal comma, and
  // 99999999999 does not fit a 32-bit int. Reals take a comma or a point, and 1e3 reads as 1000.
  for (const Case& c : {Case{" 12 ", false, true, 12}, Case{"+3", false, true, 3}, Case{"-7", false, true, -7},
                        Case{"", false, false, 0}, Case{"1e3", false, false, 0}, Case{"4,5", false, false, 0},
                        Case{"99999999999", false, false, 0}, Case{"2,5", true, true, 2.5},
                        Case{"2.5", true, true, 2.5}, Case{"1e3", true, true, 1000}, Case{"-0.25", true, true, -0.25},
                        Case{"abc", true, false, 0}, Case{"1.2.3", true, false, 0}}) {
    CNumbersDlg dialog;
    dialog.m_realOnly = c.real;
    ASSERT_TRUE(dialog.Create());
    dialog.SetDlgItemText(c.real ? 1302 : 1301, c.typed);
    // An answer is queued only where a message is due; for an accepted text it would stay pending
    // and fail the check below.
    if (!c.taken) nuvtest::Prompter().AnswerMessage(IDOK, c.real ? "Veuillez entrer un nombre." : "un nombre entier");
    EXPECT_EQ(dialog.UpdateData(true), c.taken) << c.typed;
    // A refused text leaves the member as it was.
    const double value = c.real ? dialog.m_real : dialog.m_whole;
    EXPECT_EQ(value, c.taken ? c.value : 0) << c.typed;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.typed;
    dialog.DestroyWindow();
  }
}
