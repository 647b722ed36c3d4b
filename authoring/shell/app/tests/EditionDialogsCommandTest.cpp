// Edition › Messages d'erreur and Edition › Hiérarchie... as a designer
// meets them on the bundled sample, and what a save as .qex keeps of them.
#include <wx/grid.h>

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "authoring/dialogs/ErrorMessageDlg.h"
#include "authoring/dialogs/HierarchyDlg.h"
#include "nuvcmn/Filtre.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "platform/ui/testing/KeepPicture.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CErrorMessageDlg;
using duvodi::CHierarchy;
using duvodi::CHierarchyDlg;

namespace {

constexpr unsigned kIdErrorMessages = 32925, kIdHierarchy = 33106;

class EditionDialogsCommandTest : public QuestionPageTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::string error;
    auto q = nuvtest::LoadBundledSample(error);
    return q ? std::move(q) : duvodi::MakeSampleQuestionnaire();
  }
  void Choose(unsigned id) {
    duvodi::testing::ChooseFromBar(*frame, id);
    nuvtest::PumpRounds(5);
  }
  // A click on the cell, the text typed (typing opens the editor), Enter.
  void TypeInCell(wxGrid& grid, int row, int column, const std::string& text) {
    grid.MakeCellVisible(row, column);
    nuvtest::PumpRounds(5);
    const wxRect cell = grid.CellToRect(row, column);
    const wxPoint at = grid.CalcScrolledPosition(cell.GetPosition()) + wxPoint(10, cell.height / 2);
    wxUIActionSimulator user;
    user.MouseMove(grid.GetGridWindow()->ClientToScreen(at));
    nuvtest::PumpRounds(5);
    user.MouseClick();
    nuvtest::PumpRounds(10);
    ASSERT_EQ(grid.GetGridCursorRow(), row);
    ASSERT_EQ(grid.GetGridCursorCol(), column);
    Key(WXK_F2);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return grid.IsCellEditControlShown(); }));
    Type(text);
    // Enter ends the edit, not the dialog.
    Key(WXK_RETURN);
    nuvtest::PumpRounds(10);
    ASSERT_FALSE(grid.IsCellEditControlShown());
    ASSERT_TRUE(grid.IsShownOnScreen());
  }
  // The question tree as text: shortcuts, children in brackets.
  std::string TreeShape(const wxTreeItemId& item = {}) {
    duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
    std::string out;
    for (const wxTreeItemId& child : tree.ChildrenOf(item)) {
      const int key = tree.GetKey(child);
      if (key < 0) continue;
      out += Live(key).GetShortcut();
      const std::string inner = TreeShape(child);
      if (!inner.empty()) out += "(" + inner + ")";
      out += " ";
    }
    return out;
  }
  void ClickItem(wxTreeCtrl& tree, const wxTreeItemId& item) {
    wxRect rect;
    ASSERT_TRUE(tree.GetBoundingRect(item, rect, true));
    ClickOn(tree, wxPoint(rect.x + 5, rect.y + rect.height / 2));
  }
  std::string saved;
};

// The first node (the root or a chapter) listing at least `count` elements.
int NodeWithElements(const CHierarchy& h, std::size_t count, int key = CHierarchy::kRoot) {
  if (h.Elements(key).size() >= count) return key;
  for (int chapter : h.Chapters(key))
    if (const int found = NodeWithElements(h, count, chapter); found != -100) return found;
  return -100;
}

}  // namespace

TEST_F(EditionDialogsCommandTest, AMessageEditedInTwoLanguagesIsSavedInTheQex) {
  CQuestionnaire& model = Model();
  ASSERT_GE(model.GetLanguageCount(), 2);
  const std::uint32_t first = model.GetLanguage(0).GetId(), second = model.GetLanguage(1).GetId();
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CErrorMessageDlg&>(user.Dialog());
        wxGrid* grid = dialog.Grid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetNumberRows(), 25);
        EXPECT_EQ(grid->GetNumberCols(), model.GetLanguageCount());
        // Kind 3 (row 1): the standard text is grey and the editor starts empty.
        EXPECT_EQ(grid->GetCellTextColour(1, 0), wxColour(200, 200, 200));
        TypeInCell(*grid, 1, 0, "Repondez, svp");
        TypeInCell(*grid, 1, 1, "Answer, please");
        EXPECT_EQ(grid->GetCellValue(1, 0), "Repondez, svp");
        EXPECT_EQ(grid->GetCellTextColour(1, 1), wxColour(0, 0, 200));
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-error-messages");
        ASSERT_TRUE(user.Click(IDOK));
      },
      CErrorMessageDlg::IDD);
  Choose(kIdErrorMessages);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(model.GetErrorMessage(first, 3), "Repondez, svp");
  EXPECT_EQ(model.GetErrorMessage(second, 3), "Answer, please");
  EXPECT_TRUE(app->GetDocument().Flags().m_errorMessages);

  const std::string file = folder.File("messages.qex");
  nuvtest::Prompter().AnswerFile({file});
  duvodi::testing::AnswerRevision("");
  app->OnSaveAs();
  ASSERT_EQ(app->GetDocument().GetFilePath(), file);
  duvodi::CQuestionnaireDocument reopened;
  ASSERT_TRUE(reopened.OpenQuestionnaire(file, true));
  EXPECT_EQ(reopened.GetMainQuestionnaire()->GetErrorMessage(first, 3), "Repondez, svp");
  EXPECT_EQ(reopened.GetMainQuestionnaire()->GetErrorMessage(second, 3), "Answer, please");

  // OK without a change changes nothing.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ASSERT_TRUE(user.Click(IDOK));
      },
      CErrorMessageDlg::IDD);
  app->GetDocument().Flags().m_errorMessages = false;
  Choose(kIdErrorMessages);
  EXPECT_FALSE(app->GetDocument().Flags().m_errorMessages);
}

TEST_F(EditionDialogsCommandTest, AChapterInsertedAndFilledInTheHierarchyIsOneUndoStep) {
  const std::string before = TreeShape();
  const int steps = Steps(), questions = Model().GetNbreQuestion();
  std::vector<std::string> moved;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CHierarchyDlg&>(user.Dialog());
        wxTreeCtrl& tree = *dialog.Tree();
        // It opens on "Racine", the top-level elements listed.
        EXPECT_TRUE(tree.IsSelected(dialog.ItemOf(CHierarchy::kRoot)));
        EXPECT_EQ(dialog.ShownKey(), CHierarchy::kRoot);
        EXPECT_EQ(static_cast<std::size_t>(dialog.List()->GetItemCount()),
                  dialog.Model().Elements(CHierarchy::kRoot).size());
        const int source = NodeWithElements(dialog.Model(), 3);
        ASSERT_NE(source, -100);
        // A new chapter, its label typed at once.
        ASSERT_TRUE(user.Click(CHierarchyDlg::IDC_INSERT));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() != nullptr; }));
        tree.GetEditControl()->SelectAll();
        Type("Nouveau");
        Key(WXK_RETURN);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() == nullptr; }));
        int made = CHierarchy::kRoot;
        for (int key : dialog.Model().Chapters(CHierarchy::kRoot))
          if (dialog.Model().QuestionOf(key).GetShortcut() == "Nouveau") made = key;
        ASSERT_NE(made, CHierarchy::kRoot);
        // Three elements of another node, armed, then the new chapter chosen.
        ClickItem(tree, dialog.ItemOf(source));
        ASSERT_EQ(dialog.ShownKey(), source);
        wxListCtrl& list = *dialog.List();
        for (long row = 0; row < 3; ++row) {
          list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
          moved.push_back(list.GetItemText(row).utf8_string());
        }
        ASSERT_TRUE(user.Click(CHierarchyDlg::IDC_ARM));
        nuvtest::Prompter().AnswerMessage(IDYES, "Nouveau");
        ClickItem(tree, dialog.ItemOf(made));
        EXPECT_EQ(dialog.Model().Elements(made).size(), 3u);
        EXPECT_EQ(list.GetItemCount(), 3);
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-hierarchy-dialog");
        ASSERT_TRUE(user.Click(IDOK));
      },
      CHierarchyDlg::IDD);
  Choose(kIdHierarchy);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(Model().GetNbreQuestion(), questions + 1);
  EXPECT_EQ(Live(questions).GetShortcut(), "Nouveau");
  EXPECT_EQ(Live(questions).GetTypeElement(), nuv::kElementChapter);
  const std::string after = TreeShape();
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_NE(after.find("Nouveau(" + moved[0] + " " + moved[1] + " " + moved[2] + " )"), std::string::npos) << after;
  EXPECT_EQ(Steps(), steps + 1);
  // Saved as .qex and read again: the chapter holds the three questions.
  // The routings are set aside first: which ones the moved questions turn
  // into backward jumps, which the save's check asks about, is not what this
  // test is about.
  for (int i = 0; i < Model().GetNbreFiltre(); ++i) Model().GetAdrFiltre(i)->SetDeleted();
  const std::string file = folder.File("hierarchy.qex");
  nuvtest::Prompter().AnswerFile({file});
  duvodi::testing::AnswerRevision("");
  app->OnSaveAs();
  ASSERT_EQ(app->GetDocument().GetFilePath(), file);
  duvodi::CQuestionnaireDocument reopened;
  ASSERT_TRUE(reopened.OpenQuestionnaire(file, true));
  const CQuestionnaire& read = *reopened.GetMainQuestionnaire();
  const int chapter = read.FindQuestionByShortcut("Nouveau");
  ASSERT_GE(chapter, 0);
  EXPECT_EQ(read.GetQuestion(chapter).GetLongCaption(), "Nouveau");
  ASSERT_EQ(read.DonnerNbreSousQuestion(chapter), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read.GetQuestion(chapter + 1 + i).GetShortcut(), moved[static_cast<std::size_t>(i)]);
  Undo();
  EXPECT_EQ(TreeShape(), before);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(EditionDialogsCommandTest, TheFolderButtonTakesTheStructureOfAMatchingFile) {
  // The matching file: the sample's questions under one chapter of its own.
  app->GetDocument().RefreshWorkingCopy();
  const CQuestionnaire& working = *app->GetDocument().GetWorkingCopy();
  CQuestionnaire matching;
  matching.CopyLanguageInformation(working);
  auto part = std::make_unique<CQuestion>(nuv::kElementChapter, 0, "PARTIE");
  part->SetCodeQuestion(9000);
  part->SetLevel(1);
  auto inner = std::make_unique<CQuestion>(*part);
  matching.AddQuestion(std::move(part));
  for (int i = 0; i < working.GetNbreQuestion(); ++i) {
    if (working.GetQuestion(i).GetTypeElement() == nuv::kElementChapter) continue;
    auto copy = working.GetQuestion(i).Clone();
    copy->SetLevel(static_cast<std::int16_t>(copy->GetLevel() + 1));
    matching.AddQuestion(std::move(copy));
  }
  const std::string file = folder.File("matching.qex");
  ASSERT_TRUE(matching.SaveToExchangeFormat(file, folder.File("matching.tmp/")));
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CHierarchyDlg&>(user.Dialog());
        ASSERT_TRUE(dialog.GetDlgItem(CHierarchyDlg::IDC_MATCHING)->IsEnabled());
        nuvtest::Prompter().AnswerFile({file});
        // The sample's chapters are not in the file: No puts them at the end.
        nuvtest::Prompter().AnswerMessage(IDNO, "juste après leurs prédécesseurs");
        ASSERT_TRUE(user.Click(CHierarchyDlg::IDC_MATCHING));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        const std::vector<int>& top = dialog.Model().Chapters(CHierarchy::kRoot);
        ASSERT_FALSE(top.empty());
        EXPECT_EQ(dialog.Model().QuestionOf(top.front()).GetShortcut(), "PARTIE");
        EXPECT_TRUE(dialog.ItemOf(top.front()).IsOk());
        // Cancel after a change asks first.
        nuvtest::Prompter().AnswerMessage(IDYES, "abandonner");
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      CHierarchyDlg::IDD);
  const int steps = Steps();
  Choose(kIdHierarchy);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Steps(), steps);
  EXPECT_LT(Model().FindQuestionByShortcut("PARTIE"), 0);
}

// Two rows dragged with the mouse from the list onto another chapter of the
// tree: the question 64144, then the rows leave the list for that chapter.
TEST_F(EditionDialogsCommandTest, RowsDraggedFromTheListOntoAChapterMoveThere) {
  std::vector<int> moved, target;
  std::size_t left = 0, before = 0;
  int destination = CHierarchy::kRoot;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CHierarchyDlg&>(user.Dialog());
        wxTreeCtrl& tree = *dialog.Tree();
        const int source = NodeWithElements(dialog.Model(), 3);
        ASSERT_NE(source, -100);
        // A new chapter to drop on, its label typed at once.
        ASSERT_TRUE(user.Click(CHierarchyDlg::IDC_INSERT));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() != nullptr; }));
        tree.GetEditControl()->SelectAll();
        Type("Cible");
        Key(WXK_RETURN);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() == nullptr; }));
        for (int key : dialog.Model().Chapters(CHierarchy::kRoot))
          if (dialog.Model().QuestionOf(key).GetShortcut() == "Cible") destination = key;
        ASSERT_NE(destination, CHierarchy::kRoot);
        ASSERT_NE(destination, source);
        ClickItem(tree, dialog.ItemOf(source));
        ASSERT_EQ(dialog.ShownKey(), source);
        wxListCtrl& list = *dialog.List();
        before = dialog.Model().Elements(source).size();
        for (long row = 0; row < 2; ++row) {
          list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
          moved.push_back(dialog.Model().Elements(source)[static_cast<std::size_t>(row)]);
        }
        wxRect from, to;
        ASSERT_TRUE(list.GetItemRect(0, from));
        ASSERT_TRUE(tree.GetBoundingRect(dialog.ItemOf(destination), to, true));
        const wxPoint start = list.ClientToScreen(from.GetPosition() + wxPoint(20, from.height / 2));
        const wxPoint end = tree.ClientToScreen(to.GetPosition() + wxPoint(8, to.height / 2));
        nuvtest::Prompter().AnswerMessage(IDYES, "Souhaitez-vous ajouter les questions");
        wxUIActionSimulator mouse;
        mouse.MouseMove(start);
        nuvtest::PumpRounds(5);
        mouse.MouseDown();
        nuvtest::PumpRounds(5);
        // A few small steps inside the list start the drag, then on to the chapter.
        for (int i = 1; i <= 5; ++i) {
          mouse.MouseMove(start + wxPoint(3 * i, 2 * i));
          nuvtest::PumpRounds(3);
        }
        for (int i = 1; i <= 12; ++i) {
          mouse.MouseMove(start + (end - start) * i / 12);
          nuvtest::PumpRounds(3);
        }
        mouse.MouseUp();
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
        nuvtest::PumpRounds(5);
        target = dialog.Model().Elements(destination);
        left = static_cast<std::size_t>(list.GetItemCount());
        EXPECT_EQ(dialog.ShownKey(), source) << "the list stays on its chapter";
        nuvtest::Prompter().AnswerMessage(IDYES, "abandonner");
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      CHierarchyDlg::IDD);
  Choose(kIdHierarchy);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(moved.size(), 2u);
  ASSERT_GE(target.size(), 2u);
  EXPECT_EQ(std::vector<int>(target.end() - 2, target.end()), moved);
  EXPECT_EQ(left, before - 2);
}

// Ctrl+A in the shortcut box selects the whole tree, which leaves the box
// empty with the caret on the end item; Ctrl+C there copies the selection
// all the same, and Ctrl+V at the end pastes the whole questionnaire once,
// as one undo step.
TEST_F(EditionDialogsCommandTest, CtrlACtrlCThenCtrlVAtTheEndPastesTheWholeQuestionnaireOnce) {
  duvodi::CLeftView& tree = *app->GetLeftView(false);
  wxTextCtrl& box = *tree.GetShortcutBox();
  const int questions = Model().GetNbreQuestion();
  std::vector<std::string> shortcuts;
  for (int i = 0; i < questions; ++i) shortcuts.push_back(Live(i).GetShortcut());
  ASSERT_TRUE(ClickOn(box));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &box; }, 10000));
  Key('A', wxMOD_CONTROL);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetTree()->GetSelectedInOrder().size() > 1; }, 5000));
  const int steps = Steps();
  nuvtest::Prompter().AnswerMessage(IDYES, "copier les filtres");
  Key('C', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The caret to the end item, as a click there puts it.
  duvodi::CMultiTree& control = *tree.GetTree();
  const wxTreeItemId end = control.LastTopLevelItem();
  ASSERT_EQ(control.GetKey(end), duvodi::CLeftView::kEndPlaceholder);
  control.EnsureVisible(end);
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(ClickOn(control, nuvtest::ItemPoint(control, end)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return control.GetFocusedItem() == end; }, 5000));
  Key('V', wxMOD_CONTROL);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Model().GetNbreQuestion() == 2 * questions; }, 10000))
      << Model().GetNbreQuestion() << " questions for " << questions;
  EXPECT_EQ(Steps(), steps + 1);
  // The copies come after the originals, in their order (renamed where the
  // shortcut is taken), each question once.
  for (int i = 0; i < questions; ++i) EXPECT_EQ(Live(i).GetShortcut(), shortcuts[static_cast<std::size_t>(i)]);
  Undo();
  EXPECT_EQ(Steps(), steps);
  int live = 0;
  for (wxTreeItemId i = duvodi::GetNextTreeItem(control, control.GetRootItem()); i.IsOk();
       i = duvodi::GetNextTreeItem(control, i))
    if (control.GetKey(i) >= 0) ++live;
  EXPECT_EQ(live, questions);
}
