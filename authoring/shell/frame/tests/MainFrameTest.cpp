/*
 * Exercises the main frame from outside: menus and bars read as widgets, numbered messages sent
 * with ui::SendMessage, idle events, timers fired by hand and lists of dropped files. Tests that
 * need windows build their own CFrameFixture and skip without a display, while the static helpers
 * for paths, file kinds and addresses are called directly. For a modal dialog the answer is queued
 * at the test prompter before the call that opens it, because that call returns after the dialog
 * has closed. Pending() at zero then tells that the queued answer was used.
 */
#include "authoring/shell/frame/MainFrame.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <cstdlib>

#include "FrameTestUtil.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/propertybar/ResourceView.h"
#include "authoring/scripts/DebugDialogs.h"
#include "nuvcmn/MediaResource.h"
#include "platform/files/Files.h"
#include "platform/ui/TestPrompter.h"
#include "authoring/scripts/ScriptView.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "samples/CoffeeSurvey.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/UndoList.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/Timers.h"

using duvodi::CMainFrame;
using duvodi::CResourceView;
using duvodi::SResourcesHost;
namespace ui = platform::ui;

TEST(MainFrame, MenuBarHasTheSevenMenusAndTheirCommands) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  wxMenuBar* bar = f.frame->GetMenuBar();
  const char* titles[] = {"Fichier", "Edition", "Affichage", "Ecrans", "Ressources", "Options", "Aide"};
  // Stops here on another count, since the loop below indexes seven menus.
  ASSERT_EQ(bar->GetMenuCount(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bar->GetMenuLabelText(i), wxString::FromUTF8(titles[i]));
  // Command numbers go through ui::WxId before a wxWidgets lookup; ui::CommandId, used for the
  // toolbar's items, is the way back.
  for (int id : {57600, 57601, 57603, 32841, 57643, 57644, 32837, 32846, 32838, 32869, 32778, 32943, 33120, 33122,
                 32812, 33039, 57664})
    EXPECT_NE(bar->FindItem(ui::WxId(static_cast<unsigned>(id))), nullptr) << id;
  ASSERT_NE(bar->FindItem(ui::WxId(57601)), nullptr);
  // GetItemLabel keeps the mnemonic's ampersand and the accelerator after the tab, unlike
  // GetMenuLabelText above, which strips them. The shortcut is thus checked along with the
  // caption.
  EXPECT_EQ(bar->FindItem(ui::WxId(57601))->GetItemLabel(), "&Ouvrir...\tCtrl+O");
}

TEST(MainFrame, StandardBarHasTheButtonsInOrderWithTheirTooltips) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  // -1 stands for a separator. Separators count as tools, so the 28 entries with their 6
  // separators must match the bar's tool count before the places are compared one by one.
  const int expected[] = {57600, 57601, 57603, -1, 57643, 57644, -1, 32783, 32784, 32787, 32788, 32791, 32792, -1,
                          32947, 32773, 33131, -1, 32804, 32811, 33120, 32809, -1, 32837, 32846, 32838, -1, 57664};
  wxAuiToolBar* bar = f.frame->GetStandardBar();
  ASSERT_EQ(static_cast<size_t>(bar->GetToolCount()), std::size(expected));
  for (size_t i = 0; i < static_cast<size_t>(bar->GetToolCount()); ++i) {
    wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
    if (expected[i] < 0)
      EXPECT_EQ(item->GetKind(), wxITEM_SEPARATOR) << i;
    else
      EXPECT_EQ(ui::CommandId(item->GetId()), static_cast<unsigned>(expected[i])) << i;
  }
  EXPECT_EQ(bar->FindTool(ui::WxId(57600))->GetShortHelp(), "Nouveau");
  EXPECT_EQ(bar->FindTool(ui::WxId(32811))->GetShortHelp(), wxString::FromUTF8("Apercu Web"));
  EXPECT_EQ(bar->FindTool(ui::WxId(33120))->GetShortHelp(), "");
  ASSERT_NE(f.frame->GetFormattingBar(), nullptr);
  for (int id : {305, 4446, 33050, 33051, 33052, 33053, 33054})
    EXPECT_NE(f.frame->GetFormattingBar()->FindTool(ui::WxId(static_cast<unsigned>(id))), nullptr) << id;
}

// The mode and library commands prompt in the status bar with their long
// text; the library management's prompt is empty.
TEST(MainFrame, ModeAndLibraryCommandsPromptWithTheirLongTexts) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  const std::pair<unsigned, const char*> prompts[] = {
      {32837, "Passer en mode définition des questions"}, {32838, "Passer en mode définition des écrans"},
      {32846, "Passer en mode définition des filtres"},   {32842, "Sélectionner le langage courant"},
      {32811, "Tester l'ecran en mode Web"},              {32853, "Ouvrir la bibliothèque"},
      {32947, ""}};
  for (const auto& [id, prompt] : prompts) {
    wxMenuItem* item = f.frame->GetMenuBar()->FindItem(ui::WxId(id));
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->GetHelp().utf8_string(), prompt) << id;
  }
  // The same command has two texts: the menu item's long prompt, checked above, and this short one
  // as the button's tooltip.
  EXPECT_EQ(f.frame->GetStandardBar()->FindTool(ui::WxId(32846))->GetShortHelp(), "Mode filtre");
}

TEST(MainFrame, StatusBarHasSixPanesAndNamesTheQuestionnaire) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  wxStatusBar* bar = f.frame->GetStatusBar();
  ASSERT_EQ(bar->GetFieldsCount(), CMainFrame::kPaneCount);
  // No idle event has been handed to the frame yet, so these are the panes' own strings.
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneLanguage), "Lang");
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneCaps), "CAP");
  // The panes are brought up to date when the frame handles an idle event. The test sends one
  // itself rather than wait for the event loop, and does so again after each change below.
  wxIdleEvent idle;
  f.frame->ProcessWindowEvent(idle);
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneName), "cafe");
  // The language pane names the language being edited, whole.
  CQuestionnaire& q = *f.document->GetMainQuestionnaire();
  // Language 1 comes first, so that going to 0 afterwards is a change too.
  for (int i : {1, 0}) {
    f.document->SetCurrentLanguage(q.GetLanguage(i).GetId());
    f.frame->ProcessWindowEvent(idle);
    const wxString name = wxString::FromUTF8(q.GetLanguage(i).GetName());
    EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneLanguage), name);
    wxRect pane;
    ASSERT_TRUE(bar->GetFieldRect(CMainFrame::kPaneLanguage, pane));
    // The pane has to be at least as wide as the measured name, or a long name would be cut.
    EXPECT_GE(pane.width, bar->GetTextExtent(name).x) << name;
  }
  // NUV_SCREENSHOT_DIR=<folder> keeps the bar naming English (the README's).
  if (const char* folder = std::getenv("NUV_SCREENSHOT_DIR"); folder && *folder) {
    f.document->SetCurrentLanguage(q.GetLanguage(1).GetId());
    f.frame->SetSize(0, 0, 1024, 720);
    f.frame->Show();
    // The picture is copied from the screen, so the frame must have been laid out and painted
    // first. These rounds let idle handling, pending events and paint events run.
    for (int i = 0; i < 50; ++i) {
      f.frame->ProcessWindowEvent(idle);
      wxTheApp->ProcessPendingEvents();
      wxTheApp->Yield(true);
    }
    const wxRect rect(bar->GetScreenPosition(), bar->GetSize());
    wxBitmap shot(rect.width, rect.height, 24);
    {
      // The inner block ends the memory DC before the bitmap is converted: a bitmap should not be
      // read while it is still selected into a DC.
      wxScreenDC screen;
      wxMemoryDC memory(shot);
      memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    // Image handlers are global to the program, so PNG is registered just when nobody has done it
    // yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/duvodi-status-bar-language.png"),
                                   wxBITMAP_TYPE_PNG);
    f.frame->Hide();
  }
  // No questionnaire: the pane's own string.
  f.document->CloseQuestionnaire();
  f.frame->ProcessWindowEvent(idle);
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneLanguage), "Lang");
}

TEST(MainFrame, TheLockKeyPanesFollowTheKeyboard) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  wxStatusBar* bar = f.frame->GetStatusBar();
  std::set<wxKeyCode> on;
  // Replaces the reading of the real keyboard. The lambda holds `on` by reference, so assigning
  // another set changes the answer at the next idle event.
  f.frame->m_lockState = [&](wxKeyCode key) { return on.count(key) > 0; };
  auto idle = [&] {
    wxIdleEvent event;
    f.frame->ProcessWindowEvent(event);
  };
  idle();
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneCaps), "");
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneNum), "");
  on = {WXK_CAPITAL, WXK_SCROLL};
  idle();
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneCaps), "CAP");
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneNum), "");
  EXPECT_EQ(std::string(bar->GetStatusText(CMainFrame::kPaneScroll).utf8_str()), platform::strings::LoadString(59139));
  // Guards the comparison above: if the string table had nothing for 59139, two empty texts would
  // be equal and prove nothing.
  EXPECT_FALSE(bar->GetStatusText(CMainFrame::kPaneScroll).empty());
  // The assignment replaces the whole set, so Caps Lock goes off in the same step as Num Lock
  // comes on.
  on = {WXK_NUMLOCK};
  idle();
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneCaps), "");
  EXPECT_EQ(bar->GetStatusText(CMainFrame::kPaneNum), "NUM");
}

TEST(MainFrame, LeftPaneBarHasThreeTabsAndHides) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  wxAuiNotebook* tabs = f.frame->GetLeftPaneBar();
  ASSERT_EQ(tabs->GetPageCount(), 3u);
  EXPECT_EQ(tabs->GetId(), CMainFrame::kIdLeftPaneBar);
  EXPECT_EQ(tabs->GetPageText(0), "Questions");
  EXPECT_EQ(tabs->GetPageText(1), "Ecrans");
  EXPECT_EQ(tabs->GetPageText(2), "Ressources");
  EXPECT_EQ(f.frame->GetPropertyBar()->GetId(), CMainFrame::kIdPropertyBar);
  EXPECT_TRUE(f.frame->IsPaneBarShown());
  f.frame->ShowPaneBar(false);
  EXPECT_FALSE(f.frame->IsPaneBarShown());
  // The bar has just been hidden; choosing a tab must work all the same.
  f.frame->SetActiveTab(2);
  EXPECT_EQ(f.frame->GetActiveTab(), 2);
}

TEST(MainFrame, UpdateRulesFollowTheQuestionnaireAndTheUndoList) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CMenuUser user;
  // What the opened menus show.
  auto shown = [&](CFrameFixture& fixture, unsigned id) {
    const nuvtest::SShownItem item = user.ShowMenuId(*fixture.frame, ui::WxId(id));
    // An empty path means that the item was not found in the opened menus. Without this check a
    // missing item could pass for a disabled one.
    EXPECT_FALSE(item.path.empty()) << id << " is not shown";
    return item.enabled;
  };
  {
    CFrameFixture closed(false);
    EXPECT_FALSE(shown(closed, ui::ID_FILE_SAVE));
    EXPECT_FALSE(shown(closed, 32841));
    // The menus are read as shown on the display, so the first frame leaves it before the second
    // one opens its own.
    closed.frame->Hide();
  }
  CFrameFixture f;
  EXPECT_TRUE(shown(f, ui::ID_FILE_SAVE));
  // Opening the questionnaire is no edit: a freshly opened document has nothing to undo or redo.
  EXPECT_FALSE(shown(f, ui::ID_EDIT_UNDO));
  EXPECT_FALSE(shown(f, ui::ID_EDIT_REDO));
  // Commands no one handles in the frame alone are disabled.
  EXPECT_FALSE(shown(f, 33090));
}

TEST(MainFrame, ToolbarCommandShowsAndHidesTheStandardBar) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  nuvtest::CMenuUser user;
  const int toolbar = ui::WxId(32869);
  auto barShown = [&] {
    // Showing or hiding the bar goes through a new layout; a few event rounds let it finish before
    // the bar is asked.
    nuvtest::PumpRounds(5);
    return f.frame->GetStandardBar()->IsShownOnScreen();
  };
  EXPECT_TRUE(user.ShowMenuId(*f.frame, toolbar).checked);
  EXPECT_TRUE(barShown());
  ASSERT_TRUE(user.ChooseMenuId(*f.frame, toolbar));
  // Mark and bar are checked after each choice, so a command that changed one without the other
  // would be noticed. The second choice must bring both back.
  EXPECT_FALSE(user.ShowMenuId(*f.frame, toolbar).checked);
  EXPECT_FALSE(barShown());
  ASSERT_TRUE(user.ChooseMenuId(*f.frame, toolbar));
  EXPECT_TRUE(user.ShowMenuId(*f.frame, toolbar).checked);
  EXPECT_TRUE(barShown());
}

TEST(MainFrame, PropertyRefreshRequestsWithinTheDelayMakeOneRefresh) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  for (int i = 0; i < 3; ++i) f.frame->RequestPropertyRefresh();
  EXPECT_TRUE(f.frame->IsTimerRunning(CMainFrame::kTimerProperties));
  EXPECT_EQ(ui::CWindowTimers::Of(f.frame)->Period(CMainFrame::kTimerProperties), 100u);
  // Three requests have started the timer, yet nothing is refreshed until it fires.
  EXPECT_EQ(f.frame->GetPropertyRefreshCount(), 0);
  // Fires the timer by hand, so the test does not wait the 100 ms and does not depend on the
  // machine's speed.
  ui::CWindowTimers::Of(f.frame)->Fire(CMainFrame::kTimerProperties);
  EXPECT_EQ(f.frame->GetPropertyRefreshCount(), 1);
  EXPECT_FALSE(f.frame->IsTimerRunning(CMainFrame::kTimerProperties));
  // The timer stopped itself at its first firing, so firing it again finds nothing to run and the
  // count stays at 1.
  ui::CWindowTimers::Of(f.frame)->Fire(CMainFrame::kTimerProperties);
  EXPECT_EQ(f.frame->GetPropertyRefreshCount(), 1);
}

TEST(MainFrame, ShowPropertiesHandsTheSelectionToTheBar) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  // Two null pointers are enough here: the selection's size is compared, and null entries count
  // like others.
  CObjet* objects[2] = {};
  f.frame->ShowProperties(f.frame->GetLeftPaneBar(), {objects[0], objects[1]});
  EXPECT_EQ(f.frame->GetPropertySource(), f.frame->GetLeftPaneBar());
  EXPECT_EQ(f.frame->GetPropertySelectionSize(), 2u);
  f.frame->ShowProperties(nullptr, {});
  EXPECT_EQ(f.frame->GetPropertySelectionSize(), 0u);
}

TEST(MainFrame, EngineMessagesAreShownOnlyWhileTheirReportFlagIsOn) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  std::vector<std::pair<int, std::string>> shown;
  // Takes the place of the error dialog. The flag comes by reference, so clearing it here turns
  // off the whole class of messages, as unticking the box would.
  f.frame->m_showRunTimeError = [&](int kind, const std::string& text, bool& flag) {
    shown.emplace_back(kind, text);
    flag = false;  // the user unticks "Indiquer les erreurs suivantes"
  };
  const std::string fr = "fr";
  ui::SendMessage(f.frame, 1111, 0, ui::ToLParam(&fr));
  ui::SendMessage(f.frame, 1111, 1, ui::ToLParam(&fr));  // the same class is off now
  ASSERT_EQ(shown.size(), 1u);
  // Message 1111 has two texts chosen by its first parameter: 0 gives this one, 1 the unknown
  // scenario seen in the next test. The hook gets the finished text, with the name already in its
  // quotes.
  EXPECT_EQ(shown[0], std::make_pair(3, std::string("Abréviation de langage non reconnue 'fr'")));
  EXPECT_FALSE(f.frame->m_reportScriptMessages);
  // Each class has its own flag: silencing the script messages leaves the run time ones on, and
  // the ODBC error below is still reported.
  EXPECT_TRUE(f.frame->m_reportRunTimeMessages);
  const std::string query = "SELECT 1", error = "no table";
  // The error travels in the first parameter and the query in the second, though the text names
  // the query first.
  ui::SendMessage(f.frame, 1122, ui::ToWParam(&error), ui::ToLParam(&query));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].second, "Erreur ODBC pendant importation\nRequete: 'SELECT 1'\nErreur: 'no table'");
  // A record arriving while its class is off is still freed by the frame.
  ui::SendMessage(f.frame, 1121, 0, ui::ToLParam(new IMasqueDebugWindow::SScriptError{"x = 1", 101, 1, 1}));
  EXPECT_EQ(shown.size(), 2u);
  ui::SendMessage(f.frame, 1118);
  // Message 1118 turns the three flags on again, the two cleared by the hook among them.
  EXPECT_TRUE(f.frame->m_reportScriptMessages && f.frame->m_reportOdbcErrors && f.frame->m_reportRunTimeMessages);
  ui::SendMessage(f.frame, 1114, 0, ui::ToLParam(&fr));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].second, "Récursion infinie dans 'fr'");
}

TEST(MainFrame, WithoutAHookTheErrorIsTheRunTimeErrorDialog) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  // A ready text; the user unticks "Indiquer les erreurs suivantes" and presses OK.
  std::string shown;
  // Queued before the message is sent: SendMessage below does not return until the dialog, number
  // 333, has been closed by this callback.
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    shown = user.Dialog().GetDlgItemText(1296);
    EXPECT_TRUE(user.Click(1043));
    EXPECT_TRUE(user.Click(IDOK));
    user.WaitClosed();
  }, 333);
  const std::string b = "B";
  ui::SendMessage(f.frame, 1111, 1, ui::ToLParam(&b));
  EXPECT_EQ(shown, "Scénario inconnu 'B'");
  EXPECT_FALSE(f.frame->m_reportScriptMessages);
  ui::SendMessage(f.frame, 1111, 1, ui::ToLParam(&b));  // silenced: nothing shows
  // The queued answer was used by the first message. The second found the flag cleared by the
  // unticked box.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // A script error: the script in the view, exactly the faulty part selected
  // (the record counts CR LF as two characters, the view as one).
  ui::SendMessage(f.frame, 1118);
  std::string selected, message;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    auto& dialog = static_cast<duvodi::scripts::CMasqueRuntimeErrorDlg&>(window);
    selected = dialog.View()->GetSelectedText().utf8_string();
    message = dialog.GetDlgItemText(1296);
    dialog.End(IDCANCEL);  // Escape keeps the flag
  }, 333);
  // The third value is the fault's place counted from 1, the fourth its length. "Dim a = 1" has 9
  // characters, CR LF makes 11, and the last parenthesis is the twelfth of the second line: 11 +
  // 12 = 23. In the view, where the line break is one character, it is the 22nd, so an uncorrected
  // place would miss it.
  ui::SendMessage(f.frame, 1121, 0,
                  ui::ToLParam(new IMasqueDebugWindow::SScriptError{"Dim a = 1\r\nx = (a + 1))", 102, 23, 1}));
  EXPECT_EQ(selected, ")");
  EXPECT_EQ(message, "Parenthèse inattendue");
  EXPECT_TRUE(f.frame->m_reportScriptMessages);
}

TEST(MainFrame, ARoutingScriptToDebugOpensTheDebuggerOnItsScriptCompiled) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  auto survey = nuvsample::MakeCoffeeSurvey();
  const int age = survey->FindQuestionByShortcut("AGE");
  ASSERT_GE(age, 0);
  auto made = std::make_unique<CFiltre>();
  made->SetCodeQuestionDepart(survey->GetQuestion(age).GetCodeQuestion());
  std::string stored = "??AGE?? > 18";
  ASSERT_TRUE(
      CMasqueLanguage(survey.get(), made->GetCodeQuestionDepart()).TranslateScript(stored, 1));
  made->SetCondition(stored);
  // Asks for the debugger on this condition. Without the flag the call below would open nothing,
  // as its second use shows.
  made->m_debugCondition = true;
  survey->AddFiltre(std::move(made));
  // The filter now belongs to the survey and `made` is empty, so from here it is reached by its
  // index, the last one.
  const int r = survey->GetNbreFiltre() - 1;
  CMasqueSaisie interview(survey.get());
  std::string shown;
  int tokens = 0;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& debugger = static_cast<duvodi::scripts::CMasqueDebugDlg&>(user.Dialog());
        // Compiled by itself once shown.
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return debugger.GetDlgItem(1094)->IsEnabled(); }));
        // Read after the wait for button 1094, which is enabled once compiling is over; earlier
        // the count could still be 0.
        tokens = debugger.TokenCount();
        shown = debugger.View()->GetScriptText();
        EXPECT_TRUE(debugger.GetDlgItem(1043)->IsShown());
        // "Continuer à debugger ce filtre" unticked: the engine stops asking.
        EXPECT_TRUE(user.Click(1043));
        EXPECT_TRUE(user.Click(IDCANCEL));
        user.WaitClosed();
      },
      325);
  f.frame->PostRoutingScriptDebug(interview, r, stored);
  EXPECT_EQ(shown, "??AGE?? > 18");
  EXPECT_GT(tokens, 0);
  // The dialog was left with IDCANCEL, yet the unticked box counts: the flag is cleared in the
  // survey's own filter.
  EXPECT_FALSE(survey->GetFiltre(r).m_debugCondition);
  // A script of the routing whose flag is off asks nothing.
  f.frame->PostRoutingScriptDebug(interview, r, stored);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // A page's in-line script opens in the in-line mode, its output shown.
  bool inLine = false, outputShown = false;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& debugger = static_cast<duvodi::scripts::CMasqueDebugDlg&>(user.Dialog());
    shown = debugger.View()->GetScriptText();
    inLine = debugger.Item<wxCheckBox>(1044)->GetValue();
    outputShown = debugger.GetDlgItem(1103)->IsShown();
    // The box to go on debugging a filter belongs to the routing mode, where it was shown above;
    // an in-line script has no filter flag to clear.
    EXPECT_FALSE(debugger.GetDlgItem(1043)->IsShown());
    EXPECT_TRUE(user.Click(IDCANCEL));
    user.WaitClosed();
  }, 325);
  // The record carries the page's text with its <%= %> marks. They must come through unchanged,
  // unlike the routing script, which is translated for display.
  f.frame->PostInLineScriptDebug({"<b><%= ??AGE?? %></b>", &interview, 0, 0});
  EXPECT_EQ(shown, "<b><%= ??AGE?? %></b>");
  EXPECT_TRUE(inLine);
  EXPECT_TRUE(outputShown);
}

TEST(MainFrame, ScriptFolderIsTheQuestionnairesFolderWithForwardSlashes) {
  struct Case {
    std::string text, path, expected;
  } cases[] = {{"", "C:\\Data\\Study\\A.qes", "C:/Data/Study/"},
               {"", "/data/study/a.qes", "/data/study/"},
               {"kept", "/data/study/a.qes", "kept"},
               {"", "", ""}};
  for (Case& c : cases) {
    // The text is both input and result, hence the loop over non-const cases. From
    // C:\Data\Study\A.qes the part after the last separator goes and the backslashes turn, which
    // gives C:/Data/Study/. A text already filled is kept, and an empty path leaves it empty.
    CMainFrame::ScriptFolderForPath(c.text, c.path);
    EXPECT_EQ(c.text, c.expected) << c.path;
  }
}

TEST(MainFrame, Message1124FillsAnEmptyTextFromTheOpenQuestionnaire) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  std::string text;
  // The message carries the address of the caller's string, and the frame writes into it before
  // SendMessage returns. The expected folder is the one where the fixture saved its sample.
  ui::SendMessage(f.frame, 1124, ui::ToWParam(&text));
  EXPECT_EQ(text, f.folder->Path());
}

TEST(MainFrame, Message1128StartsAShortTimerThatStopsItself) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  ui::SendMessage(f.frame, 1128);
  EXPECT_TRUE(f.frame->IsTimerRunning(CMainFrame::kTimerShort));
  EXPECT_EQ(ui::CWindowTimers::Of(f.frame)->Period(CMainFrame::kTimerShort), 500u);
  // Fired by hand instead of waiting the 500 ms. The handler stops the timer, so each message 1128
  // gives one firing.
  ui::CWindowTimers::Of(f.frame)->Fire(CMainFrame::kTimerShort);
  EXPECT_FALSE(f.frame->IsTimerRunning(CMainFrame::kTimerShort));
}

TEST(MainFrame, DroppedFilesAreSortedByExtension) {
  struct Case {
    const char* path;
    int kind;
  } cases[] = {{"/x/a.qes", CMainFrame::kDropQuestionnaire}, {"/x/a.qex", CMainFrame::kDropQuestionnaire},
               {"/x/a.vad", CMainFrame::kDropQuestionnaire}, {"/x/A.QES", CMainFrame::kDropOther},
               {"/x/Logo.PNG", 0},  {"/x/a.jpg", 0}, {"/x/a.mp3", 1}, {"/x/a.WMV", 2}, {"/x/a.swf", 3},
               {"/x/a.css", 4}, {"/x/a.js", 4}, {"/x/a.kvc", 5}, {"/x/a.kvp", 6}, {"/x/a.ksx", 7},
               {"/x/readme", CMainFrame::kDropOther}, {"/x/a.txt", CMainFrame::kDropOther}};
  // Letter case matters for questionnaires and not for media: A.QES is kDropOther while Logo.PNG
  // is 0 and a.WMV is 2. A name without an extension is kDropOther as well.
  for (const Case& c : cases) EXPECT_EQ(CMainFrame::DroppedFileKind(c.path), c.kind) << c.path;
  EXPECT_EQ(CMainFrame::DroppedResourceName("/x/Logo.PNG"), "Logo");
  // A resource name is cut at 50 characters: 60 letters in the file name leave the first 50.
  // Folder and extension are taken off, and case is kept.
  EXPECT_EQ(CMainFrame::DroppedResourceName("/x/" + std::string(60, 'n') + ".png"), std::string(50, 'n'));
}

TEST(MainFrame, ADroppedQuestionnaireOpensAndTheFilesAfterItAreIgnored) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f(false);
  // The picture and CAFE.QEX come first and must not stop the search: no questionnaire is open to
  // take the picture, and the capital extension is not a questionnaire's. The sample is the first
  // match; other.qex after it was not even created, so an attempt to open it would not go
  // unnoticed.
  f.frame->DropFiles({f.folder->File("Logo.PNG"), f.folder->File("CAFE.QEX"), f.samplePath, f.folder->File("other.qex")});
  EXPECT_TRUE(f.document->IsOpen());
  EXPECT_EQ(f.document->GetFilePath(), f.samplePath);
}

// Dropped on the frame with a questionnaire open, a picture becomes one of
// its resources, named after the file, as one undo step; a file of no known
// kind is refused with a word.
TEST(MainFrame, ADroppedMediaFileBecomesAResourceAndAnUnknownOneIsRefused) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  // The resources pane as the program puts it in its tab.
  SResourcesHost host;
  // The pane reaches the questionnaire and the undo list through these calls, so both must lead to
  // the fixture's document, where the test counts resources and steps.
  host.questionnaire = [&f] { return f.document->GetMainQuestionnaire(); };
  host.addUndoAction = [&f](std::unique_ptr<duvodi::CScreenAction> record) { f.document->AddUndoAction(std::move(record)); };
  f.frame->SetTabPage(CMainFrame::kTabResources, new CResourceView(f.frame, host));
  ASSERT_NE(dynamic_cast<CResourceView*>(f.frame->GetResourcesPane()), nullptr);
  const std::string picture = f.folder->File("Logo.PNG"), text = f.folder->File("notes.txt");
  // The eight bytes are the PNG signature with no picture behind it; the length is given so that
  // exactly these are written.
  ASSERT_TRUE(platform::files::WriteFileAtomic(picture, std::string("\x89PNG\r\n\x1a\n", 8)));
  ASSERT_TRUE(platform::files::WriteFileAtomic(text, "x"));
  CQuestionnaire& q = *f.document->GetMainQuestionnaire();
  const int before = q.GetResourceCount();
  const int steps = f.document->UndoList().GetSize();
  // Waits for the refusal of notes.txt, which is dropped together with the picture. The picture
  // must be taken without any message.
  nuvtest::Prompter().AnswerMessage(IDOK, "notes.txt");
  f.frame->DropFiles({picture, text});
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(q.GetResourceCount(), before + 1);
  // Resources are appended, so the count from before the drop is the index of the new one.
  EXPECT_EQ(q.GetResource(before).GetName(), "Logo");
  EXPECT_EQ(q.GetResource(before).m_type, 0);
  // Two files were dropped but one was taken: the refused one must leave no undo step.
  EXPECT_EQ(f.document->UndoList().GetSize(), steps + 1);
}

TEST(MainFrame, LocalAddressesAreDottedIPv4WithoutLoopback) {
  // The list may be empty on a machine without a network, and the test then passes with nothing to
  // check.
  for (const std::string& address : CMainFrame::ListLocalAddresses()) {
    // rfind with position 0 looks at the start of the text alone, so 0 would mean a 127. prefix;
    // an address with 127 further on is accepted.
    EXPECT_NE(address.rfind("127.", 0), 0u) << address;
    EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << address;
  }
}
