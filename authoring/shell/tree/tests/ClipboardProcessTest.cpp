// Copy and paste of questions between two running designers: the second one
// is duvodi_tree_clipboard_helper, which reads what this program copied or
// puts what this program then pastes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <wx/evtloop.h>
#include <wx/frame.h>

#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

using Lines = std::vector<std::string>;

class ClipboardBetweenDesigners : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_doc.NewQuestionnaire();
  }
  void TearDown() override {
    delete m_frame;
    if (nuvtest::HasDisplay()) platform::ui::EmptyClipboard();
  }
  CQuestionnaire& Q() { return *m_doc.GetMainQuestionnaire(); }
  void AddQuestion(const char* shortcut, int level, std::int16_t element = nuv::kElementQuestion) {
    auto q = std::make_unique<CQuestion>(element, nuv::kTypeClosed, shortcut);
    q->SetCodeQuestion(Q().NewQuestionId());
    q->SetLevel(static_cast<std::int16_t>(level));
    Q().AddQuestion(std::move(q));
  }
  void AddRouting(int from, int to) {
    auto r = std::make_unique<CFiltre>();
    r->SetTypeFiltre(CFiltre::kAllerA);
    r->SetCodeQuestionDepart(Q().GetQuestion(from).GetCodeQuestion());
    r->SetCodeQuestionArrivee(Q().GetQuestion(to).GetCodeQuestion());
    Q().AddFiltre(std::move(r));
  }
  CLeftView& View() {
    if (!m_view) {
      m_frame = new wxFrame(nullptr, wxID_ANY, "tree");
      m_view = new CLeftView(m_frame, m_doc);
      m_frame->Show();
    }
    return *m_view;
  }
  CMultiTree& Tree() { return *View().GetTree(); }
  // The tree's popup opened by a right click on `question`'s item.
  wxPoint On(int question) { return nuvtest::ItemPoint(Tree(), FindTreeItemByData(Tree(), question)); }
  void SelectOnly(int question) { Tree().SelectOnly(FindTreeItemByData(Tree(), question)); }
  Lines Outline() {
    Lines out;
    for (wxTreeItemId i = GetNextTreeItem(Tree(), Tree().GetRootItem()); i.IsOk(); i = GetNextTreeItem(Tree(), i)) {
      const int key = Tree().GetKey(i);
      if (key >= 0) out.push_back(Q().GetQuestion(key).GetShortcut() + ":" + std::to_string(GetTreeItemDepth(Tree(), i)));
    }
    return out;
  }

  CQuestionnaireDocument m_doc;
  wxFrame* m_frame = nullptr;
  CLeftView* m_view = nullptr;
};

Lines ReadLines(const std::string& path) {
  Lines lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ClipboardBetweenDesigners, AnotherProgramReadsTheCopiedBranchWithItsRoutings) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("E", 1);
  AddRouting(1, 2);
  View();
  SelectOnly(0);
  nuvtest::Prompter().AnswerMessage(IDYES, "filtres");
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(Tree(), On(0), platform::ui::WxId(platform::ui::ID_EDIT_COPY)));

  nuvtest::CTempFolder folder;
  const std::string out = folder.File("read.txt");
  nuvtest::CHelperProcess other("duvodi_tree_clipboard_helper", {"get", out});
  ASSERT_TRUE(other.Started());
  ASSERT_EQ(other.ServeUntilExit(), 0);
  // The chapter comes with its question, as the tree nests them, and the
  // routing that starts at the question comes along.
  EXPECT_EQ(ReadLines(out), (Lines{"C:1", "Q1:2", "routings:1", "screens:0"}));
}

TEST_F(ClipboardBetweenDesigners, PastingWhatAnotherProgramPutInsertsItBeforeTheCaret) {
  AddQuestion("A", 1);
  View();
  nuvtest::CHelperProcess other("duvodi_tree_clipboard_helper", {"put"});
  ASSERT_TRUE(other.Started());
  ASSERT_EQ(other.ReadLine(), "ready");
  SelectOnly(0);
  nuvtest::CMenuUser user;
  EXPECT_TRUE(user.ShowPopupId(Tree(), On(0), platform::ui::WxId(platform::ui::ID_EDIT_PASTE)).enabled);
  ASSERT_TRUE(user.ChoosePopupId(Tree(), On(0), platform::ui::WxId(platform::ui::ID_EDIT_PASTE)));

  EXPECT_EQ(Outline(), (Lines{"P:1", "P1:2", "P2:1", "A:1"}));
  ASSERT_EQ(Q().GetNbreQuestion(), 4);
  ASSERT_EQ(Q().GetNbreFiltre(), 1);
  // The pasted routing follows the pasted questions' new ids.
  EXPECT_EQ(Q().GetFiltre(0).GetCodeQuestionDepart(), Q().GetQuestion(2).GetCodeQuestion());
  EXPECT_EQ(Q().GetFiltre(0).GetCodeQuestionArrivee(), Q().GetQuestion(3).GetCodeQuestion());
  EXPECT_TRUE(Q().GetQuestion(1).EstChapitre());

  // The routing format of the other program names its questions by shortcut.
  std::vector<std::uint8_t> block;
  ASSERT_TRUE(platform::ui::GetClipboardData(RoutingClipboardFormat(), block));
  ObArray<CFiltre> routings;
  std::string error;
  ASSERT_TRUE(LoadRoutingBlock(block, Q(), routings, error)) << error;
  ASSERT_EQ(routings.size(), 1u);
  EXPECT_EQ(routings[0]->GetCodeQuestionDepart(), Q().GetQuestion(2).GetCodeQuestion());

  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), (Lines{"A:1"}));
}

// SEXE, whose routing goes to AVIS if a condition names AGE, copied in
// another designer and pasted here, where AVIS's id is REGION's: the message
// names AVIS, the former target, and lists AGE, left behind.
TEST_F(ClipboardBetweenDesigners, APasteFromAnotherDesignerNamesTheSourcesTargetAndWhatItLeftBehind) {
  AddQuestion("X", 1);
  AddQuestion("Y", 1);
  AddQuestion("REGION", 1);  // the id AVIS has in the other designer
  View();
  nuvtest::CHelperProcess other("duvodi_tree_clipboard_helper", {"put-copy"});
  ASSERT_TRUE(other.Started());
  ASSERT_EQ(other.ReadLine(), "ready");
  SelectOnly(2);
  nuvtest::Prompter().AnswerMessage(IDOK, "{Fin}");
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(Tree(), On(2), platform::ui::WxId(platform::ui::ID_EDIT_PASTE)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string said = nuvtest::Prompter().History().back().text;
  EXPECT_NE(said.find("SEXE : Aller à AVIS"), std::string::npos) << said;
  EXPECT_EQ(said.find("REGION"), std::string::npos) << said;
  EXPECT_NE(said.find("SEXE (Aller à) : AGE"), std::string::npos) << said;
  ASSERT_EQ(Q().GetNbreFiltre(), 1);
  EXPECT_EQ(Q().GetFiltre(0).GetCodeQuestionArrivee(), -1);
  // Here no question is AGE: the condition keeps the name it meant.
  EXPECT_EQ(Q().GetFiltre(0).GetCondition(), "Size(??AGE??) = 1");
}

}  // namespace
