// The tree's "Importer les modifications d'un autre fichier..." on the
// bundled sample: the caret's chapter taken from another file through the
// validation dialog, the tree showing the new question, one undo step.
#include <wx/menu.h>

#include "authoring/properties/ImportChangesValidationDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;

namespace {

constexpr unsigned kIdImportChanges = 33140, kIdInsertKvc = 33101;

class ImportChangesCommandTest : public QuestionPageTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::string error;
    auto q = nuvtest::LoadBundledSample(error);
    return q ? std::move(q) : duvodi::MakeSampleQuestionnaire();
  }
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
};

}  // namespace

TEST_F(ImportChangesCommandTest, TheSectionComesFromTheOtherFileAndOneUndoTakesItBack) {
  // The tree's menu names the import by its own id, not the KVC command's.
  wxMenu popup;
  app->GetLeftView(false)->BuildContextMenu(popup);
  wxMenuItem* import = popup.FindItem(ui::WxId(kIdImportChanges));
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->GetItemLabelText(), wxString::FromUTF8("Importer les modifications d'un autre fichier..."));
  EXPECT_EQ(popup.FindItem(ui::WxId(kIdInsertKvc)), nullptr);

  CQuestionnaire& model = Model();
  int chapter = -1;
  for (int i = 0; i < model.GetNbreQuestion() && chapter < 0; ++i)
    if (Live(i).GetTypeElement() == nuv::kElementChapter) chapter = i;
  ASSERT_GE(chapter, 0);
  app->GetDocument().RefreshWorkingCopy();
  const CQuestionnaire& working = *app->GetDocument().GetWorkingCopy();
  const int at = working.FindQuestionByShortcut(Live(chapter).GetShortcut());
  const int below = working.DonnerNbreSousQuestion(at);
  ASSERT_GE(below, 1);
  // The other file: the chapter with its first question's caption changed and one question more.
  CQuestionnaire source;
  source.CopyLanguageInformation(model);
  for (int i = at; i <= at + below; ++i) source.AddQuestion(working.GetQuestion(i).Clone());
  const std::string first = source.GetQuestion(1).GetShortcut();
  source.GetAdrQuestion(1)->SetLongCaption(model.GetCurrentLanguage(), "Libellé importé");
  auto added = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "IMPORTEE");
  added->SetCodeQuestion(9000);
  added->SetLevel(source.GetQuestion(1).GetLevel());
  source.AddQuestion(std::move(added));
  const std::string file = folder.File("changes.qex");
  ASSERT_TRUE(source.SaveToExchangeFormat(file, folder.File("changes.tmp/")));

  const std::string before = TreeShape();
  const std::string caption = model.GetQuestion(model.FindQuestionByShortcut(first)).GetLongCaption();
  const int steps = Steps(), questions = model.GetNbreQuestion();
  Select(chapter);
  nuvtest::Prompter().AnswerFile({file});
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CImportChangesValidationDlg::IDD);
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  duvodi::testing::ChooseFromTreePopup(tree, kIdImportChanges);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(model.GetNbreQuestion(), questions + 1);
  EXPECT_EQ(Live(questions).GetShortcut(), "IMPORTEE");
  EXPECT_EQ(model.GetQuestion(model.FindQuestionByShortcut(first)).GetLongCaption(), "Libellé importé");
  const std::string after = TreeShape();
  EXPECT_NE(after.find("IMPORTEE )"), std::string::npos) << after;
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_EQ(TreeShape(), before);
  EXPECT_EQ(model.GetQuestion(model.FindQuestionByShortcut(first)).GetLongCaption(), caption);
}
