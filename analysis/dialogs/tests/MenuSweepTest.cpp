// The sweep of Zizuzoz's menus in English and in French: the bar started
// without a study, then with a survey opened from the File menu and each
// kind of selection the question tree offers (a single closed question, a
// multiple one, a numeric one, two questions), then with a flat count's
// table shown: the bar, the tool bar, the table's popup and the print
// preview's tool bar. Each is read as
// the toolkit shows it, against its table in tests/menus/; the language is
// the one under test whatever the caller's locale.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;

namespace zizuzoz_menu_sweep {

struct SLanguage {
  int id;
  const char* suffix;
  const char* open;   // File > Open, as shown
  const char* count;  // the Tables menu's flat count
};

const SLanguage kEnglish{platform::strings::kLangEnglish, "en", "File > Open...", "Tables > Single variable counts"};
const SLanguage kFrench{platform::strings::kLangFrench, "fr", "Fichier > Ouvrir...",
                        "Tableaux > Tri \xC3\xA0 plat"};

class MenuSweep : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("survey.qes");
    test::WriteMvSurvey(m_survey, 67, 90, 0.5, m_answers);
  }
  void TearDown() override {
    test::AppWindowTest::TearDown();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }

  static std::string Table(const std::string& state, const SLanguage& language) {
    return "analysis/dialogs/tests/menus/" + state + "." + language.suffix + ".txt";
  }

  wxTreeItemId ItemOf(const CQuestionAna* question) {
    platform::ui::CMultiTree* tree = Frame().GetQuestionTree();
    std::vector<wxTreeItemId> pending{tree->GetRootItem()};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.front();
      pending.erase(pending.begin());
      if (Frame().EntryOf(at.GetID()) == question) return at;
      wxTreeItemIdValue c;
      for (wxTreeItemId child = tree->GetFirstChild(at, c); child.IsOk(); child = tree->GetNextChild(at, c))
        pending.push_back(child);
    }
    return {};
  }

  // A click on the question's row, with Ctrl held to add it to the choice.
  void ClickQuestion(const CQuestionAna* question, bool ctrl) {
    platform::ui::CMultiTree& tree = *Frame().GetQuestionTree();
    const wxTreeItemId item = ItemOf(question);
    ASSERT_TRUE(item.IsOk());
    tree.EnsureVisible(item);
    nuvtest::PumpRounds();
    wxRect r;
    ASSERT_TRUE(tree.GetBoundingRect(item, r, true));
    wxUIActionSimulator hand;
    hand.MouseMove(tree.ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
    nuvtest::PumpRounds(3);
    if (ctrl) hand.KeyDown(WXK_CONTROL);
    hand.MouseClick();
    if (ctrl) hand.KeyUp(WXK_CONTROL);
    nuvtest::PumpRounds(5);
  }

  std::vector<const CQuestionAna*> Selected() {
    std::vector<const CQuestionAna*> out;
    platform::ui::CMultiTree& tree = *Frame().GetQuestionTree();
    for (wxTreeItemId at = tree.GetFirstSelectedItem(); at.IsOk(); at = tree.GetNextSelectedItem(at))
      out.push_back(Frame().EntryOf(at.GetID()));
    return out;
  }

  // The main tool bar as shown. Its tools carry neither tip nor label: each
  // is named "(no tip)" and its command's menu text, or its number where no
  // menu has it.
  std::vector<nuvtest::SShownItem> ReadTools(nuvtest::CMenuUser& user) {
    std::vector<nuvtest::SShownItem> tools = user.ReadToolBar(*Frame().GetToolBar128(), "Tool bar > ");
    for (nuvtest::SShownItem& tool : tools)
      if (tool.path == "Tool bar > ") {
        const std::string text = platform::strings::CommandTable().Info(tool.id).text;
        tool.path += "(no tip) " + (text.empty() ? "command " + std::to_string(tool.id)
                                                 : std::string(wxStripMenuCodes(wxString::FromUTF8(text)).utf8_str()));
      }
    return tools;
  }

  void Sweep(const SLanguage& language) {
    platform::strings::SetLanguage(language.id);
    ASSERT_TRUE(StartApp({}));
    Frame().SetSize(1200, 900);
    nuvtest::PumpRounds();
    nuvtest::CMenuUser user;
    nuvtest::ExpectShownAsTable(user.ReadMenuBar(Frame()), Table("no-study", language));

    nuvtest::Prompter().AnswerFile({m_survey});
    ASSERT_TRUE(user.ChooseMenuItem(Frame(), language.open)) << language.open;
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_app->IsStudyOpen(); }));
    nuvtest::PumpRounds();

    CQuestionAna* single = Question(nuvtest::SurveyIds::kSingle);
    CQuestionAna* multiple = Question(nuvtest::SurveyIds::kMulti);
    CQuestionAna* numeric = Question(nuvtest::SurveyIds::kNumber);
    CQuestionAna* b = Question(test::kQuestionB);
    ASSERT_TRUE(single && multiple && numeric && b);
    const struct {
      std::vector<CQuestionAna*> clicked;  // the first alone, the others with Ctrl
      const char* state;
    } selections[] = {{{single}, "study-single-selected"},
                      {{multiple}, "study-multiple-selected"},
                      {{numeric}, "study-numeric-selected"},
                      {{single, b}, "study-two-selected"}};
    for (const auto& s : selections) {
      for (std::size_t i = 0; i < s.clicked.size(); ++i) ClickQuestion(s.clicked[i], i > 0);
      ASSERT_EQ(Selected(), std::vector<const CQuestionAna*>(s.clicked.begin(), s.clicked.end())) << s.state;
      nuvtest::ExpectShownAsTable(user.ReadMenuBar(Frame()), Table(s.state, language));
      nuvtest::KeepPicture(Frame(), std::string("zizuzoz-") + s.state + "-" + language.suffix);
    }

    // A flat count of the single question, its dialog taken as it opens.
    ClickQuestion(single, false);
    nuvtest::Prompter().AnswerDialog(
        [](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser dialog(window);
          ASSERT_TRUE(dialog.Ready());
          dialog.Key(WXK_RETURN);
          EXPECT_TRUE(dialog.WaitClosed());
        },
        CCountDlg::IDD);
    ASSERT_TRUE(user.ChooseMenuItem(Frame(), language.count)) << language.count;
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !Frame().TableWindows().empty(); }));
    nuvtest::PumpRounds();
    CTableauView& table = *Frame().TableWindows().back();
    nuvtest::ExpectShownAsTable(user.ReadMenuBar(Frame()), Table("table-shown", language));
    ASSERT_NE(Frame().GetToolBar128(), nullptr);
    nuvtest::ExpectShownAsTable(ReadTools(user),
                                Table("table-shown-toolbar", language));
    nuvtest::KeepPicture(Frame(), std::string("zizuzoz-table-shown-") + language.suffix);
    nuvtest::ExpectShownAsTable(user.ReadPopup(table, wxPoint(60, 60), std::string("zizuzoz-table-popup-") + language.suffix),
                                Table("table-popup", language));

    // The print preview opened from the tool bar: its own tool bar.
    ASSERT_TRUE(user.ClickToolId(*Frame().GetToolBar128(), platform::ui::WxId(CMainFrame::kPrintPreview)));
    wxWindow* preview = nullptr;
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return (preview = wxWindow::FindWindowByName("PreviewToolBar")) != nullptr; }, 5000));
    std::vector<nuvtest::SShownItem> previewTools = user.ReadToolBar(static_cast<wxAuiToolBar&>(*preview), "Preview > ");
    for (nuvtest::SShownItem& tool : previewTools)
      if (tool.path == "Preview > ") tool.path += "(no tip) command " + std::to_string(tool.id);
    nuvtest::ExpectShownAsTable(previewTools, Table("table-preview-toolbar", language));
    nuvtest::KeepPicture(*wxGetTopLevelParent(preview), std::string("zizuzoz-table-preview-") + language.suffix);
    wxGetTopLevelParent(preview)->Close(true);
    nuvtest::PumpUntil([&] { return wxWindow::FindWindowByName("PreviewToolBar") == nullptr; }, 3000);
  }

  std::string m_survey;
  std::vector<test::SMvAnswer> m_answers;
};

TEST_F(MenuSweep, EveryMenuShownMatchesItsTableInEnglish) { Sweep(kEnglish); }

TEST_F(MenuSweep, EveryMenuShownMatchesItsTableInFrench) { Sweep(kFrench); }

}  // namespace zizuzoz_menu_sweep
