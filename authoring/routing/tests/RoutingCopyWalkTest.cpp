// A designer's walk on the bundled sample: a routing on SEXE and one on AGE,
// each condition typed in the script editor, then SEXE and AGE copied together
// with their routings (Ctrl+C) and pasted before REGION (Ctrl+V). Each copied
// condition names the copies where it named the originals and keeps FOYER,
// which the copy left out; the message names the routing sent to "{Fin}" with
// its former target and the script still naming FOYER; the routings show under
// the copies at once; the file saved passes the SQLite shell's check; Ctrl+Z
// takes the whole paste out in one step.
#include <wx/stc/stc.h>

#include <cstdio>

#include "RoutingModeFixture.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/scripts/ScriptView.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "platform/ui/testing/DialogUser.h"

namespace ui = platform::ui;
using duvodi::CIniFile;
using duvodi::scripts::CScriptView;
using duvodi::scripts::OpenScriptEditor;

namespace {

wxPoint ItemCentre(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect rect;
  tree.GetBoundingRect(item, rect, true);
  return tree.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

// The pointer on the item and a click, Ctrl held when `adding`.
void ClickTreeItem(wxTreeCtrl& tree, const wxTreeItemId& item, bool adding = false) {
  tree.EnsureVisible(item);
  nuvtest::PumpRounds(5);
  wxUIActionSimulator user;
  user.MouseMove(ItemCentre(tree, item));
  nuvtest::PumpRounds(5);
  if (adding) user.KeyDown(WXK_CONTROL);
  user.MouseClick();
  if (adding) user.KeyUp(WXK_CONTROL);
  nuvtest::PumpRounds(10);
}

void PressKey(int code, int modifiers) {
  wxUIActionSimulator user;
  user.Char(code, modifiers);
  nuvtest::PumpRounds(10);
}

std::string ShownCondition(const CQuestionnaire& q, const CFiltre& routing) {
  std::string shown = routing.GetCondition();
  EXPECT_TRUE(CMasqueLanguage(&q, routing.GetCodeQuestionDepart()).TranslateScript(shown, 0))
      << shown;
  return shown;
}

}  // namespace

class RoutingCopyWalkTest : public RoutingModeTest {
 protected:
  // A new routing from `start` that goes to `target` when the condition,
  // typed in the script editor the page's button opens, holds.
  void MakeRouting(const char* start, int conditionRadio, int conditionButton,
                   const std::string& typed, const char* target) {
    InsertShown();
    editor->ApplyStartQuestion(start);
    wxWindow* page = editor->GetConditionPage();
    ASSERT_NE(page, nullptr) << start;
    wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
    Choose(action, action.FindString(wxString::FromUTF8("Aller à")));
    editor->ApplyTargetQuestion(target);
    ChooseRadio(*Child<wxRadioButton>(*page, conditionRadio));
    Click(*Child<wxButton>(*page, conditionButton));
    ui::CDialog* dialog = OpenScriptEditor();
    ASSERT_NE(dialog, nullptr) << start;
    nuvtest::CDialogUser user(*dialog);
    auto& view = *dynamic_cast<CScriptView*>(dialog->GetDlgItem(100));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog->GetSafeHwnd()->IsShownOnScreen(); }));
    user.Click(view);
    view.SetFocus();
    nuvtest::PumpRounds(5);
    user.Type(typed);
    ASSERT_EQ(view.GetScriptText(), typed);
    EXPECT_TRUE(user.Click(IDOK));
    ASSERT_TRUE(nuvtest::PumpUntil([] { return OpenScriptEditor() == nullptr; }));
  }
};

TEST_F(RoutingCopyWalkTest, CopiedConditionsNameTheCopiesAndThePasteIsOneStep) {
  CIniFile().SetScriptingDialog(1);
  frame->SetSize(40, 40, 1100, 900);
  frame->Show();
  frame->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
  EnterRoutingMode();
  MakeRoutingsSound();
  const std::string sexTyped = "??AGE?? < 18 And ??SEXE?? Has {1}";
  const std::string ageTyped = "??AGE?? >= 18 And ??FOYER?? > 8";
  MakeRouting("SEXE", 1345, 1143, sexTyped, "AGE");
  MakeRouting("AGE", 1145, 1146, ageTyped, "PROFESSION");
  PressFrameKey(*frame, "Ctrl+Q");
  ASSERT_EQ(app->GetMode(), 0);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  CQuestionnaire& model = *app->GetMainQuestionnaire();
  const int sex = model.FindQuestionByShortcut("SEXE"), age = model.FindQuestionByShortcut("AGE"),
            region = model.FindQuestionByShortcut("REGION");
  ASSERT_TRUE(sex >= 0 && age >= 0 && region >= 0);
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  ClickTreeItem(tree, duvodi::FindTreeItemByData(tree, sex));
  ClickTreeItem(tree, duvodi::FindTreeItemByData(tree, age), true);
  ASSERT_EQ(tree.GetSelectedInOrder().size(), 2u);
  nuvtest::Prompter().AnswerMessage(IDYES, "copier les filtres");
  PressKey('c', wxMOD_CONTROL);
  ASSERT_EQ(nuvtest::Prompter().Pending(), 0u) << "the routings are asked for";

  const int questions = model.GetNbreQuestion(), routings = model.GetNbreFiltre(),
            steps = UndoSize();
  ClickTreeItem(tree, duvodi::FindTreeItemByData(tree, region));
  nuvtest::Prompter().AnswerMessage(IDOK, "PROFESSION");
  PressKey('v', wxMOD_CONTROL);
  ASSERT_EQ(nuvtest::Prompter().Pending(), 0u)
      << "the routing sent to the end names its former target";
  ASSERT_EQ(model.GetNbreQuestion(), questions + 2);
  const std::string said = nuvtest::Prompter().History().back().text;
  EXPECT_NE(said.find("FOYER"), std::string::npos)
      << "the script still naming FOYER is listed: " << said;
  const CQuestion& sexCopy = model.GetQuestion(questions);
  const CQuestion& ageCopy = model.GetQuestion(questions + 1);
  EXPECT_EQ(ageCopy.GetShortcut(), "AGE_2");
  EXPECT_EQ(UndoSize(), steps + 1) << "the paste is one step";
  EXPECT_EQ(tree.GetKey(tree.GetNextSibling(duvodi::FindTreeItemByData(tree, questions + 1))),
            region);

  // The copies' routings: their conditions name the copies, FOYER stays.
  struct SExpected {
    const CQuestion& start;
    std::string shown;
    std::int32_t target;
  } expected[] = {
      {sexCopy,
       "??" + ageCopy.GetShortcut() + "?? < 18 And ??" + sexCopy.GetShortcut() + "?? Has {1}",
       ageCopy.GetCodeQuestion()},
      {ageCopy, "??" + ageCopy.GetShortcut() + "?? >= 18 And ??FOYER?? > 8", -1},
  };
  for (const SExpected& e : expected) {
    SCOPED_TRACE(e.start.GetShortcut());
    int found = -1;
    for (int r = routings; r < model.GetNbreFiltre(); ++r)
      if (model.GetFiltre(r).GetCodeQuestionDepart() == e.start.GetCodeQuestion()) found = r;
    ASSERT_GE(found, 0);
    EXPECT_EQ(ShownCondition(model, model.GetFiltre(found)), e.shown);
    EXPECT_EQ(model.GetFiltre(found).GetCodeQuestionArrivee(), e.target);
    // Under its copy in the tree, without a rebuild.
    const int index = model.FindQuestionByShortcut(e.start.GetShortcut());
    bool shown = false;
    for (const wxTreeItemId& child : tree.ChildrenOf(duvodi::FindTreeItemByData(tree, index)))
      shown = shown || tree.GetKey(child) == -found - 2;
    EXPECT_TRUE(shown);
  }

  // Saved, the file is sound to the SQLite shell.
  const std::string saved = folder.File("copies.qes");
  ASSERT_TRUE(app->GetDocument().ChangeFilePath(saved, true));
  ASSERT_TRUE(app->GetDocument().SaveQuestionnaire());
  if (std::system("sqlite3 -version >/dev/null 2>&1") == 0) {
    std::string out;
    if (FILE* pipe =
            ::popen(("sqlite3 '" + saved + "' 'PRAGMA integrity_check;' 2>&1").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      ::pclose(pipe);
    }
    EXPECT_EQ(out, "ok\n");
  }

  tree.SetFocus();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &tree; }));
  PressKey('z', wxMOD_CONTROL);
  EXPECT_EQ(UndoSize(), steps);
  EXPECT_FALSE(duvodi::FindTreeItemByData(tree, questions).IsOk()) << "Ctrl+Z takes the copies out";
  EXPECT_FALSE(duvodi::FindTreeItemByData(tree, questions + 1).IsOk());
  for (int r = routings; r < model.GetNbreFiltre(); ++r)
    EXPECT_TRUE(model.GetFiltre(r).IsDeleted()) << "and their routings with them";
}
