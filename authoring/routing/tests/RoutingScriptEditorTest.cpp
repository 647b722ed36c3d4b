// "Condition..." on a numeric routing in routing mode: the script typed and
// coloured, "Compiler" on a fault, a function typed, a question
// dropped from the tree, OK, and the script read back after a save; two
// editors open at once keep the open-editor mark right.
#include <wx/stc/stc.h>

#include "RoutingModeFixture.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/scripts/ScriptRules.h"
#include "authoring/scripts/ScriptView.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"

namespace ui = platform::ui;
using duvodi::CIniFile;
using duvodi::scripts::CScriptView;
using duvodi::scripts::OpenScriptEditor;

namespace {

// What the questionnaire tree does when a dragged question is let go over
// another window: the pointer there, the drag offered up the parents, then
// the question handed to the window under the pointer.
void DropFromTree(const CQuestion& question, const wxPoint& screen) {
  wxUIActionSimulator user;
  user.MouseMove(screen);
  nuvtest::PumpRounds(5);
  wxWindow* window = wxFindWindowAtPoint(screen);
  ASSERT_NE(window, nullptr);
  bool offered = false;
  for (wxWindow* w = window; w && !offered; w = w->GetParent())
    offered = ui::SendMessage(w, ui::WM_USER + 101, ui::ToWParam(&question), 0) == 1;
  ASSERT_TRUE(offered);
  ui::SendMessage(window, ui::WM_USER + 102, ui::ToWParam(&question), 0);
}

wxColour Rgb(std::uint32_t rgb) {
  return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

class RoutingScriptEditorTest : public RoutingModeTest {
 protected:
  // A new routing on the numeric AGE with the "Condition" kind; its page's button.
  wxButton& NumericConditionButton(int& routing) {
    EnterRoutingMode();
    MakeRoutingsSound();
    routing = InsertShown();
    editor->ApplyStartQuestion("AGE");
    wxWindow* page = editor->GetConditionPage();
    EXPECT_NE(page, nullptr);
    ChooseRadio(*Child<wxRadioButton>(*page, 1145));
    EXPECT_EQ(q->GetFiltre(routing).m_conditionKind, 11);
    return *Child<wxButton>(*page, 1146);
  }
};

TEST_F(RoutingScriptEditorTest, AConditionTypedCheckedCompletedAndStoredReadsTheSameAfterASave) {
  CIniFile().SetScriptingDialog(1);
  int r = -1;
  wxButton& button = NumericConditionButton(r);
  ASSERT_TRUE(button.IsEnabled());
  const int undoBefore = UndoSize();
  nuvtest::CDialogUser* user = nullptr;
  Click(button);
  ui::CDialog* dialog = OpenScriptEditor();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTemplate().id, 356);
  nuvtest::CDialogUser driver(*dialog);
  user = &driver;
  auto& view = *dynamic_cast<CScriptView*>(dialog->GetDlgItem(100));
  // A modeless window shown without a window manager takes the focus from a click.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog->GetSafeHwnd()->IsShownOnScreen(); }));
  user->Click(view);
  view.SetFocus();
  nuvtest::PumpRounds(5);

  // 1. Typed, then coloured once, half a second after the last key.
  const int coloured = view.RecolourCount();
  user->Type("??AGE?? > 18 )");
  ASSERT_EQ(view.GetScriptText(), "??AGE?? > 18 )");
  EXPECT_TRUE(view.ColourPending());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !view.ColourPending(); }, 3000));
  EXPECT_EQ(view.RecolourCount(), coloured + 1);
  struct Char {
    int index, kind;
  } chars[] = {{0, 4}, {6, 4}, {8, 1}, {10, 3}, {11, 3}};
  for (const Char& c : chars) {
    const int style = view.StyleOfChar(c.index);
    EXPECT_EQ(style, duvodi::scripts::StyleOfKind(c.kind)) << c.index;
    EXPECT_EQ(view.StyleGetForeground(style), Rgb(duvodi::scripts::ColourOfKind(c.kind)))
        << c.index;
  }

  // 2. "Compiler" marks exactly the faulty character, with its message.
  nuvtest::Prompter().AnswerMessage(IDOK, "Parenthèse inattendue");
  EXPECT_TRUE(user->Click(1144));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(view.ErrorFirst(), 13);
  EXPECT_EQ(view.ErrorLast(), 14);
  EXPECT_EQ(view.GetSelectedText(), ")");
  EXPECT_EQ(view.AnnotationGetText(0).utf8_string(), "Parenthèse inattendue");
  nuvtest::KeepPicture(*dialog->GetSafeHwnd(), "duvodi-script-dialog");

  // 3. Fixed; a function, a question from the tree.
  ASSERT_TRUE(user->Click(view));
  view.DocumentEnd();
  user->Key(WXK_BACK);
  user->Key(WXK_BACK);
  // This form has no "Fonctions" button: the function is typed.
  user->Type(" And Not");
  user->Type(" ");
  const int sex = q->FindQuestionByShortcut("SEXE");
  ASSERT_GE(sex, 0);
  DropFromTree(q->GetQuestion(sex), view.ClientToScreen(wxPoint(view.GetSize().x - 20, 6)));
  ASSERT_TRUE(user->Click(view));
  view.DocumentEnd();
  user->Type(" Has {1}");
  const std::string written =
      "??AGE?? > 18 And Not " +
      duvodi::scripts::QuestionInsertText("SEXE", CIniFile().GetScriptUseQuestionObject()) +
      " Has {1}";
  EXPECT_EQ(view.GetScriptText(), written);

  const int undoAtOk = UndoSize();
  EXPECT_TRUE(user->Click(IDOK));
  ASSERT_TRUE(nuvtest::PumpUntil([] { return OpenScriptEditor() == nullptr; }));
  std::string stored = written;
  ASSERT_TRUE(
      CMasqueLanguage(q, q->GetFiltre(r).GetCodeQuestionDepart()).TranslateScript(stored, 1));
  EXPECT_EQ(q->GetFiltre(r).GetCondition(), stored);
  EXPECT_EQ(UndoSize(), undoAtOk + 1) << undoBefore;
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{r});

  // 4. Saved and opened again: the same script.
  for (const char* name : {"script.qex", "script.qes"}) {
    const std::string path = folder.File(name);
    ASSERT_TRUE(app->GetDocument().ChangeFilePath(path, true)) << name;
    ASSERT_TRUE(app->GetDocument().SaveQuestionnaire()) << name;
    duvodi::CQuestionnaireDocument reopened;
    ASSERT_TRUE(reopened.OpenQuestionnaire(path, true)) << name;
    const CQuestionnaire& back = *reopened.GetMainQuestionnaire();
    bool found = false;
    for (int i = 0; i < back.GetNbreFiltre() && !found; ++i) {
      const CFiltre& f = back.GetFiltre(i);
      if (f.IsDeleted() || f.GetCondition() != stored) continue;
      std::string shown = f.GetCondition();
      ASSERT_TRUE(CMasqueLanguage(&back, f.GetCodeQuestionDepart()).TranslateScript(shown, 0));
      EXPECT_EQ(shown, written) << name;
      found = true;
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(RoutingScriptEditorTest, TwoEditorsOpenAtOnceKeepTheOpenMarkUntilTheLastCloses) {
  // A button of one editor clicked, that editor brought to the top first.
  const auto press = [](ui::CDialog& editor, int id) {
    editor.GetSafeHwnd()->Raise();
    nuvtest::PumpRounds(5);
    wxWindow& button = *editor.GetDlgItem(id);
    wxUIActionSimulator hand;
    hand.MouseMove(button.ClientToScreen(wxPoint(button.GetSize().x / 2, button.GetSize().y / 2)));
    nuvtest::PumpRounds(5);
    hand.MouseClick();
    nuvtest::PumpRounds(5);
  };
  for (int setting : {0, 1, 2}) {  // 1 and 2 both open the mirror dialog
    CIniFile().SetScriptingDialog(setting);
    int r = -1;
    wxButton& button = NumericConditionButton(r);
    // The numeric page opens one editor per click.
    Click(button);
    ui::CDialog* first = OpenScriptEditor();
    Click(button);
    ui::CDialog* second = OpenScriptEditor();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetTemplate().id, setting == 0 ? 346 : 356);
    if (setting == 1) {
      // A mirror dialog opens where the last one was closed with OK.
      const wxRect at(40, 50, 640, 420);
      duvodi::scripts::CScriptMirrorDlg::RememberedPosition() = at;
      Click(button);
      ui::CDialog* third = OpenScriptEditor();
      ASSERT_NE(third, second);
      EXPECT_EQ(third->GetSafeHwnd()->GetSize(), at.GetSize());
      press(*third, IDOK);  // an empty script: stored as it is
      nuvtest::PumpRounds(5);
      EXPECT_EQ(OpenScriptEditor(), second) << "the third was the one closed";
      EXPECT_EQ(duvodi::scripts::CScriptMirrorDlg::RememberedPosition().GetSize(), at.GetSize());
    }
    press(*first, IDCANCEL);
    nuvtest::PumpRounds(5);
    EXPECT_EQ(OpenScriptEditor(), second) << setting;
    press(*second, IDCANCEL);
    nuvtest::PumpRounds(5);
    EXPECT_EQ(OpenScriptEditor(), nullptr) << setting;
    EXPECT_EQ(q->GetFiltre(r).GetCondition(), "") << "Annuler stores nothing";
    // Leaving routing mode closes an editor still open: its working copy goes.
    Click(button);
    ASSERT_NE(OpenScriptEditor(), nullptr);
    // Back to question mode past the check of the empty condition.
    nuvtest::Prompter().AnswerMessage(IDYES, "Condition vide");
    PressFrameKey(*frame, "Ctrl+Q");
    nuvtest::PumpRounds(5);
    EXPECT_EQ(app->GetMode(), 0);
    EXPECT_EQ(OpenScriptEditor(), nullptr) << setting;
  }
}
