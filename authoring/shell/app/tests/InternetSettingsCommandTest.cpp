// Options › Internet on the sample, as a user meets it: the pages edited with
// real keys and clicks, OK, Undo and Redo from the Edit menu, the settings
// saved in both file forms, and a test run whose pages, fetched from the
// local survey server and read by Python's HTML parser, show them.
#include <dlfcn.h>
#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <sstream>

#include "authoring/library/DBLibrary.h"
#include "authoring/properties/InPlaceEditors.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/propertybar/SizingPropertyBar.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/WebWalk.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "authoring/websettings/ui/WebThemeWnd.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Zip.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CInternetSettingsDlg;
using duvodi::CWebThemeWnd;

namespace {

// Drives the Internet settings dialog through real clicks and keys and checks what reaches the
// questionnaire, the template library, the saved files and the pages of a test run. Tests queue
// handlers with the prompter first and then choose the command; the handlers run while the modal
// dialogs are open, so results are gathered in captured locals and checked once the command
// returns. A count of zero pending answers shows that each expected dialog or message did appear.
// The ini settings are shared by separate CIniFile objects, so the fixture points them at the
// test's folder and clears them again.
void ChooseCommand(duvodi::CMainFrame& frame, unsigned id) {
  duvodi::testing::ChooseFromBar(frame, id);
  nuvtest::PumpRounds(5);
}

// Shows the tab of `key` and gives the focus to its control `id`.
ui::CDialog& ShowTab(CInternetSettingsDlg& dialog, const char* key, int tab) {
  // The tab is selected by index but the page is returned by key, and nothing here compares the
  // two, so a caller must pass a pair that belongs together.
  dialog.GetTabs()->SetSelection(tab);
  nuvtest::PumpRounds(3);
  return *dialog.GetPage(key);
}

// The keys go to whatever has the focus, so the control is focused and events are pumped before
// typing; the last pump lets the page react before the caller looks at it.
void TypeInto(nuvtest::CDialogUser& user, ui::CDialog& page, int id, const std::string& text) {
  page.GotoDlgCtrl(id);
  nuvtest::PumpRounds(2);
  user.Type(text);
  nuvtest::PumpRounds(3);
}

void Choose(ui::CDialog& page, int id, int index) {
  auto* list = page.Item<wxChoice>(id);
  // A failed ASSERT in a helper ends only the helper; the calling test goes on with the failure
  // recorded.
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(nuvtest::ChooseFromList(*list, index)) << id;
}

// The text GTK itself draws on a button (asked for at run time, as no GTK header is used).
std::string DrawnLabel(wxWindow& button) {
  using Label = const char* (*)(void*);
  // Looks in the libraries already loaded into the process. Where the function is not found, the
  // label wxWidgets holds is returned instead.
  auto label = reinterpret_cast<Label>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
  if (!label) return std::string(button.GetLabel().utf8_str());
  const char* text = label(button.GetHandle());
  return text ? text : "";
}

// A real click on the caption of a theme property's row.
void ClickThemeRow(CWebThemeWnd& theme, int property) {
  duvodi::CPropertyListCtrl* grid = theme.GetGrid();
  ASSERT_NE(grid, nullptr);
  // Goes from the property's id to its item and from the item to its row, since rows also include
  // category headings and do not match the ids.
  const int row = grid->FindRow(theme.GetManager()->FindPropertyItem(static_cast<std::int16_t>(property)));
  ASSERT_GE(row, 0) << property;
  // The row is scrolled into view before its rectangle is read, because the click needs the place
  // where it is now on the screen.
  grid->ScrollToRow(static_cast<size_t>(row));
  nuvtest::PumpRounds(3);
  const wxRect rect = grid->GetRowRect(row);
  wxUIActionSimulator mouse;
  mouse.MouseMove(grid->ClientToScreen(wxPoint(rect.x + 30, rect.y + rect.height / 2)));
  nuvtest::PumpRounds(2);
  mouse.MouseClick();
  nuvtest::PumpRounds(5);
  // Confirms that the click landed on the intended row and opened a cell editor, as the callers go
  // on to send keys to that editor.
  ASSERT_EQ(grid->GetCurrentRow(), row);
  ASSERT_NE(grid->GetEditor(), nullptr);
  grid->GetEditor()->SetFocus();  // as the click's release leaves it on the cell
  nuvtest::PumpRounds(3);
}

class InternetSettingsCommand : public QuestionPageTest {
 protected:
  void SetUp() override {
    QuestionPageTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself
    // before it touches the library settings.
    if (IsSkipped()) return;
    duvodi::CIniFile ini;
    // A new local library in the test's own folder, with no global one, gives the template box a
    // single heading at the start.
    ASSERT_TRUE(CDBLibrary(folder.File("local.bib")).Create());
    ini.SetLibraryPath(folder.File("local.bib"));
    ini.SetGlobalLibraryPath("");
  }
  void TearDown() override {
    // The paths outlive the test, and they point into its folder, so they are emptied before the
    // next test can read them.
    duvodi::CIniFile().SetLibraryPath("");
    duvodi::CIniFile().SetKvxLibraryPath("");
    QuestionPageTest::TearDown();
  }
  // Returns a reference to the settings in use, looked up at each call. A test that wants to
  // compare with an earlier state has to take a copy, as `before` does.
  CInternetOptions& Settings() { return app->GetEditedQuestionnaire()->GetInternetOptions(); }
};

}  // namespace

TEST_F(InternetSettingsCommand, PagesEditedUndoneRedoneSavedAndShownByTheTestRun) {
  const CInternetOptions before = Settings();
  // Queued for the colour dialog, which opens only later, when a key is pressed on the colour cell
  // inside the settings dialog.
  nuvtest::Prompter().AnswerColour(0x00336699u);
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        ASSERT_EQ(dialog.GetTabs()->GetPageCount(), 10u);
        EXPECT_EQ(dialog.GetLibraryBox()->GetCount(), 1u) << "the local heading alone";
        // Thème: the primary colour through the colour dialog.
        auto& theme = static_cast<CWebThemeWnd&>(ShowTab(dialog, "Theme", 0));
        ClickThemeRow(theme, CInternetTheme::Primary);
        // The key goes to the editor that ClickThemeRow focused; the queued colour answers the
        // dialog it opens.
        user.Key('a');  // a key on the colour cell opens the colour dialog
        nuvtest::PumpRounds(3);
        ui::CDialog& header = ShowTab(dialog, "Header", 2);
        TypeInto(user, header, 1023, "<h2 id=\"nuvHeader\">Bienvenue au cafe</h2>");
        ui::CDialog& buttons = ShowTab(dialog, "Button", 5);
        ASSERT_TRUE(user.Click(*buttons.GetDlgItem(1019)));  // Previous: not visible
        ASSERT_TRUE(user.Click(*buttons.GetDlgItem(1020)));  // Pause: visible
        nuvtest::PumpRounds(3);
        TypeInto(user, buttons, 1025, "<span id=\"nuvBetween\">ou</span>");
        ui::CDialog& errors = ShowTab(dialog, "Error", 6);
        Choose(errors, 1002, 2);  // the first error only
        TypeInto(user, errors, 1075, "<b>Attention</b> ");
        ui::CDialog& finals = ShowTab(dialog, "FinalPages", 8);
        TypeInto(user, finals, 1307, "<p id=\"nuvEnd\">Merci pour vos reponses</p>");
        dialog.GetTabs()->SetSelection(2);
        nuvtest::PumpRounds(5);
        // Taken before OK is clicked, while the window is still there.
        KeepPicture(*dialog.GetSafeHwnd(), "duvodi-internet-settings");
        ASSERT_TRUE(user.Click(IDOK));
      },
      CInternetSettingsDlg::IDD);
  auto* bar = dynamic_cast<duvodi::CSizingPropertyBar*>(frame->GetPropertyBar());
  ASSERT_NE(bar, nullptr);
  bar->Refresh();
  // Reads the primary colour from the property bar. The result 0xFFFFFFFF means that there is no
  // manager or no colour item; it cannot be mistaken for a colour such as 0x00336699, whose top
  // byte is zero.
  auto paneColour = [bar] {
    auto* item = bar->GetManager() ? dynamic_cast<duvodi::CPropertyItemColor*>(
                                         bar->GetManager()->FindPropertyItem(CInternetTheme::Primary))
                                   : nullptr;
    return item ? item->GetColour() : 0xFFFFFFFFu;
  };
  // Checked before the command, so that the later comparison shows the pane changing and not a
  // pane that had nothing to show. No Refresh is called in between.
  ASSERT_NE(paneColour(), 0xFFFFFFFFu) << "the pane shows the questionnaire's theme";
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the dialog was not shown";
  EXPECT_EQ(paneColour(), 0x00336699u) << "the pane follows the new theme at once";
  // A copy, used as the expected value after Redo and after both files are read back.
  const CInternetOptions edited = Settings();
  EXPECT_EQ(edited.Header, "<h2 id=\"nuvHeader\">Bienvenue au cafe</h2>");
  EXPECT_EQ(edited.Theme.GetPropertyColor(CInternetTheme::Primary), 0x00336699u);
  EXPECT_FALSE(edited.PreviousVisible);
  EXPECT_TRUE(edited.PauseVisible);
  EXPECT_EQ(edited.BetweenButtons, "<span id=\"nuvBetween\">ou</span>");
  EXPECT_EQ(edited.ErrorDisplayType, 2);
  EXPECT_EQ(edited.FinalPage, "<p id=\"nuvEnd\">Merci pour vos reponses</p>");
  EXPECT_TRUE(std::filesystem::exists(folder.File("local.bib"))) << "the local library is made";

  ChooseCommand(*frame, ui::ID_EDIT_UNDO);
  EXPECT_EQ(Settings(), before) << "OK is one undo step";
  ChooseCommand(*frame, ui::ID_EDIT_REDO);
  EXPECT_EQ(Settings(), edited);

  // Both file forms keep every setting.
  for (const char* name : {"web.qes", "web.qex"}) {
    SCOPED_TRACE(name);
    duvodi::CQuestionnaireDocument& document = app->GetDocument();
    ASSERT_TRUE(document.ChangeFilePath(folder.File(name), true));
    ASSERT_TRUE(document.SaveQuestionnaire());
    // A second document reads the file, so the comparison is with what was written to disk and not
    // with settings still in memory.
    duvodi::CQuestionnaireDocument reopened;
    ASSERT_TRUE(reopened.OpenQuestionnaire(folder.File(name), true));
    EXPECT_EQ(reopened.GetMainQuestionnaire()->GetInternetOptions(), edited);
  }

  // The test run: its pages fetched from the local survey server.
  if (!webwalk::CanWalk()) GTEST_SKIP() << "no node or web view for the test run";
  const std::string walk = webwalk::WalkTestRun(app.App(), *frame, folder.Path());
  ASSERT_FALSE(walk.empty()) << "the test run did not start";

  std::vector<CDataObject> pages;
  std::istringstream lines(walk);
  // The walk gives one JSON object per line, one for each page visited, in order; the first and
  // last entries are checked by position below.
  for (std::string line; std::getline(lines, line);) {
    CDataObject o;
    ASSERT_TRUE(CDataObject::FromJson(line, o)) << line << "\n" << walk;
    pages.push_back(o);
  }
  // Asserted because front() and back() are used next, and they need a list that is not empty.
  ASSERT_GE(pages.size(), 3u) << walk;
  const CDataObject& first = pages.front();
  EXPECT_EQ(first.GetMember("ids")->GetString("nuvHeader"), "Bienvenue au cafe") << walk;
  EXPECT_EQ(first.GetMember("ids")->GetString("nuvBetween"), "ou");
  // The stored colour keeps red in its lowest byte: 0x00336699 has red 99, green 66 and blue 33,
  // which a style sheet writes as #996633.
  EXPECT_NE(first.GetMember("styles")->ToJson().find("--nuv-primary-color: #996633"),
            std::string::npos);
  // Previous was switched off and Pause switched on in the dialog, so the first is missing from
  // the page's inputs and the second is present, while Next stays.
  EXPECT_EQ(first.GetMember("inputs")->ToJson().find("\"Previous\""), std::string::npos);
  EXPECT_NE(first.GetMember("inputs")->ToJson().find("\"Next\""), std::string::npos);
  EXPECT_NE(first.GetMember("inputs")->ToJson().find("\"Pause\""), std::string::npos);
  bool sawError = false;
  for (const auto& page : pages) {
    const std::string errors = page.GetMember("errors")->ToJson();
    // Pages without errors have an empty list and are passed over; `sawError` makes sure that at
    // least one page was really checked.
    if (errors == "[]") continue;
    sawError = true;
    EXPECT_NE(errors.find("Attention"), std::string::npos) << errors;
    // The dialog chose to show the first error only, so a page with errors must carry exactly one
    // mark.
    EXPECT_EQ(page.GetMember("marks")->ToJson(), "1") << "the first error, once, in the summary";
  }
  EXPECT_TRUE(sawError) << "a page answered wrongly shows its error\n" << walk;
  EXPECT_EQ(pages.back().GetMember("ids")->GetString("nuvEnd"), "Merci pour vos reponses") << walk;
}

TEST_F(InternetSettingsCommand, CancelLeavesTheQuestionnaireAlone) {
  const CInternetOptions before = Settings();
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        ui::CDialog& header = ShowTab(dialog, "Header", 2);
        // A real edit is made first, so that Cancel has something to throw away.
        TypeInto(user, header, 1024, "pied");
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      CInternetSettingsDlg::IDD);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(Settings(), before);
  // Cancel must leave no undo step either, not even one that changes nothing.
  EXPECT_FALSE(app->GetDocument().UndoList().CanUndo());
}

TEST_F(InternetSettingsCommand, ATemplateIsSavedToTheGlobalLibraryFromTheBox) {
  const std::string global = folder.File("global.bib");
  ASSERT_TRUE(CDBLibrary(global).Create());
  // Set before the command, because the dialog fills its box when it opens: with both libraries
  // known it holds two headings.
  duvodi::CIniFile().SetGlobalLibraryPath(global);
  // The answers are queued in the order the questions come: first where to save the template, then
  // whether to keep the later edit. Each names part of the message it expects.
  nuvtest::Prompter().AnswerMessage(IDYES, "globale ou");  // Yes: the global library
  nuvtest::Prompter().AnswerMessage(IDNO, "Le mod\xC3\xA8le a \xC3\xA9t\xC3\xA9 modifi");
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        wxBitmapComboBox* box = dialog.GetLibraryBox();
        EXPECT_EQ(box->GetCount(), 2u) << "Locale and Globale";
        EXPECT_FALSE(dialog.GetDlgItem(CInternetSettingsDlg::IDC_SAVE)->IsEnabled());
        ASSERT_TRUE(user.Click(CInternetSettingsDlg::IDC_NEW));
        nuvtest::PumpRounds(3);
        EXPECT_EQ(box->GetValue(), "Nouveau");
        EXPECT_TRUE(dialog.GetDlgItem(CInternetSettingsDlg::IDC_SAVE)->IsEnabled());
        box->SetFocus();
        nuvtest::PumpRounds(2);
        // Selects the whole proposed name, so that the typing replaces "Nouveau" and does not add
        // to it.
        user.Key('A', wxMOD_CONTROL);
        user.Type("Maison");
        nuvtest::PumpRounds(3);
        ASSERT_EQ(box->GetValue(), "Maison");
        ASSERT_TRUE(user.Click(CInternetSettingsDlg::IDC_SAVE));
        nuvtest::PumpRounds(3);
        // The entries are now the local heading at 0, the global heading at 1 and the saved
        // template at 2, hence the selection of 2 expected below.
        ASSERT_EQ(box->GetCount(), 3u);
        EXPECT_EQ(box->GetSelection(), 2) << "under the Globale heading";
        // A heading cannot be chosen: the box goes back to the template.
        EXPECT_TRUE(nuvtest::ChooseFromListRefusable(*box, 1));
        // Entry 1 is the global heading, so both the selection and the text must still be those of
        // the template after the attempt.
        EXPECT_EQ(box->GetSelection(), 2);
        EXPECT_EQ(box->GetValue(), "Maison");
        // A page edit, then a new template: the save question.
        ui::CDialog& header = ShowTab(dialog, "Header", 2);
        TypeInto(user, header, 1024, "pied");
        // Asking for a new template while the current one has an unsaved edit raises the second
        // queued question, which is answered No.
        ASSERT_TRUE(user.Click(CInternetSettingsDlg::IDC_NEW));
        nuvtest::PumpRounds(3);
        // The dialog is cancelled, yet the template must still be in the library: Save writes it
        // at once and does not wait for OK.
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      CInternetSettingsDlg::IDD);
  ChooseCommand(*frame, 32983);
  duvodi::CIniFile().SetGlobalLibraryPath("");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "both questions were asked";
  // The library is opened afresh from its file, so the check reads what was stored and not what
  // the dialog held.
  CDBLibrary library(global);
  ASSERT_TRUE(library.Open(true));
  std::vector<CInternetOptions> stored;
  ASSERT_TRUE(library.GetInternetTemplateList(stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Name, "Maison");
  EXPECT_TRUE(stored[0].Footer.empty()) << "the edit after the save was not stored";
}

// A fresh profile: the command says no library is set, asks for one, offers
// to create it, and a template saved there is listed when the dialog
// reopens; a second template of that name is refused. Cancel at the file
// chooser stops the command.
TEST_F(InternetSettingsCommand, AFreshProfileIsAskedForItsLibraryWhichTemplatesThenUse) {
  // Undoes the path given by SetUp, since this test needs the state in which no library is known.
  duvodi::CIniFile().SetLibraryPath("");
  nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez s\xC3\xA9lectionner un fichier");
  // An empty list of files stands for a cancelled chooser. The command must then end without a
  // path being stored and without the settings dialog opening.
  nuvtest::Prompter().AnswerFile({});
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(duvodi::CIniFile().GetLibraryPath(), "");

  const std::string chosen = folder.File("fresh/mine.bib");
  // Only the folder is made, not the library, so choosing the file leads to the question whether
  // to create it.
  std::filesystem::create_directories(folder.File("fresh"));
  // Only queues the handler, which runs later, inside the command. That is why `refused` is
  // captured by value: the parameter no longer exists by then.
  auto saveTemplate = [&](bool refused) {
    nuvtest::Prompter().AnswerDialog(
        [&, refused](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
          wxBitmapComboBox* box = dialog.GetLibraryBox();
          // On the first run the box holds the local heading alone, 1 entry; when the dialog is
          // opened again the saved template brings it to 2.
          EXPECT_EQ(box->GetCount(), refused ? 2u : 1u) << "the local heading, then its template";
          if (!refused) KeepPicture(*dialog.GetSafeHwnd(), "duvodi-internet-settings-theme");
          ASSERT_TRUE(user.Click(CInternetSettingsDlg::IDC_NEW));
          nuvtest::PumpRounds(3);
          box->SetFocus();
          nuvtest::PumpRounds(2);
          user.Key('A', wxMOD_CONTROL);
          user.Type("Maison");
          nuvtest::PumpRounds(3);
          ASSERT_TRUE(user.Click(CInternetSettingsDlg::IDC_SAVE));
          nuvtest::PumpRounds(3);
          ASSERT_TRUE(user.Click(IDCANCEL));
        },
        CInternetSettingsDlg::IDD);
  };
  nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez s\xC3\xA9lectionner un fichier");
  nuvtest::Prompter().AnswerFile({chosen});
  // Third in the chain: the notice, the file chooser, then this offer to create the library, and
  // only then the settings dialog.
  nuvtest::Prompter().AnswerMessage(IDYES, "mine.bib");  // create it
  saveTemplate(false);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(duvodi::CIniFile().GetLibraryPath(), chosen);
  {
    // The inner scope ends this library object before the dialog opens the same file a second
    // time.
    CDBLibrary library(chosen);
    ASSERT_TRUE(library.Open(true)) << library.GetLastError();
    std::vector<CInternetOptions> stored;
    ASSERT_TRUE(library.GetInternetTemplateList(stored)) << library.GetLastError();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "Maison");
  }
  // Reopened: the template is listed; the same name again is refused.
  nuvtest::Prompter().AnswerMessage(IDOK, "existe d\xC3\xA9j\xC3\xA0");
  // The same steps with the same name; this time the Save click meets the queued message that the
  // name already exists.
  saveTemplate(true);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CDBLibrary library(chosen);
  ASSERT_TRUE(library.Open(true));
  std::vector<CInternetOptions> stored;
  ASSERT_TRUE(library.GetInternetTemplateList(stored));
  // Still one template, so the refused save neither added a second one nor removed the first.
  EXPECT_EQ(stored.size(), 1u);
}

// Every tab walked as shown: each label whole, each control of a group inside
// its box (the Buttons page's four blocks named), and the theme as its four
// categories of French captions, colours edited as colours.
TEST_F(InternetSettingsCommand, PagesShowTheirGroupsWholeLabelsAndTheThemeByCategory) {
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        wxNotebook* tabs = dialog.GetTabs();
        for (size_t tab = 0; tab < tabs->GetPageCount(); ++tab) {
          tabs->SetSelection(tab);
          nuvtest::PumpRounds(3);
          for (wxWindow* child : tabs->GetPage(tab)->GetChildren()) {
            auto* label = dynamic_cast<wxStaticText*>(child);
            if (!label || !label->IsShown()) continue;
            // A label whose best width exceeds its actual width would have its text cut off, for
            // example one needing 120 pixels in a space of 100.
            EXPECT_LE(label->GetBestSize().x, label->GetSize().x)
                << "cut on " << tabs->GetPageText(tab) << ": " << label->GetLabel();
          }
        }
        tabs->SetSelection(5);
        KeepPicture(*dialog.GetSafeHwnd(), "duvodi-internet-settings-buttons");
        // The groups: their captions, and what each holds.
        struct SGroupCase {
          const char* page;
          int tab;
          const char* caption;
          std::vector<int> members;
        };
        // Some captions are split in two on purpose. A hexadecimal escape would swallow a
        // following letter such as c, and two question marks followed by a closing bracket could
        // be read as a trigraph.
        const std::vector<SGroupCase> groups = {
            {"Button", 5, "Pr\xC3\xA9" "c\xC3\xA9" "dent", {1019, 1003, 1004}},
            {"Button", 5, "Pause", {1020, 1008, 1009}},
            {"Button", 5, "Suivant", {1005, 1006}},
            {"Button", 5, "Position des boutons", {1002, 1103, 1104, 1075, 1025, 1076}},
            {"Content", 3, "Chemin des ressources (accessible avec ?" "?ResPath ?" "?)", {1305, 1026}},
            {"Error", 6, "D\xC3\xA9placer les contr\xC3\xB4le vers le bas si erreurs", {1103, 1104}},
            {"Error", 6, "Contr\xC3\xB4le d'erreur ", {1301, 1294, 1079, 1078, 1173}},
            {"Javascript", 7, "Code de validation", {1049, 1306, 1046, 1048, 1305, 1026}},
            {"Javascript", 7, "Skin des r\xC3\xA9ponses", {1002}},
            {"PageLayout", 4, "HTML generation", {1002, 1004, 1003, 1043, 1103, 1104, 1105, 1044}},
            {"PageLayout", 4, "Table", {1172, 1297, 1026, 1298, 1299}},
        };
        for (const SGroupCase& g : groups) {
          ui::CDialog& page = ShowTab(dialog, g.page, g.tab);
          wxStaticBox* found = nullptr;
          for (wxWindow* child : page.GetSafeHwnd()->GetChildren())
            if (auto* box = dynamic_cast<wxStaticBox*>(child); box && box->GetLabel() == wxString::FromUTF8(g.caption))
              found = box;
          ASSERT_NE(found, nullptr) << g.caption;
          for (int id : g.members) {
            wxWindow* control = page.GetDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            // GetRect is relative to the parent window, so a box and a control that both sit on
            // the page can be compared directly.
            EXPECT_TRUE(found->GetRect().Contains(control->GetRect())) << g.caption << " lacks " << id;
          }
        }
        // The theme grid.
        auto& theme = static_cast<CWebThemeWnd&>(ShowTab(dialog, "Theme", 0));
        const auto& categories = theme.GetManager()->GetCategories();
        std::vector<std::string> captions;
        for (const auto& c : categories) captions.push_back(c->GetCaption());
        EXPECT_EQ(captions, (std::vector<std::string>{"Typographie", "Bordures", "Paddings", "Couleurs"}));
        int rows = 0;
        for (const auto& c : categories)
          for (const auto& item : c->GetItems()) {
            ++rows;
            const bool colour = dynamic_cast<duvodi::CPropertyItemColor*>(item.get()) != nullptr;
            // Works both ways: a colour property must have a colour item, and a property that is
            // not a colour must not have one.
            EXPECT_EQ(colour, CInternetTheme::IsPropertyColor(item->GetIdentifier())) << item->GetCaption();
          }
        // The rows of the four categories together must add up to the number of theme properties,
        // which catches one that was left out of the grid.
        EXPECT_EQ(rows, CInternetTheme::PropCount);
        EXPECT_EQ(theme.GetManager()->FindPropertyItem(CInternetTheme::FontFamily)->GetCaption(), "Famille de police");
        EXPECT_EQ(theme.GetManager()->FindPropertyItem(CInternetTheme::Error)->GetCaption(), "Couleur pour erreur");
        // A text typed in the grid goes to the theme.
        ClickThemeRow(theme, CInternetTheme::BorderRadius);
        user.Key('A', wxMOD_CONTROL);
        user.Type("9px");
        user.Key(WXK_RETURN);
        nuvtest::PumpRounds(3);
        // Read from the dialog's working copy, because the dialog is cancelled next and the
        // questionnaire itself will not receive the value.
        EXPECT_EQ(dialog.GetWorkingCopy().Theme.GetPropertyString(CInternetTheme::BorderRadius), "9px");

        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      CInternetSettingsDlg::IDD);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The ten tabs walked by their pages' template ids: each page's group boxes
// with their captions hold the controls its table places in them, and each
// enlarge button shows icon 327 whole, beside its field, and opens the
// editor on that field, one-line or multi-line as the table says.
TEST_F(InternetSettingsCommand, EveryPageShowsItsGroupsAndEnlargeButtonsThatOpenTheirEditors) {
  const wxBitmap icon = duvodi::LoadPngBitmap(327);
  ASSERT_TRUE(icon.IsOk());
  // These three are shared by two kinds of handler. The editor's handler counts itself and notes
  // its mode, while the outer walk compares them after each click.
  int editors = 0;
  bool multiLine = false;
  std::vector<int> opened;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        wxNotebook* tabs = dialog.GetTabs();
        ASSERT_EQ(tabs->GetPageCount(), 10u);
        ShowTab(dialog, "Javascript", 7);
        KeepPicture(*dialog.GetSafeHwnd(), "duvodi-internet-settings-javascript");
        // The position in this table is the tab's index, so the order must follow the order of the
        // tabs; the number is the page's template id.
        const std::vector<std::pair<const char*, int>> pages = {
            {"Theme", CWebThemeWnd::IDD}, {"Css", 369},   {"Header", 272},     {"Content", 355}, {"PageLayout", 326},
            {"Button", 274},              {"Error", 275}, {"Javascript", 334}, {"FinalPages", 337}, {"Other", 338}};
        for (std::size_t tab = 0; tab < pages.size(); ++tab) {
          const auto& [key, id] = pages[tab];
          SCOPED_TRACE(key);
          ui::CDialog& page = ShowTab(dialog, key, static_cast<int>(tab));
          EXPECT_EQ(page.TemplateId(), id);
          EXPECT_TRUE(page.GetSafeHwnd()->IsShownOnScreen());
          if (tab == 0) continue;  // the theme's grid: its own test
          const duvodi::websettings::SPageRules& rules = duvodi::websettings::Page(key);
          // Each group box of the table, with what it places inside it.
          for (const duvodi::websettings::SFrame& frame : rules.frames) {
            // A frame that is not marked as a group has no box on the page to look for.
            if (!frame.group) continue;
            wxStaticBox* box = nullptr;
            for (wxWindow* child : page.GetSafeHwnd()->GetChildren())
              if (auto* b = dynamic_cast<wxStaticBox*>(child); b && b->GetLabel() == wxString::FromUTF8(frame.caption))
                box = b;
            ASSERT_NE(box, nullptr) << frame.caption;
            int members = 0;
            for (const duvodi::websettings::SControl& c : rules.controls) {
              const auto& p = c.place;
              // Membership is decided by geometry: the control's place must lie wholly inside the
              // frame's. In a frame from x 10 with width 100, a control at 20 with width 80 ends
              // at 100 and belongs; with width 95 it ends at 115 and is passed over.
              if (p.Empty() || p.x < frame.place.x || p.y < frame.place.y ||
                  p.x + p.cx > frame.place.x + frame.place.cx || p.y + p.cy > frame.place.y + frame.place.cy)
                continue;
              ++members;
              wxWindow* control = page.GetDlgItem(c.id);
              ASSERT_NE(control, nullptr) << c.id;
              EXPECT_TRUE(box->GetRect().Contains(control->GetRect())) << frame.caption << " lacks " << c.id;
              if (wxWindow* b = c.enlarge ? page.GetDlgItem(c.enlarge) : nullptr)
                EXPECT_TRUE(box->GetRect().Contains(b->GetRect())) << frame.caption << " lacks " << c.enlarge;
            }
            // Guards against a group whose checks pass only because no control was found inside
            // it.
            EXPECT_GT(members, 0) << frame.caption;
          }
          // Each enlarge button: the icon whole, inside the page, beside its field.
          const wxRect inside(wxPoint(0, 0), page.GetSafeHwnd()->GetClientSize());
          for (const duvodi::websettings::SControl& c : rules.controls) {
            if (!c.enlarge) continue;
            SCOPED_TRACE(c.enlarge);
            auto* button = dynamic_cast<wxBitmapButton*>(page.GetDlgItem(c.enlarge));
            ASSERT_NE(button, nullptr) << "no icon button";
            EXPECT_EQ(button->GetBitmapLabel().GetSize(), icon.GetSize());
            // A button smaller than its best size would clip the icon, so both dimensions are
            // compared.
            EXPECT_GE(button->GetSize().x, button->GetBestSize().x);
            EXPECT_GE(button->GetSize().y, button->GetBestSize().y);
            EXPECT_TRUE(inside.Contains(button->GetRect()));
            wxWindow* field = page.GetDlgItem(c.id);
            ASSERT_NE(field, nullptr);
            EXPECT_FALSE(field->GetRect().Intersects(button->GetRect()));
            // A disabled button could not be clicked. On the layout page a click on control 1026
            // is what enables it; on other pages the assertion below reports it.
            if (!button->IsEnabled()) {
              // A field its page's rule disables now: the rule's condition met.
              if (std::string(key) == "PageLayout") ASSERT_TRUE(user.Click(*page.GetDlgItem(1026)));
              nuvtest::PumpRounds(3);
            }
            ASSERT_TRUE(button->IsEnabled());
            // Remembered so that each click can be shown to open exactly one editor, and not
            // merely some editor during the walk.
            const int before = editors;
            ASSERT_TRUE(user.Click(*button));
            nuvtest::PumpRounds(3);
            EXPECT_EQ(editors, before + 1) << "no editor";
            EXPECT_EQ(multiLine, c.enlargeMultiLine);
            opened.push_back(c.enlarge);
          }
        }
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      CInternetSettingsDlg::IDD);
  // Every editor the walk opens: which mode it shows, then closed.
  int buttons = 0;
  // Counts the controls of the page tables that have an enlarge button, which is the number of
  // editors the walk must open.
  for (const auto& rules : duvodi::websettings::Pages())
    for (const auto& c : rules.controls) buttons += c.enlarge ? 1 : 0;
  // One answer is queued for each button, since an answer serves a single dialog. They come after
  // the settings dialog's own answer and are used while that one is still open.
  for (int i = 0; i < buttons; ++i)
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          ++editors;
          wxWindow* multi = user.Dialog().GetDlgItem(duvodi::CMaximizedEditDlg::IDC_MULTI);
          // The multi-line field being shown tells which mode the editor opened in; the outer
          // handler compares this with the table after the click.
          multiLine = multi && multi->IsShown();
          ASSERT_TRUE(user.Click(duvodi::CMaximizedEditDlg::IDC_CLOSE));
        },
        duvodi::CMaximizedEditDlg::IDD);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(editors, buttons);
  // The Header page's five, among them 1094 and 1326 beside the one-line tags.
  for (int id : {1094, 1334, 1326, 1327, 1328, 1329, 1330})
    EXPECT_NE(std::find(opened.begin(), opened.end(), id), opened.end()) << id;
  EXPECT_EQ(static_cast<int>(opened.size()), editors);
}

// The Page layout page as the README shows it: its two groups.
TEST_F(InternetSettingsCommand, ThePageLayoutPageShowsItsTwoGroups) {
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        ui::CDialog& page = ShowTab(dialog, "PageLayout", 4);
        KeepPicture(*dialog.GetSafeHwnd(), "duvodi-internet-settings-page-layout");
        std::vector<std::string> groups;
        // Collects the captions of the visible boxes in the order of the page's children, so the
        // comparison below fixes the order as well as the names.
        for (wxWindow* child : page.GetSafeHwnd()->GetChildren())
          if (auto* box = dynamic_cast<wxStaticBox*>(child); box && box->IsShown()) groups.push_back(box->GetLabel().utf8_string());
        EXPECT_EQ(groups, (std::vector<std::string>{"HTML generation", "Table"}));
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      CInternetSettingsDlg::IDD);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The pages as the keyboard meets them: the skins found on disk, a path shown
// again with forward slashes once the field is left, the enlarge window, and
// Enter kept by a field or passed on to OK.
TEST_F(InternetSettingsCommand, PagesFollowTheKeysAndTheDisk) {
  for (const char* skin : {"vert", "bleu", ".cache"})
    std::filesystem::create_directories(folder.File("skins/") + skin);
  // Must be set before the dialog opens; the skins are then looked for in the "skins" folder below
  // this path.
  duvodi::CIniFile().SetScriptPath(folder.Path());
  bool enlarged = false;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        ui::CDialog& script = ShowTab(dialog, "Javascript", 7);
        auto* skins = script.Item<wxComboBox>(1002);
        ASSERT_NE(skins, nullptr);
        // Three folders were made but only two are listed, in alphabetical order: the one whose
        // name starts with a dot is left out.
        ASSERT_EQ(skins->GetCount(), 2u);
        EXPECT_EQ(skins->GetString(0), "bleu");
        EXPECT_EQ(skins->GetString(1), "vert");

        ui::CDialog& content = ShowTab(dialog, "Content", 3);
        TypeInto(user, content, 1305, "c:\\res\\img");
        EXPECT_EQ(content.GetDlgItemText(1305), "c:\\res\\img") << "shown as typed while edited";
        // Leaving the field is what turns the backslashes round, so the text is checked both
        // before and after the Tab key.
        user.Key(WXK_TAB);
        nuvtest::PumpRounds(3);
        EXPECT_EQ(content.GetDlgItemText(1305), "c:/res/img");

        ui::CDialog& header = ShowTab(dialog, "Header", 2);
        // Opens the editor inside the running dialog. Its handler, queued second, types the text
        // and sets `enlarged` before the control comes back here.
        ASSERT_TRUE(user.Click(*header.GetDlgItem(1327)));  // the header's enlarge button
        nuvtest::PumpRounds(3);
        EXPECT_TRUE(enlarged);
        // The text typed in the editor must be back in the page's own field once the editor is
        // closed.
        EXPECT_EQ(header.GetDlgItemText(1023), "<h3>Agrandi</h3>");

        // Enter in a bitmap path is kept by the page; in the script version it is OK.
        ui::CDialog& buttons = ShowTab(dialog, "Button", 5);
        TypeInto(user, buttons, 1003, "prev.png");
        user.Key(WXK_RETURN);
        nuvtest::PumpRounds(3);
        // The Enter key belongs to this field's page, so the dialog must still be open; the same
        // key in the next field has to close it.
        EXPECT_TRUE(dialog.GetSafeHwnd()->IsShown()) << "Enter stayed in the page";
        ShowTab(dialog, "Javascript", 7).GotoDlgCtrl(1224);
        nuvtest::PumpRounds(2);
        user.Key(WXK_RETURN);
        EXPECT_TRUE(user.WaitClosed()) << "Enter in the version is the dialog's OK";
      },
      CInternetSettingsDlg::IDD);
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Dialog().GotoDlgCtrl(duvodi::CMaximizedEditDlg::IDC_MULTI);
        nuvtest::PumpRounds(2);
        user.Type("<h3>Agrandi</h3>");
        nuvtest::PumpRounds(2);
        enlarged = true;
        ASSERT_TRUE(user.Click(duvodi::CMaximizedEditDlg::IDC_CLOSE));
      },
      duvodi::CMaximizedEditDlg::IDD);
  ChooseCommand(*frame, 32983);
  // The TearDown of this class resets the two library paths but not the script path, so the test
  // clears it itself.
  duvodi::CIniFile().SetScriptPath("");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // These three values show that Enter in the version field closed the dialog as OK, since closing
  // it as Cancel would have dropped them.
  EXPECT_EQ(Settings().ResourceLivePath, "c:/res/img");
  EXPECT_EQ(Settings().Header, "<h3>Agrandi</h3>");
  EXPECT_EQ(Settings().PreviousBitmap, "prev.png");
}

namespace {

std::string Utf8(const wxString& text) { return text.utf8_string(); }

// Takes a point in the window's own coordinates. Events are pumped between the move and the click,
// so that the window has seen the pointer arrive before the button goes down.
void ClickAt(wxWindow& window, wxPoint at) {
  wxUIActionSimulator user;
  user.MouseMove(window.ClientToScreen(at));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(10);
}

// Picks choice `index` of the grid's list item on `row` with the mouse.
void PickInGrid(duvodi::CPropertyListCtrl& grid, int row, int index) {
  const wxRect r = grid.GetRowRect(row);
  ClickAt(grid, wxPoint(r.x + 40, r.y + r.height / 2));
  // The first click opens the cell's editor. The cast gives null when the row has no list, which
  // ends this helper with a message.
  auto* combo = dynamic_cast<duvodi::CInPlaceComboBoxImp*>(grid.GetEditor());
  ASSERT_NE(combo, nullptr) << "no list on row " << row;
  const int b = duvodi::DropButtonWidth();
  // Aims at the middle of the drop button at the right edge: with a button 16 wide in a combo 120
  // wide, the click is at x 112.
  ClickAt(*combo, wxPoint(combo->GetClientSize().x - b / 2, combo->GetClientSize().y / 2));
  ASSERT_TRUE(combo->IsDropped());
  duvodi::CInPlaceDropList* list = combo->GetDropList();
  // The third click goes just inside the top of the wanted entry, taken from the list's own item
  // rectangle.
  ClickAt(*list, wxPoint(10, list->GetItemRect(index).y + 3));
}

}  // namespace

// An installed package chosen in "Utiliser": its properties replace the header
// and buttons tabs, a property set back to its default leaves the settings,
// and OK brings the package into the questionnaire in the same undo step.
TEST_F(InternetSettingsCommand, AnInstalledPackageIsChosenEditedAndComesWithItsResource) {
  using Property = CKvxObject::CKvxProperty;
  auto package = std::make_unique<CKvxPage>();
  package->m_name = "Carrousel";
  package->m_fileName = "carrousel.kvp";
  package->m_categories = {{"", ""}, {"Rendu", ""}, {"Questions", ""}};
  package->m_properties = {
      {"Auto",
       "0",
       "D\xC3\xA9"
       "filement",
       Property::kYesNo,
       0,
       true,
       {}},
      {"Vitesse",
       "lent",
       "Vitesse",
       Property::kText,
       1,
       true,
       {{"Lente", "lent"}, {"Rapide", "vite"}}},
      {"Cache", "x", "Cach\xC3\xA9", Property::kText, 1, false, {}},
      {"Cible", "", "Question", Property::kQuestion, 2, true, {}},
  };
  // The package is installed in the application only; the questionnaire receives it as a resource
  // later, when the dialog is accepted.
  ASSERT_EQ(app->AddKvxPage(std::move(package)), 0);
  CQuestionnaire& q = *app->GetEditedQuestionnaire();
  // Kept because the count before the command is also the index at which the new resource will
  // appear.
  const int resources = q.GetResourceCount();
  const CInternetOptions before = Settings();
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        wxNotebook* tabs = dialog.GetTabs();
        ASSERT_EQ(tabs->GetPageCount(), 10u);
        EXPECT_EQ(Utf8(dialog.GetDlgItem(IDCANCEL)->GetLabel()), "Annuler");
        // Compares what GTK draws as well as the label wxWidgets holds, since the two can differ
        // for a button with a standard id.
        EXPECT_EQ(DrawnLabel(*dialog.GetDlgItem(IDCANCEL)), "Annuler") << "not GTK's stock text";
        auto* use = dialog.Item<wxComboBox>(CInternetSettingsDlg::IDC_USE);
        ASSERT_TRUE(use->IsEnabled());
        // Entry 0 is the classic set of pages and entry 1 the installed package.
        ASSERT_EQ(use->GetCount(), 2u);
        ASSERT_EQ(use->GetString(1), "Carrousel");
        // A typed name that no package has: the package tabs, with nothing to list.
        dialog.GotoDlgCtrl(CInternetSettingsDlg::IDC_USE);
        nuvtest::PumpRounds(2);
        user.Key('A', wxMOD_CONTROL);
        user.Type("Inconnu");
        nuvtest::PumpRounds(3);
        EXPECT_EQ(dialog.GetWorkingCopy().MainKvp, "Inconnu");
        // The header and buttons tabs make way for a single package tab, so 10 tabs become 9.
        EXPECT_EQ(tabs->GetPageCount(), 9u);
        EXPECT_EQ(static_cast<duvodi::CWebKvpWnd&>(*dialog.GetPage("Kvp")).GetGrid()->GetRowCount(),
                  0);
        ASSERT_TRUE(nuvtest::ChooseFromList(*use, 1));
        ASSERT_EQ(tabs->GetPageCount(), 9u);
        EXPECT_EQ(Utf8(tabs->GetPageText(2)), "Propri\xC3\xA9t\xC3\xA9s de l\xE2\x80\x99KVP");
        // With one tab fewer before it, the errors page has moved from index 6 to 5.
        EXPECT_EQ(Utf8(tabs->GetPageText(5)), "Erreurs");
        tabs->SetSelection(2);
        nuvtest::PumpRounds(5);
        auto& kvp = static_cast<duvodi::CWebKvpWnd&>(*dialog.GetPage("Kvp"));
        duvodi::CPropertyListCtrl& grid = *kvp.GetGrid();
        // Divers, its yes/no; Rendu, its list (the hidden one left out); Questions, no item.
        ASSERT_EQ(grid.GetRowCount(), 5);
        // The five rows are Divers, Auto, Rendu, Vitesse and Questions, numbered from 0. The
        // unnamed category is shown as Divers, and Questions stays as a heading although its only
        // property has no item.
        EXPECT_EQ(grid.GetPropertyItem(0)->GetCaption(), "Divers");
        EXPECT_EQ(grid.GetPropertyItem(4)->GetCaption(), "Questions");
        // A reference and not a copy, so that the checks below see the settings as each pick
        // changes them.
        auto& working = const_cast<CInternetOptions&>(dialog.GetWorkingCopy());
        PickInGrid(grid, 1, 1);  // Oui
        EXPECT_EQ(working.KvpProperties, (std::map<std::string, std::string>{{"Auto", "1"}}));
        PickInGrid(grid, 3, 1);  // Rapide
        // Non again, by the keys: the default.
        const wxRect yesNo = grid.GetRowRect(1);
        ClickAt(grid, wxPoint(yesNo.x + 40, yesNo.y + yesNo.height / 2));
        // Enter opens the list, Up moves from Oui to Non, and the second Enter accepts the choice.
        user.Key(WXK_RETURN);
        nuvtest::PumpRounds(3);
        user.Key(WXK_UP);
        nuvtest::PumpRounds(3);
        user.Key(WXK_RETURN);
        nuvtest::PumpRounds(3);
        EXPECT_EQ(
            static_cast<duvodi::CPropertyItemList*>(grid.GetPropertyItem(1))->GetSelectedIndex(),
            0);
        // Choosing Non gives the default "0", so the entry for Auto disappears and is not stored
        // as "0"; only Vitesse is left.
        EXPECT_EQ(working.KvpProperties, (std::map<std::string, std::string>{{"Vitesse", "vite"}}));
        KeepPicture(*dialog.GetSafeHwnd(), "duvodi-internet-settings-package");
        // Back to the classic set and again: the grid comes back from the settings.
        ASSERT_TRUE(nuvtest::ChooseFromList(*use, 0));
        EXPECT_EQ(tabs->GetPageCount(), 10u);
        EXPECT_EQ(Utf8(tabs->GetPageText(2)), "En-tete/ Pied-de-page");
        ASSERT_TRUE(nuvtest::ChooseFromList(*use, 1));
        // Choosing the classic set did not drop the stored value: the grid is filled again with
        // "vite", which is choice 1.
        EXPECT_EQ(
            static_cast<duvodi::CPropertyItemList*>(grid.GetPropertyItem(3))->GetSelectedIndex(),
            1);
        ASSERT_TRUE(user.Click(IDOK));
      },
      CInternetSettingsDlg::IDD);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Settings().MainKvp, "Carrousel");
  // Asserted because the next lines read the resource at the old count, which exists only if one
  // was added.
  ASSERT_EQ(q.GetResourceCount(), resources + 1);
  EXPECT_EQ(q.GetResource(resources).GetType(), CMediaResource::kKvp);
  EXPECT_EQ(q.GetResource(resources).GetName(), "Carrousel");
  ChooseCommand(*frame, ui::ID_EDIT_UNDO);
  EXPECT_EQ(Settings(), before) << "one step undoes the settings";
  // Undo marks the resource deleted and leaves it in the list, so its index stays valid here and
  // for the check after Redo.
  EXPECT_TRUE(q.GetResource(resources).IsDeleted()) << "and the package's resource";
  // Nothing is left to undo, so the settings and the resource were a single step.
  EXPECT_FALSE(app->GetDocument().UndoList().CanUndo());
  ChooseCommand(*frame, ui::ID_EDIT_REDO);
  EXPECT_EQ(Settings().MainKvp, "Carrousel");
  EXPECT_FALSE(q.GetResource(resources).IsDeleted());
}

// What the package page's items show of stored values and store back.
TEST(KvpPropertyManager, StoredValuesShowAndDefaultsLeave) {
  using Property = CKvxObject::CKvxProperty;
  // The items are found by the position of their property: 0 is Auto, 1 Image, 2 Vitesse and 3
  // Titre.
  CKvxPage package;
  package.m_categories = {{"Tout", ""}};
  package.m_properties = {
      {"Auto", "0", "Auto", Property::kYesNo, 0, true, {}},
      {"Image", "", "Image", Property::kResource, 0, true, {}},
      {"Vitesse",
       "lent",
       "Vitesse",
       Property::kText1,
       0,
       true,
       {{"Lente", "lent"}, {"Rapide", "vite"}}},
      {"Titre", "Bonjour", "Titre", Property::kText, 0, true, {}},
  };
  // The list for a resource starts with "Aucun", so logo.png is choice 1 and fond.jpg choice 2.
  const std::vector<std::string> media = {"logo.png", "fond.jpg"};  // packages left out
  CInternetOptions o;
  o.SetKvpProperty("Auto", "2");  // only 1 is yes
  o.SetKvpProperty("Image", "fond.jpg");
  o.SetKvpProperty("Vitesse", "vite");
  duvodi::CKvpPropertyManager manager(o, package, media, nullptr);
  manager.SetData(o.KvpProperties);
  auto list = [&](std::int16_t id) {
    return static_cast<duvodi::CPropertyItemList*>(manager.FindPropertyItem(id));
  };
  EXPECT_EQ(list(0)->GetSelectedIndex(), 0);
  EXPECT_EQ(list(1)->GetSelectedIndex(), 2) << "the second listed resource";
  EXPECT_EQ(list(2)->GetSelectedIndex(), 1);
  EXPECT_EQ(manager.FindPropertyItem(3)->GetValueText(), "Bonjour") << "the default";
  // Showing a value must not rewrite it: "2" is displayed as Non but stays in the settings as it
  // was.
  EXPECT_EQ(o.KvpProperties.at("Auto"), "2") << "kept until the item changes";

  // OnItemChanged needs a grid to be passed to it, and the grid needs a parent window.
  wxFrame frame(nullptr, wxID_ANY, "grid");
  duvodi::CPropertyListCtrl grid(&frame);
  struct Change {
    std::int16_t item;
    int index;         // a list's choice, or -1 for the text below
    std::string text;  // an item's text
    std::map<std::string, std::string> stored;
  };
  // The rows build on one another: `stored` is the whole map after that change and those before
  // it. Auto goes to "1" and then leaves on its default, and Titre is stored as "Salut" until it
  // returns to "Bonjour". Moving a row changes the results expected after it.
  const std::vector<Change> changes = {
      {0, 1, "", {{"Auto", "1"}, {"Image", "fond.jpg"}, {"Vitesse", "vite"}}},
      {0, 0, "", {{"Image", "fond.jpg"}, {"Vitesse", "vite"}}},
      {1, 0, "", {{"Vitesse", "vite"}}},  // "Aucun": the empty default
      {1, 1, "", {{"Image", "logo.png"}, {"Vitesse", "vite"}}},
      {2, 0, "", {{"Image", "logo.png"}}},
      {3, -1, "Salut", {{"Image", "logo.png"}, {"Titre", "Salut"}}},
      {3, -1, "Bonjour", {{"Image", "logo.png"}}},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.index) + " " + c.text);
    duvodi::CPropertyItem* item = manager.FindPropertyItem(c.item);
    if (c.index >= 0)
      static_cast<duvodi::CPropertyItemList*>(item)->SetSelectedIndex(c.index);
    else
      item->SetValueText(c.text);
    // Setting the item alone does not reach the settings; this call is what stores the value or
    // removes it when it equals the default.
    manager.OnItemChanged(item, grid, 0);
    EXPECT_EQ(o.KvpProperties, c.stored);
  }
}

namespace {
// An installed package: its file in `folder` and its description, with
// the properties `inner` describes.
std::unique_ptr<CKvxPage> Package(const std::string& folder, const std::string& name,
                                  const std::string& inner = "") {
  const std::string file = name + ".kvp";
  const std::string description = "<KvxPackage Name=\"" + name + "\">" + inner + "</KvxPackage>";
  // The folder and the file name are simply joined, so the caller has to pass a folder that ends
  // with a slash.
  HZIP zip = CreateZipZ(folder + file);
  ZipAdd(zip, "package.xml", description);
  // EXPECT is used in this helper because ASSERT returns without a value and so cannot be used in
  // a function that returns one.
  EXPECT_EQ(CloseZipZ(zip), ZR_OK);
  auto package = std::make_unique<CKvxPage>();
  // The same description is written into the archive and read here, so the object in memory and
  // the installed file agree.
  EXPECT_TRUE(package->ReadDescription(description));
  package->m_fileName = file;
  return package;
}

// Options âº Internet, "Utiliser" set to the entry `use` by the box, then OK.
void UsePackage(duvodi::CMainFrame& frame, int use) {
  // The entry counts from the classic set at 0, so the first installed package is 1 and the second
  // 2.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        auto* box = dialog.Item<wxComboBox>(CInternetSettingsDlg::IDC_USE);
        ASSERT_TRUE(nuvtest::ChooseFromList(*box, use));
        ASSERT_TRUE(user.Click(IDOK));
      },
      CInternetSettingsDlg::IDD);
  ChooseCommand(frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Builds a screen with web options of its own that name the package. The deleted flag lets a test
// show that only live screens keep a package's resource.
std::unique_ptr<CEcran> ScreenWithPackage(CQuestionnaire& q, const char* package, bool deleted) {
  auto screen = std::make_unique<CEcran>(&q);
  CInternetOptions own;
  own.MainKvp = package;
  screen->SetWebOptions(own);
  screen->SetDeleted(deleted);
  return screen;
}
}  // namespace

// Moving from one package to another takes the first one's resource out in
// the same undo step, unless a screen still there renders with it.
TEST_F(InternetSettingsCommand, ThePackageLeftBehindGoesUnlessAScreenUsesIt) {
  const std::string packages = folder.File("controls/");
  std::filesystem::create_directories(packages);
  // Tells the application where the package files written by Package are found.
  duvodi::CIniFile().SetKvxLibraryPath(packages);
  ASSERT_EQ(app->AddKvxPage(Package(packages, "Carrousel")), 0);
  ASSERT_EQ(app->AddKvxPage(Package(packages, "Grille")), 1);
  CQuestionnaire& q = *app->GetEditedQuestionnaire();
  q.AddEcran(ScreenWithPackage(q, "Carrousel", true));
  // The name is in lower case while the package is "Grille"; the resource must still be kept at
  // the end, so the match has to ignore case.
  q.AddEcran(ScreenWithPackage(q, "grille", false));
  // The positions of the next two resources: with 3 already there, Carrousel takes 3 and Grille 4.
  const int a = q.GetResourceCount(), b = a + 1;
  UsePackage(*frame, 1);
  ASSERT_EQ(Settings().MainKvp, "Carrousel");
  ASSERT_EQ(q.GetResourceCount(), a + 1);
  ASSERT_NE(q.GetResource(a).GetKvxObject(), nullptr);
  UsePackage(*frame, 2);
  EXPECT_EQ(Settings().MainKvp, "Grille");
  ASSERT_EQ(q.GetResourceCount(), b + 1);
  EXPECT_FALSE(q.GetResource(b).IsDeleted());
  EXPECT_TRUE(q.GetResource(a).IsDeleted()) << "only a deleted screen uses Carrousel";
  ChooseCommand(*frame, ui::ID_EDIT_UNDO);
  EXPECT_EQ(Settings().MainKvp, "Carrousel") << "one step undoes all three";
  // The step being undone held the new settings, the arrival of Grille and the removal of
  // Carrousel, so the two resources swap their deleted marks.
  EXPECT_FALSE(q.GetResource(a).IsDeleted());
  EXPECT_TRUE(q.GetResource(b).IsDeleted());
  ChooseCommand(*frame, ui::ID_EDIT_REDO);
  EXPECT_EQ(Settings().MainKvp, "Grille");
  EXPECT_TRUE(q.GetResource(a).IsDeleted());
  EXPECT_FALSE(q.GetResource(b).IsDeleted());

  // Back to Carrousel, which comes in again as a new resource; the live
  // screen keeps Grille.
  UsePackage(*frame, 1);
  EXPECT_EQ(Settings().MainKvp, "Carrousel");
  EXPECT_FALSE(q.GetResource(b).IsDeleted()) << "a screen uses Grille";
  // The deleted Carrousel at `a` is not brought back to life; a further resource is added at b +
  // 1, making b + 2 in total.
  ASSERT_EQ(q.GetResourceCount(), b + 2);
  EXPECT_EQ(q.GetResource(b + 1).GetName(), "Carrousel");
  EXPECT_FALSE(q.GetResource(b + 1).IsDeleted());
}

// An installed package's page with the questionnaire using it: the grid
// shows its categories and items, a value picked with the pointer is kept
// in both file forms (Python's sqlite3 finds it in the survey file), and the
// test run's pages, read by Python's HTML parser, carry it beside the
// package's defaults.
TEST_F(InternetSettingsCommand, APackageValueChangedInItsPageIsSavedAndReachesTheTestRun) {
  const std::string packages = folder.File("controls/");
  std::filesystem::create_directories(packages);
  duvodi::CIniFile().SetKvxLibraryPath(packages);
  // Both properties name category 0, which is Rendu here, so no row for unnamed ones appears and
  // the grid has three rows.
  ASSERT_EQ(app->AddKvxPage(Package(packages, "Carrousel",
                                    "<Category Name=\"Rendu\"/>"
                                    "<Property Name=\"Auto\" Default=\"0\" Caption=\"D\xC3\xA9" "filement\" Type=\"3\" Category=\"0\"/>"
                                    "<Property Name=\"Vitesse\" Default=\"lent\" Caption=\"Vitesse\" Type=\"0\" Category=\"0\">"
                                    "<Option Name=\"Lente\" Value=\"lent\"/><Option Name=\"Rapide\" Value=\"vite\"/></Property>")),
            0);
  std::vector<std::string> rows;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CInternetSettingsDlg&>(user.Dialog());
        auto* use = dialog.Item<wxComboBox>(CInternetSettingsDlg::IDC_USE);
        ASSERT_TRUE(nuvtest::ChooseFromList(*use, 1));
        dialog.GetTabs()->SetSelection(2);
        nuvtest::PumpRounds(5);
        duvodi::CPropertyListCtrl& grid = *static_cast<duvodi::CWebKvpWnd&>(*dialog.GetPage("Kvp")).GetGrid();
        // The captions are collected before the row count is asserted, so they are available for
        // the comparison after the command even if that assertion stops the handler.
        for (int row = 0; row < grid.GetRowCount(); ++row) rows.push_back(grid.GetPropertyItem(row)->GetCaption());
        ASSERT_EQ(grid.GetRowCount(), 3);
        // Row 0 is the heading, 1 the yes/no property and 2 the speed list, whose choice 1 stores
        // "vite".
        PickInGrid(grid, 2, 1);  // Rapide
        // Auto was not touched, so only the changed property is stored; its default has to come
        // from the package later on.
        EXPECT_EQ(dialog.GetWorkingCopy().KvpProperties, (std::map<std::string, std::string>{{"Vitesse", "vite"}}));
        KeepPicture(*dialog.GetSafeHwnd(), "duvodi-internet-settings-package-value");
        ASSERT_TRUE(user.Click(IDOK));
      },
      CInternetSettingsDlg::IDD);
  ChooseCommand(*frame, 32983);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rows, (std::vector<std::string>{"Rendu", "D\xC3\xA9" "filement", "Vitesse"}));
  ASSERT_EQ(Settings().MainKvp, "Carrousel");
  const CInternetOptions edited = Settings();
  for (const char* name : {"kvp.qes", "kvp.qex"}) {
    SCOPED_TRACE(name);
    duvodi::CQuestionnaireDocument& document = app->GetDocument();
    ASSERT_TRUE(document.ChangeFilePath(folder.File(name), true));
    ASSERT_TRUE(document.SaveQuestionnaire());
    duvodi::CQuestionnaireDocument reopened;
    ASSERT_TRUE(reopened.OpenQuestionnaire(folder.File(name), true));
    EXPECT_EQ(reopened.GetMainQuestionnaire()->GetInternetOptions().KvpProperties, edited.KvpProperties);
  }
  // The survey file's settings row, as an outside reader finds it.
  const std::string python = nuvtest::PythonWith("sqlite3");
  // Where no Python with sqlite3 is found, this part is left out and the test goes on.
  if (!python.empty()) {
    std::string stored;
    // Prints each column of each row of the settings table on its own line, so the search below
    // does not depend on which column holds the values.
    const std::string command = "'" + python + "' -c 'import sqlite3, sys; print(\"\\n\".join(str(v) for r in " +
                                "sqlite3.connect(sys.argv[1]).execute(\"select * from [NUV InternetSettings]\") for v in r))' '" +
                                folder.File("kvp.qes") + "'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) stored.append(buffer, n);
      pclose(pipe);
    }
    EXPECT_NE(stored.find("Vitesse"), std::string::npos) << stored;
    EXPECT_NE(stored.find("vite"), std::string::npos) << stored;
  }
  if (!webwalk::CanWalk()) GTEST_SKIP() << "no node or web view for the test run";
  const std::string walk = webwalk::WalkTestRun(app.App(), *frame, folder.Path());
  ASSERT_FALSE(walk.empty()) << "the test run did not start";
  std::istringstream lines(walk);
  int pages = 0;
  for (std::string line; std::getline(lines, line);) {
    CDataObject o;
    ASSERT_TRUE(CDataObject::FromJson(line, o)) << line << "\n" << walk;
    // The interview's pages; the final one is the settings' own end text.
    if (o.GetMember("position")->ToJson() == "null") continue;
    const std::string styles = o.GetMember("styles")->ToJson();
    EXPECT_NE(styles.find("--nuv-kvp-Vitesse: vite;"), std::string::npos) << styles;
    // Auto is not among the stored settings, so its 0 shows that the package's default is written
    // to the page beside the chosen value.
    EXPECT_NE(styles.find("--nuv-kvp-Auto: 0;"), std::string::npos) << styles;
    ++pages;
  }
  // Without a minimum count, a walk that reached no interview page would pass with nothing
  // checked.
  EXPECT_GE(pages, 3) << walk;
}
