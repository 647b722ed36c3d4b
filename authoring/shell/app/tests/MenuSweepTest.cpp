// The sweep of Duvodi's menus in French and in English: the bar started
// without a file (a new questionnaire: the program always holds one), then
// with the sample opened from the File menu, then with a screen in the
// designer and two elements selected, and the designer's popup there, read
// as the toolkit shows them, each against its table in tests/menus/. The
// language is the one under test whatever the caller's locale. Then View's
// routing displays chosen from the bar.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/treectrl.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "authoring/screens/document/ScreenListView.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/FrameUser.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;

namespace duvodi_menu_sweep {

struct SLanguage {
  int id;
  const char* suffix;
  // The menu paths, as shown: File > Open, View > Screens, and the Screens
  // menu's entry that makes every screen.
  const char* open;
  const char* screens;
  const char* generate;
};

const SLanguage kFrench{platform::strings::kLangFrench, "fr", "Fichier > Ouvrir...", "Affichage > Ecrans",
                        "Ecrans > G\xC3\xA9nerer tout"};
const SLanguage kEnglish{platform::strings::kLangEnglish, "en", "File > Open...", "View > Screens",
                         "Screens > Generate all"};

class MenuSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_language = platform::strings::GetLanguage();
    if (const char* given = std::getenv("LANGUAGE")) m_gettext = given;
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    duvodi::CDesignApp::InitInstanceCore();
    duvodi::CIniFile ini;
    ini.SetGridSettings(10, 10, true, true);
    ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
    ini.SetSocketPort(nuvtest::FreePort());
    ini.SetWebPort(nuvtest::FreePort());
    ini.SetScriptPath(folder.Path());
    // No linked program declared, whatever an earlier test left.
    for (int i = 0; i < 5; ++i) {
      ini.SetUserAppPath(i, "");
      ini.SetUserAppTitle(i, "");
    }
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    duvodi::CIniFile ini;
    ini.SetGridSettings(5, 5, true, true);
    ini.SetZelphiPath("");
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
    if (platform::strings::GetLanguage() != m_language) {
      // The toolkit's own texts back in the language the next test has.
      auto* translations = new wxTranslations;
      translations->SetLanguage(m_language == platform::strings::kLangEnglish ? wxLANGUAGE_ENGLISH : wxLANGUAGE_FRENCH);
      translations->AddStdCatalog();
      wxTranslations::Set(translations);
    }
    platform::strings::SetLanguage(m_language);
    if (m_gettext) setenv("LANGUAGE", m_gettext->c_str(), 1);
    else unsetenv("LANGUAGE");
  }

  std::string Table(const std::string& state, const SLanguage& language) const {
    return "authoring/shell/app/tests/menus/" + state + "." + language.suffix + ".txt";
  }

  // The program started without a file, in `language`.
  duvodi::CMainFrame* Start(const SLanguage& language) {
    platform::strings::SetLanguage(language.id);
    if (!app->InitInstance()) return nullptr;
    duvodi::CMainFrame* frame = app->GetMainFrame();
    if (!frame) return nullptr;
    frame->SetSize(1200, 900);
    frame->Show();
    platform::ui::EmptyClipboard();  // the paste entries follow the clipboard
    nuvtest::PumpRounds();
    return frame;
  }

  void Sweep(const SLanguage& language) {
    duvodi::CMainFrame* frame = Start(language);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(app->GetMainQuestionnaire() && app->GetMainQuestionnaire()->GetNbreQuestion() == 0);
    nuvtest::CMenuUser user;
    nuvtest::ExpectShownAsTable(user.ReadMenuBar(*frame), Table("no-file", language));
    nuvtest::KeepPicture(*frame, std::string("duvodi-no-file-") + language.suffix);

    nuvtest::Prompter().AnswerFile({sample});
    ASSERT_TRUE(user.ChooseMenuItem(*frame, language.open)) << language.open;
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      const CQuestionnaire* opened = app->GetMainQuestionnaire();
      return opened && opened->GetNbreQuestion() > 0;
    }));
    frame = app->GetMainFrame();
    nuvtest::PumpRounds();
    nuvtest::ExpectShownAsTable(user.ReadMenuBar(*frame), Table("sample-open", language));

    duvodi::CScreenView* editor = OpenAScreen(*frame, user, language);
    ASSERT_NE(editor, nullptr);
    CEcran& screen = *app->GetEditedQuestionnaire()->GetAdrEcran(m_screen);
    std::vector<int> live;
    for (int i = 0; i < screen.GetNbreElement(); ++i)
      if (screen.GetAdrElement(i)->GetType() == kElemSingle && !screen.GetAdrElement(i)->EstSupprime())
        live.push_back(i);
    ASSERT_GE(live.size(), 2u);
    editor->SetSelection({live[0], live[1]});
    nuvtest::PumpRounds();
    nuvtest::ExpectShownAsTable(user.ReadMenuBar(*frame), Table("designer-two-selected", language));
    const CRectPixels r = editor->GetTrackerRect(live[0]);
    const wxPoint at = editor->CalcScrolledPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    nuvtest::ExpectShownAsTable(user.ReadPopup(*editor, at, std::string("duvodi-designer-popup-") + language.suffix),
                                Table("designer-popup-two-selected", language));
  }

  // The screens mode and every screen generated from the menus, then the first question's
  // screen with three live elements or more opened by a double click in the
  // screens tab.
  duvodi::CScreenView* OpenAScreen(duvodi::CMainFrame& frame, nuvtest::CMenuUser& user, const SLanguage& language) {
    if (!app->GetEditedQuestionnaire() || !app->GetMainQuestionnaire()) return nullptr;
    for (const char* path : {language.screens, language.generate}) {
      if (!user.ChooseMenuItem(frame, path)) {
        ADD_FAILURE() << path << " not chosen";
        return nullptr;
      }
      nuvtest::PumpRounds();
    }
    CQuestionnaire& edited = *app->GetEditedQuestionnaire();
    CQuestionnaire& main = *app->GetMainQuestionnaire();
    for (int q = 0; q < main.GetNbreQuestion(); ++q)
      for (int s = 0; s < edited.GetNbreEcran(); ++s) {
        const CEcran& screen = edited.GetEcran(s);
        if (screen.IsDeleted() || !screen.EstPourCodeQuestion(main.GetQuestion(q).GetCodeQuestion()) ||
            screen.GetNbreElement() < 4)
          continue;
        duvodi::CScreenDoc* document = duvodi::testing::OpenScreenFromList(frame, *app->GetDocManager(), s);
        if (!document) return nullptr;
        m_screen = document->GetScreenIndex();
        duvodi::CScreenView* editor = duvodi::FindScreenEditor(document->GetFirstView()->GetFrame());
        if (editor) {
          editor->GetParent()->Layout();
          wxYield();
        }
        return editor;
      }
    return nullptr;
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  int m_screen = -1;
  int m_language = platform::strings::kLangFrench;
  std::optional<std::string> m_gettext;
};

TEST_F(MenuSweep, EveryMenuShownMatchesItsTableInFrench) { Sweep(kFrench); }

TEST_F(MenuSweep, EveryMenuShownMatchesItsTableInEnglish) { Sweep(kEnglish); }

// View's three routing displays chosen from the bar: the question tree
// draws the sample's routing under its start question, or none; the radio
// dot follows the choice and the questions mode stays.
TEST_F(MenuSweep, TheRoutingDisplayChoicesRedrawTheQuestionTree) {
  {
    std::unique_ptr<CQuestionnaire> q = duvodi::MakeSampleQuestionnaire();
    ASSERT_GE(q->GetNbreQuestion(), 2);
    auto routing = std::make_unique<CFiltre>();
    routing->SetCodeQuestionDepart(q->GetQuestion(0).GetCodeQuestion());
    routing->SetCodeQuestionArrivee(q->GetQuestion(q->GetNbreQuestion() - 1).GetCodeQuestion());
    routing->SetCondition("\"FREQ\" = 3");
    q->AddFiltre(std::move(routing));
    ASSERT_TRUE(q->SaveToExchangeFormat(sample, folder.File("none/")));
  }
  duvodi::CMainFrame* frame = Start(kFrench);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  frame = app->GetMainFrame();
  nuvtest::PumpRounds();
  auto routingItems = [&] {
    duvodi::CLeftView* left = app->GetDesignFrame() ? app->GetDesignFrame()->GetLeftView() : nullptr;
    if (!left) return -1;
    wxTreeCtrl& tree = *left->GetTree();
    int count = 0;
    std::vector<wxTreeItemId> pending{tree.GetRootItem()};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.back();
      pending.pop_back();
      if (at != tree.GetRootItem() && left->GetKey(at) < -1) ++count;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = tree.GetFirstChild(at, cookie); c.IsOk(); c = tree.GetNextChild(at, cookie))
        pending.push_back(c);
    }
    return count;
  };
  EXPECT_EQ(routingItems(), 1);
  nuvtest::CMenuUser user;
  // From the start the dot is on the display in force.
  for (unsigned id : {33089u, 33088u, 33087u})
    EXPECT_EQ(user.ShowMenuId(*app->GetMainFrame(), platform::ui::WxId(id)).checked, id == 33087u) << id;
  const struct {
    const char* path;
    unsigned id;
    int shown;
  } choices[] = {
      {"Affichage > Ne pas afficher les filtres dans la hi\xC3\xA9rarchie", 33089, 0},
      {"Affichage > Afficher les filtres \xC3\xA0 la question cible", 33088, 1},  // under its target
      {"Affichage > Afficher les filtres \xC3\xA0 la question de d\xC3\xA9part", 33087, 1},
  };
  for (const auto& c : choices) {
    ASSERT_TRUE(user.ChooseMenuItem(*app->GetMainFrame(), c.path)) << c.path;
    nuvtest::PumpRounds();
    EXPECT_EQ(routingItems(), c.shown) << c.path;
    EXPECT_EQ(app->GetMode(), 0) << c.path;
    for (unsigned id : {33089u, 33088u, 33087u})
      EXPECT_EQ(user.ShowMenuId(*app->GetMainFrame(), platform::ui::WxId(id)).checked, id == c.id) << c.path << " " << id;
  }
}

}  // namespace duvodi_menu_sweep
