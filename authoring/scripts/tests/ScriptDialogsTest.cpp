// The script dialogs as a user meets them under Xvfb, on the sample survey:
// the faulty part "Compiler" selects (a table of scripts), OK's stored form,
// the question combo and its responses, a question dropped on the combo, a
// function from "Fonctions", the on-the-fly debug flag, and the view keeping
// the selection through a recolouring.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>

#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/scripts/ScriptView.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"

namespace ui = platform::ui;
using namespace duvodi::scripts;

namespace {

CScriptView& ViewOf(ui::CDialog& dialog) {
  return *dynamic_cast<CScriptView*>(dialog.GetDlgItem(100));
}

// Types a script into the focused view as the keyboard does.
void TypeScript(nuvtest::CDialogUser& user, CScriptView& view, const std::string& text) {
  user.Click(view);
  view.SetFocus();
  nuvtest::PumpRounds(3);
  view.SelectAll();
  // The test display types no accented letter: such a text is pasted.
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    view.InsertAtSelection(text);
    return;
  }
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    user.Type(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    user.Key(WXK_RETURN);
    start = end + 1;
  }
}

}  // namespace

TEST(ScriptDlg, CompilerSelectsExactlyTheFaultyPartAndOkStoresTheStoredForm) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto survey = nuvsample::MakeCoffeeSurvey();
  struct Case {
    const char* script;
    const char* message;
    const char* selected;
  } cases[] = {
      {"??AGE?? > 18 )", "Parenthèse inattendue", ")"},
      {"Dim a = 1\na = ??NOPE?? + 1", "Question inconnue", "??NOPE??"},
      {"Dim x = \"caf\xC3\xA9\"\nDim y = ??NOPE??", "Question inconnue",
       "??NOPE??"},  // after a non-ASCII character
      {"??AGE?? + (1", "Parenthèse de fin manquante", ""},
  };
  for (const Case& c : cases) {
    std::string selected, typed;
    bool marked = false;
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          CScriptView& view = ViewOf(user.Dialog());
          TypeScript(user, view, c.script);
          typed = view.GetScriptText();
          nuvtest::Prompter().AnswerMessage(IDOK, c.message);
          user.Click(1144);
          selected = view.GetSelectedText().utf8_string();
          marked = view.ErrorLast() >= view.ErrorFirst();
          // OK on the faulty script keeps the dialog open with the same message.
          nuvtest::Prompter().AnswerMessage(IDOK, c.message);
          user.Click(IDOK);
          EXPECT_TRUE(window.IsOpen());
          window.End(IDCANCEL);
        },
        195);
    CScriptDlg dialog("", survey.get(), false, true, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(typed, c.script);
    EXPECT_TRUE(marked);
    if (*c.selected) EXPECT_EQ(selected, c.selected) << c.script;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.script;
  }

  // A sound script goes out in its stored form; an empty one unchecked.
  for (const std::string script : {std::string("??AGE?? >= 18"), std::string()}) {
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          if (!script.empty()) TypeScript(user, ViewOf(user.Dialog()), script);
          user.Click(IDOK);
          user.WaitClosed();
        },
        195);
    CScriptDlg dialog("??AGE?? > 1", survey.get(), true, false, nullptr);
    if (script.empty()) {
      // The given script is shown; emptied, it is stored empty.
      nuvtest::Prompter().Reset();
      nuvtest::Prompter().AnswerDialog(
          [&](ui::CModalWindow& window) {
            nuvtest::CDialogUser user(window);
            ASSERT_TRUE(user.Ready());
            EXPECT_EQ(ViewOf(user.Dialog()).GetScriptText(), "??AGE?? > 1");
            ViewOf(user.Dialog()).ClearAll();
            user.Click(IDOK);
            user.WaitClosed();
          },
          195);
    }
    ASSERT_EQ(dialog.DoModal(), IDOK);
    std::string stored = script;
    CMasqueLanguage(survey.get(), -1).TranslateScript(stored, 1);
    EXPECT_EQ(dialog.GetScript(), stored);
  }
}

TEST(ScriptModelessDlg, TheComboItsResponsesADropAndTheDebugFlag) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto survey = nuvsample::MakeCoffeeSurvey();
  auto routing = std::make_unique<CFiltre>();
  const int sex = survey->FindQuestionByShortcut("SEXE");
  ASSERT_GE(sex, 0);
  routing->SetCodeQuestionDepart(survey->GetQuestion(sex).GetCodeQuestion());
  routing->SetCondition("");
  survey->AddFiltre(std::move(routing));
  const int r = survey->GetNbreFiltre() - 1;
  int changes = 0;
  SRoutingScriptTarget target{survey.get(), r, 0,
                              [&](int, std::unique_ptr<CFiltre>) { ++changes; }};
  CRoutingScriptDialog* dialog = OpenRoutingScriptDialog(0, target, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(OpenScriptEditor(), dialog);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog->GetSafeHwnd()->IsShownOnScreen(); }));
  nuvtest::CDialogUser user(*dialog);
  auto& combo = *dialog->Item<wxComboBox>(1133);
  auto& responses = *dialog->Item<wxListBox>(1142);

  // A question let go over the combo becomes its question, with its responses.
  const CQuestion& question = survey->GetQuestion(sex);
  wxUIActionSimulator mouse;
  mouse.MouseMove(combo.GetScreenRect().GetPosition() + wxPoint(10, combo.GetSize().y / 2));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_USER + 101, ui::ToWParam(&question), 0),
            1);
  EXPECT_EQ(ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_USER + 102, ui::ToWParam(&question), 0),
            1);
  EXPECT_EQ(combo.GetValue().utf8_string(), "SEXE");
  std::vector<CModalite*> codes;
  question.DonnerModalites(codes);
  ASSERT_EQ(responses.GetCount(), codes.size());
  EXPECT_EQ(responses.GetString(0).utf8_string(), "1 - " + codes[0]->GetShortCaption());
  // A double click on a response inserts its number.
  CScriptView& view = ViewOf(*dialog);
  view.SetFocus();
  view.SetText("??SEXE?? Has {}");
  view.GotoPos(14);
  // The middle of the second row, found as the list answers for its points.
  int top = -1, bottom = -1;
  auto findRow = [&] {
    for (int y = 0; y < responses.GetClientSize().y; ++y)
      if (responses.HitTest(wxPoint(10, y)) == 1) {
        if (top < 0) top = y;
        bottom = y;
      }
    return top >= 0;
  };
  ASSERT_TRUE(nuvtest::PumpUntil(findRow, 10000)) << responses.GetClientSize().y;
  mouse.MouseMove(responses.ClientToScreen(wxPoint(10, (top + bottom) / 2)));
  nuvtest::PumpRounds(5);
  mouse.MouseDblClick();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return view.GetScriptText() == "??SEXE?? Has {2}"; }))
      << view.GetScriptText();

  // The recolouring keeps the selection.
  view.SetSelection(3, 6);
  view.Recolour();
  EXPECT_EQ(view.GetSelectionStart(), 3);
  EXPECT_EQ(view.GetSelectionEnd(), 6);

  // "Fonctions" shows the functions at the pointer: the one chosen replaces
  // the selection.
  view.SetText("??SEXE?? = 1 And X");
  view.SetSelection(17, 18);
  wxWindow* functions = dialog->GetDlgItem(CScriptDialogBase::IDC_FUNCTIONS);
  ASSERT_NE(functions, nullptr);
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseButtonMenuId(*functions, 3088));  // "Not"
  EXPECT_EQ(view.GetScriptText(), "??SEXE?? = 1 And Not");

  // Only the debug box changed: the flag is stored, no undo step is made.
  view.SetText("");
  dialog->Item<wxCheckBox>(1043)->SetValue(true);
  ASSERT_TRUE(user.Click(IDOK));
  EXPECT_TRUE(nuvtest::PumpUntil([] { return OpenScriptEditor() == nullptr; }));
  EXPECT_TRUE(survey->GetFiltre(r).m_debugCondition);
  EXPECT_EQ(changes, 0);
}

TEST(ScriptView, CtrlSpaceCompletesAQuestionAndEnterTakesIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto survey = nuvsample::MakeCoffeeSurvey();
  std::string typed;
  bool listed = false;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        CScriptView& view = ViewOf(user.Dialog());
        TypeScript(user, view, "??SUC");
        user.Key(WXK_SPACE, wxMOD_CONTROL);
        listed = view.AutoCompActive();
        user.Key(WXK_RETURN);
        user.Type("?? = 1");
        typed = view.GetScriptText();
        window.End(IDCANCEL);
      },
      195);
  CScriptDlg dialog("", survey.get(), false, true, nullptr);
  dialog.DoModal();
  EXPECT_TRUE(listed);
  EXPECT_EQ(typed, "??SUCRE?? = 1");
}
