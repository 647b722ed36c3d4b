#include "mailer/editor/LinkAppearenceWindow.h"
#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/MsgWindow.h"
#include "mailer/editor/OptionsWindow.h"
#include "mailer/editor/AboutWindow.h"
#include "mailer/editor/ColorHexaWindow.h"
#include "mailer/editor/FindReplaceWindow.h"
#include "mailer/sending/ParamPop.h"
#include "mailer/sending/Signatures.h"
#include "mailer/sending/TagLibrary.h"
#include <wx/clipbrd.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include "mailer/editor/TableDesignerWindow.h"
#include "mailer/editor/TableLibrary.h"
#include "mailer/editor/TipOfDay.h"
#include "mailer/editor/TipWindow.h"
#include "mailer/editor/PostrelApp.h"
#include "mailer/editor/Preview.h"
#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/Helpers.h"
#include "mailer/sending/MailBody.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/forms/FormToolBar.h"
#include "platform/ui/forms/FormsWx.h"
#include "platform/ui/forms/InputBox.h"
#include "platform/ui/forms/Twips.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/testing/ServerWindow.h"

#include <dlfcn.h>
#include <chrono>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/checkbox.h>
#include <wx/datetime.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/toolbar.h>
#include <wx/choice.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "mailer/editor/tests/UserSteps.h"

#include <fstream>
#include <map>
#include <set>

using namespace postrel;
using namespace postrel::steps;
namespace forms = platform::ui::forms;

namespace {

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_root = platform::files::CreateTempFolder("postrel-gui");
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    platform::profile::CProfileStore::Instance().SetFolder(m_root + "/profile");
    InitPostrel();
    ResetState();
    AnswerServer("smtp.example.org");
    m_main = new CMdiMenu;
    m_main->Show();
  }
  void TearDown() override {
    forms::SetInputBoxHandler({});
    if (m_main) m_main->Destroy();
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
    if (!m_root.empty()) platform::files::RemoveFolder(m_root);
  }
  void AnswerServer(std::string answer) {
    forms::SetInputBoxHandler([this, answer](const forms::InputBoxRequest& r) -> std::optional<std::string> {
      m_asked.push_back(r);
      return answer;
    });
  }
  // Sent as an id, as no user can send a greyed command.
  void SendMenu(const char* name) {
    wxCommandEvent e(wxEVT_MENU, m_main->MenuId(name));
    e.SetEventObject(m_main);
    m_main->ProcessWindowEvent(e);
  }
  // Chosen from the bar with the pointer, as the user does: a greyed or
  // missing item fails the test.
  void Menu(const char* name) {
    const std::string path = nuvtest::MenuPath(*m_main, m_main->MenuId(name));
    ASSERT_FALSE(path.empty()) << name << " is on no menu";
    // Without a window manager every window opens at the corner, over the
    // bar: the main window is brought up first, as a user would click it.
    m_main->Raise();
    nuvtest::PumpUntil([this] { return m_main->IsShownOnScreen(); });
    nuvtest::PumpRounds();
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*m_main, path)) << path;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = m_root + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Text(wxTextCtrl* t) { return std::string(t->GetValue().utf8_str()); }

  std::string m_root;
  CMdiMenu* m_main = nullptr;
  // Under a window manager the tip of the day stays above the main window:
  // a click it is in the way of closes it first, as a user does.
  nuvtest::CAnswerInTheWay m_tipInTheWay{postrel::steps::CloseTipInTheWay};
  std::vector<forms::InputBoxRequest> m_asked;
};

}  // namespace

TEST_F(EditorWindowTest, ACleanProfileStartsWithTheDefaultsWrittenBackAndAConfigDatabase) {
  ASSERT_TRUE(m_main->Load(""));
  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_EQ(m_asked[0].title, "SMTP SERVER");
  EXPECT_EQ(m_asked[0].prompt, LoadResString(244));
  EXPECT_EQ(ReadSetting("Settings", "sSMTP"), "smtp.example.org");
  EXPECT_EQ(ReadSetting("Settings", "nMailInGroup"), "50");
  EXPECT_EQ(ReadSetting("Settings", "nMinInterval"), "05");
  EXPECT_EQ(ReadSetting("Settings", "nHourInterval"), "00");
  EXPECT_EQ(ReadSetting("Settings", "isMsgForPic"), "1");
  EXPECT_EQ(ReadSetting("Settings", "isMsgForFormat"), "1");
  EXPECT_TRUE(platform::files::FileExists(ConfigPath()));
  EXPECT_EQ(g_nLanguage, 0);
  EXPECT_TRUE(m_main->MailWindows().empty());
  EXPECT_EQ(std::string(m_main->MenuItem("mnuNew")->GetItemLabel().utf8_str()), "&New\tCtrl+N");
  EXPECT_EQ(m_main->tbMenu->ButtonToolTip(1), "New");
  EXPECT_EQ(m_main->tbMenu->ButtonToolTip(16), "Send the mailing");
  EXPECT_EQ(m_main->tbHtmlTable->ButtonToolTip(15), LoadResString(403));
}

TEST_F(EditorWindowTest, AnEmptyServerAnswerEndsTheStartWithItsMessage) {
  AnswerServer("  ");
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(269) + "\r\n" + LoadResString(270));
  EXPECT_FALSE(m_main->Load(""));
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  EXPECT_EQ(nuvtest::Prompter().History().back().type & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(ReadSetting("Settings", "sSMTP"), "");
}

TEST_F(EditorWindowTest, TheCallersCommandLineOpensTheDocumentInIntegrationMode) {
  std::string doc = Write("mail one.htm", "<html><body>Bonjour caf\xe9</body></html>\r\n");
  ASSERT_TRUE(m_main->Load("\"" + doc + "\" /f: Nom;Prenom;Email /a: Jean Dupont <jean@example.fr>"));
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  CMailWindow* w = m_main->MailWindows()[0];
  EXPECT_EQ(std::string(w->GetTitle().utf8_str()), "mail one.htm");
  EXPECT_EQ(Text(w->txtMailBody), "<html><body>Bonjour café</body></html>");
  EXPECT_TRUE(g_isIntegration);
  EXPECT_EQ(g_arrIntegrationFields, (std::vector<std::string>{"Nom", "Prenom", "Email"}));
  EXPECT_EQ(g_sFromName, "Jean Dupont");
  EXPECT_EQ(g_sFromMail, "jean@example.fr");
  EXPECT_EQ(g_strLastPath, doc);
  EXPECT_EQ(w->lstFields->GetCount(), 3u);
  // the field list stands under its label inside the database pane
  const wxRect pane = w->frDatabase->GetRect(), label = w->lblFieldsSel->GetRect(), fields = w->lstFields->GetRect();
  EXPECT_TRUE(pane.Contains(label));
  EXPECT_TRUE(pane.Contains(fields));
  EXPECT_GT(fields.y, label.GetBottom());
  EXPECT_TRUE(w->lblFieldsSel->IsShown());
  EXPECT_FALSE(w->txtFromName->IsEnabled());
  // a document without a header takes the sender of the settings; the hint follows it
  EXPECT_EQ(Text(w->txtFromName), "Jean Dupont <" + LoadResString(453) + ">");
  wxListItem header;
  header.SetMask(wxLIST_MASK_TEXT);
  w->lstTag->GetColumn(0, header);
  EXPECT_EQ(std::string(header.GetText().utf8_str()), LoadResString(234));
  EXPECT_EQ(w->lstTag->GetItemCount(), 4);
  EXPECT_EQ(m_main->MenuItem("mnuSaveAs"), nullptr);
  EXPECT_EQ(m_main->MenuItem("mnuSendMailing"), nullptr);
  for (int i : {14, 15, 16}) EXPECT_FALSE(m_main->tbMenu->IsButtonVisible(i)) << i;
  EXPECT_TRUE(m_main->tbMenu->IsButtonVisible(13));
  EXPECT_TRUE(w->m_isSave);
  EXPECT_FALSE(w->m_isEdit);
}

TEST_F(EditorWindowTest, ACommandLineSenderThatIsNotOneAddressIsRefusedAndTheSettingsSenderStays) {
  WriteSetting("Header Default", "sFromName", "Agence");
  WriteSetting("Header Default", "sFromMail", "agence@example.fr");
  std::string doc = Write("m.htm", "<html></html>");
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(1001));
  ASSERT_TRUE(m_main->Load(doc + " /f:A /a: Eve <eve@x.fr>\nBcc: all@x.fr"));
  EXPECT_EQ(g_sFromName, "Agence");
  EXPECT_EQ(g_sFromMail, "agence@example.fr");
  EXPECT_TRUE(g_isIntegration);
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
}

TEST_F(EditorWindowTest, QuotedPathsOtherExtensionsAndAnEmptyFirstLine) {
  std::string doc = Write("first.txt", "\r\nSecond line\r\nThird");
  ASSERT_TRUE(m_main->Load("\"" + doc + "\""));
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  CMailWindow* w = m_main->MailWindows()[0];
  EXPECT_FALSE(g_isIntegration);
  EXPECT_FALSE(w->m_isHtml);
  EXPECT_EQ(Text(w->txtMailBody), "\r\nSecond line\r\nThird");
  // other extensions chosen in File > Open are not opened
  for (const char* name : {"x.HTM", "x.doc"}) {
    nuvtest::Prompter().AnswerFile({Write(name, "<html>")});
    Menu("mnuOpen");
    EXPECT_EQ(m_main->MailWindows().size(), 1u) << name;
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(EditorWindowTest, ANewHtmlMailHasItsBodyPreviewNameAndLayouts) {
  WriteSetting("Header Default", "sFromMail", "me@example.fr");
  WriteSetting("Recent Action", "nStyleList", "3");
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  CMailWindow* w = m_main->MailWindows()[0];
  EXPECT_EQ(Text(w->txtMailBody), NewHtmlBody());
  EXPECT_EQ(Text(w->txtFromMail), "me@example.fr");
  wxDateTime now = wxDateTime::Now();
  char name[32];
  std::snprintf(name, sizeof name, "temp~%02d%02d.htm", now.GetMonth() + 1, now.GetDay());
  EXPECT_EQ(std::string(w->GetTitle().utf8_str()), name);
  EXPECT_EQ(w->m_strTempFilePath, ProgramFile("TempHtmFile/") + name);
  EXPECT_TRUE(FileHasData(w->m_strTempFilePath));
  EXPECT_FALSE(w->m_isEdit);
  EXPECT_EQ(w->tbHTML->ButtonToolTip(1), "Bold");
  EXPECT_EQ(w->tbHTML->ButtonToolTip(17), "Insert default sign");
  EXPECT_EQ(w->tbDatabase->ButtonToolTip(5), "Test database source");
  wxMenu* styles = w->tbHTML->ButtonMenu(9);
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(std::string(styles->FindItemByPosition(0)->GetItemLabel().utf8_str()), "Disc");
  EXPECT_EQ(std::string(styles->FindItemByPosition(2)->GetItemLabel().utf8_str()), "Square (Default)");

  // the priority's picture and its tooltip follow the list
  EXPECT_EQ(std::string(w->cmbPriority->GetStringSelection().utf8_str()), "Normal");
  EXPECT_FALSE(w->imgPriority->IsShown());
  for (int index : {0, 2, 1}) {
    ChooseInChoice(w->cmbPriority, index);
    EXPECT_EQ(w->imgPriority->IsShown(), index != 1) << index;
    if (index == 2) {
      EXPECT_EQ(std::string(w->imgPriority->GetToolTipText().utf8_str()), "Priority :\r\nLow");
    }
  }

  // a second new mail on the same day takes the next name
  Menu("mnuNew");
  ASSERT_EQ(m_main->MailWindows().size(), 2u);
  std::snprintf(name, sizeof name, "temp~%02d%02d_1.htm", now.GetMonth() + 1, now.GetDay());
  EXPECT_EQ(std::string(m_main->MailWindows()[1]->GetTitle().utf8_str()), name);

  // plain text through its check box, and back: the first mail brought
  // forward from the Window menu, its box clicked
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, m_main->IndexedMenuId("mnuWindowList", 0)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->chkIsNotHtml->IsShownOnScreen(); }, 3000));
  // the plain-text notice comes first; OK alone keeps it for next time
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(IDOK);
        user.WaitClosed();
      },
      CMsgWindow::IDD);
  ClickRaised(w->chkIsNotHtml);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return !w->m_isHtml; }, 3000));
  EXPECT_TRUE(w->chkIsNotHtml->GetValue());
  // the source moves up under the header; the preview's place is free
  const int headerBottom = w->Layout().frHeader.top + w->Layout().frHeader.height;
  EXPECT_EQ(w->Layout().frViewSource.top, headerBottom + 40);
  EXPECT_FALSE(w->Layout().frViewWeb.visible);
  EXPECT_FALSE(w->txtMailBody->GetPosition().y > (headerBottom + 40 + 240) / 15 + 1);
  EXPECT_EQ(Text(w->txtMailBody), NewHtmlBody());  // the source is not converted
  nuvtest::PumpUntil([] { return false; }, 500);  // not a double click
  ClickRaised(w->chkIsNotHtml);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return w->m_isHtml; }, 3000));
  // the source back under the preview, which stands under the tool row
  const MailLayout& html = w->Layout();
  EXPECT_EQ(html.frViewWeb.top, headerBottom + 40 + html.tbHTML.height + 40);
  EXPECT_EQ(html.frViewSource.top, html.frViewWeb.top + html.frViewWeb.height + 80);
  EXPECT_EQ(w->txtMailBody->GetPosition().y, (html.frViewSource.top + 240) / 15);

  // the layout follows the window's size
  const int before = w->Layout().windowWidth;
  m_main->SetSize(wxSize(800, 600));
  for (int i = 0; i < 20 && w->Layout().windowWidth == before; ++i) wxYield();
  wxSize client = w->GetClientSize();
  EXPECT_EQ(w->Layout().windowWidth, client.x * 15);
  EXPECT_EQ(w->Layout().frDatabase.left + w->Layout().frDatabase.width, client.x * 15 - 200);

  // typing marks the mail changed and refreshes the preview, whose page runs no script
  w->txtMailBody->AppendText("<script>document.title='x'</script>");
  EXPECT_TRUE(w->m_isEdit);
  EXPECT_NE(w->PreviewSource().find("<script>"), std::string::npos);
  std::string file;
  platform::files::ReadFile(w->m_strTempFilePath, file);
  EXPECT_NE(file.find("document.title"), std::string::npos);
  EXPECT_NE(PreviewPage(w->PreviewSource()).find("script-src 'none'"), std::string::npos);
}

TEST_F(EditorWindowTest, ANewPlainTextMailStartsEmpty) {
  WriteSetting("Settings", "isNotHtml", "1");
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  CMailWindow* w = m_main->MailWindows()[0];
  EXPECT_FALSE(w->m_isHtml);
  EXPECT_EQ(Text(w->txtMailBody), "");
  EXPECT_EQ(w->Layout().frViewSource.top, w->Layout().frHeader.height + 40);
  EXPECT_FALSE(FileHasData(w->m_strTempFilePath));
}

// Not only the source: a changed sender, reply address, subject, priority
// or attachment list asks the exit question too; No closes without saving.
TEST_F(EditorWindowTest, AChangedHeaderFieldOrAttachmentAsksTheExitQuestion) {
  ASSERT_TRUE(m_main->Load(""));
  const std::string attachment = m_root + "/tarif.txt";
  ASSERT_TRUE(platform::files::WriteFileAtomic(attachment, "tarif"));
  const std::pair<const char*, std::function<void(CMailWindow&)>> changes[] = {
      {"sender name", [](CMailWindow& w) { TypeInto(w.txtFromName, "Service Etudes"); }},
      {"reply address", [](CMailWindow& w) { TypeInto(w.txtFromMail, "reponse@example.org"); }},
      {"subject", [](CMailWindow& w) { TypeInto(w.txtSubject, "Enquete"); }},
      {"priority", [](CMailWindow& w) { ChooseInChoice(w.cmbPriority, 0); }},
      {"attachment", [&](CMailWindow& w) {
         nuvtest::Prompter().AnswerFile({attachment});
         ClickOn(w.cmdSelAttachment);
       }},
  };
  for (const auto& [what, change] : changes) {
    Menu("mnuNew");
    CMailWindow* w = m_main->MailWindows().back();
    EXPECT_FALSE(w->m_isEdit) << what;
    change(*w);
    EXPECT_TRUE(w->m_isEdit) << what;
    nuvtest::Prompter().AnswerMessage(IDNO, LoadResString(278));
    Menu("mnuClose");
    for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
    EXPECT_TRUE(m_main->MailWindows().empty()) << what;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << what;
  }
}

TEST_F(EditorWindowTest, YesOnClosingWithACancelledSaveKeepsTheWindowAndItsText) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  w->txtMailBody->AppendText("Hello");
  const std::string text = Text(w->txtMailBody);
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(278));
  nuvtest::Prompter().AnswerFile({});  // the save dialog is cancelled
  Menu("mnuClose");
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  EXPECT_EQ(Text(w->txtMailBody), text);
  EXPECT_TRUE(w->m_isEdit);

  // a save that fails keeps it too
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(278));
  nuvtest::Prompter().AnswerFile({m_root + "/no-such-folder/mail.htm"});
  nuvtest::Prompter().AnswerMessage(IDOK);
  Menu("mnuClose");
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  ASSERT_EQ(m_main->MailWindows().size(), 1u);

  // Yes with a save that works closes it and writes the mail
  const std::string path = m_root + "/saved.htm";
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(278));
  nuvtest::Prompter().AnswerFile({path});
  Menu("mnuClose");
  for (int i = 0; i < 5 && !m_main->MailWindows().empty(); ++i) wxTheApp->ProcessIdle();
  EXPECT_TRUE(m_main->MailWindows().empty());
  std::string saved;
  ASSERT_TRUE(platform::files::ReadFile(path, saved));
  EXPECT_NE(saved.find("Hello"), std::string::npos);
}

TEST_F(EditorWindowTest, YesOnAnArmedScheduleHidesOnlyTheScheduleNotice) {
  ASSERT_TRUE(m_main->Load(""));
  // The connection is watched without ticks: panel 3 keeps what is put there.
  g_nMiliSecCheckConnect = 0;
  m_main->StartConnectionWatch();
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  w->m_isSendAutomatic = true;
  m_main->SetScheduleNotice("armed");
  m_main->SetStatusText("Connected", 3);
  nuvtest::Prompter().AnswerMessage(IDNO, LoadResString(276));
  Menu("mnuClose");
  EXPECT_EQ(m_main->MailWindows().size(), 1u);
  EXPECT_EQ(m_main->StatusPanel(2), "armed");
  g_isScheduledMailing = true;
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(276));
  Menu("mnuClose");
  for (int i = 0; i < 5 && !m_main->MailWindows().empty(); ++i) wxTheApp->ProcessIdle();
  EXPECT_TRUE(m_main->MailWindows().empty());
  EXPECT_EQ(m_main->StatusPanel(2), "");
  EXPECT_EQ(m_main->StatusPanel(3), "Connected");
  EXPECT_FALSE(g_isScheduledMailing);
}

TEST_F(EditorWindowTest, ThePreviewRunsNoScriptOfTheMail) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no web view";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "preview");
  wxWebView* view = wxWebView::New(frame, wxID_ANY);
  frame->Show();
  int loaded = 0;
  view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { ++loaded; });
  const std::string mail =
      "<html><head><title>mail</title></head><body onload=\"document.title='onload'\">"
      "<script>document.title='ran'</script><img src=x onerror=\"document.title='err'\"></body></html>";
  auto show = [&](const std::string& page) {
    loaded = 0;
    view->SetPage(wxString::FromUTF8(page), "file:///tmp/");
    // The first page starts the engine's own process, slow on a loaded machine.
    bool done = nuvtest::PumpUntil([&] { return loaded > 0; }, 60000);
    nuvtest::PumpRounds(20);
    return done;
  };
  // Without the policy the page's script runs: the check can see it.
  ASSERT_TRUE(show(mail)) << "the page never loaded";
  if (view->GetCurrentTitle() == "mail") {
    frame->Destroy();
    GTEST_SKIP() << "the web view runs no script on this display";
  }
  // The second page has titles of its own, so a late event of the first one
  // cannot pass for it.
  std::string guarded = mail;
  for (const char* word : {"mail", "onload", "ran", "err"}) {
    const std::string from = std::string("'") + word + "'", to = std::string("'") + word + "2'";
    for (size_t at = guarded.find(from); at != std::string::npos; at = guarded.find(from, at + to.size()))
      guarded.replace(at, from.size(), to);
  }
  guarded.replace(guarded.find("<title>mail</title>"), 19, "<title>safe</title>");
  loaded = 0;
  view->SetPage(wxString::FromUTF8(PreviewPage(guarded)), "file:///tmp/");
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    const std::string title(view->GetCurrentTitle().utf8_str());
    return loaded > 0 && (title == "safe" || title.back() == '2');
  }, 60000));
  nuvtest::PumpRounds(20);
  EXPECT_EQ(std::string(view->GetCurrentTitle().utf8_str()), "safe");
  frame->Destroy();
}

TEST_F(EditorWindowTest, DroppedFilesOpenAndClosingTheMainWindowAsksEachMailFirst) {
  ASSERT_TRUE(m_main->Load(""));
  m_main->DropFiles({Write("a.htm", "<html>a</html>"), Write("b.pdf", "%PDF"), Write("c.txt", "c")});
  ASSERT_EQ(m_main->MailWindows().size(), 2u);
  CMailWindow* w = m_main->MailWindows()[1];
  EXPECT_TRUE(w->txtMailBody->HasFlag(wxTE_PROCESS_TAB));  // Tab types a tab into the source
  w->txtMailBody->AppendText(" changed");
  nuvtest::Prompter().AnswerMessage(IDCANCEL, LoadResString(278));
  m_main->Close();
  for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  EXPECT_TRUE(m_main->IsShown());
  EXPECT_EQ(Text(w->txtMailBody), "c changed");
}

namespace {
bool SamePicture(const wxBitmap& a, const wxBitmap& b) {
  if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
  wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
  const size_t bytes = static_cast<size_t>(x.GetWidth()) * x.GetHeight() * 3;
  return std::equal(x.GetData(), x.GetData() + bytes, y.GetData());
}
}  // namespace

TEST_F(EditorWindowTest, TheBoldAndUnderlinePicturesFollowTheLanguageFlag) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* french = m_main->MailWindows()[0];
  ASSERT_EQ(french->imgTbHTML->GetImageCount(), 5);
  // the letters differ, so a wrong picture shows
  EXPECT_FALSE(SamePicture(french->imgTbHTML->GetBitmap(0), french->imgTbHTML->GetBitmap(1)));
  EXPECT_FALSE(SamePicture(french->imgTbHTML->GetBitmap(3), french->imgTbHTML->GetBitmap(4)));
  struct Case {
    CMailWindow* window;
    int bold, underline;
  };
  g_nLanguage = 1;
  Menu("mnuNew");
  g_nLanguage = 0;
  CMailWindow* english = m_main->MailWindows()[1];
  for (const Case& c : {Case{french, 0, 3}, Case{english, 1, 4}}) {
    auto* tool1 = c.window->tbHTML->FindById(c.window->tbHTML->ButtonId(1));
    auto* tool3 = c.window->tbHTML->FindById(c.window->tbHTML->ButtonId(3));
    EXPECT_TRUE(SamePicture(tool1->GetNormalBitmap(), c.window->imgTbHTML->GetBitmap(c.bold))) << c.bold;
    EXPECT_TRUE(SamePicture(tool3->GetNormalBitmap(), c.window->imgTbHTML->GetBitmap(c.underline))) << c.underline;
    EXPECT_TRUE(SamePicture(c.window->tbHTML->ButtonBitmap(2), c.window->imgTbHTML->GetBitmap(2)));
  }
}

TEST_F(EditorWindowTest, ThePopupMenusAreCaptionedAndOffTheMenuBar) {
  ASSERT_TRUE(m_main->Load(""));
  struct Case {
    const char* popup;
    int id;
    const char* label;
  };
  const Case cases[] = {
      {"mnuRightClickLstAttachment", m_main->IndexedMenuId("mnuIsDynamicAttachment", 0), "Dynamic attachment"},
      {"mnuRightClickLstAttachment", m_main->IndexedMenuId("mnuIsDynamicAttachment", 1), "Not a dynamic attachment"},
      {"mnuMergingText", m_main->MenuId("mnuMergeWithFromName"), "To merge with sender name"},
      {"mnuMergingText", m_main->MenuId("mnuMergeWithFrom"), "To merge with sender address"},
      {"mnuMergingText", m_main->MenuId("mnuMergeWithText"), "To merge with &text"},
      {"mnuMergingText", m_main->MenuId("mnuMergeWithSubject"), "To merge with &subject"},
      {"mnuMergingText", m_main->MenuId("mnuMergeWithAttachment"), "To merge with &attachment"},
  };
  for (const Case& c : cases) {
    wxMenu* popup = m_main->PopupMenuOf(c.popup);
    ASSERT_NE(popup, nullptr) << c.popup;
    ASSERT_NE(c.id, wxID_NONE) << c.label;
    wxMenuItem* item = popup->FindItem(c.id);
    ASSERT_NE(item, nullptr) << c.label;
    EXPECT_EQ(std::string(item->GetItemLabel().utf8_str()), c.label);
    EXPECT_EQ(m_main->GetMenuBar()->FindItem(c.id), nullptr) << c.label;
  }
  EXPECT_EQ(m_main->PopupMenuOf("mnuRightClickLstAttachment")->GetMenuItemCount(), 2u);
  EXPECT_EQ(m_main->PopupMenuOf("mnuMergingText")->GetMenuItemCount(), 5u);
  EXPECT_EQ(m_main->PopupMenuOf("mnuNothing"), nullptr);
  EXPECT_EQ(m_main->IndexedMenuId("mnuIsDynamicAttachment", 2), wxID_NONE);
  EXPECT_NE(m_main->MenuItem("mnuMergeWithSubject"), nullptr);
}

TEST_F(EditorWindowTest, ClosingASignatureWindowShowsItsOpenerAgain) {
  ASSERT_TRUE(m_main->Load(""));
  auto* opener = new wxFrame(nullptr, wxID_ANY, "options");
  struct Case {
    bool edited;
    int answer;  // to the save question, when asked
    bool closes;
  };
  for (const Case& c : {Case{false, 0, true}, Case{true, IDCANCEL, false}, Case{true, IDNO, true}}) {
    opener->Hide();
    auto* w = new CMailWindow(m_main);
    w->m_isSign = true;
    w->m_signOpener = opener;
    w->Load();
    w->Show();
    w->Activate();
    // the header and the database give way to the signature's name
    EXPECT_FALSE(w->frHeader->IsShown());
    EXPECT_FALSE(w->frDatabase->IsShown());
    for (wxWindow* control : {static_cast<wxWindow*>(w->txtFromName), static_cast<wxWindow*>(w->chkIsNotHtml),
                              static_cast<wxWindow*>(w->lstAttachment), static_cast<wxWindow*>(w->tbDatabase)})
      EXPECT_FALSE(control->IsShown()) << std::string(control->GetName().utf8_str());
    EXPECT_TRUE(w->txtSignName->IsShown());
    EXPECT_TRUE(w->lblSignName->IsShown());
    const std::string preview = w->m_strTempFilePath;
    if (c.edited) {
      w->txtMailBody->AppendText("<p>Regards</p>");
      nuvtest::Prompter().AnswerMessage(c.answer, LoadResString(278));
    }
    wxWeakRef<wxWindow> alive(w);
    EXPECT_EQ(w->Close(), c.closes);
    for (int i = 0; i < 5 && alive; ++i) wxTheApp->ProcessIdle();
    EXPECT_EQ(bool(alive), !c.closes) << c.edited << " " << c.answer;
    EXPECT_EQ(opener->IsShown(), c.closes);
    if (c.closes) {
      EXPECT_EQ(m_main->StatusPanel(0), "");
      EXPECT_FALSE(platform::files::FileExists(preview));
    } else {
      EXPECT_TRUE(w->IsShown());
      w->m_isEdit = false;
      w->Close();
      for (int i = 0; i < 5 && alive; ++i) wxTheApp->ProcessIdle();
    }
  }
  opener->Destroy();
}

TEST_F(EditorWindowTest, AMailComingForwardShowsItsCaptionAndTheMainToolBar) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  Menu("mnuNew");
  ASSERT_EQ(m_main->MailWindows().size(), 2u);
  CMailWindow* first = m_main->MailWindows()[0];
  CMailWindow* second = m_main->MailWindows()[1];
  for (CMailWindow* w : {first, second, first}) {
    m_main->tbHtmlTable->Show();  // as the table designer leaves it
    m_main->tbMenu->Hide();
    m_main->SetStatusText("", 0);
    w->Activate();
    const std::string title(w->GetTitle().utf8_str());
    nuvtest::PumpUntil([&] { return m_main->StatusPanel(0) == title; }, 2000);
    EXPECT_EQ(m_main->StatusPanel(0), title);
    EXPECT_TRUE(m_main->tbMenu->IsShown());
    EXPECT_FALSE(m_main->tbHtmlTable->IsShown());
  }
}

TEST_F(EditorWindowTest, TabTypesATabInTheSourceAndMovesOnElsewhere) {
  WriteSetting("Settings", "isNotHtml", "1");
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  m_main->Raise();
  m_main->SetSize(wxSize(900, 700));
  // the window is on the display, laid out, before the user reaches for it
  nuvtest::PumpUntil([&] { return w->txtMailBody->IsShownOnScreen() && w->txtMailBody->GetSize().y > 20; }, 3000);
  nuvtest::PumpRounds(20);
  // the mails' area fills the main window, so the mail and its source have room
  EXPECT_EQ(m_main->GetClientWindow()->GetSize(), m_main->GetClientSize());
  EXPECT_GT(w->txtMailBody->GetSize().y, 100);
  wxUIActionSimulator user;
  auto clickInto = [&](wxWindow* control) {
    const wxRect r = control->GetScreenRect();
    user.MouseMove(r.GetPosition() + wxPoint(std::min(20, r.width / 2), r.height / 2));
    nuvtest::PumpRounds(5);
    user.MouseClick();
    bool ok = nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == control; }, 3000);
    if (!ok) {
      wxWindow* f = wxWindow::FindFocus();
      ADD_FAILURE() << "layout " << w->Layout().windowWidth << "x" << w->Layout().windowHeight << " client "
                    << w->GetClientSize().x << "x" << w->GetClientSize().y << " body " << w->Layout().txtMailBody.height
                    << " shown " << w->txtMailBody->IsShown() << " main " << m_main->GetClientSize().x << "x"
                    << m_main->GetClientSize().y << " mdi " << m_main->GetClientWindow()->GetSize().x << "x"
                    << m_main->GetClientWindow()->GetSize().y << " rect " << r.x << "," << r.y << " " << r.width << "x" << r.height << " focus "
                    << (f ? std::string(f->GetName().utf8_str()) : std::string("none"));
    }
    return ok;
  };
  ASSERT_TRUE(clickInto(w->txtMailBody));
  nuvtest::PumpRounds(20);
  user.Char(WXK_TAB);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Text(w->txtMailBody).find('\t') != std::string::npos; }, 3000));
  EXPECT_EQ(wxWindow::FindFocus(), w->txtMailBody);
  EXPECT_TRUE(w->m_isEdit);

  // out of the source, Tab goes to the next control and types nothing
  ASSERT_TRUE(clickInto(w->txtSubject));
  nuvtest::PumpRounds(20);
  user.Char(WXK_TAB);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() != w->txtSubject; }, 3000));
  EXPECT_EQ(Text(w->txtSubject).find('\t'), std::string::npos);
}

TEST_F(EditorWindowTest, ASavedMailReopensWithItsHeaderAttachmentsAndKeptCondition) {
  // A recipients table the condition below selects nothing in.
  const std::string db = m_root + "/clients, 2026.mdb";
  {
    platform::jet::Database d = platform::jet::Database::Create(db);
    platform::jet::TableDef t;
    t.name = "Clients";
    t.AddField("Email", platform::jet::FieldType::Text, 60);
    t.AddField("Ville", platform::jet::FieldType::Text, 30);
    d.CreateTable(t);
    d.Execute("INSERT INTO Clients (Email, Ville) VALUES ('a@x.fr', 'Lyon')");
    d.Close();
  }
  const std::string kept = Write("offer; v2.pdf", "pdf");
  const std::string gone = Write("gone.pdf", "pdf");
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  CMailWindow* w = m_main->MailWindows()[0];
  w->txtFromName->SetValue("Ann | Sales");
  w->txtFromMail->SetValue("ann@example.fr");
  w->txtSubject->SetValue("Offer | today, only");
  w->cmbPriority->SetSelection(2);
  w->chkReceipt->SetValue(true);
  w->AddAttachment(kept, false, false);
  w->AddAttachment(gone, false, false);
  w->AddAttachment("[Contrat]", false, true);
  w->m_strDatabasePath = db;
  w->m_strDatabaseTable = "Clients";
  w->m_strDatabaseFields = "Email";
  w->m_strCryptedCondition = "Ville\xC2\xA7" "10\xC2\xA7" "0\xC2\xA7Paris, France";
  w->txtMailBody->SetValue("<html>Bonjour [Nom]</html>");
  const std::string path = m_root + "/saved.htm";
  nuvtest::Prompter().AnswerFile({path});
  Menu("mnuSave");
  ASSERT_TRUE(platform::files::FileExists(path));
  ::unlink(gone.c_str());

  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(1003));
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(1004));
  nuvtest::Prompter().AnswerFile({path});
  const size_t open = m_main->MailWindows().size();
  Menu("mnuOpen");
  ASSERT_EQ(m_main->MailWindows().size(), open + 1);
  CMailWindow* back = m_main->MailWindows().back();
  EXPECT_EQ(Text(back->txtFromName), "Ann | Sales");
  EXPECT_EQ(Text(back->txtSubject), "Offer | today, only");
  EXPECT_EQ(back->cmbPriority->GetSelection(), 2);
  EXPECT_TRUE(back->chkReceipt->GetValue());
  EXPECT_EQ(Text(back->txtMailBody), "<html>Bonjour [Nom]</html>");
  ASSERT_EQ(back->lstAttachment->GetItemCount(), 2);
  EXPECT_EQ(std::string(back->lstAttachment->GetItemText(0, 1).utf8_str()), kept);
  EXPECT_EQ(std::string(back->lstAttachment->GetItemText(1, 3).utf8_str()), "1");
  EXPECT_EQ(back->m_strDatabasePath, db);
  // No row matches, and the condition is kept, never widened to the table.
  EXPECT_EQ(back->m_strCryptedCondition, w->m_strCryptedCondition);
  EXPECT_EQ(back->m_strCondition, " WHERE  [Ville]='Paris, France'");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // With its source linked the filter and test tools are live (greyed in a
  // new mail); the test, clicked with the pointer, finds no matching row.
  nuvtest::CMenuUser user;
  m_main->Raise();
  for (const nuvtest::SShownItem& tool : user.ReadToolBar(*back->tbDatabase, ""))
    EXPECT_TRUE(tool.enabled) << tool.path;
  const std::size_t asked = nuvtest::Prompter().History().size();
  nuvtest::Prompter().AnswerMessage(IDOK, "");
  EXPECT_TRUE(user.ClickTool(*back->tbDatabase, LoadResString(383)));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
  EXPECT_EQ(nuvtest::Prompter().History().size(), asked + 1);
}

TEST_F(EditorWindowTest, ViewEmailWritesTheMailAsAnEmlFileForTheMailProgram) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  CMailWindow* w = m_main->MailWindows()[0];
  w->txtFromName->SetValue("Ann");
  w->txtFromMail->SetValue("ann@example.fr");
  w->txtSubject->SetValue(wxString::FromUTF8("Caf\xC3\xA9"));
  w->txtMailBody->SetValue("<p>Bonjour</p>");
  std::string opened;
  auto saved = CMailWindow::EmlOpener;
  CMailWindow::EmlOpener = [&](const std::string& p) {
    opened = p;
    return true;
  };
  Menu("mnuShowMail");
  CMailWindow::EmlOpener = saved;
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.substr(opened.size() - 4), ".eml");
  std::string eml;
  ASSERT_TRUE(platform::files::ReadFile(opened, eml));
  EXPECT_NE(eml.find("From: \"Ann\" <ann@example.fr>\r\n"), std::string::npos);
  EXPECT_NE(eml.find("Subject: =?utf-8?B?"), std::string::npos);
  EXPECT_NE(eml.find("Content-Type: text/html;"), std::string::npos);
  EXPECT_NE(eml.find("<p>Bonjour</p>\r\n"), std::string::npos);
  // A sender address with a line break is refused with its reason, nothing opened.
  w->txtFromMail->SetValue("ann@example.fr>\nBcc: x@y.z");
  opened.clear();
  CMailWindow::EmlOpener = [&](const std::string& p) {
    opened = p;
    return true;
  };
  nuvtest::Prompter().AnswerMessage(IDOK);
  Menu("mnuShowMail");
  CMailWindow::EmlOpener = saved;
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // No program for .eml files: the user is told where the file is.
  w->txtFromMail->SetValue("ann@example.fr");
  std::string tried;
  CMailWindow::EmlOpener = [&](const std::string& p) {
    tried = p;
    return false;
  };
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(1023));
  Menu("mnuShowMail");
  CMailWindow::EmlOpener = saved;
  ASSERT_FALSE(tried.empty());
  EXPECT_TRUE(platform::files::FileExists(tried));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  EXPECT_NE(nuvtest::Prompter().History().back().text.find(tried), std::string::npos);
}

namespace {
// The state of a main-window item or tool after the menus and bars asked
// their update handlers, as a user sees them.
// Whether the item of toolkit id `wxId` is among those shown sensitive; an
// item the menus or the bar do not show is out of reach.
bool ShownEnabled(const std::vector<nuvtest::SShownItem>& shown, int wxId) {
  const unsigned id = platform::ui::CommandId(wxId);
  for (const nuvtest::SShownItem& item : shown)
    if (!item.submenu && item.id == id) return item.enabled;
  return false;
}
}  // namespace

TEST_F(EditorWindowTest, EveryMenuItemAndToolActsOnlyWhenItCanWithNoMailAPlainAndAnHtmlMail) {
  ASSERT_TRUE(m_main->Load(""));
  // none, plain text, HTML; a Présentation item is off the bar in plain text
  struct Case {
    const char* name;
    bool none, plain, html;
  };
  const Case menus[] = {
      {"mnuNew", true, true, true},           {"mnuOpen", true, true, true},
      {"mnuClose", false, true, true},        {"mnuSave", false, true, true},
      {"mnuSaveAs", false, true, true},       {"mnuSendTest", false, true, true},
      {"mnuSendMailing", false, true, true},  {"mnuInTask", false, false, false},
      {"mnuEnd", true, true, true},           {"mnuCut", false, true, true},
      {"mnuCopy", false, true, true},         {"mnuPaste", false, true, true},
      {"mnuDelAllTag", false, true, true},    {"mnuFind", false, true, true},
      {"mnuFindNext", false, true, true},   {"mnuReplace", false, true, true},
      {"mnuSelAll", false, true, true},       {"mnuBold", false, false, true},
      {"mnuItalic", false, false, true},      {"mnuUnderlign", false, false, true},
      {"mnuEditLinkStyle", false, false, true}, {"mnuInsertTable", false, false, true},
      {"mnuInsertLink", false, false, true},  {"mnuInsertMailLink", false, false, true},
      {"mnuInsertPicture", false, false, true}, {"mnuPrevious", false, true, true},
      {"mnuRefresh", false, true, true},      {"mnuShowMail", false, true, true},
      {"mnuToolBar", true, true, true},       {"mnuStatusBar", true, true, true},
      {"mnuTagLibrary", true, true, true}, {"mnuDelTempFile", true, true, true},
      {"mnuOption", true, true, true},     {"mnuArrangeWindowHori", false, false, false},
      {"mnuArrangeWindowVerti", false, false, false}, {"mnuArrangeWindow", false, false, false},
      {"mnuViewHelp", true, true, true},      {"mnuTipOfDay", true, true, true},
      {"mnuAbout", true, true, true},
  };
  const Case tools[] = {
      {"cmdNew", true, true, true},      {"cmdOpen", true, true, true},      {"cmdSave", false, true, true},
      {"cmdCut", false, true, true},     {"cmdCopy", false, true, true},     {"cmdPaste", false, true, true},
      {"cmdFind", false, true, true},  {"cmdPrevious", false, true, true}, {"cmdRefresh", false, true, true},
      {"cmdViewEml", false, true, true}, {"cmdSendTest", false, true, true}, {"cmdSend", false, true, true},
  };
  const Case htmlTools[] = {
      {"cmdBold", false, false, true},      {"cmdItalic", false, false, true},   {"cmdUnderlign", false, false, true},
      {"cmdLeft", false, false, true},      {"cmdCenter", false, false, true},   {"cmdRight", false, false, true},
      {"cmdList", false, false, true},      {"cmdSpace", false, false, true},    {"cmdFontColor", false, false, true},
      {"cmdBodyColor", false, false, true},  {"cmdImg", false, false, true},     {"cmdLinkUrl", false, false, true},
      {"cmdInsertSign", false, true, true},
  };
  for (int mode = 0; mode < 3; ++mode) {
    CMailWindow* mail = nullptr;
    if (mode > 0) {
      g_isHtml = mode == 2;
      Menu("mnuNew");
      mail = m_main->MailWindows().back();
      nuvtest::PumpRounds(5);
      ASSERT_EQ(m_main->ActiveMail(), mail);
    }
    auto expected = [mode](const Case& c) { return mode == 0 ? c.none : mode == 1 ? c.plain : c.html; };
    // every menu opened from the bar, the bars read as drawn
    m_main->Raise();
    nuvtest::PumpUntil([this] { return m_main->IsShownOnScreen(); }, 3000);
    nuvtest::CMenuUser user;
    const std::vector<nuvtest::SShownItem> bar = user.ReadMenuBar(*m_main);
    const std::vector<nuvtest::SShownItem> mainTools = user.ReadToolBar(*m_main->tbMenu, "");
    auto toolId = [](forms::CFormToolBar& b, const char* key) { return b.ButtonId(b.IndexOfKey(key)); };
    for (const Case& c : menus)
      EXPECT_EQ(ShownEnabled(bar, m_main->MenuId(c.name)), expected(c)) << c.name << " mode " << mode;
    for (const Case& c : tools)
      EXPECT_EQ(ShownEnabled(mainTools, toolId(*m_main->tbMenu, c.name)), expected(c)) << c.name << " mode " << mode;
    // the formatting bar is shown in HTML mode only
    if (mail) EXPECT_EQ(mail->tbHTML->IsShown(), mode == 2);
    if (mail && mail->tbHTML->IsShown()) {
      const std::vector<nuvtest::SShownItem> htmlShown = user.ReadToolBar(*mail->tbHTML, "");
      for (const Case& c : htmlTools)
        EXPECT_EQ(ShownEnabled(htmlShown, toolId(*mail->tbHTML, c.name)), expected(c)) << c.name << " mode " << mode;
    }
    // a greyed command cannot be chosen, and sent anyway it does nothing
    const size_t before = m_main->MailWindows().size();
    EXPECT_FALSE(nuvtest::CMenuUser().ChooseMenuItem(*m_main, nuvtest::MenuPath(*m_main, m_main->MenuId("mnuArrangeWindow"))));
    SendMenu("mnuArrangeWindow");
    EXPECT_EQ(m_main->MailWindows().size(), before);
    if (mail) mail->m_isEdit = false;
  }
  // the Window menu lists the two mails and brings the first forward
  EXPECT_TRUE(m_main->IsItemShown("mnuWindowList#0"));
  EXPECT_TRUE(m_main->IsItemShown("mnuWindowList#1"));
  EXPECT_FALSE(m_main->IsItemShown("mnuWindowList#2"));
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*m_main, nuvtest::MenuPath(*m_main, m_main->IndexedMenuId("mnuWindowList", 0))));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(m_main->ActiveMail(), m_main->MailWindows()[0]);
  nuvtest::KeepPicture(*m_main, "postrel-mail-window");
}

TEST_F(EditorWindowTest, TheEditAndViewCommandsWorkOnTheFocusedControlOfTheActiveMail) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  nuvtest::PumpRounds(5);
  // Copy with the caret in the subject copies the subject's selection
  w->txtSubject->SetValue("Hello world");
  w->txtSubject->SetFocus();
  w->txtSubject->SetSelection(0, 5);
  nuvtest::PumpRounds(5);
  Menu("mnuCopy");
  w->txtMailBody->SetValue("ab");
  w->txtMailBody->SetFocus();
  w->txtMailBody->SetInsertionPoint(1);
  nuvtest::PumpRounds(5);
  Menu("mnuPaste");
  EXPECT_EQ(Text(w->txtMailBody), "aHellob");
  // Cut takes the selection away; with none, nothing happens
  w->txtMailBody->SetSelection(1, 6);
  Menu("mnuCut");
  EXPECT_EQ(Text(w->txtMailBody), "ab");
  w->txtMailBody->SetInsertionPoint(1);
  Menu("mnuCut");
  EXPECT_EQ(Text(w->txtMailBody), "ab");

  // Select all, then bold from the menu wraps the whole source and keeps it selected
  Menu("mnuSelAll");
  Menu("mnuBold");
  EXPECT_EQ(Text(w->txtMailBody), "<b>ab</b>");
  long from = 0, to = 0;
  w->txtMailBody->GetSelection(&from, &to);
  EXPECT_EQ(w->txtMailBody->GetRange(from, to), "ab");

  // the tool bar's list button opens an item at the caret, then closes it
  w->txtMailBody->SetInsertionPointEnd();
  const int list = w->tbHTML->ButtonId(w->tbHTML->IndexOfKey("cmdList"));
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*w->tbHTML, list));
  w->txtMailBody->AppendText("x");
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*w->tbHTML, list));
  EXPECT_EQ(Text(w->txtMailBody), "<b>ab</b><li type=\"disc\">x</li>");

  // Delete all tags asks first; No keeps the text, Yes takes the tags out
  nuvtest::Prompter().AnswerMessage(IDNO, LoadResString(252));
  Menu("mnuDelAllTag");
  EXPECT_EQ(Text(w->txtMailBody), "<b>ab</b><li type=\"disc\">x</li>");
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(252));
  Menu("mnuDelAllTag");
  EXPECT_EQ(Text(w->txtMailBody), "abx");

  // the tool bar and the status bar go and come back with their ticks
  for (const char* bar : {"mnuToolBar", "mnuStatusBar"}) {
    wxWindow* shown = std::string(bar) == "mnuToolBar" ? static_cast<wxWindow*>(m_main->tbMenu) : m_main->GetStatusBar();
    Menu(bar);
    m_main->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(shown->IsShown()) << bar;
    EXPECT_FALSE(m_main->MenuItem(bar)->IsChecked()) << bar;
    Menu(bar);
    m_main->GetMenuBar()->UpdateMenus();
    EXPECT_TRUE(shown->IsShown()) << bar;
    EXPECT_TRUE(m_main->MenuItem(bar)->IsChecked()) << bar;
  }

  // Help without a help file says so; with one, it is opened
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(407));
  Menu("mnuViewHelp");
  std::string opened;
  m_main->SetHelpOpener([&](const std::string& path) {
    opened = path;
    return true;
  });
  platform::files::WriteFileAtomic(ProgramFile(CMdiMenu::kHelpFile), "<html>help</html>");
  Menu("mnuViewHelp");
  EXPECT_EQ(opened, ProgramFile(CMdiMenu::kHelpFile));
  w->m_isEdit = false;
}

TEST_F(EditorWindowTest, DeleteTemporaryFilesKeepsTodaysPreviewsAndOtherNames) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  const std::string folder = ProgramFile("TempHtmFile");
  const std::string old = folder + "/temp~0000.htm", other = folder + "/notes.htm";
  platform::files::WriteFileAtomic(old, "x");
  platform::files::WriteFileAtomic(other, "x");
  w->RefreshBrowser();
  Menu("mnuDelTempFile");
  EXPECT_TRUE(platform::files::FileExists(w->m_strTempFilePath));
  EXPECT_FALSE(platform::files::FileExists(old));
  EXPECT_TRUE(platform::files::FileExists(other));
}

TEST_F(EditorWindowTest, SaveAsListsTheFileInTheRecentEntriesWhichReopenIt) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  w->txtSubject->SetValue("Offer");
  w->txtMailBody->SetValue("<html><body>Hi</body></html>");
  const std::string a = m_root + "/a.htm", b = m_root + "/b.htm";
  EXPECT_FALSE(m_main->IsItemShown("mnuRecentFile#0"));
  nuvtest::Prompter().AnswerFile({a});
  Menu("mnuSaveAs");
  EXPECT_EQ(w->m_strPathFileOpen, a);
  EXPECT_FALSE(w->m_isEdit);
  ASSERT_TRUE(m_main->IsItemShown("mnuRecentFile#0"));
  EXPECT_EQ(std::string(m_main->GetMenuBar()->FindItem(m_main->IndexedMenuId("mnuRecentFile", 0))->GetItemLabel().utf8_str()), "a.htm");
  // onto a file that holds data, Save As asks first; No writes nothing
  platform::files::WriteFileAtomic(b, "keep");
  nuvtest::Prompter().AnswerFile({b});
  nuvtest::Prompter().AnswerMessage(IDNO, LoadResString(250));
  Menu("mnuSaveAs");
  std::string kept;
  ASSERT_TRUE(platform::files::ReadFile(b, kept));
  EXPECT_EQ(kept, "keep");
  EXPECT_EQ(w->m_strPathFileOpen, a);
  // Save writes the same file again without a dialog
  Menu("mnuSave");
  w->Close(true);
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(m_main->MailWindows().empty());

  const int reopen = m_main->IndexedMenuId("mnuRecentFile", 0);
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, reopen));
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  EXPECT_EQ(Text(m_main->MailWindows()[0]->txtSubject), "Offer");
  EXPECT_NE(Text(m_main->MailWindows()[0]->txtMailBody).find("Hi"), std::string::npos);
  m_main->MailWindows()[0]->Close(true);
  nuvtest::PumpRounds(5);

  // a recent file gone is said and its entry hidden
  ::unlink(a.c_str());
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(251));
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, reopen));
  EXPECT_TRUE(m_main->MailWindows().empty());
  EXPECT_FALSE(m_main->IsItemShown("mnuRecentFile#0"));
}

TEST_F(EditorWindowTest, FieldsAndTagsGoInAtTheCaretAndTheAttachmentButtonAndPopupsWork) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  w->lstFields->Show();
  w->lstFields->Append("Nom");
  w->lstFields->Append("Fichier");
  w->txtMailBody->SetValue("Dear ,");
  w->txtMailBody->SetInsertionPoint(5);
  m_main->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->lstFields->IsShownOnScreen(); }, 3000));
  nuvtest::PumpRounds(10);
  wxUIActionSimulator hand;
  // The middle of a shown row of the field list, found by its own hit test.
  auto fieldRow = [&](int row) {
    const wxSize size = w->lstFields->GetClientSize();
    for (int y = 1; y < size.y; ++y)
      if (w->lstFields->HitTest(wxPoint(size.x / 2, y)) == row) return wxPoint(size.x / 2, y + 3);
    ADD_FAILURE() << "no shown field row " << row;
    return wxPoint(size.x / 2, 3);
  };
  auto doubleClick = [&](wxWindow* on, wxPoint at) {
    hand.MouseMove(on->ClientToScreen(at));
    nuvtest::PumpRounds(5);
    hand.MouseDblClick();
    nuvtest::PumpRounds(10);
  };
  // the click before let age, so that two clicks are not taken for one double
  auto pause = [] { nuvtest::PumpUntil([] { return false; }, 500); };
  // a double click on a field puts its marker at the caret of the source
  doubleClick(w->lstFields, fieldRow(0));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return Text(w->txtMailBody) == "Dear [Nom],"; }, 3000)) << Text(w->txtMailBody);
  // the merge pop-up puts it in the subject at its caret
  w->txtSubject->SetValue("For ");
  w->txtSubject->SetInsertionPointEnd();
  auto popupLabel = [&](const char* popup, int id) {
    wxMenuItem* item = m_main->PopupMenuOf(popup)->FindItem(id);
    return item ? std::string(item->GetItemLabelText().utf8_str()) : std::string("<no item>");
  };
  pause();
  ASSERT_TRUE(nuvtest::PumpUntil([] { return !wxGetMouseState().LeftIsDown(); }, 3000));
  EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*w->lstFields, fieldRow(0),
                                                   popupLabel("mnuMergingText", m_main->MenuId("mnuMergeWithSubject"))));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return Text(w->txtSubject) == "For [Nom]"; }, 3000)) << Text(w->txtSubject);
  // a double click on a tag row puts the tag in place of the selection
  ASSERT_GT(w->lstTag->GetItemCount(), 0);
  const std::string tag(w->lstTag->GetItemText(0, 0).utf8_str());
  w->txtMailBody->SetSelection(0, 4);
  wxRect tagRow;
  ASSERT_TRUE(w->lstTag->GetItemRect(0, tagRow));
  pause();
  doubleClick(w->lstTag, tagRow.GetPosition() + wxPoint(10, tagRow.height / 2));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return Text(w->txtMailBody) == tag + " [Nom],"; }, 3000))
      << Text(w->txtMailBody);

  // the add button asks for a file; a cancel adds nothing
  nuvtest::Prompter().AnswerFile({});
  pause();
  ClickRaised(w->cmdSelAttachment);
  EXPECT_EQ(w->lstAttachment->GetItemCount(), 0);
  const std::string file = Write("offre.pdf", "%PDF");
  nuvtest::Prompter().AnswerFile({file});
  pause();
  ClickRaised(w->cmdSelAttachment);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->lstAttachment->GetItemCount() == 1; }, 3000));
  EXPECT_EQ(w->lstAttachment->GetItemText(0, 0), "offre.pdf");
  EXPECT_EQ(g_strLastPath, file);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // with dynamic attachments on (as the options set them), the row's pop-up
  // offers the kind it is not, and switches it
  g_isUseDynamicAttachment = true;
  const int dynamic = m_main->IndexedMenuId("mnuIsDynamicAttachment", 0);
  const int plain = m_main->IndexedMenuId("mnuIsDynamicAttachment", 1);
  const std::string dynamicLabel = popupLabel("mnuRightClickLstAttachment", dynamic);
  const std::string plainLabel = popupLabel("mnuRightClickLstAttachment", plain);
  wxRect attachmentRow;
  ASSERT_TRUE(w->lstAttachment->GetItemRect(0, attachmentRow));
  const wxPoint onRow = attachmentRow.GetPosition() + wxPoint(10, attachmentRow.height / 2);
  auto kindsShown = [&] {
    std::map<std::string, bool> shown;
    for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadPopup(*w->lstAttachment, onRow))
      shown[item.path] = item.enabled;
    return shown;
  };
  EXPECT_EQ(kindsShown(), (std::map<std::string, bool>{{dynamicLabel, true}, {plainLabel, false}}));
  EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*w->lstAttachment, onRow, dynamicLabel));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return w->lstAttachment->GetItemText(0, 2) == "1"; }, 3000));
  EXPECT_EQ(kindsShown(), (std::map<std::string, bool>{{dynamicLabel, false}, {plainLabel, true}}));
  // a merged field from the field pop-up
  EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(
      *w->lstFields, fieldRow(1), popupLabel("mnuMergingText", m_main->MenuId("mnuMergeWithAttachment"))));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->lstAttachment->GetItemCount() == 2; }, 3000));
  EXPECT_EQ(w->lstAttachment->GetItemText(1, 0), "[Fichier]");
  EXPECT_EQ(w->lstAttachment->GetItemText(1, 3), "1");
  // Delete on a clicked row removes it; on an empty list it does nothing
  m_main->Raise();
  nuvtest::PumpUntil([&] { return w->lstAttachment->IsShownOnScreen(); }, 3000);
  nuvtest::PumpRounds(10);
  wxUIActionSimulator user;
  // the row chosen, the key pressed in the focused list
  auto chooseRow = [&](long row) {
    w->lstAttachment->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                   wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    w->lstAttachment->SetFocus();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == w->lstAttachment; }, 3000));
  };
  for (int left : {1, 0}) {
    chooseRow(0);
    user.Char(WXK_DELETE);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->lstAttachment->GetItemCount() == left; }, 3000));
    EXPECT_EQ(w->nAttachment, left);
    if (left == 1) EXPECT_EQ(w->lstAttachment->GetItemText(0, 0), "[Fichier]");
  }
  w->lstAttachment->SetFocus();
  user.Char(WXK_DELETE);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(w->lstAttachment->GetItemCount(), 0);
  EXPECT_EQ(w->nAttachment, 0);
  w->m_isEdit = false;
}

TEST_F(EditorWindowTest, HeadingsFontsSizesAndEnterInAListPutTheirTagsInTheSource) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  // each list opened with a click and its entry taken with the keys
  auto choose = [](wxChoice* list, int index) { ChooseInChoice(list, index); };
  struct Case {
    wxChoice* list;
    int index;
    const char* inserted;
  };
  w->txtMailBody->SetValue("");
  const Case cases[] = {
      {w->cmbTitle, 1, "<h1>"},
      {w->cmbTitle, 2, "<h1></h1><h2>"},  // nothing selected: the open heading closes first
      {w->cmbTitle, 0, "<h1></h1><h2></h2><h7>"},
      {w->cmbSize, 0, "<h1></h1><h2></h2><h7><font size=\"2\">"},
  };
  for (const Case& c : cases) {
    w->txtMailBody->SetInsertionPointEnd();
    choose(c.list, c.index);
    EXPECT_EQ(Text(w->txtMailBody), c.inserted);
  }
  // a font chosen while one is open wraps a selected word twice
  w->txtMailBody->SetValue("a word");
  w->txtMailBody->SetInsertionPoint(0);
  choose(w->cmbFont, 0);
  w->txtMailBody->SetSelection(21, 25);
  choose(w->cmbFont, 2);
  EXPECT_EQ(Text(w->txtMailBody), "<font face=\"Arial\">a <font face=\"Verdana\"><font face=\"Verdana\">word</font></font>");

  // a list style chosen twice from the menu of the list button's arrow is
  // the default once
  m_main->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->tbHTML->IsShownOnScreen(); }, 3000));
  const int listTool = w->tbHTML->ButtonId(w->tbHTML->IndexOfKey("cmdList"));
  nuvtest::CMenuUser hand;
  auto styleLabels = [&] {
    std::vector<std::string> labels;
    for (const nuvtest::SShownItem& item : hand.ReadDropDown(*w->tbHTML, listTool)) labels.push_back(item.path);
    return labels;
  };
  EXPECT_EQ(styleLabels(), (std::vector<std::string>{"Disc (Default)", "Circle", "Square"}));
  EXPECT_TRUE(hand.ChooseDropDownItem(*w->tbHTML, listTool, "Circle"));
  EXPECT_TRUE(hand.ChooseDropDownItem(*w->tbHTML, listTool, "Circle (Default)"));
  EXPECT_EQ(styleLabels(), (std::vector<std::string>{"Disc", "Circle (Default)", "Square"}));
  EXPECT_EQ(ReadSetting("Recent Action", "nStyleList"), "2");
  // the button itself then starts a circle item, and closes it
  w->txtMailBody->SetValue("");
  EXPECT_TRUE(hand.ClickToolId(*w->tbHTML, listTool));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return Text(w->txtMailBody) == "<li type=\"circle\">"; }, 3000))
      << Text(w->txtMailBody);
  EXPECT_TRUE(hand.ClickToolId(*w->tbHTML, listTool));
  EXPECT_TRUE(hand.ChooseDropDownItem(*w->tbHTML, listTool, "Disc"));

  // Enter in a list ends the item, breaks the line and starts the next one
  w->txtMailBody->SetValue("");
  m_main->Raise();
  nuvtest::PumpUntil([&] { return w->txtMailBody->IsShownOnScreen() && w->txtMailBody->GetSize().y > 20; }, 3000);
  nuvtest::PumpRounds(20);
  wxUIActionSimulator user;
  const wxRect r = w->txtMailBody->GetScreenRect();
  user.MouseMove(r.GetPosition() + wxPoint(20, r.height / 2));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == w->txtMailBody; }, 3000));
  w->txtMailBody->SetInsertionPointEnd();
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*w->tbHTML, listTool));
  ASSERT_EQ(wxWindow::FindFocus(), w->txtMailBody);
  user.Char('a');
  user.Char(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Text(w->txtMailBody).size() > 24; }, 3000));
  nuvtest::PumpRounds(10);
  const std::string body = Text(w->txtMailBody);
  EXPECT_EQ(body.substr(0, body.find('\n')), "<li type=\"disc\">a</li>");
  EXPECT_EQ(body.substr(body.find('\n') + 1), "<li type=\"disc\">");
  w->m_isEdit = false;
}

TEST_F(EditorWindowTest, LinksWrapTheSelectionAndAPictureComesAfterItsNotice) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  // a web link on a selected word proposes http:// and the word
  w->txtMailBody->SetValue("see site");
  w->txtMailBody->SetSelection(4, 8);
  forms::SetInputBoxHandler([this](const forms::InputBoxRequest& r) -> std::optional<std::string> {
    m_asked.push_back(r);
    return std::string("http://example.org");
  });
  Menu("mnuInsertLink");
  ASSERT_FALSE(m_asked.empty());
  EXPECT_EQ(m_asked.back().proposed, "http://site");
  EXPECT_EQ(Text(w->txtMailBody), "see <a href=\"http://example.org\">site</a>");
  // an e-mail link with nothing selected puts the text to type over, selected
  w->txtMailBody->SetValue("");
  forms::SetInputBoxHandler([](const forms::InputBoxRequest&) -> std::optional<std::string> {
    return std::string("ann@example.org");
  });
  Menu("mnuInsertMailLink");
  EXPECT_EQ(Text(w->txtMailBody), "<a href=\"mailto:ann@example.org\">" + LoadResString(373) + "</a>");
  long from = 0, to = 0;
  w->txtMailBody->GetSelection(&from, &to);
  EXPECT_EQ(std::string(w->txtMailBody->GetRange(from, to).utf8_str()), LoadResString(373));
  // a cancelled answer changes nothing
  forms::SetInputBoxHandler([](const forms::InputBoxRequest&) -> std::optional<std::string> { return {}; });
  Menu("mnuInsertLink");
  EXPECT_EQ(Text(w->txtMailBody), "<a href=\"mailto:ann@example.org\">" + LoadResString(373) + "</a>");

  // the picture: the notice, ticked off for good, then the file behind the selection
  w->txtMailBody->SetValue("abc");
  w->txtMailBody->SetSelection(0, 3);
  std::string caption, text;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        caption = window.Title();
        text = user.Dialog().GetDlgItemText(CMsgWindow::IDC_LBLMSG);
        user.Click(CMsgWindow::IDC_CHKISNOTALWAYS);
        user.Click(IDOK);
        user.WaitClosed();
      },
      CMsgWindow::IDD);
  const std::string picture = Write("logo.png", "png");
  nuvtest::Prompter().AnswerFile({picture});
  Menu("mnuInsertPicture");
  EXPECT_EQ(caption, LoadResString(282));
  EXPECT_NE(text.find(LoadResString(281)), std::string::npos);
  EXPECT_EQ(Text(w->txtMailBody), "abc<img src=\"" + picture + "\">");
  EXPECT_FALSE(g_isMsgForPic);
  EXPECT_TRUE(g_isMsgForFormat);
  EXPECT_EQ(ReadSetting("Settings", "isMsgForPic"), "0");
  // no notice now; a cancelled file dialog adds nothing
  nuvtest::Prompter().AnswerFile({});
  Menu("mnuInsertPicture");
  EXPECT_EQ(Text(w->txtMailBody), "abc<img src=\"" + picture + "\">");
  w->m_isEdit = false;
}

TEST_F(EditorWindowTest, TheNoticeIsTurnedOffOnlyByOkWithItsBoxTicked) {
  struct Case {
    bool tick;
    bool ok;
    int flag;
    bool written, pic, format;
  };
  const Case cases[] = {
      {false, true, 0, false, true, true},  // OK alone: it comes again
      {true, false, 0, false, true, true},  // closed otherwise: nothing written
      {true, true, 1, true, true, false},
      {true, true, 0, true, false, true},
      {true, true, 7, true, true, true},  // written, but no flag of this run
  };
  for (const Case& c : cases) {
    g_isMsgForPic = g_isMsgForFormat = true;
    WriteSetting("Settings", "isMsgForTest", "1");
    CMsgWindow notice(m_main, LoadResString(282),
                      LoadResString(279) + "\r\n" + LoadResString(280) + "\r\n\r\n" + LoadResString(281));
    notice.m_strRegistryKeyUpdating = "isMsgForTest";
    notice.m_VariableBoolean = c.flag;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          if (c.flag == 7) nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "postrel-notice");
          if (c.tick) user.Click(CMsgWindow::IDC_CHKISNOTALWAYS);
          if (c.ok)
            user.Click(IDOK);
          else
            user.Key(WXK_ESCAPE);
          user.WaitClosed();
        },
        CMsgWindow::IDD);
    notice.DoModal();
    EXPECT_EQ(ReadSetting("Settings", "isMsgForTest") == "0", c.written) << c.flag;
    EXPECT_EQ(g_isMsgForPic, c.pic) << c.flag;
    EXPECT_EQ(g_isMsgForFormat, c.format) << c.flag;
  }
}

TEST_F(EditorWindowTest, TheTipOfTheDayComesAtStartAndStepsInACircleUntilSwitchedOff) {
  ASSERT_TRUE(m_main->Load(""));
  // the tips file is written and the tip after the stored place (0) shown
  CTipWindow* tip = CTipWindow::Current();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(FileHasData(ProgramFile("TipOfDay.txt")));
  const std::vector<std::string> tips = ReadTips(ProgramFile("TipOfDay.txt"));
  ASSERT_EQ(tips.size(), 21u);
  auto shown = [](const std::string& t) {
    std::string text = TipText(t);
    std::erase(text, '\r');
    return text;
  };
  EXPECT_EQ(tip->CurrentTip(), 1);
  EXPECT_EQ(tip->TipShown(), shown(tips[1]));
  nuvtest::KeepPicture(*tip->GetSafeHwnd(), "postrel-tip-of-the-day");
  // Previous from the first goes round to the last; Next comes back (each
  // button clicked, the click before let age so two are not a double click)
  auto click = [&](int id) {
    nuvtest::PumpUntil([] { return false; }, 500);
    ClickRaised(tip->GetDlgItem(id));
  };
  click(CTipWindow::IDC_CMDPREVTIP);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return tip->CurrentTip() == 0; }, 3000)) << tip->CurrentTip();
  click(CTipWindow::IDC_CMDPREVTIP);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return tip->CurrentTip() == 20; }, 3000)) << tip->CurrentTip();
  EXPECT_EQ(ReadSetting("Settings", "nTipPos"), "20");
  click(CTipWindow::IDC_CMDNEXTTIP);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return tip->CurrentTip() == 0; }, 3000)) << tip->CurrentTip();
  EXPECT_EQ(tip->TipShown(), shown(tips[0]));
  EXPECT_EQ(ReadSetting("Settings", "nTipPos"), "0");
  // OK with the box clear writes nothing; the menu brings it back
  click(IDOK);
  nuvtest::PumpUntil([] { return CTipWindow::Current() == nullptr; }, 3000);
  EXPECT_EQ(CTipWindow::Current(), nullptr);
  EXPECT_EQ(ReadSetting("Settings", "DontViewTip"), "");
  Menu("mnuTipOfDay");
  tip = CTipWindow::Current();
  ASSERT_NE(tip, nullptr);
  // the box ticked with a click, then OK
  auto* box = tip->Item<wxCheckBox>(CTipWindow::IDC_CHKLOADTIPSATSTARTUP);
  ClickRaised(box);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return box->GetValue(); }, 3000));
  click(IDOK);
  nuvtest::PumpUntil([] { return CTipWindow::Current() == nullptr; }, 3000);
  EXPECT_EQ(ReadSetting("Settings", "DontViewTip"), "1");
}


TEST_F(EditorWindowTest, TheTableDesignerMergesStoresExchangesAndInsertsItsTable) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  w->txtMailBody->SetValue("<body bgcolor=\"#eeeeee\">x</body>");
  w->txtMailBody->SetInsertionPoint(24);
  Menu("mnuInsertTable");
  CTableDesignerWindow* d = m_main->Designer();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(m_main->tbHtmlTable->IsShown());
  EXPECT_NE(d->m_previewSource.find("<body bgcolor=\"#eeeeee\">"), std::string::npos);
  for (const char* cell : {">A1<", ">B1<", ">A2<", ">B2<"}) EXPECT_NE(d->m_previewSource.find(cell), std::string::npos);

  // refused counts are said and put back
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(375));
  d->txtNRows->SetValue("101");
  EXPECT_EQ(d->txtNRows->GetValue(), "2");
  nuvtest::Prompter().AnswerMessage(IDOK, "Not a number");
  d->txtNRows->SetValue("x");
  EXPECT_EQ(d->txtNRows->GetValue(), "2");
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(375));
  d->txtTableHeight->SetValue("150");
  EXPECT_EQ(d->txtTableHeight->GetValue(), "50");
  d->txtNRows->SetValue("3");
  d->txtNCols->SetValue("3");
  // the table bar's centre clicked checks the Layout menu's item
  m_main->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_main->tbHtmlTable->IsShownOnScreen(); }, 3000));
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(
      *m_main->tbHtmlTable, m_main->tbHtmlTable->ButtonId(m_main->tbHtmlTable->IndexOfKey("cmdTableHAlign1"))));
  EXPECT_TRUE(nuvtest::PumpUntil(
      [&] { return d->m_previewSource.find("align=\"center\" valign=\"top\" border") != std::string::npos; }, 3000));

  // row 1 chosen (the rows' option, the first in the list), its three
  // cells clicked and shift-clicked, merged through the cell list's pop-up
  d->Raise();
  ClickRaised(d->optSelDetails[0]);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->optSelDetails[0]->GetValue(); }, 3000));
  ChooseInChoice(d->cmbSel, 0);
  ASSERT_EQ(d->lstSelDetails->GetItemCount(), 3);
  auto cellPoint = [&](long item) {
    wxRect box;
    EXPECT_TRUE(d->lstSelDetails->GetItemRect(item, box));
    return box.GetPosition() + wxPoint(10, box.height / 2);
  };
  wxUIActionSimulator hand;
  hand.MouseMove(d->lstSelDetails->ClientToScreen(cellPoint(0)));
  nuvtest::PumpRounds(5);
  hand.MouseClick();
  nuvtest::PumpRounds(10);
  hand.MouseMove(d->lstSelDetails->ClientToScreen(cellPoint(2)));
  nuvtest::PumpRounds(5);
  hand.KeyDown(WXK_SHIFT);
  hand.MouseClick();
  hand.KeyUp(WXK_SHIFT);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->lstSelDetails->GetSelectedItemCount() == 3; }, 3000))
      << d->lstSelDetails->GetSelectedItemCount();
  ASSERT_TRUE(nuvtest::PumpUntil([] { return !wxGetMouseState().LeftIsDown(); }, 3000));
  wxMenuItem* merge = d->mnuRightClickInLst->FindItem(d->MenuId(CTableDesignerWindow::ID_MERGE));
  ASSERT_NE(merge, nullptr);
  EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*d->lstSelDetails, cellPoint(1),
                                                   std::string(merge->GetItemLabelText().utf8_str())));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(d->m_table.Cell(1, 1), "1;3§0§0");
  EXPECT_EQ(d->lstSelDetails->GetItemText(1, 1), "-1");
  EXPECT_NE(d->m_previewSource.find("<td colspan=\"3\""), std::string::npos);
  nuvtest::KeepPicture(*d, "postrel-table-designer");
  for (const wxSize size : {d->GetSize(), d->GetMinSize()}) {
    d->SetSize(size);
    nuvtest::PumpRounds(10);
    ExpectOwnBoxes(*d, "designer at " + std::to_string(size.x) + "x" + std::to_string(size.y));
  }

  // stored, exported, imported back, each from the library's bar
  auto tool = [&](int id) {
    d->Raise();
    nuvtest::PumpUntil([&] { return d->tbLib->IsShownOnScreen(); }, 3000);
    EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*d->tbLib, d->MenuId(id))) << id;
    nuvtest::PumpRounds(5);
  };
  d->cmbTableLib->SetValue("Prix");
  tool(CTableDesignerWindow::ID_LIB_SAVE);
  std::vector<std::string> names;
  ASSERT_TRUE(TableSetUpNames(names));
  EXPECT_EQ(names, std::vector<std::string>{"Prix"});
  const std::string file = m_root + "/prix.crlb";
  nuvtest::Prompter().AnswerFile({file});
  tool(CTableDesignerWindow::ID_EXPORT);
  ASSERT_TRUE(FileHasData(file));
  d->txtNRows->SetValue("2");
  nuvtest::Prompter().AnswerFile({file});
  tool(CTableDesignerWindow::ID_IMPORT);
  ASSERT_TRUE(TableSetUpNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{" Prix", "Prix"}));
  EXPECT_EQ(d->cmbTableLib->GetValue(), " Prix");
  EXPECT_EQ(d->txtNRows->GetValue(), "3");
  EXPECT_EQ(d->m_table.Cell(1, 2), "-1§0§0");

  // inserted at the caret of the mail, and the designer goes
  ClickRaised(d->cmdInsertTable);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return m_main->Designer() == nullptr; }, 3000));
  const std::string body = Text(w->txtMailBody);
  EXPECT_EQ(body.find("<body bgcolor=\"#eeeeee\">\r\n<table"), 0u) << body;
  for (const char* cell : {"<td colspan=\"3\"", ">A2<", ">C3<"}) EXPECT_NE(body.find(cell), std::string::npos) << cell;
  EXPECT_EQ(body.find(">B1<"), std::string::npos);

  // with the caret before <html>, as a click in the preview leaves it, the
  // table still goes into the body
  w->txtMailBody->SetValue("<html>\r\n<head></head>\r\n<body>\r\nx\r\n</body>\r\n</html>");
  w->txtMailBody->SetInsertionPoint(0);
  Menu("mnuInsertTable");
  d = m_main->Designer();
  ASSERT_NE(d, nullptr);
  ClickRaised(d->cmdInsertTable);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return m_main->Designer() == nullptr; }, 3000));
  const std::string page = Text(w->txtMailBody);
  EXPECT_EQ(page.rfind("<html>", 0), 0u) << page;
  EXPECT_LT(page.find("x"), page.find("<table"));
  EXPECT_LT(page.find("</table>"), page.find("</body>"));
  w->m_isEdit = false;
}

TEST_F(EditorWindowTest, TheLinkAppearanceWindowShowsEachStateAndWritesTheBlockIntoTheHead) {
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  w->txtMailBody->SetValue("<html>\r\n <head>\r\n </head>\r\n<body bgcolor=\"#ffffcc\"><a href=\"x\">x</a></body>\r\n</html>");
  Menu("mnuEditLinkStyle");
  CLinkAppearenceWindow* l = CLinkAppearenceWindow::Current();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->m_bgColor, "#ffffcc");
  EXPECT_NE(l->m_previewSource.find("<body bgcolor=\"#ffffcc\">"), std::string::npos);
  EXPECT_NE(l->m_previewSource.find("a:link{text-decoration:underline;text-transform:none;color:blue}"),
            std::string::npos);
  EXPECT_EQ(l->cmbDeco->GetSelection(), 1);
  EXPECT_EQ(Text(l->txtColour), "blue");
  EXPECT_TRUE(l->cmdChooseColor->IsEnabled());
  // opened again, the same window comes forward
  Menu("mnuEditLinkStyle");
  EXPECT_EQ(CLinkAppearenceWindow::Current(), l);

  // each list opened with a click and its entry taken with the keys
  auto choose = [](wxChoice* list, int index) { ChooseInChoice(list, index); };
  // the hover state: green typed in, kept when overline and upper case are chosen
  choose(l->cmbLinkStatus, 2);
  EXPECT_EQ(Text(l->txtColour), "red");
  l->txtColour->SetFocus();
  l->txtColour->SelectAll();
  wxUIActionSimulator sim;
  sim.Text("green");
  nuvtest::PumpRounds(10);
  ASSERT_EQ(Text(l->txtColour), "green");
  EXPECT_NE(l->m_previewSource.find("a:hover{text-decoration:underline;text-transform:none;color:red}"),
            std::string::npos);
  choose(l->cmbDeco, 2);
  choose(l->cmbTransform, 2);
  EXPECT_NE(l->m_previewSource.find("a:hover{text-decoration:overline;text-transform:uppercase;color:green}"),
            std::string::npos)
      << l->m_previewSource;
  // a colour typed and left for another state is not kept
  choose(l->cmbLinkStatus, 1);
  EXPECT_EQ(Text(l->txtColour), "#d02090");
  EXPECT_EQ(l->cmbDeco->GetSelection(), 1);
  l->txtColour->SetFocus();
  l->txtColour->SelectAll();
  sim.Text("black");
  nuvtest::PumpRounds(10);
  ASSERT_EQ(Text(l->txtColour), "black");
  choose(l->cmbLinkStatus, 0);
  choose(l->cmbLinkStatus, 1);
  EXPECT_EQ(Text(l->txtColour), "#d02090");
  nuvtest::KeepPicture(*l, "postrel-link-appearance");
  for (const wxSize size : {l->GetSize(), l->GetMinSize()}) {
    l->SetSize(size);
    nuvtest::PumpRounds(10);
    ExpectOwnBoxes(*l, "link appearance at " + std::to_string(size.x) + "x" + std::to_string(size.y));
  }

  ClickRaised(l->cmdApply);
  nuvtest::PumpUntil([] { return CLinkAppearenceWindow::Current() == nullptr; }, 3000);
  EXPECT_EQ(CLinkAppearenceWindow::Current(), nullptr);
  const std::string body = Text(w->txtMailBody);
  EXPECT_NE(body.find("a:hover{text-decoration:overline;text-transform:uppercase;color:green}"), std::string::npos)
      << body;
  EXPECT_LT(body.find("ForLink"), body.find("</head>"));
  EXPECT_EQ(w->m_strStyleLinkColor, "blue;#d02090;green");
  EXPECT_EQ(w->m_strStyleLinkDeco, "1;1;2");
  EXPECT_EQ(w->m_strStyleLinkTransform, "0;0;2");

  // a second time the window starts from the mail's states; Close keeps nothing
  Menu("mnuEditLinkStyle");
  l = CLinkAppearenceWindow::Current();
  ASSERT_NE(l, nullptr);
  choose(l->cmbLinkStatus, 2);
  EXPECT_EQ(Text(l->txtColour), "green");
  EXPECT_EQ(l->cmbDeco->GetSelection(), 2);
  choose(l->cmbDeco, 3);
  ClickRaised(l->cmdClose);
  nuvtest::PumpUntil([] { return CLinkAppearenceWindow::Current() == nullptr; }, 3000);
  EXPECT_EQ(CLinkAppearenceWindow::Current(), nullptr);
  EXPECT_EQ(Text(w->txtMailBody), body);
  EXPECT_EQ(w->m_strStyleLinkDeco, "1;1;2");

  // applied again: the block alone is replaced
  Menu("mnuEditLinkStyle");
  l = CLinkAppearenceWindow::Current();
  ASSERT_NE(l, nullptr);
  choose(l->cmbLinkStatus, 2);
  EXPECT_EQ(l->cmbDeco->GetSelection(), 2);
  choose(l->cmbDeco, 0);
  ClickRaised(l->cmdApply);
  nuvtest::PumpUntil([] { return CLinkAppearenceWindow::Current() == nullptr; }, 3000);
  const std::string after = Text(w->txtMailBody);
  EXPECT_EQ(after.find("ForLink"), after.rfind("ForLink"));
  EXPECT_NE(after.find("a:hover{text-decoration:none;text-transform:uppercase;color:green}"), std::string::npos);
  EXPECT_NE(after.find("<a href=\"x\">x</a>"), std::string::npos);
  w->m_isEdit = false;
}


TEST_F(EditorWindowTest, TheOptionsDialogSetsWhatTheNextSendReadsFromItsFourTabs) {
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  nuvtest::PumpUntil([] { return CTipWindow::Current() == nullptr; }, 3000);
  Menu("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  nuvtest::PumpUntil([&] { return o->IsShownOnScreen() && o->txtFromName->IsShownOnScreen(); }, 3000);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(o->sstabOptions->GetSelection(), COptionsWindow::kGeneral);
  EXPECT_EQ(o->sstabOptions->GetPageCount(), 4u);

  // General: typed, then Apply
  TypeInto(o->txtFromName, "Etudes Quorlen");
  TypeInto(o->txtFromMail, "etudes@example.org");
  TypeInto(o->txtSendTestTo, "tester@example.net");
  ClickOn(o->chkIsNotHtml);
  EXPECT_TRUE(o->chkIsNotHtml->GetValue());
  EXPECT_TRUE(o->cmdApply[0]->IsEnabled());
  ClickOn(o->cmdApply[0]);
  EXPECT_EQ(g_sFromName, "Etudes Quorlen");
  EXPECT_EQ(g_sFromMail, "etudes@example.org");
  EXPECT_EQ(g_sSendTestTo, "tester@example.net");
  EXPECT_FALSE(g_isHtml);
  EXPECT_EQ(ReadSetting("Header Default", "sFromName"), "Etudes Quorlen");
  EXPECT_EQ(ReadSetting("Settings", "isNotHtml"), "1");
  EXPECT_FALSE(o->cmdApply[0]->IsEnabled());

  // Set-up: the Apply rule as a table, then the values applied
  ClickTab(o->sstabOptions, COptionsWindow::kSetup);
  EXPECT_TRUE(o->txtSmtp->IsShownOnScreen());
  EXPECT_FALSE(o->txtFromName->IsShownOnScreen());
  struct Rule {
    const char *smtp, *group, *port;
    bool enabled;
  } rules[] = {
      {"smtp.example.org", "", "25", false},     {"smtp.example.org", "0", "25", false},
      {"smtp.example.org", "abc", "25", false},  {"smtp.example.org", "40000", "25", false},
      {"smtp.example.org", "1", "25", true},     {"", "10", "25", false},
      {"smtp.example.org", "10", "0", false},    {"smtp.example.org", "10", "70000", false},
      {"smtp.example.org", "2.6", "587", true},
  };
  for (const Rule& r : rules) {
    o->txtSmtp->SetValue(r.smtp);
    o->txtNGroup->SetValue(r.group);
    o->txtPort->SetValue(r.port);
    EXPECT_EQ(o->cmdApply[1]->IsEnabled(), r.enabled) << r.smtp << "/" << r.group << "/" << r.port;
  }
  // the interval lists do not change the button
  o->lstIntervalMin->SetSelection(5);
  EXPECT_TRUE(o->cmdApply[1]->IsEnabled());
  TypeInto(o->txtSmtp, "127.0.0.1");
  TypeInto(o->txtPort, "2525");
  TypeInto(o->txtPlainLoginHost, "127.0.0.1");
  TypeInto(o->txtNGroup, "20");
  ClickOn(o->chkDynamicAttachment);
  ClickOn(o->cmdApply[1]);
  EXPECT_EQ(g_sSMTP, "127.0.0.1");
  EXPECT_EQ(g_nSMTPPort, 2525);
  EXPECT_EQ(g_sSMTPPlainLoginHost, "127.0.0.1");
  EXPECT_EQ(g_nMailInGroup, 20);
  EXPECT_EQ(g_nMinInterval, 5);
  EXPECT_TRUE(g_isUseDynamicAttachment);
  EXPECT_EQ(ReadSetting("Settings", "nMinInterval"), "05");
  EXPECT_EQ(ReadSetting("Settings", "nSMTPPort"), "2525");
  EXPECT_EQ(ReadSetting("Settings", "sSMTPPlainLoginHost"), "127.0.0.1");
  EXPECT_EQ(ReadSetting("Options", "isUseDynamicAttachment"), "1");
  EXPECT_FALSE(o->cmdApply[1]->IsEnabled());
  // one picture: GTK under the test display stops drawing a frame once its screen was read
  nuvtest::KeepPicture(*o, "postrel-options-setup");

  // Parameters: the SMTP log-in window, modeless; OK stores the log-in
  ClickOn(o->cmdParam);
  ASSERT_NE(o->m_paramPop, nullptr);
  wxWindow* pop = o->m_paramPop->GetSafeHwnd();
  ASSERT_NE(pop, nullptr);
  nuvtest::PumpUntil([&] { return pop->IsShownOnScreen(); }, 3000);
  auto* name = o->m_paramPop->Item<wxTextCtrl>(CParamPop::kName);
  auto* password = o->m_paramPop->Item<wxTextCtrl>(CParamPop::kPassWord);
  ASSERT_TRUE(name && password);
  nuvtest::PumpRounds(10);
  ExpectOwnBoxes(*pop, "frmParamPop");
  // asked to shrink, it keeps its minimum, which holds every control
  const wxSize own = pop->GetSize();
  EXPECT_TRUE(pop->GetMinSize().IsFullySpecified());
  for (const wxSize size : {pop->GetMinSize(), wxSize(80, 40)}) {
    pop->SetSize(size);
    nuvtest::PumpRounds(10);
    EXPECT_GE(pop->GetSize().x, pop->GetMinSize().x);
    EXPECT_GE(pop->GetSize().y, pop->GetMinSize().y);
    ExpectOwnBoxes(*pop, "frmParamPop at " + std::to_string(size.x) + "x" + std::to_string(size.y));
  }
  pop->SetSize(own);
  TypeInto(name, "nuv");
  TypeInto(password, "s3cret");
  ClickOn(o->m_paramPop->GetDlgItem(IDOK));
  nuvtest::PumpUntil([&] { return !pop->IsShown(); }, 3000);
  EXPECT_EQ(g_sSMTPUserName, "nuv");
  EXPECT_EQ(g_sSMTPPassword, "s3cret");

  // Tags: new, saved last; edited; deleted; the defaults restored after Yes
  ClickTab(o->sstabOptions, COptionsWindow::kTags);
  ASSERT_EQ(o->lstTag->GetItemCount(), 4);
  ClickOn(o->cmdNewTag);
  EXPECT_FALSE(o->cmdSaveTag->IsEnabled());
  TypeInto(o->txtTag, "<b class='x'>");
  TypeInto(o->txtComment, "Bold's tag");
  EXPECT_TRUE(o->cmdSaveTag->IsEnabled());
  ClickOn(o->cmdSaveTag);
  ASSERT_EQ(o->lstTag->GetItemCount(), 5);
  EXPECT_EQ(o->lstTag->GetItemText(4, 0), "<b class='x'>");
  EXPECT_EQ(o->lstTag->GetItemText(4, 1), "Bold's tag");
  ClickOn(o->cmdEditTag);
  TypeInto(o->txtComment, "Bold");
  ClickOn(o->cmdSaveTag);
  EXPECT_EQ(o->lstTag->GetItemText(4, 1), "Bold");
  EXPECT_EQ(o->lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 4);
  ClickOn(o->cmdDelTag);
  EXPECT_EQ(o->lstTag->GetItemCount(), 4);
  EXPECT_EQ(o->lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);
  nuvtest::Prompter().AnswerMessage(IDNO, LoadResString(297));
  ClickOn(o->cmdDefaultTag);
  EXPECT_EQ(o->lstTag->GetItemCount(), 4);

  // Sign: the first-use signature listed as the default; rename, a second
  // one made by hand, default moved, then deleted
  ClickTab(o->sstabOptions, COptionsWindow::kSign);
  ASSERT_EQ(o->cmbSignName->GetCount(), 1u);
  EXPECT_EQ(o->cmbSignName->GetString(0), "Sign default (" + LoadResString(241) + ")");
  EXPECT_FALSE(o->cmdDelSign->IsEnabled());
  forms::SetInputBoxHandler([](const forms::InputBoxRequest&) { return std::optional<std::string>("Ventes"); });
  ClickOn(o->cmdRenSign);
  EXPECT_EQ(o->cmbSignName->GetString(0), "Ventes (" + LoadResString(241) + ")");
  const std::string second = ProgramFile("Sign") + "/second.html";
  platform::files::WriteFileAtomic(second, "<b>Second</b>");
  WriteSetting("Sign", "Sign1", second + "|Second");
  o->Activated();
  ASSERT_EQ(o->cmbSignName->GetCount(), 2u);
  o->cmbSignName->SetSelection(1);
  ClickOn(o->cmdDefaultSign);
  EXPECT_EQ(ReadSetting("Sign", "Default Sign"), "1");
  EXPECT_EQ(o->cmbSignName->GetString(1), "Second (" + LoadResString(241) + ")");
  EXPECT_EQ(m_main->SignItemText(1), "Second (" + LoadResString(241) + ")");
  o->cmbSignName->SetSelection(0);
  ClickOn(o->cmdDelSign);
  ASSERT_EQ(o->cmbSignName->GetCount(), 1u);
  EXPECT_EQ(ReadSetting("Sign", "Sign0"), second + "|Second");
  EXPECT_EQ(ReadSetting("Sign", "Default Sign"), "0");
  // Add opens the signature editor on the next slot and hides the dialog
  ClickOn(o->cmdAddSign);
  ASSERT_FALSE(m_main->MailWindows().empty());
  CMailWindow* signEditor = m_main->MailWindows().back();
  EXPECT_TRUE(signEditor->m_isSign);
  EXPECT_EQ(signEditor->m_nIndexSignEdit, 1);
  EXPECT_EQ(Text(signEditor->txtSignName), LoadResString(178) + "2");
  EXPECT_FALSE(o->IsShown());
  signEditor->m_isEdit = false;
  signEditor->Close();
  nuvtest::PumpUntil([&] { return o->IsShown(); }, 3000);
  EXPECT_TRUE(o->IsShown());

  // every control inside its page, none over another, at its own and its minimum size
  for (const wxSize size : {o->GetSize(), o->GetMinSize()}) {
    o->SetSize(size);
    for (size_t page = 0; page < o->sstabOptions->GetPageCount(); ++page) {
      o->sstabOptions->SetSelection(page);
      nuvtest::PumpRounds(10);
      ExpectOwnBoxes(*o->sstabOptions->GetPage(page), "frmOptions page " + std::to_string(page));
    }
    ExpectOwnBoxes(*o, "frmOptions");
  }
  // the tag-library command opens the same window on its tab
  o->sstabOptions->SetSelection(0);
  Menu("mnuTagLibrary");
  EXPECT_EQ(COptionsWindow::Current(), o);
  EXPECT_EQ(o->sstabOptions->GetSelection(), COptionsWindow::kTags);
  o->Close();
  nuvtest::PumpRounds(10);
}

TEST_F(EditorWindowTest, TheSignAndTagButtonsFollowTheirListsToBothEnds) {
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  Menu("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  nuvtest::PumpUntil([&] { return o->IsShownOnScreen(); }, 3000);
  ClickTab(o->sstabOptions, COptionsWindow::kSign);
  // with n signatures: Add while fewer than five, Delete while more than one,
  // and the name Add proposes
  struct SignCase {
    int count;
    bool add, del;
  };
  for (const SignCase& c : {SignCase{1, true, false}, SignCase{3, true, true}, SignCase{5, false, true}}) {
    for (int i = 0; i < 5; ++i) {
      const std::string path = ProgramFile("Sign") + "/s" + std::to_string(i) + ".html";
      platform::files::WriteFileAtomic(path, "<b>S" + std::to_string(i) + "</b>");
      WriteSetting("Sign", "Sign" + std::to_string(i), i < c.count ? path + "|S" + std::to_string(i) : "");
    }
    WriteSetting("Sign", "Default Sign", "0");
    o->Hide();
    o->Show();
    nuvtest::PumpRounds(5);
    ASSERT_EQ(static_cast<int>(o->cmbSignName->GetCount()), c.count);
    EXPECT_EQ(o->cmdAddSign->IsEnabled(), c.add) << c.count;
    EXPECT_EQ(o->cmdDelSign->IsEnabled(), c.del) << c.count;
    if (c.count == 3) {
      ClickOn(o->cmdAddSign);
      CMailWindow* editor = m_main->MailWindows().back();
      EXPECT_EQ(Text(editor->txtSignName), LoadResString(178) + "4");
      editor->m_isEdit = false;
      editor->Close();
      nuvtest::PumpUntil([&] { return o->IsShown(); }, 3000);
    }
  }

  // tags: which one is selected after a delete by the Delete key, then the list emptied
  ClickTab(o->sstabOptions, COptionsWindow::kTags);
  ASSERT_EQ(o->lstTag->GetItemCount(), 4);
  auto selected = [&] { return o->lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); };
  struct TagCase {
    long select, after;
  };
  for (const TagCase& c : {TagCase{2, 1}, TagCase{0, 0}}) {
    const long count = o->lstTag->GetItemCount();
    o->lstTag->SetFocus();
    o->lstTag->SetItemState(c.select, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == o->lstTag; }, 2000);
    wxUIActionSimulator().Char(WXK_DELETE);
    nuvtest::PumpUntil([&] { return o->lstTag->GetItemCount() == count - 1; }, 3000);
    EXPECT_EQ(o->lstTag->GetItemCount(), count - 1) << c.select;
    EXPECT_EQ(selected(), c.after) << c.select;
  }
  while (o->lstTag->GetItemCount() > 1) {
    o->lstTag->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ClickOn(o->cmdDelTag);
  }
  ASSERT_EQ(o->lstTag->GetItemCount(), 1);
  // the only remaining tag deleted: the emptied table reloads as the four defaults
  o->lstTag->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ClickOn(o->cmdDelTag);
  EXPECT_EQ(o->lstTag->GetItemCount(), 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  o->Close();
  nuvtest::PumpRounds(5);
}

TEST_F(EditorWindowTest, FindAndReplaceSearchTheActiveMailsLongBodyAndReplaceItsOccurrences) {
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  nuvtest::PumpRounds(5);
  // a body far past 32,767 characters, the words near its end
  std::string body(100000, 'x');
  body.replace(99000, 5, "Alpha");
  body.replace(99500, 5, "alpha");
  w->txtMailBody->SetValue(wxString::FromUTF8(body));
  w->txtMailBody->SetSelection(99000, 99005);
  w->m_isEdit = false;
  Menu("mnuFind");
  CFindReplaceWindow* f = CFindReplaceWindow::Current();
  ASSERT_NE(f, nullptr);
  nuvtest::PumpUntil([&] { return f->IsShownOnScreen() && f->txtWordFind->IsShownOnScreen(); }, 3000);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(Text(f->txtWordFind), "Alpha");  // the selection is the sought text
  EXPECT_FALSE(f->txtWordReplace->IsShown());
  EXPECT_EQ(f->cmdFind->GetLabel(), "Find ");
  // the test display has no window manager to keep the window on top: it is raised before each click
  auto press = [&](wxWindow* b) {
    f->Raise();
    nuvtest::PumpRounds(5);
    ClickOn(b);
  };
  // Enter in the find box runs Find
  press(f->txtWordFind);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == f->txtWordFind; }, 3000));
  wxUIActionSimulator().Char(WXK_RETURN);
  nuvtest::PumpUntil([&] { return f->cmdFind->GetLabel() == "Next"; }, 3000);
  long from = 0, to = 0;
  w->txtMailBody->GetSelection(&from, &to);
  EXPECT_EQ(from, 99000);
  EXPECT_EQ(to, 99005);
  EXPECT_EQ(f->cmdFind->GetLabel(), "Next");
  // F3's command: the next one, letter case ignored
  Menu("mnuFindNext");
  w->txtMailBody->GetSelection(&from, &to);
  EXPECT_EQ(from, 99500);
  // then none: the message, nothing selected
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(301));
  Menu("mnuFindNext");
  w->txtMailBody->GetSelection(&from, &to);
  EXPECT_EQ(from, to);
  // Replace switches to replace mode; the next Replace finds, the one after replaces
  press(f->cmdReplace);
  EXPECT_TRUE(f->m_isReplace);
  EXPECT_TRUE(f->txtWordReplace->IsShown());
  TypeInto(f->txtWordReplace, "Omega");
  f->cmbDirection->SetSelection(0);
  f->DirectionChanged();
  press(f->cmdReplace);  // nothing selected: it finds first
  w->txtMailBody->GetSelection(&from, &to);
  EXPECT_EQ(from, 99000);
  press(f->cmdReplace);
  EXPECT_EQ(Text(w->txtMailBody).substr(99000, 5), "Omega");
  EXPECT_TRUE(w->m_isEdit);
  // replace all, letter case ignored; both buttons wait for the next key in the sought text
  TypeInto(f->txtWordReplace, "Z");
  press(f->cmdReplaceAll);
  EXPECT_EQ(Text(w->txtMailBody).find("lpha"), std::string::npos);
  EXPECT_EQ(Text(w->txtMailBody).substr(99500, 1), "Z");
  EXPECT_EQ(Text(w->txtMailBody).size(), 100000u - 4);
  EXPECT_FALSE(f->cmdReplace->IsEnabled());
  EXPECT_FALSE(f->cmdReplaceAll->IsEnabled());
  TypeInto(f->txtWordFind, "x");
  EXPECT_TRUE(f->cmdReplaceAll->IsEnabled());
  nuvtest::KeepPicture(*f, "postrel-find-replace");
  for (const wxSize size : {f->GetSize(), f->GetMinSize()}) {
    f->SetSize(size);
    nuvtest::PumpRounds(10);
    ExpectOwnBoxes(*f, "frmFindReplace");
  }
  // Find again while open: the same window, in find mode
  Menu("mnuFind");
  EXPECT_EQ(CFindReplaceWindow::Current(), f);
  EXPECT_FALSE(f->m_isReplace);
  f->Close();
  nuvtest::PumpRounds(10);
}

namespace {
// id -> text of one block of the string table file.
std::map<int, std::string> ReadBlock(const std::string& path) {
  std::map<int, std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    out[std::atoi(line.substr(0, tab).c_str())] = line.substr(tab + 1);
  }
  return out;
}
std::string Trimmed(std::string s) {
  s = StripAccessKeys(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}
}  // namespace

TEST_F(EditorWindowTest, UnderAFrenchLocaleNoShownControlHoldsAnEnglishText) {
  const std::string source = nuvtest::SourceDir();
  if (source.empty()) GTEST_SKIP() << "checkout is not known";
  const auto en = ReadBlock(source + "/resources/postrel/strings.en.txt");
  const auto fr = ReadBlock(source + "/resources/postrel/strings.fr.txt");
  std::map<std::string, int> englishOnly;
  for (const auto& [id, text] : en) {
    auto f = fr.find(id);
    const std::string t = Trimmed(text);
    if (f != fr.end() && Trimmed(f->second) != t && t.size() > 3) englishOnly[t] = id;
  }
  ASSERT_GT(englishOnly.size(), 100u);
  m_main->Destroy();
  nuvtest::PumpRounds(5);
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  InitPostrel();
  m_main = new CMdiMenu;
  m_main->Show();
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  Menu("mnuNew");
  nuvtest::PumpRounds(10);
  Menu("mnuOption");
  Menu("mnuFind");
  nuvtest::PumpRounds(10);
  ASSERT_FALSE(m_main->MailWindows().empty());
  CMailWindow* mail = m_main->MailWindows()[0];
  EXPECT_EQ(Text(mail->txtSubject).size(), 0u);
  EXPECT_EQ(std::string(mail->lblAttachment->GetLabel().utf8_str()), fr.at(142));
  EXPECT_EQ(std::string(mail->chkSendAutomatic->GetLabel().utf8_str()), fr.at(143));
  EXPECT_EQ(std::string(mail->frTag->GetLabel().utf8_str()), fr.at(175));
  EXPECT_EQ(Trimmed(std::string(mail->cmdTagLibrary->GetLabel().utf8_str())), Trimmed(fr.at(130)));
  int checked = 0;
  std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
      if (!child->IsShown()) continue;
      for (const wxString& text : {child->GetLabel(), child->GetToolTipText()}) {
        ++checked;
        auto hit = englishOnly.find(Trimmed(std::string(text.utf8_str())));
        EXPECT_TRUE(hit == englishOnly.end())
            << child->GetName() << " shows \"" << text << "\" (text " << (hit == englishOnly.end() ? 0 : hit->second)
            << ")";
      }
      walk(child);
    }
  };
  walk(m_main);
  if (COptionsWindow* o = COptionsWindow::Current()) {
    for (size_t page = 0; page < o->sstabOptions->GetPageCount(); ++page) walk(o->sstabOptions->GetPage(page));
    o->Close();
  }
  if (CFindReplaceWindow* f = CFindReplaceWindow::Current()) {
    walk(f);
    f->Close();
  }
  // the colour picker, from the mail's body-colour button
  bool picked = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        walk(user.Dialog().GetSafeHwnd());
        EXPECT_EQ(user.Dialog().GetDlgItemText(IDCANCEL), fr.at(186));
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
        picked = true;
      },
      CColorHexaWindow::IDD);
  mail->Raise();
  EXPECT_TRUE(
      nuvtest::CMenuUser().ClickToolId(*mail->tbHTML, mail->tbHTML->ButtonId(mail->tbHTML->IndexOfKey("cmdBodyColor"))));
  EXPECT_TRUE(picked);
  EXPECT_GT(checked, 100);
  nuvtest::PumpRounds(5);
}

TEST_F(EditorWindowTest, TheAboutBoxShowsTheVersionAndItsLinksOpenThroughTheOpenerWhoseFailureIsIgnored) {
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  std::vector<std::string> opened;
  m_main->SetHelpOpener([&](const std::string& address) {
    opened.push_back(address);
    return false;  // no browser: nothing is said
  });
  for (int key : {WXK_ESCAPE, WXK_RETURN}) {
    nuvtest::Prompter().AnswerDialog(
        [&, key](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          EXPECT_TRUE(user.Ready());
          auto& d = user.Dialog();
          EXPECT_EQ(d.GetWindowText(), "About ...");
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kVersion), "v. " + g_strVersion);
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kDescription), LoadResString(217));
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kWebSite), "Site :");
          if (key == WXK_ESCAPE) {
            EXPECT_TRUE(user.Click(CAboutWindow::kWebSiteLink));
            EXPECT_TRUE(user.Click(CAboutWindow::kHotlineLink));
            nuvtest::PumpRounds(10);
            nuvtest::KeepPicture(*d.GetSafeHwnd(), "postrel-about");
            ExpectOwnBoxes(*d.GetSafeHwnd(), "frmAbout");
          }
          user.Key(key);
          EXPECT_TRUE(user.WaitClosed());
        },
        CAboutWindow::IDD);
    Menu("mnuAbout");
  }
  EXPECT_EQ(opened, (std::vector<std::string>{CAboutWindow::kSiteAddress,
                                              std::string("mailto:") + CAboutWindow::kHotlineAddress}));
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
}

TEST_F(EditorWindowTest, TheAboutBoxSpeaksTheUsersLanguageButItsSiteLabelStaysFrench) {
  struct Case {
    const char *lang, *caption, *description, *hotline, *family, *copyright;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "About ...", "Software for editing and sending emails in plain text or HTML format.",
       "Details :", "Part of the Nuvra suite for market-research agencies.",
       "Copyright (C) Nuvra. All rights reserved."},
      {"fr_FR.UTF-8", "A propos de ...", "Logiciel d'\u00e9dition et d'envoi d'emails au format texte brut ou HTML.",
       "Renseignements :", "Membre de la suite Nuvra pour les instituts d'\u00e9tudes de march\u00e9.",
       "Copyright (C) Nuvra. Tous droits r\u00e9serv\u00e9s."},
  };
  for (const Case& c : cases) {
    m_main->Destroy();
    nuvtest::PumpRounds(5);
    ::setenv("LANG", c.lang, 1);
    InitPostrel();
    m_main = new CMdiMenu;
    m_main->Show();
    ASSERT_TRUE(m_main->Load(""));
    CloseTip();
    int opened = 0;
    m_main->SetHelpOpener([&](const std::string&) {
      ++opened;
      return false;  // no browser at all
    });
    bool driven = false;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& d = user.Dialog();
          EXPECT_EQ(d.GetWindowText(), c.caption) << c.lang;
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kDescription), c.description) << c.lang;
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kHotline), c.hotline) << c.lang;
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kLabel1), c.family) << c.lang;
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kCopyright), c.copyright) << c.lang;
          EXPECT_EQ(d.GetDlgItemText(CAboutWindow::kWebSite), "Site :") << c.lang;
          // the failed start says nothing and leaves the box open
          EXPECT_TRUE(user.Click(CAboutWindow::kHotlineLink));
          nuvtest::PumpRounds(10);
          EXPECT_TRUE(d.IsOpen());
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
          driven = true;
        },
        CAboutWindow::IDD);
    Menu("mnuAbout");
    EXPECT_TRUE(driven) << c.lang;
    EXPECT_EQ(opened, 1) << c.lang;
  }
}

TEST_F(EditorWindowTest, InIntegrationModeTheOptionsSenderIsTheStartingProgramsAndSetUpCannotBeOpened) {
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  g_isIntegration = true;
  g_sFromName = "From RWT";
  g_sFromMail = "rwt@example.org";
  Menu("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  nuvtest::PumpUntil([&] { return o->IsShownOnScreen(); }, 3000);
  o->Activated();  // a second activation adds the note once only
  const std::string note = " <" + LoadResString(453) + ">";
  EXPECT_EQ(Text(o->txtFromName), "From RWT" + note);
  EXPECT_EQ(Text(o->txtFromMail), "rwt@example.org" + note);
  EXPECT_FALSE(o->txtFromName->IsEnabled());
  EXPECT_FALSE(o->txtSendTestTo->IsShown());
  EXPECT_FALSE(o->sstabOptions->GetPage(COptionsWindow::kSetup)->IsEnabled());
  ClickTab(o->sstabOptions, COptionsWindow::kSetup);  // a click on its tab does not open it
  EXPECT_NE(o->sstabOptions->GetSelection(), COptionsWindow::kSetup);
  o->ApplyGeneral();
  EXPECT_EQ(g_sFromName, "From RWT");
  EXPECT_EQ(ReadSetting("Header Default", "sFromMail"), "rwt@example.org");
  o->Close();
  nuvtest::PumpRounds(5);
  g_isIntegration = false;
}

namespace {

// Python's HTML parser: the text inside <body>, so a marker found there lies in the body.
std::string BodyTextByPython(const std::string& folder, const std::string& html) {
  const std::string page = folder + "/page.html", script = folder + "/body.py";
  std::ofstream(page, std::ios::binary) << html;
  std::ofstream(script) << "import sys\n"
                           "from html.parser import HTMLParser\n"
                           "class P(HTMLParser):\n"
                           "  inside = 0; text = ''; outside = ''\n"
                           "  def handle_starttag(self, t, a):\n"
                           "    if t == 'body': self.inside += 1\n"
                           "  def handle_endtag(self, t):\n"
                           "    if t == 'body': self.inside -= 1\n"
                           "  def handle_data(self, d):\n"
                           "    if self.inside: self.text += d\n"
                           "    else: self.outside += d\n"
                           "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                           "sys.stdout.write(p.text if '[' not in p.outside else 'OUTSIDE:' + p.outside)\n";
  std::string out;
  if (FILE* p = ::popen(("python3 '" + script + "' '" + page + "'").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

TEST_F(EditorWindowTest, AfterAFieldIsDoubleClickedTheTypingGoesOnInTheBodyAndCtrlFGoesToTheFindBox) {
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  ASSERT_TRUE(w->m_isHtml);
  w->lstFields->Show();
  w->lstFields->Append("Nom");
  w->lstFields->Append("Ville");
  w->SendSizeEvent();
  m_main->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->lstFields->IsShownOnScreen(); }, 3000));
  nuvtest::PumpRounds(10);
  // the caret where a new source leaves it, before <html>, and a click in
  // the preview: the field still goes into the body
  w->txtMailBody->SetInsertionPoint(0);
  if (w->wbViewHTML) ClickOn(w->wbViewHTML);
  wxUIActionSimulator user;
  auto doubleClickRow = [&](int row) {
    const wxSize size = w->lstFields->GetClientSize();
    for (int y = 1; y < size.y; ++y)
      if (w->lstFields->HitTest(wxPoint(size.x / 2, y)) == row) {
        user.MouseMove(w->lstFields->ClientToScreen(wxPoint(size.x / 2, y + 3)));
        nuvtest::PumpRounds(5);
        user.MouseDblClick();
        nuvtest::PumpRounds(15);
        return;
      }
    ADD_FAILURE() << "no row " << row;
  };
  doubleClickRow(0);
  EXPECT_EQ(wxWindow::FindFocus(), w->txtMailBody);
  // a space and letters go into the mail behind the marker, once
  user.Text(" et ");
  nuvtest::PumpUntil([&] { return Text(w->txtMailBody).find("[Nom] et ") != std::string::npos; }, 3000);
  doubleClickRow(1);
  EXPECT_EQ(wxWindow::FindFocus(), w->txtMailBody);
  user.Char(' ');
  user.Text("fin");
  nuvtest::PumpUntil([&] { return Text(w->txtMailBody).find("fin") != std::string::npos; }, 3000);
  const std::string source = Text(w->txtMailBody);
  EXPECT_EQ(source.find("[Nom]"), source.rfind("[Nom]"));
  const std::string body = BodyTextByPython(m_root, source);
  EXPECT_NE(body.find("[Nom] et [Ville] fin"), std::string::npos) << body;

  // Ctrl+F: the find box has the focus, what is typed goes into it
  w->txtMailBody->SetFocus();
  nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == w->txtMailBody; }, 2000);
  user.Char('f', wxMOD_CONTROL);
  nuvtest::PumpUntil([&] { return CFindReplaceWindow::Current() && CFindReplaceWindow::Current()->IsShownOnScreen(); },
                     3000);
  CFindReplaceWindow* f = CFindReplaceWindow::Current();
  ASSERT_NE(f, nullptr);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(wxWindow::FindFocus(), f->txtWordFind);
  const wxRect r = f->txtWordFind->GetScreenRect();
  user.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));  // the display's keys follow the pointer
  nuvtest::PumpRounds(5);
  user.Text("Ville");
  nuvtest::PumpUntil([&] { return Text(f->txtWordFind) == "Ville"; }, 3000);
  EXPECT_EQ(Text(f->txtWordFind), "Ville");
  EXPECT_EQ(Text(w->txtMailBody), source);
  f->Close();
  nuvtest::PumpRounds(5);
}

// Under French the tip window's captions are longer: each control still lies
// inside the window, overlaps no other and gets its whole caption, at the
// window's own and minimum size; the log-in window's title is French too.
TEST_F(EditorWindowTest, UnderFrenchTheTipWindowHoldsItsCaptionsAndTheParametersTitleIsFrench) {
  m_main->Destroy();
  nuvtest::PumpRounds(5);
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  InitPostrel();
  m_main = new CMdiMenu;
  m_main->Show();
  ASSERT_TRUE(m_main->Load(""));
  CTipWindow* tip = CTipWindow::Current();
  ASSERT_NE(tip, nullptr);
  wxWindow* window = tip->GetSafeHwnd();
  ASSERT_NE(window, nullptr);
  nuvtest::PumpUntil([&] { return window->IsShownOnScreen(); }, 3000);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(std::string(tip->GetDlgItem(CTipWindow::IDC_CMDPREVTIP)->GetLabel().utf8_str()), LoadResString(444));
  EXPECT_EQ(LoadResString(444), "Astuce &précédente");
  const wxSize own = window->GetSize();
  for (const wxSize size : {own, window->GetMinSize(), wxSize(120, 80)}) {
    window->SetSize(size);
    nuvtest::PumpRounds(10);
    const std::string when = "tip at " + std::to_string(size.x) + "x" + std::to_string(size.y);
    ExpectOwnBoxes(*window, when);
    for (int id : {static_cast<int>(CTipWindow::IDC_CHKLOADTIPSATSTARTUP), static_cast<int>(CTipWindow::IDC_CMDPREVTIP),
                   static_cast<int>(CTipWindow::IDC_CMDNEXTTIP), static_cast<int>(IDOK)}) {
      wxWindow* c = tip->GetDlgItem(id);
      EXPECT_GE(c->GetSize().x, c->GetBestSize().x) << when << ": " << c->GetLabel();
    }
  }
  window->SetSize(own);
  ClickRaised(tip->GetDlgItem(IDOK));
  nuvtest::PumpUntil([] { return CTipWindow::Current() == nullptr; }, 3000);

  Menu("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  nuvtest::PumpUntil([&] { return o->IsShownOnScreen(); }, 3000);
  ClickTab(o->sstabOptions, COptionsWindow::kSetup);
  ClickOn(o->cmdParam);
  ASSERT_NE(o->m_paramPop, nullptr);
  EXPECT_EQ(std::string(o->m_paramPop->GetSafeHwnd()->GetLabel().utf8_str()), "Paramètres SMTP");
  o->Close();
  nuvtest::PumpRounds(5);
}

// The built-in tips are written in the language the program shows, and
// written again when that language changes; tips the user wrote stay.
TEST_F(EditorWindowTest, TheTipOfTheDayIsInTheLanguageTheProgramShows) {
  const std::string file = ProgramFile("TipOfDay.txt");
  const std::vector<std::string> own = {"Astuce maison|ligne deux", "Second own tip"};
  const struct {
    const char* lang;
    bool ownFile;
    std::vector<std::string> expected;
  } cases[] = {{"en_US.UTF-8", false, BuiltInTips(1)},
               {"fr_FR.UTF-8", false, BuiltInTips(0)},
               {"en_US.UTF-8", false, BuiltInTips(1)},
               {"fr_FR.UTF-8", true, own}};
  // the label wraps long lines: the words and their order are compared
  auto plain = [](const std::string& text) {
    std::string words;
    for (char ch : text) {
      const bool space = ch == ' ' || ch == '\r' || ch == '\n';
      if (!space) words += ch;
      else if (!words.empty() && words.back() != ' ') words += ' ';
    }
    return words;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.ownFile ? " own file" : ""));
    m_main->Destroy();
    nuvtest::PumpRounds(5);
    ::setenv("LANG", c.lang, 1);
    InitPostrel();
    if (c.ownFile) ASSERT_TRUE(platform::files::WriteFileAtomic(file, own[0] + "\r\n" + own[1] + "\r\n"));
    m_main = new CMdiMenu;
    m_main->Show();
    ASSERT_TRUE(m_main->Load(""));
    CTipWindow* tip = CTipWindow::Current();
    ASSERT_NE(tip, nullptr);
    nuvtest::PumpUntil([&] { return tip->GetSafeHwnd()->IsShownOnScreen(); }, 3000);
    ASSERT_GE(tip->CurrentTip(), 0);
    ASSERT_LT(static_cast<size_t>(tip->CurrentTip()), c.expected.size());
    const std::string shown(tip->GetDlgItem(CTipWindow::IDC_LBLTIPTEXT)->GetLabel().utf8_str());
    EXPECT_EQ(plain(shown), plain(TipText(c.expected[tip->CurrentTip()])));
    EXPECT_EQ(ReadTips(file), c.expected);
    if (!c.ownFile && c.lang[0] == 'e') nuvtest::KeepPicture(*tip->GetSafeHwnd(), "postrel-tip-of-the-day-english");
    ClickRaised(tip->GetDlgItem(IDOK));
    nuvtest::PumpUntil([] { return CTipWindow::Current() == nullptr; }, 3000);
  }
}

// The sweep: the bar's menus and the tool bars with no mail and with a new
// HTML mail chosen from Fichier > Nouveau, menus opened with the pointer and
// everything read as shown, in French and in English, each against its table
// in tests/menus/. One main window for each language.
TEST_F(EditorWindowTest, EveryMenuShownMatchesItsTableInBothLanguages) {
  const struct {
    const char* lang;
    const char* newMail;
    const char* prefix;
  } cases[] = {{"fr_FR.UTF-8", "Fichier > Nouveau", "mailer/editor/tests/menus/fr-"},
               {"en_US.UTF-8", "File > New", "mailer/editor/tests/menus/en-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    m_main->Destroy();
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
    ::setenv("LANG", c.lang, 1);
    InitPostrel();
    ResetState();
    m_main = new CMdiMenu;
    m_main->Show();
    ASSERT_TRUE(m_main->Load(""));
    nuvtest::PumpRounds();
    nuvtest::CMenuUser user;
    // The window list names the test's own mails (by today's date), and
    // "Hide task" follows whether the desktop has a notification area: both
    // are the machine's, not the program's.
    auto shown = [&] {
      std::vector<nuvtest::SShownItem> items = user.ReadMenuBar(*m_main);
      std::set<unsigned> machine{platform::ui::CommandId(m_main->MenuId("mnuInTask"))};
      for (int i = 0; i < 9; ++i) machine.insert(platform::ui::CommandId(m_main->IndexedMenuId("mnuWindowList", i)));
      std::erase_if(items, [&](const nuvtest::SShownItem& item) { return machine.count(item.id) > 0; });
      // The tool bars, each named as the program names it: the main window's,
      // then each mail window's.
      auto add = [&](wxToolBar* bar, const std::string& name) {
        if (!bar || !bar->IsShownOnScreen()) return;
        for (nuvtest::SShownItem& tool : user.ReadToolBar(*bar, name + " > ")) items.push_back(tool);
      };
      add(m_main->tbMenu, "tbMenu");
      add(m_main->tbHtmlTable, "tbHtmlTable");
      for (CMailWindow* mail : m_main->MailWindows()) {
        add(mail->tbHTML, "tbHTML");
        add(mail->tbDatabase, "tbDatabase");
      }
      return items;
    };
    nuvtest::ExpectShownAsTable(shown(), std::string(c.prefix) + "no-mail.txt");
    ASSERT_TRUE(user.ChooseMenuItem(*m_main, c.newMail));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_main->MailWindows().size() == 1u; }));
    nuvtest::PumpRounds();
    nuvtest::ExpectShownAsTable(shown(), std::string(c.prefix) + "html-mail.txt");
    nuvtest::KeepPicture(*m_main, std::string("postrel-new-html-mail-") + c.lang);
    // Closed unchanged: nothing is asked.
    m_main->MailWindows()[0]->Close(true);
    nuvtest::PumpRounds();
  }
  ::setenv("LANG", "en_US.UTF-8", 1);
  InitPostrel();
}

// Under French the server's input box is French throughout: its Cancel,
// clicked with the pointer, comes from the French table, not the toolkit.
TEST_F(EditorWindowTest, TheInputBoxsCancelIsInTheProgramsLanguage) {
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  InitPostrel();
  forms::UseWxInputBox();
  std::string cancel;
  bool clicked = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* top : wxTopLevelWindows) {
      auto* box = dynamic_cast<wxTextEntryDialog*>(top);
      if (!box || !box->IsShown() || clicked) continue;
      wxWindow* button = box->FindWindow(wxID_CANCEL);
      if (!button) continue;
      cancel = std::string(button->GetLabel().utf8_str());
      clicked = true;
      watch.Stop();
      wxUIActionSimulator user;
      user.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
      wxYield();
      user.MouseClick();
      return;
    }
  });
  watch.Start(100);
  EXPECT_FALSE(forms::InputBox(LoadResString(244), "SMTP SERVER").has_value());
  watch.Stop();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(cancel, LoadResString(186));
  EXPECT_EQ(cancel, "A&nnuler");
  ::setenv("LANG", "en_US.UTF-8", 1);
  InitPostrel();
}

// A document of one long line (as some tools write HTML) is shown in pieces
// the toolkit lays out at once, and every reader of the source, the saved
// file, a search and the clipboard, still sees the document's own text.
TEST_F(EditorWindowTest, AOneLineDocumentIsShownInPiecesAndKeptByteForByte) {
  std::string body = "<html>";
  for (int i = 0; body.size() < 600000; ++i)
    body += "<p>Bonjour <b>[Nom]</b>, voil\xC3\xA0 l'offre " + std::to_string(i) + " de l'\xC3\xA9t\xC3\xA9.</p> ";
  body += "<p>fin du courrier</p></html>";
  ASSERT_TRUE(m_main->Load(""));
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  w->txtMailBody->SetValue(wxString::FromUTF8(body));
  const std::string path = m_root + "/one line.htm";
  nuvtest::Prompter().AnswerFile({path});
  Menu("mnuSave");
  std::string saved;
  ASSERT_TRUE(platform::files::ReadFile(path, saved));
  // The file is in Windows-1252, where a fold mark would be a reference.
  EXPECT_NE(saved.find(ToCp1252(body)), std::string::npos) << "the saved file holds the body as it was";
  EXPECT_EQ(saved.find("&#8233;"), std::string::npos) << "no fold mark is saved";

  nuvtest::Prompter().AnswerFile({path});
  const size_t open = m_main->MailWindows().size();
  Menu("mnuOpen");
  ASSERT_EQ(m_main->MailWindows().size(), open + 1);
  CMailWindow* back = m_main->MailWindows().back();
  EXPECT_GT(back->txtMailBody->GetNumberOfLines(), 100) << "the long line is shown in pieces";
  EXPECT_EQ(Text(back->txtMailBody), body);
  // Found where the document has it, and copied with its spaces.
  const std::string word = "l'offre 4000 de";
  const long at = static_cast<long>(wxString::FromUTF8(body).find(wxString::FromUTF8(word)));
  ASSERT_GT(at, 0);
  back->txtMailBody->SetFocus();
  back->txtMailBody->SetSelection(at, at + static_cast<long>(word.size()));
  EXPECT_EQ(std::string(back->txtMailBody->GetStringSelection().utf8_str()), word);
  nuvtest::PumpRounds(5);
  Menu("mnuCopy");
  std::string copied;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) copied = std::string(data.GetText().utf8_str());
    wxTheClipboard->Close();
  }
  EXPECT_EQ(copied, word);
  w->m_isEdit = false;
  back->m_isEdit = false;
}

namespace {

// Python's HTML parser over a page: each element and text outside <body>
// (beside the page's own html, head, title and its text) as "OUTSIDE <tag>"
// or "OUTSIDE text", then each element inside it as "IN <tag>".
std::string ElementsByPython(const std::string& folder, const std::string& html) {
  const std::string page = folder + "/places.html", script = folder + "/places.py";
  std::ofstream(page, std::ios::binary) << html;
  std::ofstream(script) << "import sys\n"
                           "from html.parser import HTMLParser\n"
                           "class P(HTMLParser):\n"
                           "  inside = 0; own = ('html', 'head', 'title', 'body')\n"
                           "  def handle_starttag(self, t, a):\n"
                           "    if t == 'body': self.inside += 1\n"
                           "    elif self.inside: print('IN <' + t + '>')\n"
                           "    elif t not in self.own: print('OUTSIDE <' + t + '>')\n"
                           "  def handle_startendtag(self, t, a): self.handle_starttag(t, a)\n"
                           "  def handle_endtag(self, t):\n"
                           "    if t == 'body': self.inside -= 1\n"
                           "    elif not self.inside and t not in self.own: print('OUTSIDE </' + t + '>')\n"
                           "  def handle_data(self, d):\n"
                           "    if not self.inside and d.strip() and d.strip() != 'Offre':\n"
                           "      print('OUTSIDE ' + d.strip())\n"
                           "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n";
  std::string out;
  const std::string python = nuvtest::Python3OnPath();
  if (FILE* p = ::popen(("'" + python + "' '" + script + "' '" + page + "'").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

// Each insertion command, given by the user as the menus, keys, buttons and
// lists offer it, with the caret where a click or a key may leave it in the
// source (before <html>, inside <head>, after </html>): what it inserts lies
// inside <body>, as Python's HTML parser reads the page.
TEST_F(EditorWindowTest, EveryInsertionCommandPutsItsElementInsideTheBodyWhereverTheCaretIs) {
  ASSERT_TRUE(m_main->Load(""));
  CloseTip();
  Menu("mnuNew");
  CMailWindow* w = m_main->MailWindows()[0];
  ASSERT_TRUE(w->m_isHtml);
  g_isMsgForPic = false;  // the picture's one-time notice is another test's
  const std::string picture = Write("logo.png", "png");
  const std::string page =
      "<html>\r\n <head>\r\n  <title>Offre</title>\r\n </head>\r\n<body bgcolor=\"#ffffff\">\r\n<p>x</p>\r\n</body>\r\n</html>\r\n";
  struct Place {
    const char* name;
    long at;
  } places[] = {
      {"before <html>", 0},
      {"inside <head>", static_cast<long>(page.find("<title>"))},
      {"after </html>", static_cast<long>(page.size())},
  };
  forms::SetInputBoxHandler([](const forms::InputBoxRequest&) -> std::optional<std::string> {
    return std::string("http://example.org/offre");
  });
  struct Command {
    const char* name;
    const char* element;  // what the parser must find inside the body
    std::function<void()> give;
  } commands[] = {
      {"Ctrl+L", "<a>", [&] { EXPECT_TRUE(nuvtest::PressKeys(*w->txtMailBody, "Ctrl+L")); }},
      {"Insert > Picture", "<img>",
       [&] {
         nuvtest::Prompter().AnswerFile({picture});
         Menu("mnuInsertPicture");
       }},
      {"Insert > Table", "<table>",
       [&] {
         Menu("mnuInsertTable");
         CTableDesignerWindow* d = m_main->Designer();
         ASSERT_NE(d, nullptr);
         ClickRaised(d->cmdInsertTable);
         EXPECT_TRUE(nuvtest::PumpUntil([&] { return m_main->Designer() == nullptr; }, 10000));
       }},
      {"tag list double-click", "<hr>",
       [&] {
         ASSERT_EQ(w->lstTag->GetItemText(3, 0), "<hr>");
         w->lstTag->EnsureVisible(3);  // scrolled to it, as a user does in a short list
         nuvtest::PumpRounds(10);
         wxRect row;
         ASSERT_TRUE(w->lstTag->GetItemRect(3, row));
         EXPECT_TRUE(nuvtest::BringUp(*w->lstTag));
         // the click before let age, so that two clicks are not taken for one double
         nuvtest::PumpUntil([] { return false; }, 1000);
         wxUIActionSimulator hand;
         hand.MouseMove(w->lstTag->ClientToScreen(row.GetPosition() + wxPoint(10, row.height / 2)));
         nuvtest::PumpRounds(5);
         hand.MouseDblClick();
         nuvtest::PumpRounds(10);
       }},
      {"Layout > Signature", "<br>",
       [&] {
         const std::string path = nuvtest::MenuPath(*m_main, m_main->IndexedMenuId("mnuSign", 0));
         ASSERT_FALSE(path.empty());
         m_main->Raise();
         EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*m_main, path)) << path;
       }},
  };
  for (const Command& c : commands)
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(c.name) + ", caret " + p.name);
      w->txtMailBody->SetValue(wxString::FromUTF8(page));
      w->txtMailBody->SetInsertionPoint(p.at);
      ASSERT_EQ(w->txtMailBody->GetInsertionPoint(), p.at);
      c.give();
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return Text(w->txtMailBody) != page; }, 10000)) << "nothing was inserted";
      const std::string source = Text(w->txtMailBody);
      const std::string elements = ElementsByPython(m_root, source);
      EXPECT_EQ(elements.find("OUTSIDE"), std::string::npos) << elements << "\n" << source;
      EXPECT_NE(elements.find(std::string("IN ") + c.element), std::string::npos) << elements << "\n" << source;
      EXPECT_EQ(source.rfind("<html>", 0), 0u) << source;
    }
  forms::SetInputBoxHandler({});
  w->m_isEdit = false;
}

// A new user's first start, as the program makes it: the server question
// comes first and on top (the window the display shows at every point of the
// box, holding the keyboard under a window manager), is answered with the
// keys, then the tip of the day is on top of the main window and is closed;
// then the main window's menus answer.
TEST_F(EditorWindowTest, ANewUsersFirstStartPutsTheServerQuestionAndTheTipOnTopThenTheMenusAnswer) {
  m_main->Destroy();
  m_main = nullptr;
  nuvtest::PumpRounds(10);
  forms::UseWxInputBox();
  const bool managed = nuvtest::WindowManagerRuns();
  // Whether `top` is the window the server shows over each of its own
  // points (its corners inside the frame and its middle), and, under a
  // window manager, the one holding the keyboard.
  static const auto windowOf = reinterpret_cast<void* (*)(void*)>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  ASSERT_NE(windowOf, nullptr);
  auto onTop = [managed](wxTopLevelWindow& top) {
    void* gdkWindow = top.IsShownOnScreen() && top.GetHandle() ? windowOf(top.GetHandle()) : nullptr;
    if (!gdkWindow || !nuvtest::ViewableOnServer(gdkWindow)) return false;
    const unsigned long frame = nuvtest::ScreenWindowOf(gdkWindow);
    const wxRect r = top.GetScreenRect();
    for (const wxPoint p : {r.GetTopLeft() + wxPoint(4, 4), r.GetTopRight() + wxPoint(-4, 4),
                            r.GetBottomLeft() + wxPoint(4, -4), r.GetBottomRight() + wxPoint(-4, -4),
                            wxPoint(r.x + r.width / 2, r.y + r.height / 2)})
      if (nuvtest::ScreenWindowAt(p.x, p.y, frame) != frame) return false;
    return !managed || top.IsActive();
  };
  const std::string server = "smtp.example.org";
  bool boxOnTop = false, typed = false;
  std::chrono::steady_clock::time_point boxSeen{};
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* box = dynamic_cast<wxTextEntryDialog*>(w);
      if (!box || !box->IsShown()) continue;
      if (boxSeen == std::chrono::steady_clock::time_point{}) boxSeen = std::chrono::steady_clock::now();
      if (typed) return;
      if (!onTop(*box)) {
        // a wide bound for a loaded machine; a box that never comes up is the fault
        if (std::chrono::steady_clock::now() - boxSeen > std::chrono::seconds(30)) {
          watch.Stop();
          nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(269) + "\r\n" + LoadResString(270));
          box->EndModal(wxID_CANCEL);
        }
        return;
      }
      boxOnTop = true;
      typed = true;
      wxUIActionSimulator keys;
      // without a window manager the display gives keys to the window under the pointer
      if (!managed) keys.MouseMove(box->GetScreenRect().GetPosition() + box->GetSize() / 2);
      keys.Text(server.c_str());
      keys.Char(WXK_RETURN);
      return;
    }
  });
  watch.Start(50);
  m_main = StartPostrel("");
  watch.Stop();
  forms::SetInputBoxHandler({});
  EXPECT_TRUE(boxOnTop) << "the server question never came on top of the screen";
  ASSERT_NE(m_main, nullptr) << "the start ended";
  EXPECT_EQ(g_sSMTP, server);
  EXPECT_EQ(ReadSetting("Settings", "sSMTP"), server);

  // the first start of this version shows the tip, over the main window
  ASSERT_TRUE(nuvtest::PumpUntil([] { return CTipWindow::Current() != nullptr; }, 10000));
  auto* tip = dynamic_cast<wxTopLevelWindow*>(CTipWindow::Current()->GetSafeHwnd());
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_main->IsShownOnScreen(); }, 30000));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return onTop(*tip); }, 30000)) << "the tip of the day is not on top";
  EXPECT_EQ(tip->GetParent(), m_main);
  // closed with its OK button, as it stands
  ClickOn(CTipWindow::Current()->GetDlgItem(IDOK));
  ASSERT_TRUE(nuvtest::PumpUntil([] { return CTipWindow::Current() == nullptr; }, 10000));

  // the menus answer: File > New opens a mail
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, m_main->MenuId("mnuNew")));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return m_main->MailWindows().size() == 1u; }, 10000));
}
