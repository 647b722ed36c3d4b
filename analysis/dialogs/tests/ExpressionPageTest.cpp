// The expression page of computed variables by script, made from its runtime
// class in a test window on the coffee sample's study (500 interviews):
// typed keys coloured after the timer, "Compile" and its messages with the
// mistake selected, "Insert a question..." through dialog 166 driven by keys
// and undone, and the values against the study's own read of the answers.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/CalExpressionPage.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/EtudeScriptStudy.h"
#include "analysis/variables/Expression.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zizuzoz;

namespace {

// Drives the expression page with real mouse and key events and checks its colours, messages,
// menu, undo and values. SetUp writes the survey, fills it with interviews, opens it in the
// application and binds a page to that study, so a test begins with all of this in place. Message
// boxes and dialogs are answered from a queue filled before the action that opens them, and a
// pending count of zero afterwards shows that the answer was used. The last two tests compare
// computed values with the study's own read and with SQL run by Python.
class ExpressionPage : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so without this
    // test the lines below would go on without a usable application.
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("cafe.qes");
    // The order matters: the questionnaire must be on disk before RunFieldwork adds interviews to
    // that path, and the interviews must be there before StartApp opens the survey.
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(m_survey));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, fieldwork))
        << fieldwork.error;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    m_window =
        new wxFrame(nullptr, wxID_ANY, "Create a variable", wxPoint(40, 40), wxSize(520, 180));
    // The cast gives null both when no class of that name is registered and when the object is of
    // another type, so the assertion below covers the two cases. Making the object and creating
    // its window are separate steps.
    m_page = dynamic_cast<CCalExpressionPage*>(wxCreateDynamicObject("CCalExpressionPage"));
    ASSERT_NE(m_page, nullptr);
    ASSERT_TRUE(m_page->Create(m_window));
    m_page->SetStudy(m_app.get());
    m_window->Show();
    m_window->Raise();
    // Showing and raising take effect through events; the page needs its final place on the screen
    // before a test turns client points into screen points.
    nuvtest::PumpRounds(10);
  }
  void TearDown() override {
    // The page is a child of the frame and goes with it, so it is not deleted here. A frame's
    // Destroy is deferred, which is why events are pumped before the base class tears down. The
    // pointer is still null when SetUp stopped early.
    if (m_window) m_window->Destroy();
    nuvtest::PumpRounds(3);
    test::AppWindowTest::TearDown();
  }
  // The pointer on the page and a click in it, so that keys go to it.
  void Focus() {
    wxUIActionSimulator user;
    user.MouseMove(m_page->ClientToScreen(wxPoint(200, 20)));
    nuvtest::PumpRounds(3);
    user.MouseClick();
    // Focus arrives through an event after the click; keys sent before that would go to whichever
    // window had it.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == m_page; }));
  }
  // "Compile", chosen from the menu of a right click in the page.
  bool Compile() {
    return nuvtest::CMenuUser().ChoosePopupId(*m_page, wxPoint(120, 30),
                                              platform::ui::WxId(CCalExpressionPage::ID_COMPILE));
  }
  void TypeKeys(const std::string& text) {
    wxUIActionSimulator user;
    user.Text(text.c_str());
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_page->GetScript().size() >= text.size(); }));
    nuvtest::PumpRounds(3);
  }
  std::string Selected() { return m_page->GetSelectedText().utf8_string(); }
  CQuestionAna* Named(const std::string& name) { return m_app->FindQuestionByName(name); }

  std::string m_survey;
  wxFrame* m_window = nullptr;
  CCalExpressionPage* m_page = nullptr;
};

TEST_F(ExpressionPage, TypedTextTakesItsColoursAfterTheLastKey) {
  Focus();
  TypeKeys("??AGE?? + 1");
  EXPECT_EQ(m_page->GetScript(), "??AGE?? + 1");
  // Colouring waits for half a second of quiet.
  EXPECT_TRUE(m_page->Timers().IsRunning(CCalExpressionPage::kColourTimer));
  EXPECT_EQ(m_page->Timers().Period(CCalExpressionPage::kColourTimer), 500u);
  // With the timer still running even the first character is plain, so the colours come from the
  // timer and not from the keystrokes.
  EXPECT_EQ(m_page->ColourAt(0), kColourPlain);
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return !m_page->Timers().IsRunning(CCalExpressionPage::kColourTimer); }));
  EXPECT_EQ(m_page->ColourAt(0), kColourQuestion);
  EXPECT_EQ(m_page->ColourAt(6), kColourQuestion);
  EXPECT_EQ(m_page->ColourAt(8), kColourPlain);
  EXPECT_EQ(m_page->ColourAt(10), kColourConstant);

  // An unknown word stays red; the rest keeps its colours.
  TypeKeys(" AND ZQ");
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return !m_page->Timers().IsRunning(CCalExpressionPage::kColourTimer); }));
  // The added text starts at position 11 with a space, so AND begins at 12 and the unknown ZQ
  // fills 16 and 17.
  EXPECT_EQ(m_page->ColourAt(12), kColourKeyword);
  EXPECT_EQ(m_page->ColourAt(16), kColourError);
  EXPECT_EQ(m_page->ColourAt(17), kColourError);
  EXPECT_EQ(m_page->ColourAt(0), kColourQuestion);
  Screenshot(*m_window, "zizuzoz-expression-page.png");

  // Compile selects the mistake and says it.
  nuvtest::Prompter().AnswerMessage(IDOK, "Unexpected symbol");
  ASSERT_TRUE(Compile());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Compile selects one character only, although the colouring marks both letters of ZQ as an
  // error.
  EXPECT_EQ(Selected(), "Z");
}

TEST_F(ExpressionPage, CompileSaysWhatItFound) {
  // Each row gives the text, the words expected in the box and what must be selected afterwards. A
  // missing question is selected with its question marks, an unbracketed mix of operators at the
  // "*", and an unclosed IF at its opening word.
  const struct {
    const char* text;
    const char* message;
    const char* selected;
  } cases[] = {
      {"", "Empty expression", ""},
      {"??AGE?? + 1", "No mistake", ""},
      {"??XYZ?? + 1", "Question 'XYZ' doesn't exist", "??XYZ??"},
      {"1 + 2 * 3", "Hazardous. Put brackets in your expression", "*"},
      {"IF ??SEXE?? = 1 THEN 2", "ENDIF expected at the end of the IF", "IF"},
  };
  for (const auto& c : cases) {
    m_page->SetScript(c.text);
    // The selection is emptied so that a row expecting nothing selected cannot be confused by what
    // the row before it left.
    m_page->SetSelection(0, 0);
    nuvtest::Prompter().AnswerMessage(IDOK, c.message);
    ASSERT_TRUE(Compile()) << c.text;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.text;
    EXPECT_EQ(Selected(), c.selected) << c.text;
  }
}

TEST_F(ExpressionPage, MenuOfTheRightButton) {
  wxMenu menu;
  ASSERT_TRUE(platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(),
                                           CCalExpressionPage::kMenu, 0));
  std::vector<std::string> items;
  // An item becomes its command number, a space and its label with the mnemonic and the shortcut
  // after the tab. CommandId turns the wx identifier back into the program's number. Comparing the
  // whole list checks the order and the separator too.
  for (const wxMenuItem* item : menu.GetMenuItems())
    items.push_back(item->IsSeparator() ? "-"
                                        : std::to_string(platform::ui::CommandId(item->GetId())) +
                                              " " + item->GetItemLabel().utf8_string());
  EXPECT_EQ(items, (std::vector<std::string>{"57635 &Cut\tCtrl+X", "57634 Co&py\tCtrl+C",
                                             "57637 &Paste\tCtrl+V", "-",
                                             "32866 Insert a question...", "32867 Compile"}));
}

// The right button opens menu 237 where it was pressed; its last item, chosen by keys, compiles.
TEST_F(ExpressionPage, RightButtonMenuCompiles) {
  m_page->SetScript("??AGE?? * 2");
  Focus();
  bool opened = false;
  // A popup menu runs its own event loop, so the keys have to be sent from inside it. CallAfter
  // puts them off until the opening event has been handled, Up from a menu with nothing
  // highlighted goes to the last item, and Return chooses it.
  m_page->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    event.Skip();
    // A second opening event must not send the two keys again.
    if (opened) return;
    opened = true;
    m_page->CallAfter([] {
      wxUIActionSimulator keys;
      keys.Char(WXK_UP);
      keys.Char(WXK_RETURN);
    });
  });
  nuvtest::Prompter().AnswerMessage(IDOK, "No mistake");
  wxUIActionSimulator mouse;
  mouse.MouseMove(m_page->ClientToScreen(wxPoint(120, 30)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick(wxMOUSE_BTN_RIGHT);
  // Both conditions are needed: the menu has opened, and the box that Compile raises has been
  // answered.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return opened && nuvtest::Prompter().Pending() == 0; }));
  EXPECT_EQ(m_page->GetScript(), "??AGE?? * 2");
}

TEST_F(ExpressionPage, InsertAQuestionReplacesTheSelectionAndUndoTakesItBack) {
  m_page->SetScript("abc + 1");
  Focus();
  // "abc" selected with the keys.
  {
    wxUIActionSimulator keys;
    keys.Char(WXK_HOME);
    // From the start of the line, three presses of Shift+Right extend the selection from 0 to 3,
    // which is exactly "abc".
    for (int i = 0; i < 3; ++i) keys.Char(WXK_RIGHT, wxMOD_SHIFT);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_page->GetSelectionStart() == 0 && m_page->GetSelectionEnd() == 3; }));
  }
  CQuestionAna* age = Named("AGE");
  ASSERT_NE(age, nullptr);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // The cast holds because this answer is queued for the number of the question dialog,
        // given as the last argument below.
        auto& dialog = static_cast<CSelectQuestionDlg&>(user.Dialog());
        platform::ui::CMultiTree& tree = *dialog.Tree();
        tree.SetFocus();
        nuvtest::PumpRounds(3);
        auto caret = [&]() -> std::string {
          const wxTreeItemId item = tree.GetFirstSelectedItem();
          return item.IsOk() ? tree.GetItemText(item).utf8_string() : std::string();
        };
        // The limit of 200 steps turns a caption that is not in the tree into a failed comparison
        // below instead of an endless loop.
        for (int steps = 0; caret() != age->GetDisplayCaption() && steps < 200; ++steps)
          user.Key(WXK_DOWN);
        EXPECT_EQ(caret(), age->GetDisplayCaption());
        user.Key(WXK_RETURN);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectQuestionDlg::IDD);
  // "Insert a question..." from the menu of a right click on the selected text.
  const wxPoint onSelection = m_page->PointFromPosition(1) + wxPoint(2, m_page->TextHeight(0) / 2);
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*m_page, onSelection,
                                                 platform::ui::WxId(CCalExpressionPage::ID_INSERT_QUESTION)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(m_page->GetScript(), "??AGE?? + 1");
  Focus();
  wxUIActionSimulator user;
  // One Ctrl+Z must bring back "abc", so removing the selection and inserting the question count
  // as a single undo step.
  user.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_page->GetScript() == "abc + 1"; }));

  // Cancel changes nothing.
  nuvtest::Prompter().AnswerDialog([](platform::ui::CModalWindow& window) { window.End(IDCANCEL); },
                                   CSelectQuestionDlg::IDD);
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*m_page, onSelection,
                                                 platform::ui::WxId(CCalExpressionPage::ID_INSERT_QUESTION)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(m_page->GetScript(), "abc + 1");
}

TEST_F(ExpressionPage, ValuesPerInterview) {
  CQuestionAna* age = Named("AGE");
  ASSERT_NE(age, nullptr);
  int index = -1;
  ASSERT_TRUE(m_app->FindQuestionIndex(age, index));
  CVecteur ages;
  ASSERT_TRUE(m_app->ReadVariableNumeric(index, 0, ages));
  m_page->SetScript("IF ??AGE?? > 40 THEN ??AGE?? + 1 ELSE NR ENDIF");
  std::vector<double> values;
  ASSERT_TRUE(m_page->ComputeValues(values));
  ASSERT_EQ(values.size(), static_cast<std::size_t>(m_app->GetInterviewCount()));
  int kept = 0;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const double a = ages.GetAt(static_cast<std::int32_t>(j));
    // An age of 41 must give 42 and an age of 40 must give the missing value, as must an interview
    // without a usable age.
    const bool counted = a > 40 && a != kExpressionMissing && a != kExpressionNotAsked;
    EXPECT_EQ(values[j], counted ? a + 1 : kExpressionMissing) << j;
    kept += counted;
  }
  // Without this the loop would also pass on a sample where no interview is over 40.
  EXPECT_GT(kept, 0);
  // A text that does not compile gives nothing.
  m_page->SetScript("??AGE?? +");
  // The vector still holds the results of the successful call, so finding it empty shows that a
  // failed compile clears it.
  EXPECT_FALSE(m_page->ComputeValues(values));
  EXPECT_TRUE(values.empty());
}

// A condition and an expression over the sample against Python's sqlite3
// reading the survey's response table: the condition keeps the interviews
// whose age is not known to be 35 or more (no answer counts as -999999.99)
// and whose sex is the second response; the expression divides the age by
// the cups where both are answered and the cups above 0.
TEST_F(ExpressionPage, SampleAgainstPythonReadingTheSurvey) {
  CQuestionAna* age = Named("AGE");
  CQuestionAna* sexe = Named("SEXE");
  CQuestionAna* cups = Named("TASSES");
  ASSERT_TRUE(age && sexe && cups);
  // The survey keeps an answer in a column named by the question's code, such as [7;1] for code 7,
  // and its status in [7;0]. SQLite needs the brackets because of the semicolon.
  auto value = [](const CQuestionAna& q) {
    return "[" + std::to_string(q.GetCodeQuestion()) + ";1]";
  };
  auto status = [](const CQuestionAna& q) {
    return "[" + std::to_string(q.GetCodeQuestion()) + ";0]";
  };
  // The oracle script receives the name of a file that holds the survey's path. The query stands
  // between triple quotes, so it may contain quotes of its own, and each column of each row comes
  // back as one number.
  auto python = [&](const std::string& query) {
    const std::string script =
        "import sqlite3, sys\n"
        "path = open(sys.argv[1]).read().strip()\n"
        "for row in sqlite3.connect(path).execute('''" +
        query +
        "'''):\n"
        "    print(*row)\n";
    std::vector<double> out;
    std::string error;
    EXPECT_TRUE(nuvtest::RunOracle("python3", script, m_survey, out, error)) << error;
    return out;
  };
  const std::vector<double> total = python("SELECT COUNT(*) FROM [NUV Reponse1]");
  ASSERT_EQ(total.size(), 1u);
  ASSERT_EQ(total[0], m_app->GetInterviewCount());

  CEtudeScriptStudy study(*m_app);
  SScriptError error;
  std::vector<std::string> results;
  ASSERT_TRUE(CompileAndRunScript("??AGE?? < 35 AND ??SEXE?? = 2", error, study, results))
      << error.code;
  ASSERT_EQ(results.size(), static_cast<std::size_t>(m_app->GetInterviewCount()));
  const double kept = static_cast<double>(std::count(results.begin(), results.end(), "1"));
  // IS NOT NULL is needed inside the NOT: for a null age the comparison alone would be null, its
  // negation null as well, and SQL would drop an interview that the script keeps.
  const std::vector<double> expected =
      python("SELECT COUNT(*) FROM [NUV Reponse1] WHERE NOT (" + status(*age) + " = 0 AND " +
             value(*age) + " IS NOT NULL AND " + value(*age) + " >= 35) AND " + value(*sexe) +
             " = " + std::to_string(sexe->ResponseAt(1).GetCode()));
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(kept, expected[0]);
  EXPECT_GT(kept, 0);

  m_page->SetScript("IF ??TASSES?? > 0 THEN ??AGE?? / ??TASSES?? ELSE NR ENDIF");
  std::vector<double> values;
  ASSERT_TRUE(m_page->ComputeValues(values));
  double sum = 0;
  int counted = 0;
  for (double v : values)
    if (v != kExpressionMissing) sum += v, ++counted;
  // The cast to REAL avoids integer division, where an age of 35 over 2 cups would give 17 instead
  // of 17.5. The count and the sum are one row, hence two numbers.
  const std::vector<double> ratio =
      python("SELECT COUNT(*), SUM(CAST(" + value(*age) + " AS REAL) / " + value(*cups) +
             ") FROM [NUV Reponse1] WHERE " + status(*age) + " = 0 AND " + value(*age) +
             " IS NOT NULL AND " + status(*cups) + " = 0 AND " + value(*cups) + " > 0");
  ASSERT_EQ(ratio.size(), 2u);
  EXPECT_EQ(counted, ratio[0]);
  // The tolerance is relative because the two sides may add the quotients in a different order and
  // round differently.
  EXPECT_NEAR(sum, ratio[1], 1e-9 * std::abs(ratio[1]));
  EXPECT_GT(counted, 0);
}

}  // namespace
