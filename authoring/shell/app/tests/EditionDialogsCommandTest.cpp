// Edition › Messages d'erreur and Edition › Hiérarchie... as a designer
// meets them on the bundled sample, and what a save as .qex keeps of them.
#include <wx/grid.h>

#include "authoring/dialogs/ErrorMessageDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "platform/ui/testing/KeepPicture.h"
#include "samples/SampleFixture.h"

using namespace pagetest;
using duvodi::CErrorMessageDlg;

namespace {

constexpr unsigned kIdErrorMessages = 32925;

class EditionDialogsCommandTest : public QuestionPageTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::string error;
    auto q = nuvtest::LoadBundledSample(error);
    return q ? std::move(q) : duvodi::MakeSampleQuestionnaire();
  }
  void Choose(unsigned id) {
    wxCommandEvent chosen(wxEVT_MENU, ui::WxId(id));
    chosen.SetEventObject(frame);
    frame->ProcessWindowEvent(chosen);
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
  std::string saved;
};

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
