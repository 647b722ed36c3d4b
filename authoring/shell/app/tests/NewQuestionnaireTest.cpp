// A questionnaire built from nothing as a designer builds it: File > New, ten
// questions of every kind typed into the tree and the pages (a chapter, a
// loop with its items, responses), one copied with Ctrl+C and Ctrl+V in the
// tree, saved with its revision note and opened again.
#include <wx/tglbtn.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "authoring/properties/ResponseList.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "authoring/shell/frame/RightClosedPage.h"
#include "authoring/shell/frame/RightLoopPage.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CLeftView;

namespace {

class NewQuestionnaireTest : public QuestionPageTest {
 protected:
  // A key of the main window's table, as the frame takes it.
  void FrameKey(const wxString& text) {
    duvodi::testing::PressFrameKeys(*frame, std::string(wxString(text).utf8_str()));
    nuvtest::PumpRounds(5);
  }
  // Ctrl and a letter in the tree pane's shortcut box, where the caret
  // question's shortcut is typed, as the pane sees the key first.
  void TreeKey(int code) {
    wxTextCtrl& box = *Tree().GetShortcutBox();
    ASSERT_TRUE(Focus(box));
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.m_controlDown = true;
    key.SetEventObject(&box);
    box.ProcessWindowEvent(key);
    nuvtest::PumpRounds(5);
  }
  CLeftView& Tree() { return *app->GetLeftView(false); }
  int Find(const std::string& shortcut) {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i)
      if (Model().GetQuestion(i).GetShortcut() == shortcut) return i;
    return -1;
  }
  // Enter in the shortcut box makes a question after the caret; its shortcut is typed.
  void NewQuestion(const std::string& shortcut, bool first = false) {
    wxTextCtrl& box = *Tree().GetShortcutBox();
    ASSERT_TRUE(Focus(box));
    if (!first) {
      const int count = Model().GetNbreQuestion();
      Key(WXK_RETURN);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return Model().GetNbreQuestion() == count + 1; })) << shortcut;
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &box; }, 3000));
    }
    Type(shortcut);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Find(shortcut) >= 0; })) << shortcut;
  }
  void ClickPane(int id) {
    wxWindow* button = Tree().FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    ClickOn(*button);
  }
  void ChooseType(const std::string& shortcut, int radio) {
    CRightQuestionPage* page = Select(Find(shortcut));
    ASSERT_NE(page, nullptr) << shortcut;
    wxWindow* button = page->FindWindow(radio);
    ASSERT_NE(button, nullptr);
    ClickOn(*button, wxPoint(6, button->GetSize().y / 2));
  }
  // Responses typed into the page's caption box, the first into the empty
  // list, each next one after the insert button.
  void TypeResponses(wxWindow& page, wxTextCtrl& caption, int insert, const std::string& shortcut,
                     const std::vector<std::string>& captions) {
    const int index = Find(shortcut);
    for (std::size_t i = 0; i < captions.size(); ++i) {
      if (i > 0) {
        ClickOn(*page.FindWindow(insert));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetNbreModalite() == static_cast<int>(i) + 1; }));
      }
      ASSERT_TRUE(Focus(caption));
      Type(captions[i]);
      ASSERT_TRUE(nuvtest::PumpUntil([&] {
        const std::vector<std::string> now = Captions(Live(index));
        return now.size() == i + 1 && std::find(now.begin(), now.end(), captions[i]) != now.end();
      })) << shortcut << " " << captions[i] << ": " << ::testing::PrintToString(Captions(Live(index)));
    }
  }
  static std::vector<std::string> Captions(const CQuestion& q) {
    std::vector<std::string> out;
    for (int r = 0; r < q.GetNbreModalite(); ++r) out.push_back(q.GetModalite(r).GetShortCaption());
    return out;
  }
  void ClosedResponses(const std::string& shortcut, const std::vector<std::string>& captions) {
    CRightQuestionPage* page = Select(Find(shortcut));
    ASSERT_NE(page, nullptr);
    duvodi::CRightClosedPage* closed = page->GetClosedPage();
    ASSERT_NE(closed, nullptr);
    TypeResponses(*closed, *closed->CaptionEdit(), duvodi::CRightClosedPage::IDC_INSERT, shortcut, captions);
  }
  // The tree's questions in the order it shows them, with level, kind, type and response count.
  std::string Outline() {
    std::string out;
    const duvodi::CMultiTree& tree = *Tree().GetTree();
    // The depth in the tree: the model's levels are written at the save.
    std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int depth) {
      for (const wxTreeItemId& item : tree.ChildrenOf(parent)) {
        const int key = tree.GetKey(item);
        if (key < 0) continue;
        const CQuestion& question = Model().GetQuestion(key);
        out += question.GetShortcut() + ":" + std::to_string(depth) + ":" +
               std::to_string(question.GetTypeElement()) + "/" + std::to_string(question.GetTypeQuestion()) + "/" +
               std::to_string(question.GetNbreModalite()) + " ";
        walk(item, depth + 1);
      }
    };
    walk(wxTreeItemId(), 1);
    return out;
  }
};

}  // namespace

TEST_F(NewQuestionnaireTest, TenQuestionsTypedAfterNewAreSavedAndOpenAgainAsTheyWere) {
  // Fichier > Nouveau.
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(ui::ID_FILE_NEW)));
  ASSERT_EQ(Model().GetNbreQuestion(), 0);
  ASSERT_EQ(Model().GetLanguageCount(), 1) << "a new questionnaire speaks the settings' language";
  nuvtest::PumpRounds(10);

  // A chapter, its closed, numeric, open and date questions.
  NewQuestion("PROFIL", true);
  ClickPane(CLeftView::kKindChapter);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(Find("PROFIL")).EstChapitre(); }));
  Select(Find("PROFIL"));
  NewQuestion("SEXE");
  ClickPane(CLeftView::kShiftRight);
  ChooseType("SEXE", CRightQuestionPage::IDC_TYPE_CLOSED);
  ClosedResponses("SEXE", {"Homme", "Femme"});
  Select(Find("SEXE"));
  NewQuestion("AGE");
  ChooseType("AGE", CRightQuestionPage::IDC_TYPE_NUMERIC);
  Select(Find("AGE"));
  NewQuestion("NOM");
  ChooseType("NOM", CRightQuestionPage::IDC_TYPE_OPEN);
  Select(Find("NOM"));
  NewQuestion("NAISSANCE");
  ChooseType("NAISSANCE", CRightQuestionPage::IDC_TYPE_DATE);

  // A loop over two items, with two questions in it.
  Select(Find("NAISSANCE"));
  NewQuestion("MARQUES");
  ClickPane(CLeftView::kShiftLeft);
  ClickPane(CLeftView::kKindLoop);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(Find("MARQUES")).EstBoucle(); }));
  {
    Select(Find("MARQUES"));
    duvodi::CRightLoopPage* loop = app->GetRightView()->GetLoopPage();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return loop->IsShownOnScreen(); }));
    ClickOn(*loop->FindWindow(duvodi::CRightLoopPage::IDC_EACH));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(Find("MARQUES")).GetTypeQuestion() == nuv::kLoopIteration; }));
    TypeResponses(*loop, *loop->CaptionEdit(), duvodi::CRightLoopPage::IDC_INSERT, "MARQUES", {"Arabica", "Robusta"});
  }
  Select(Find("MARQUES"));
  NewQuestion("NOTE");
  ClickPane(CLeftView::kShiftRight);
  ChooseType("NOTE", CRightQuestionPage::IDC_TYPE_NUMERIC);
  Select(Find("NOTE"));
  NewQuestion("ACHAT");
  ChooseType("ACHAT", CRightQuestionPage::IDC_TYPE_CLOSED);
  ClosedResponses("ACHAT", {"Oui", "Non"});
  Select(Find("ACHAT"));
  NewQuestion("FIN");
  ClickPane(CLeftView::kShiftLeft);
  ChooseType("FIN", CRightQuestionPage::IDC_TYPE_OPEN);

  // Ctrl+C and Ctrl+V in the tree pane: a copy of SEXE before the caret.
  Select(Find("SEXE"));
  const int before = Model().GetNbreQuestion();
  TreeKey('C');
  Select(Find("FIN"));
  TreeKey('V');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Model().GetNbreQuestion() == before + 1; }));
  const CQuestion& copy = Model().GetQuestion(before);
  EXPECT_NE(copy.GetShortcut(), "SEXE");
  EXPECT_EQ(copy.GetNbreModalite(), 2);
  ASSERT_EQ(Model().GetNbreQuestion(), 10);
  KeepPicture(*frame, "duvodi-new-questionnaire");

  const std::string built = Outline();
  EXPECT_EQ(built,
            "PROFIL:1:0/0/0 SEXE:2:1/1/2 AGE:2:1/5/0 NOM:2:1/4/0 NAISSANCE:2:1/3/0 MARQUES:1:2/2/2 NOTE:2:1/5/0 "
            "ACHAT:2:1/1/2 SEXE_2:1:1/1/2 FIN:1:1/4/0 ");
  const std::vector<std::string> sexe = Captions(Live(Find("SEXE"))), marques = Captions(Live(Find("MARQUES")));
  const std::string path = folder.File("nouveau.qex");
  nuvtest::Prompter().AnswerFile({path}, 2);
  duvodi::testing::AnswerRevision("creation");
  FrameKey("Ctrl+S");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(platform::files::FileExists(path));
  ASSERT_TRUE(app->OpenQuestionnaire(path, false));
  EXPECT_EQ(Outline(), built);
  ASSERT_EQ(Model().GetLanguageCount(), 1);
  EXPECT_TRUE(Model().GetLanguage(0).IsDefault());
  EXPECT_EQ(Captions(Live(Find("SEXE"))), sexe);
  EXPECT_EQ(Captions(Live(Find("MARQUES"))), marques);
  EXPECT_EQ(Model().GetRevision(Model().GetRevisionCount() - 2).GetDescription(), "creation");
}
