// The mailing window driven as a user does: the File menu's send commands,
// the tool bar's Pause, Start and Stop, the report saved and printed, Close;
// against a loopback SMTP server, the prompter answering the questions.
#include "mailer/editor/ColorHexaWindow.h"
#include "mailer/editor/FindReplaceWindow.h"
#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/MsgWindow.h"
#include "mailer/editor/OptionsWindow.h"
#include "mailer/sending/ParamPop.h"
#include "mailer/editor/TableDesignerWindow.h"
#include "mailer/editor/TableLibrary.h"
#include "mailer/editor/PostrelApp.h"
#include "mailer/editor/RecipientsWindows.h"
#include "mailer/editor/SendMailWindow.h"
#include "mailer/sending/ConnectionWatch.h"
#include "mailer/sending/MailingRun.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Schedule.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/net/tests/LoopbackSmtp.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Timers.h"
#include "platform/ui/forms/FormToolBar.h"
#include "platform/ui/forms/InputBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "platform/ui/testing/ServerWindow.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/webview.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/statbox.h>
#include <wx/timectrl.h>
#include <wx/timer.h>
#include <wx/textctrl.h>
#include <wx/evtloop.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/cmndata.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/treectrl.h>
#include <wx/gtk/print.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <map>
#include <set>

#include <dlfcn.h>


#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "mailer/editor/tests/PickerUser.h"
#include "mailer/editor/tests/UserSteps.h"

using namespace postrel;
namespace forms = platform::ui::forms;
namespace jet = platform::jet;

namespace {

// The toolkit's print dialog as a user meets it: which print backends the
// print system has, the dialog found on the display, its buttons clicked with
// the pointer. GTK is reached through the symbols the program already holds.
namespace printing {

struct GList {
  void* data;
  GList* next;
  GList* prev;
};
struct Allocation {
  int x, y, width, height;
};
template <typename F>
F Gtk(const char* name) {
  auto f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// "file": only the print-to-file printer; "": no backend, no printer.
std::string SetBackends(const std::string& backends) {
  void* settings = Gtk<void* (*)()>("gtk_settings_get_default")();
  char* was = nullptr;
  Gtk<void (*)(void*, const char*, ...)>("g_object_get")(settings, "gtk-print-backends", &was, nullptr);
  Gtk<void (*)(void*, const char*, ...)>("g_object_set")(settings, "gtk-print-backends", backends.c_str(), nullptr);
  std::string old = was ? was : "";
  Gtk<void (*)(void*)>("g_free")(was);
  return old;
}

// The name the print system gives its first printer (the file printer under "file").
std::string FirstPrinterName() {
  static std::string name;
  name.clear();
  auto found = +[](void* printer, void*) -> int {
    name = Gtk<const char* (*)(void*)>("gtk_printer_get_name")(printer);
    return 1;
  };
  Gtk<void (*)(int (*)(void*, void*), void*, void (*)(void*), int)>("gtk_enumerate_printers")(found, nullptr,
                                                                                             nullptr, 1);
  return name;
}

// The print dialog on screen, or null.
void* ShownDialog() {
  auto type = Gtk<size_t (*)()>("gtk_print_unix_dialog_get_type")();
  auto isA = Gtk<int (*)(void*, size_t)>("g_type_check_instance_is_a");
  auto mapped = Gtk<int (*)(void*)>("gtk_widget_get_mapped");
  GList* all = Gtk<GList* (*)()>("gtk_window_list_toplevels")();
  void* dialog = nullptr;
  for (GList* l = all; l; l = l->next)
    if (isA(l->data, type) && mapped(l->data)) dialog = l->data;
  Gtk<void (*)(GList*)>("g_list_free")(all);
  return dialog;
}

constexpr int kPrint = -5, kCancel = -6;  // GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL

// The dialog's button for `response` once it can be pressed; null before.
void* ReadyButton(void* dialog, int response) {
  void* button = Gtk<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response")(dialog, response);
  if (!button || !Gtk<int (*)(void*)>("gtk_widget_is_sensitive")(button)) return nullptr;
  if (response == kPrint && !Gtk<void* (*)(void*)>("gtk_print_unix_dialog_get_selected_printer")(dialog))
    return nullptr;
  return button;
}

// The dialog runs its own loop inside the Print tool's click: a timer watches
// the display for it, hands it to `seen`, then clicks `response` with the pointer.
class CDialogAnswer : public wxTimer {
 public:
  CDialogAnswer(int response, std::function<void(void* dialog)> seen)
      : m_response(response), m_seen(std::move(seen)) {
    Start(50);
  }
  void Notify() override {
    void* dialog = ShownDialog();
    if (!dialog) return;
    if (m_firstSeen == std::chrono::steady_clock::time_point{}) m_firstSeen = std::chrono::steady_clock::now();
    // A dialog that never takes the click ends the test's wait, not the run:
    // it is cancelled and told.
    if (std::chrono::steady_clock::now() - m_firstSeen > std::chrono::seconds(60)) {
      ADD_FAILURE() << "the print dialog never took the click on its button (" << m_clicks << " clicks)";
      Stop();
      Gtk<void (*)(void*, int)>("gtk_dialog_response")(dialog, kCancel);
      return;
    }
    void* button = ReadyButton(dialog, m_response);
    if (!button) return;
    // The button where the server has it now: a window manager places the
    // dialog after the toolkit has shown it, and may move it again.
    Allocation a{};
    Gtk<void (*)(void*, Allocation*)>("gtk_widget_get_allocation")(button, &a);
    int x = 0, y = 0;
    if (!nuvtest::OriginOnServer(Gtk<void* (*)(void*)>("gtk_widget_get_window")(button), x, y)) return;
    const wxRect at(x + a.x, y + a.y, a.width, a.height);
    const wxPoint middle(at.x + at.width / 2, at.y + at.height / 2);
    const bool still = at == m_last;
    m_last = at;
    if (m_clicked) {
      // Still up after the click: clicked again only where the display shows
      // the click missed, the pointer off the button with no button held.
      const wxMouseState mouse = wxGetMouseState();
      if (mouse.LeftIsDown() || at.Contains(mouse.GetPosition()) || m_clicks >= 3) return;
      m_clicked = false;
    }
    // Clicked once the server shows the dialog at rest, with the button on top.
    void* shown = Gtk<void* (*)(void*)>("gtk_widget_get_window")(dialog);
    const unsigned long frame = nuvtest::ScreenWindowOf(shown);
    if (!still || !nuvtest::ViewableOnServer(shown) || !frame ||
        nuvtest::ScreenWindowAt(middle.x, middle.y, frame) != frame)
      return;
    if (m_clicks == 0 && m_seen) m_seen(dialog);
    m_clicked = true;
    ++m_clicks;
    wxUIActionSimulator user;
    user.MouseMove(middle.x, middle.y);
    user.MouseClick();
  }
  bool Clicked() const { return m_clicks > 0; }

 private:
  int m_response;
  std::function<void(void*)> m_seen;
  bool m_clicked = false;
  int m_clicks = 0;
  wxRect m_last;
  std::chrono::steady_clock::time_point m_firstSeen{};
};

}  // namespace printing

class SendMailWindowTest : public nuvsmtp::LoopbackSmtp {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_root = platform::files::CreateTempFolder("postrel-send");
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    ::setenv("LANG", m_locale, 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    platform::profile::CProfileStore::Instance().SetFolder(m_root + "/profile");
    InitPostrel();
    ResetState();
    forms::SetInputBoxHandler([](const forms::InputBoxRequest&) -> std::optional<std::string> {
      return std::string("smtp.example.org");
    });
    m_main = new CMdiMenu;
    m_main->Show();
    ASSERT_TRUE(m_main->Load(""));
    forms::SetInputBoxHandler({});
    m_db = m_root + "/list.mdb";
    jet::Database db = jet::Database::Create(m_db);
    jet::TableDef t;
    t.name = "Clients";
    t.AddField("Name", jet::FieldType::Text, 30);
    t.AddField("Email", jet::FieldType::Text, 60);
    db.CreateTable(t);
    const char* names[] = {"Anne", "Bob", "Chloe", "Dan", "Eve", "Fred", "Gus"};
    for (int i = 0; i < 7; ++i)
      db.Execute("INSERT INTO Clients (Name, Email) VALUES (?, ?)", 0,
                 {names[i], i == 2 ? std::string("refused@example.net") : std::string(names[i]) + "@example.net"});
    db.Close();
  }
  void TearDown() override {
    forms::SetInputBoxHandler({});
    if (wxWindow* w = wxWindow::FindWindowByName("frmSendMail")) w->Destroy();
    if (m_main) m_main->Destroy();
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
    if (!m_root.empty()) platform::files::RemoveFolder(m_root);
    LoopbackSmtp::TearDown();
  }
  void UseServer() {
    g_sSMTP = server_.host;
    g_nSMTPPort = server_.port;
    g_nMailInGroup = 3;
    g_nMinInterval = g_nHourInterval = 0;
    g_isUpdateDbDuringSending = true;
  }
  void Menu(const char* name) { ChooseFromBar(name); }
  // A command chosen from the bar with the pointer, along the path its
  // menus show ("File > Save As..."), the main window brought up first
  // (without a window manager every window opens at the same corner).
  void ChooseFromBar(const char* name) {
    m_main->Raise();
    wxMenuBar* bar = m_main->GetMenuBar();
    wxMenu* menu = nullptr;
    wxMenuItem* item = bar->FindItem(m_main->MenuId(name), &menu);
    ASSERT_TRUE(item && menu) << name;
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_main->IsShownOnScreen(); }, 30000));
    nuvtest::PumpRounds(5);
    std::string path = std::string(item->GetItemLabelText().utf8_str());
    for (; menu->GetParent(); menu = menu->GetParent())
      for (wxMenuItem* entry : menu->GetParent()->GetMenuItems())
        if (entry->GetSubMenu() == menu) path = std::string(entry->GetItemLabelText().utf8_str()) + " > " + path;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
      if (bar->GetMenu(i) == menu) path = std::string(bar->GetMenuLabelText(i).utf8_str()) + " > " + path;
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*m_main, path)) << path;
    nuvtest::PumpRounds(5);
  }
  CMailWindow* Mail() {
    Menu("mnuNew");
    CMailWindow* w = m_main->MailWindows().back();
    w->txtFromName->SetValue("Etudes");
    w->txtFromMail->SetValue("etudes@example.org");
    w->txtSubject->SetValue("Bonjour [Name]");
    w->txtMailBody->SetValue("<p>Cher [Name]</p>");
    w->m_strDatabasePath = m_db;
    w->m_strDatabaseTable = "Clients";
    w->m_strDatabaseFields = "Email";
    return w;
  }
  CSendMailWindow* SendWindow() { return dynamic_cast<CSendMailWindow*>(wxWindow::FindWindowByName("frmSendMail")); }
  // A tool of the sending window's bar clicked; a greyed one is refused.
  void Tool(CSendMailWindow& w, const char* key) {
    w.Raise();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return w.TbCommand->IsShownOnScreen(); }, 30000));
    EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*w.TbCommand, w.TbCommand->ButtonId(w.TbCommand->IndexOfKey(key))))
        << key;
  }
  // Timer expiries as their periods would give them, until nothing is sending.
  void Tick(CSendMailWindow& w, unsigned id) {
    // the lookup and the connection attempt done, as a second between ticks gives
    if (id == CSendMailWindow::kTimerConnect) {
      ASSERT_TRUE(nuvtest::PumpUntil([&] {
        auto st = w.Session().ProbeState();
        return st != platform::net::ESocketState::resolving && st != platform::net::ESocketState::connecting;
      }, 10000));
    }
    w.Timers().Fire(id);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !w.Session().IsBusy(); }, 20000));
  }
  std::vector<std::string> Lines(CSendMailWindow& w) {
    std::vector<std::string> out;
    for (const wxString& s : w.lstStatus->GetStrings()) out.push_back(std::string(s.utf8_str()));
    return out;
  }
  // The attachment pop-up's "dynamic" item as it reads.
  std::string DynamicAttachmentLabel() {
    wxMenuItem* item = m_main->PopupMenuOf("mnuRightClickLstAttachment")
                           ->FindItem(m_main->IndexedMenuId("mnuIsDynamicAttachment", 0));
    return item ? std::string(item->GetItemLabelText().utf8_str()) : std::string("<no item>");
  }
  std::string m_root, m_db;
  CMdiMenu* m_main = nullptr;
  // Under a window manager the tip of the day stays above the main window:
  // a click it is in the way of closes it first, as a user does.
  nuvtest::CAnswerInTheWay m_tipInTheWay{postrel::steps::CloseTipInTheWay};
  const char* m_locale = "en_US.UTF-8";  // the language the program starts in
};

}  // namespace

TEST_F(SendMailWindowTest, AMailingFromTheFileMenuRunsInGroupsEndsWithItsReportAndClosesBackToTheMainWindow) {
  Start(false);
  if (IsSkipped()) return;
  UseServer();
  Mail();
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(296));
  Menu("mnuSendMailing");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(m_main->IsShown());
  EXPECT_TRUE(w->Timers().IsRunning(CSendMailWindow::kTimerConnect));
  EXPECT_FALSE(w->cmdClose->IsEnabled());
  Tick(*w, CSendMailWindow::kTimerConnect);
  EXPECT_TRUE(w->Timers().IsRunning(CSendMailWindow::kTimerWait));
  EXPECT_TRUE(w->Timers().IsRunning(CSendMailWindow::kTimerClock));
  EXPECT_EQ(std::string(w->lblPercentGroupMail->GetLabel().utf8_str()), "100%");
  EXPECT_EQ(std::string(w->lblMailsTreat->GetLabel().utf8_str()), "3 / 7 e-Mails processed");
  EXPECT_EQ(Lines(*w).at(1), "1 groups processed");

  // Pause during the wait: it acts after the first row of the next group
  Tool(*w, "cmdPauseSend");
  Tick(*w, CSendMailWindow::kTimerWait);
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{LoadResString(1024)}));
  EXPECT_EQ(w->Session().Run().Processed(), 4u);
  EXPECT_FALSE(w->cmdClose->IsEnabled());
  Tool(*w, "cmdStartSend");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !w->Session().IsBusy(); }, 20000));
  EXPECT_EQ(w->Session().Run().Processed(), 7u);

  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(314));
  Tick(*w, CSendMailWindow::kTimerClock);
  ASSERT_TRUE(w->Session().IsEnded());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> lines = Lines(*w);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[7], "7 addresses present in the database");
  EXPECT_EQ(lines[8], "6 e-mails sent");
  EXPECT_EQ(lines[9], "1  e_mails isn't sent");
  EXPECT_TRUE(w->cmdClose->IsEnabled());
  EXPECT_EQ(Received(), 6);

  // a look at the window as it ends
  w->Raise();
  w->wxWindow::Refresh();
  w->Update();
  nuvtest::PumpRounds(50);
  wxClientDC dc(w);
  wxSize size = w->GetClientSize();
  wxBitmap shot(size);
  {
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  }
  if (const char* out = std::getenv("NUV_SCREENSHOT")) shot.SaveFile(out, wxBITMAP_TYPE_PNG);

  // The report's window: each control in its own box at its own and least size.
  postrel::steps::ExpectOwnBoxesAtEachSize(*w, "sending window");
  nuvtest::KeepPicture(*w, "postrel-sending-report");

  std::string report = m_root + "/report.txt";
  nuvtest::Prompter().AnswerFile({report});
  Tool(*w, "cmdSaveReport");
  std::string saved;
  ASSERT_TRUE(platform::files::ReadFile(report, saved));
  EXPECT_EQ(saved.rfind("Postrel - Report  ", 0), 0u);
  EXPECT_NE(saved.find("\r\n6 e-mails sent\r\n"), std::string::npos);

  // The printer runs a loop of its own, as its dialog does; Fermer and the
  // close box pressed inside it leave the window whole, and the report goes
  // to a PostScript file.
  std::vector<std::string> printed;
  std::string psFile = m_root + "/report.ps";
  bool closeEnabledWhilePrinting = true, aliveInLoop = false;
  auto keep = CSendMailWindow::ReportPrinter;
  CSendMailWindow::ReportPrinter = [&](wxWindow* parent, const std::vector<std::string>& l) {
    printed = l;
    closeEnabledWhilePrinting = w->cmdClose->IsEnabled();
    wxGUIEventLoop loop;
    w->CallAfter([&] {
      wxCommandEvent fermer(wxEVT_BUTTON, w->cmdClose->GetId());
      fermer.SetEventObject(w->cmdClose);
      w->cmdClose->ProcessWindowEvent(fermer);
      w->Close();
      w->CallAfter([&] {
        w->CallAfter([&] {
          aliveInLoop = SendWindow() == w && !w->IsBeingDeleted();
          loop.Exit();
        });
      });
    });
    loop.Run();
    return CSendMailWindow::PrintReportToFile(parent, l, psFile);
  };
  Tool(*w, "cmdPrintReport");
  EXPECT_FALSE(closeEnabledWhilePrinting);
  EXPECT_TRUE(aliveInLoop);
  EXPECT_FALSE(w->IsPrinting());
  EXPECT_TRUE(w->cmdClose->IsEnabled());
  std::string ps;
  ASSERT_TRUE(platform::files::ReadFile(psFile, ps));
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  CSendMailWindow::ReportPrinter = [&](wxWindow*, const std::vector<std::string>&) { return false; };
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(212));
  Tool(*w, "cmdPrintReport");
  CSendMailWindow::ReportPrinter = keep;
  ASSERT_GE(printed.size(), 4u);
  EXPECT_EQ(printed[0].rfind("Postrel - Report  ", 0), 0u);
  EXPECT_EQ(printed[3], lines[0]);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The print dialog itself, the window's child: Cancel, then Print to the
  // file printer; Fermer is greyed only while the dialog is up. With no
  // printer at all the user is told so and the window stays usable.
  const std::string backends = printing::SetBackends("file");
  const std::string filePrinter = printing::FirstPrinterName();
  ASSERT_FALSE(filePrinter.empty());
  const std::string pdf = m_root + "/report.pdf";
  CSendMailWindow::ReportPrintData().SetPrinterName(wxString::FromUTF8(filePrinter));
  {
    // the file the dialog proposes, as a user would type it there
    wxPrintData& data = CSendMailWindow::ReportPrintData();
    data.ConvertToNative();
    printing::Gtk<void (*)(void*, const char*, const char*)>("gtk_print_settings_set")(
        static_cast<wxGtkPrintNativeData*>(data.GetNativeData())->GetPrintConfig(), "output-uri",
        ("file://" + pdf).c_str());
  }
  for (int response : {printing::kCancel, printing::kPrint}) {
    bool greyed = false, child = false;
    printing::CDialogAnswer answer(response, [&](void* dialog) {
      greyed = !w->cmdClose->IsEnabled();
      child = printing::Gtk<void* (*)(void*)>("gtk_window_get_transient_for")(dialog) == static_cast<void*>(w->GetHandle());
    });
    Tool(*w, "cmdPrintReport");
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return answer.Clicked() && !w->IsPrinting() && !w->IsLookingForPrinter(); },
                                   20000))
        << response;
    EXPECT_TRUE(greyed) << response;
    EXPECT_TRUE(child) << response;
    EXPECT_TRUE(w->cmdClose->IsEnabled()) << response;
    EXPECT_EQ(platform::files::FileExists(pdf), response == printing::kPrint) << response;
  }
  // every report line is in the printed file, as an outside reader gets them
  {
    const std::string text = m_root + "/report-pdf.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
    std::string got;
    ASSERT_TRUE(platform::files::ReadFile(text, got));
    // the reader lays words out by their place: spaces are compared as one
    auto words = [](const std::string& t) {
      std::string out;
      for (char c : t)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
      return out;
    };
    got = words(got);
    for (const std::string& l : Lines(*w)) {
      if (l.find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_NE(got.find(words(l)), std::string::npos) << l;
    }
  }
  printing::SetBackends("");
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(1019));
  Tool(*w, "cmdPrintReport");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u && !w->IsLookingForPrinter(); },
                                 10000));
  EXPECT_FALSE(w->IsPrinting());
  EXPECT_TRUE(w->cmdClose->IsEnabled());
  printing::SetBackends(backends);

  std::string pos = w->Session().Run().PositionFile();
  EXPECT_TRUE(platform::files::FileExists(pos));
  steps::ClickRaised(w->cmdClose);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return SendWindow() == nullptr; }, 30000));
  EXPECT_TRUE(m_main->IsShown());
  EXPECT_FALSE(platform::files::FileExists(pos));
  jet::Database db = jet::Database::Open(m_db, true);
  jet::Recordset rs = db.OpenRecordset("SELECT Count(*) AS N FROM Clients WHERE NuvIsSent = True", jet::dbOpenSnapshot);
  EXPECT_EQ(rs.GetField("N").AsLong(), 6);
}

// A mailing with tracking on a list another program writes to (Python's
// sqlite3): the shared wait window is up within half a second while the
// sending window paints; its Cancel ends the start with one line naming the
// list by its case, nothing sent and the list byte for byte as it was. Once
// the other program lets go, the same mailing tracks every mail it sent.
TEST_F(SendMailWindowTest, AMailingOnAHeldListShowsTheWaitAndEndsInTheUsersWordsUntilItIsFree) {
  Start(false);
  if (IsSkipped()) return;
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  UseServer();
  CMailWindow* mail = Mail();
  std::string before;
  {
    nuvtest::CPythonLockHolder holder(m_db, nuvtest::CPythonLockHolder::Mode::kWrite);
    ASSERT_TRUE(holder.Holds());
    ASSERT_TRUE(platform::files::ReadFile(m_db, before));
    {
      nuvtest::CLockWaitWatch watch([this]() -> wxWindow* { return SendWindow(); }, "postrel_held_list");
      nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(296));
      Menu("mnuSendMailing");
      EXPECT_GE(watch.ShownAtMs(), 0) << "no wait window";
      EXPECT_LT(watch.ShownAtMs(), 500);
      EXPECT_TRUE(watch.Painted()) << "the sending window did not paint during the wait";
    }
    CSendMailWindow* w = SendWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Session().IsEnded());
    const std::vector<std::string> lines = Lines(*w);
    ASSERT_EQ(lines.size(), 1u);
    const std::string detail = platform::ui::FileText(false, platform::ui::filetexts::kDetail, {""});
    const std::string head = lines[0].substr(0, lines[0].find(detail));
    EXPECT_NE(head.find(m_db), std::string::npos) << lines[0];
    for (const char* words : {"locked", "Could not", "::"}) EXPECT_EQ(head.find(words), std::string::npos) << lines[0];
    EXPECT_FALSE(w->Timers().IsRunning(CSendMailWindow::kTimerConnect));
    EXPECT_TRUE(w->cmdClose->IsEnabled());
    EXPECT_EQ(Received(), 0);
    steps::ClickRaised(w->cmdClose);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return SendWindow() == nullptr; }, 30000));
    EXPECT_TRUE(holder.Release());
  }
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(m_db, after));
  EXPECT_TRUE(after == before) << "the held list changed";
  ASSERT_TRUE(m_main->MailWindows().size() >= 1 && m_main->MailWindows().back() == mail);
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(296));
  Menu("mnuSendMailing");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  for (int group = 0; group < 3 && !w->Session().IsEnded(); ++group) {
    Tick(*w, group == 0 ? CSendMailWindow::kTimerConnect : CSendMailWindow::kTimerWait);
  }
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(314));
  Tick(*w, CSendMailWindow::kTimerClock);
  ASSERT_TRUE(w->Session().IsEnded());
  EXPECT_EQ(Received(), 6);
  steps::ClickRaised(w->cmdClose);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return SendWindow() == nullptr; }, 30000));
  jet::Database db = jet::Database::Open(m_db, true);
  jet::Recordset rs = db.OpenRecordset("SELECT Count(*) AS N FROM Clients WHERE NuvIsSent = True", jet::dbOpenSnapshot);
  EXPECT_EQ(rs.GetField("N").AsLong(), 6);
}

TEST_F(SendMailWindowTest, StopAsksFirstAndATestSendGoesToTheTypedAddressOnly) {
  Start(false);
  if (IsSkipped()) return;
  UseServer();
  CMailWindow* mail = Mail();
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(296));
  Menu("mnuSendMailing");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  nuvtest::Prompter().AnswerMessage(IDNO, LoadResString(215));
  Tool(*w, "cmdStopSend");
  EXPECT_FALSE(w->Session().Run().StopRequested());
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(215));
  Tool(*w, "cmdStopSend");
  Tick(*w, CSendMailWindow::kTimerWait);
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"Despatch cancelled"}));
  std::string pos = w->Session().Run().PositionFile();
  w->CloseWindow();
  nuvtest::PumpRounds(5);
  EXPECT_TRUE(platform::files::FileExists(pos));  // a stopped mailing keeps it
  EXPECT_EQ(Received(), 2);

  // the test address: too short refused, then one accepted and trimmed
  std::vector<std::string> answers = {"a@b.", " tester@example.net "};
  std::vector<std::string> proposed;
  forms::SetInputBoxHandler([&](const forms::InputBoxRequest& r) -> std::optional<std::string> {
    proposed.push_back(r.proposed);
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(290));
  Menu("mnuSendTest");
  EXPECT_EQ(SendWindow(), nullptr);
  Menu("mnuSendTest");
  w = SendWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->picProgressTotalMail->IsShown());
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(196));
  Tick(*w, CSendMailWindow::kTimerConnect);
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"Mail successfully sent to : ", "tester@example.net"}));
  EXPECT_EQ(Received(), 3);
  EXPECT_EQ(Read(3)["to"], "tester@example.net");
  EXPECT_EQ(Read(3)["subject"], "Bonjour [Name]");
  w->CloseWindow();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(SendMailWindowTest, AMailingWithoutASourceOrSenderIsRefusedBeforeAnyWindow) {
  UseServer();
  CMailWindow* mail = Mail();
  mail->m_strDatabasePath.clear();
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(273));
  Menu("mnuSendMailing");
  mail->m_strDatabasePath = m_db;
  mail->txtFromName->SetValue("");
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(291));
  Menu("mnuSendMailing");
  mail->txtFromName->SetValue("Etudes");
  mail->txtSubject->SetValue("");
  nuvtest::Prompter().AnswerMessage(IDNO, LoadResString(294));
  Menu("mnuSendMailing");
  EXPECT_EQ(SendWindow(), nullptr);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(SendMailWindowTest, AnArmedSendStartsOnceItsMomentIsReachedWithoutAQuestionAndOnlyOneIsArmed) {
  Start(false);
  if (IsSkipped()) return;
  UseServer();
  double now = 46000.0 + 23.5 / 24;  // 23:30
  SetMomentSource([&] { return now; });
  CMailWindow* mail = Mail();
  // The box of a mail clicked to `value`, its mail brought forward from the
  // Window menu first when another is in front.
  auto click = [&](wxCheckBox* box, bool value) {
    ASSERT_NE(box->GetValue(), value);
    CMailWindow* owner = nullptr;
    for (wxWindow* w = box; w && !owner; w = w->GetParent()) owner = dynamic_cast<CMailWindow*>(w);
    ASSERT_NE(owner, nullptr);
    const auto& mails = m_main->MailWindows();
    const auto at = std::find(mails.begin(), mails.end(), owner) - mails.begin();
    if (m_main->GetActiveChild() != owner)
      EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, m_main->IndexedMenuId("mnuWindowList", static_cast<int>(at))));
    nuvtest::PumpUntil([] { return false; }, 500);  // not a double click with the one before
    steps::ClickRaised(box);
    nuvtest::PumpRounds(10);
  };
  click(mail->chkSendAutomatic, true);
  ASSERT_TRUE(mail->m_isSendAutomatic);
  EXPECT_TRUE(g_isScheduledMailing);
  EXPECT_NEAR(mail->m_dtSendAuto, 46001.0 + 0.5 / 24, 1e-9);  // 00:30 the next day
  EXPECT_EQ(m_main->StatusPanel(2), LoadResString(144) + " 2025-12-10 00:30:00  ");
  mail->SetSendMoment(now);  // earlier than two minutes ahead: the earliest is taken
  EXPECT_NEAR(mail->m_dtSendAuto, now + 2.0 / 1440, 1e-9);
  mail->SetSendMoment(46001.0 + 0.5 / 24);

  // the pickers show the moment, take no day before the earliest, and a
  // changed time re-arms the send at it
  ASSERT_TRUE(mail->dtDate->IsShown());
  ASSERT_TRUE(mail->dtTime->IsShown());
  EXPECT_EQ(mail->dtDate->GetValue().Format("%Y-%m-%d"), "2025-12-10");
  int hour = 0, minute = 0, second = 0;
  mail->dtTime->GetTime(&hour, &minute, &second);
  EXPECT_EQ(hour * 60 + minute, 30);
  wxDateTime lowest, highest;
  ASSERT_TRUE(mail->dtDate->GetRange(&lowest, &highest));
  EXPECT_EQ(lowest.Format("%Y-%m-%d"), "2025-12-09");
  mail->dtTime->SetTime(1, 15, 0);
  wxDateEvent changed(mail->dtTime, wxDateTime::Now(), wxEVT_TIME_CHANGED);
  mail->dtTime->ProcessWindowEvent(changed);
  EXPECT_NEAR(mail->m_dtSendAuto, 46001.0 + 1.25 / 24, 1e-9);
  EXPECT_EQ(m_main->StatusPanel(2), LoadResString(144) + " 2025-12-10 01:15:00  ");
  nuvtest::KeepPicture(*m_main, "postrel-mail-window-armed");
  mail->SetSendMoment(46001.0 + 0.5 / 24);

  // a second window cannot arm
  CMailWindow* other = Mail();
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(274));
  click(other->chkSendAutomatic, true);
  EXPECT_FALSE(other->chkSendAutomatic->GetValue());
  EXPECT_FALSE(other->m_isSendAutomatic);
  EXPECT_TRUE(g_isScheduledMailing);

  ASSERT_TRUE(mail->Timers()->IsRunning(CMailWindow::kTimerSendAuto));
  mail->Timers()->Fire(CMailWindow::kTimerSendAuto);
  EXPECT_EQ(SendWindow(), nullptr);  // not yet
  now = 46001.0 + 0.5 / 24 + 30.0 / 86400;  // the moment passed by a few seconds: still starts
  mail->Timers()->Fire(CMailWindow::kTimerSendAuto);
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);  // no confirmation was asked
  EXPECT_FALSE(mail->Timers()->IsRunning(CMailWindow::kTimerSendAuto));
  Tick(*w, CSendMailWindow::kTimerConnect);
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(215));
  Tool(*w, "cmdStopSend");
  Tick(*w, CSendMailWindow::kTimerWait);
  w->CloseWindow();
  nuvtest::PumpRounds(5);
  EXPECT_FALSE(mail->m_isSendAutomatic);
  EXPECT_FALSE(mail->chkSendAutomatic->GetValue());
  EXPECT_FALSE(g_isScheduledMailing);
  EXPECT_EQ(m_main->StatusPanel(2), "");

  // clearing the box stops the timer
  click(mail->chkSendAutomatic, true);
  ASSERT_TRUE(mail->m_isSendAutomatic);
  click(mail->chkSendAutomatic, false);
  EXPECT_FALSE(mail->Timers()->IsRunning(CMailWindow::kTimerSendAuto));
  EXPECT_FALSE(g_isScheduledMailing);
  EXPECT_FALSE(mail->dtDate->IsShown());
  EXPECT_FALSE(mail->dtTime->IsShown());
  SetMomentSource({});
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(SendMailWindowTest, TheMainWindowWatchesTheServerPortInPanelFourAndItsDoubleClickSaysTheState) {
  Start(false);
  if (IsSkipped()) return;
  ASSERT_NE(m_main->Watch(), nullptr);  // Load started it on the settings' server
  UseServer();
  m_main->StartConnectionWatch();
  ASSERT_TRUE(m_main->Timers()->IsRunning(CMdiMenu::kTimerConnect));
  // ticks come a second apart: the lookup and connection have settled by the first
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    m_main->Timers()->Fire(CMdiMenu::kTimerConnect);
    return m_main->Watch()->Picture() == kPictureConnected;
  }, 10000));
  EXPECT_EQ(m_main->StatusPanel(3), LoadResString(264));
  while (!m_main->Watch()->Resting()) m_main->Timers()->Fire(CMdiMenu::kTimerConnect);
  EXPECT_EQ(m_main->Watch()->Picture(), kPictureResting);
  for (int panel = 0; panel < 3; ++panel) m_main->StatusPanelDoubleClicked(panel);  // nothing
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(264));
  m_main->StatusPanelDoubleClicked(3);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(SendMailWindowTest, TheSignatureSubMenuListsTheFilledSlotsAndAppendsTheChosenOneEachTime) {
  // the first start made the default signature
  EXPECT_EQ(m_main->SignItemText(0), "Sign default (" + LoadResString(241) + ")");
  EXPECT_EQ(m_main->SignItemText(1), "");
  std::string sign = m_root + "/sign.html";
  ASSERT_TRUE(platform::files::WriteFileAtomic(sign, "\r\n<b>Anne</b>"));  // an empty first line
  ASSERT_TRUE(WriteSetting("Sign", "Sign0", ""));
  ASSERT_TRUE(WriteSetting("Sign", "Sign2", sign + "|Anne"));
  ASSERT_TRUE(WriteSetting("Sign", "Sign3", m_root + "/gone.html|Gone"));
  ASSERT_TRUE(WriteSetting("Sign", "Default Sign", "1"));
  m_main->LoadSignMenu();
  EXPECT_EQ(m_main->SignItemText(0), "Anne");
  EXPECT_EQ(m_main->SignItemText(1), "Gone (" + LoadResString(241) + ")");
  CMailWindow* mail = Mail();
  mail->txtMailBody->SetValue("<p>Body</p>");
  // each chosen from the bar's signature menu
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, m_main->IndexedMenuId("mnuSign", 0)));
  EXPECT_EQ(std::string(mail->txtMailBody->GetValue().utf8_str()),
            "<p>Body</p>\r\n<br>\r\n\r\n<b>Anne</b>\r\n<br>\r\n\r\n<b>Anne</b>");
  // its file is missing: chosen, nothing happens
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, m_main->IndexedMenuId("mnuSign", 1)));
  // an empty slot is not on the menu
  EXPECT_TRUE(nuvtest::MenuPath(*m_main, m_main->IndexedMenuId("mnuSign", 4)).empty());
  const std::string after(mail->txtMailBody->GetValue().utf8_str());
  EXPECT_EQ(std::count(after.begin(), after.end(), 'A'), 2);
}

namespace {

// A real click on a button, the tab that holds it clicked first when
// another tab is shown, the window brought up.
void ClickButton(wxButton* b) {
  for (wxWindow* w = b; w && !w->IsTopLevel(); w = w->GetParent())
    if (auto* book = dynamic_cast<wxNotebook*>(w->GetParent())) {
      const int page = book->FindPage(w);
      if (page != wxNOT_FOUND && book->GetSelection() != page) {
        wxGetTopLevelParent(book)->Raise();
        nuvtest::PumpUntil([&] { return book->IsShownOnScreen(); }, 30000);
        steps::ClickTab(book, page);
      }
    }
  steps::ClickRaised(b);
}

// The click a button's own handler answers, for the condition builder that
// the tests run hidden through its runner (the walk drives it on screen).
void SendClick(wxButton* b) {
  wxCommandEvent e(wxEVT_BUTTON, b->GetId());
  e.SetEventObject(b);
  b->ProcessWindowEvent(e);
}

// A real click on the row of a list that shows `text`, its window brought up.
void ChooseInList(wxListBox* list, const std::string& text) {
  wxGetTopLevelParent(list)->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->IsShownOnScreen(); }, 30000));
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(steps::ClickRow(list, text)) << text;
  nuvtest::PumpRounds(5);
}

// The picker opened from the mail's database bar.
CSelDatabaseWindow* OpenPicker(CMdiMenu& main, CMailWindow& mail) {
  main.Raise();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return mail.tbDatabase->IsShownOnScreen(); }, 30000));
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*mail.tbDatabase,
                                               mail.tbDatabase->ButtonId(mail.tbDatabase->IndexOfKey("cmdSelDatabase"))));
  nuvtest::PumpUntil([] { return wxWindow::FindWindowByName("frmSelDatabase") != nullptr; }, 30000);
  return dynamic_cast<CSelDatabaseWindow*>(wxWindow::FindWindowByName("frmSelDatabase"));
}

}  // namespace

// A list this user cannot write, made immutable, and by its modes and its
// folder's (in a run of its own bound by them where the user is root),
// chosen in the picker: one sentence says so, and while the mailing would
// note its tracking there, Envoyer le mailing is greyed in the menu and on
// the tool bar as they show, so nothing writes to the list. With tracking
// off the same list can be sent to.
TEST_F(SendMailWindowTest, AnUnwritableListIsSaidAtItsChoiceAndTheMailingThatWouldWriteItIsGreyed) {
  namespace fs = std::filesystem;
  const bool byModes = nuvtest::EnvValue("NUV_UNWRITABLE_BY_MODES") == "1";
  const bool root = ::geteuid() == 0;
  if (root && !byModes) {
    std::string said;
    const bool passed = nuvtest::RerunBoundByModes("NUV_UNWRITABLE_BY_MODES", m_root + "/modes.log");
    (void)platform::files::ReadFile(m_root + "/modes.log", said);
    EXPECT_TRUE(passed) << said;
  }
  const std::string folder = m_root + "/lecture";
  fs::create_directory(folder);
  const std::string list = folder + "/protege.mdb";
  fs::copy_file(m_db, list);
  const bool modes = byModes || !root;
  const nuvtest::CUnwritableFile unwritable(list, modes);
  if (!unwritable.Made()) GTEST_SKIP() << "no immutable files here";
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(list, before));
  UseServer();
  CMailWindow* mail = Mail();
  mail->m_strDatabasePath.clear();
  auto* picker = OpenPicker(*m_main, *mail);
  ASSERT_NE(picker, nullptr);
  picker->objDir->SetPath(wxString::FromUTF8(list));
  if (picker->lstTable->IsEmpty()) picker->FileClicked(list);  // the browser told of the click
  ChooseInList(picker->lstTable, "Clients");
  ChooseInList(picker->lstFields, "Email");
  const std::string sentence = LoadResString(1090, {list});
  const std::size_t from = nuvtest::Prompter().History().size();
  nuvtest::Prompter().AnswerMessage(IDOK, sentence);
  ClickButton(picker->cmdApply);
  ASSERT_TRUE(nuvtest::PumpUntil([] { return wxWindow::FindWindowByName("frmSelDatabase") == nullptr; }, 30000));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> boxes;
  for (std::size_t k = from; k < nuvtest::Prompter().History().size(); ++k)
    if (nuvtest::Prompter().History()[k].kind == platform::ui::CTestPrompter::Kind::Message)
      boxes.push_back(nuvtest::Prompter().History()[k].text);
  EXPECT_EQ(boxes, std::vector<std::string>{sentence});
  EXPECT_EQ(mail->m_strDatabasePath, list);
  auto toolShown = [&] {
    const std::string tip = std::string(m_main->tbMenu->GetToolShortHelp(
        m_main->tbMenu->ButtonId(m_main->tbMenu->IndexOfKey("cmdSend"))).utf8_str());
    for (const nuvtest::SShownItem& tool : nuvtest::CMenuUser().ReadToolBar(*m_main->tbMenu, ""))
      if (tool.path == tip) return tool.enabled ? 1 : 0;
    return -1;
  };
  for (const bool tracking : {true, false}) {
    SCOPED_TRACE(tracking ? "tracking" : "no tracking");
    g_isUpdateDbDuringSending = tracking;
    m_main->Raise();
    const nuvtest::SShownItem item = nuvtest::CMenuUser().ShowMenuId(*m_main, m_main->MenuId("mnuSendMailing"));
    ASSERT_FALSE(item.path.empty()) << "the mailing is not on the bar";
    EXPECT_EQ(item.enabled, !tracking);
    EXPECT_EQ(toolShown(), tracking ? 0 : 1);
    if (tracking) {
      nuvtest::KeepPicture(*m_main, "postrel-read-only-list");
      // The menu refuses it, as the key and the tool do.
      EXPECT_FALSE(nuvtest::CMenuUser().ChooseMenuId(*m_main, m_main->MenuId("mnuSendMailing")));
      nuvtest::PumpRounds(5);
      EXPECT_EQ(SendWindow(), nullptr);
    }
  }
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(list, after));
  EXPECT_TRUE(after == before) << "the read-only list changed";
}

// Under a French locale the toolkit's own texts (the folder tree's places,
// the file dialogs' buttons) are French too, and a file that is not a suite
// database is refused in French in a box over the picker, Jet's words after.
TEST_F(SendMailWindowTest, UnderFrenchThePickerAndTheToolkitSpeakFrenchAndTheRefusalOpensOverThePicker) {
  struct SFrench {
    SFrench() {
      ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
      InitTexts();
      UseToolkitLanguage();
    }
    ~SFrench() {
      ::unsetenv("LC_ALL");
      ::unsetenv("LANGUAGE");
      InitTexts();
      wxTranslations::Set(nullptr);
    }
  } french;
  EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), "&Annuler");
  EXPECT_EQ(wxGetStockLabel(wxID_OPEN), "&Ouvrir...");
  EXPECT_EQ(wxGetStockLabel(wxID_SAVE), "&Enregistrer");
  CMailWindow* mail = Mail();
  auto* picker = OpenPicker(*m_main, *mail);
  ASSERT_NE(picker, nullptr);
  std::vector<std::string> places;
  wxTreeCtrl* tree = picker->objDir->GetTreeCtrl();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId i = tree->GetFirstChild(tree->GetRootItem(), cookie); i.IsOk(); i = tree->GetNextChild(i, cookie))
    places.push_back(std::string(tree->GetItemText(i).utf8_str()));
  EXPECT_NE(std::find(places.begin(), places.end(), "Dossier personnel"), places.end());
  EXPECT_EQ(std::find(places.begin(), places.end(), "Home directory"), places.end());

  // the box the picker asks comes over the picker
  class CRecording : public platform::ui::CPrompter {
   public:
    int MessageBox(const std::string& text, const std::string&, unsigned) override {
      owner = wxTheApp->GetTopWindow();
      said = text;
      return IDOK;
    }
    bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override { return false; }
    bool ColourDialog(std::uint32_t&) override { return false; }
    wxWindow* owner = nullptr;
    std::string said;
  };
  const std::string notes = m_root + "/notes.mdb";
  ASSERT_TRUE(platform::files::WriteFileAtomic(notes, "Nom;Email\nAnne;anne@example.net\n"));
  auto* recording = new CRecording;
  auto kept = platform::ui::SetPrompter(std::unique_ptr<platform::ui::CPrompter>(recording));
  picker->FileClicked(notes);
  const wxWindow* owner = recording->owner;
  const std::string said = recording->said;
  platform::ui::SetPrompter(std::move(kept));
  EXPECT_EQ(owner, picker);
  EXPECT_EQ(said.rfind("Ce fichier n'est pas une base de données de la suite : choisissez une base Jet", 0), 0u) << said;
  EXPECT_NE(said.find(" ("), std::string::npos) << said;
  EXPECT_NE(wxTheApp->GetTopWindow(), picker);
  picker->Close(true);
  nuvtest::PumpRounds(5);
}

TEST_F(SendMailWindowTest, ThePickerHandsItsFileTableColumnAndConditionToTheMailAndFindsThemAgain) {
  CMailWindow* mail = Mail();
  mail->m_strDatabasePath.clear();
  auto* picker = OpenPicker(*m_main, *mail);
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(picker->cmdApply->IsEnabled());
  picker->objDir->SetPath(wxString::FromUTF8(m_db));
  if (picker->lstTable->IsEmpty()) picker->FileClicked(m_db);  // the browser told of the click
  ChooseInList(picker->lstTable, "Clients");
  EXPECT_EQ(picker->lstFields->GetCount(), 2u);
  EXPECT_EQ(mail->lstFields->GetCount(), 2u);  // the editor's list is filled too
  ChooseInList(picker->lstFields, "Email");
  EXPECT_TRUE(picker->cmdApply->IsEnabled());

  // the builder, as the user drives it: Name = Anne, then a value no row has
  CSQLQueryDialog::Runner = [&](CSQLQueryDialog& d) {
    // at its own and its minimum size every control lies inside, none over another,
    // and the value box holds 30 characters
    d.Show();
    nuvtest::PumpUntil([&] { return d.IsShownOnScreen(); }, 30000);
    for (const wxSize size : {d.GetSize(), d.GetMinSize()}) {
      d.SetSize(size);
      nuvtest::PumpRounds(10);
      const wxRect client(d.ClientToScreen(wxPoint(0, 0)), d.GetClientSize());
      std::vector<wxWindow*> shown;
      for (wxWindow* c : d.GetChildren())
        if (c->IsShown() && !c->IsTopLevel()) shown.push_back(c);
      for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(client.Contains(shown[i]->GetScreenRect())) << "frmSQLQuery control " << i;
        for (size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(shown[i]->GetScreenRect().Intersects(shown[j]->GetScreenRect())) << i << " over " << j;
      }
      EXPECT_GE(d.txtValue->GetClientSize().x, d.txtValue->GetTextExtent(wxString('0', 30)).x);
    }
    d.Hide();
    d.lvwField->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    d.cmbMathOperator->SetSelection(0);
    d.txtValue->SetValue("Nobody");
    SendClick(d.cmdIns);
    EXPECT_EQ(d.builder.rows.size(), 1u);
    nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(388));
    EXPECT_FALSE(d.Apply());  // no recipient: the dialog stays
    // typing help and the keyword menu of a Text field
    d.txtValue->SetValue("T");
    d.ValueKeyUp('T');
    EXPECT_EQ(std::string(d.txtValue->GetValue().utf8_str()), "True");
    long from = 0, to = 0;
    d.txtValue->GetSelection(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 4);
    EXPECT_EQ(d.KeywordMenu()->GetMenuItemCount(), 1u);
    // the keyword button's menu, chosen from with the pointer
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseButtonMenuItem(*d.cmdStdValue, "Null"));
    EXPECT_EQ(std::string(d.txtValue->GetValue().utf8_str()), "Null");
    d.txtValue->SetValue("Anne");
    SendClick(d.cmdEdit);
    SendClick(d.cmdApply);
    return wxID_OK;
  };
  ClickButton(picker->cmdSetCondition);
  CSQLQueryDialog::Runner = [](CSQLQueryDialog& d) { return d.ShowModal(); };
  EXPECT_EQ(picker->m_strCondition, " WHERE  [Name]='Anne'");
  EXPECT_FALSE(picker->m_strCryptedCondition.empty());
  ClickButton(picker->cmdApply);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(wxWindow::FindWindowByName("frmSelDatabase"), nullptr);
  EXPECT_EQ(mail->m_strDatabasePath, m_db);
  EXPECT_EQ(mail->m_strDatabaseTable, "Clients");
  EXPECT_EQ(mail->m_strDatabaseFields, "Email");
  EXPECT_EQ(mail->m_strCondition, " WHERE  [Name]='Anne'");
  EXPECT_TRUE(mail->lblIsCondition->IsShown());
  EXPECT_EQ(std::string(mail->lblDataSource->GetLabel().utf8_str()),
            LoadResString(188) + "list.mdb\r\n" + LoadResString(189) + "Clients\r\n" + LoadResString(190) + " Email");
  std::string folder = m_root;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  EXPECT_EQ(ReadSetting("Recent Db Path", "LastDir"), folder);
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(386));
  EXPECT_EQ(mail->TestCondition(), 0);

  // opened again: the same choice and its condition; another table click clears it
  CSelDatabaseWindow* again = OpenPicker(*m_main, *mail);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(again->lstTable->GetStringSelection().utf8_str()), "Clients");
  EXPECT_EQ(std::string(again->lstFields->GetStringSelection().utf8_str()), "Email");
  EXPECT_EQ(again->m_strCondition, " WHERE  [Name]='Anne'");
  EXPECT_TRUE(again->lblIsCondition->IsShown());
  ChooseInList(again->lstTable, "Clients");
  EXPECT_EQ(again->m_strCondition, "");
  ClickButton(again->cmdCancel);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(mail->m_strCondition, " WHERE  [Name]='Anne'");  // Cancel changes nothing

  // a stored condition that does not decode is refused by the test
  mail->m_strCryptedCondition = "Name§10";
  nuvtest::Prompter().AnswerMessage(IDOK, "condition");
  EXPECT_EQ(mail->TestCondition(), -2);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

namespace {
// Every shown control of the mail lies inside its client area and covers no
// other; a frame holds controls, so frames are only kept inside.
void ExpectEveryControlInItsOwnBox(CMailWindow& mail, const std::string& when) {
  const wxRect client(wxPoint(0, 0), mail.m_panel->GetClientSize());
  std::vector<wxWindow*> shown;
  for (wxWindow* child : mail.m_panel->GetChildren()) {
    if (!child->IsShown()) continue;
    const wxRect r = child->GetRect();
    EXPECT_TRUE(client.Contains(r)) << when << ": " << child->GetClassInfo()->GetClassName() << " "
                                    << child->GetName() << " at " << r.x << "," << r.y << " " << r.width << "x"
                                    << r.height << " outside " << client.width << "x" << client.height;
    if (!dynamic_cast<wxStaticBox*>(child)) shown.push_back(child);
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const wxRect a = shown[i]->GetRect(), b = shown[j]->GetRect();
      EXPECT_FALSE(a.Intersects(b)) << when << ": " << shown[i]->GetName() << " (" << shown[i]->GetLabel()
                                    << ") over " << shown[j]->GetName() << " (" << shown[j]->GetLabel() << ")";
    }
}
}  // namespace

TEST_F(SendMailWindowTest, AfterThePickersApplyEveryControlHasItsOwnBoxInBothModesAtEachSize) {
  CMailWindow* mail = Mail();
  mail->m_strDatabasePath.clear();
  auto* picker = OpenPicker(*m_main, *mail);
  ASSERT_NE(picker, nullptr);
  picker->objDir->SetPath(wxString::FromUTF8(m_db));
  if (picker->lstTable->IsEmpty()) picker->FileClicked(m_db);
  ChooseInList(picker->lstTable, "Clients");
  ChooseInList(picker->lstFields, "Email");
  CSQLQueryDialog::Runner = [&](CSQLQueryDialog& d) {
    d.lvwField->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    d.cmbMathOperator->SetSelection(0);
    d.txtValue->SetValue("Anne");
    SendClick(d.cmdIns);
    SendClick(d.cmdApply);
    return wxID_OK;
  };
  ClickButton(picker->cmdSetCondition);
  CSQLQueryDialog::Runner = [](CSQLQueryDialog& d) { return d.ShowModal(); };
  ClickButton(picker->cmdApply);
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(mail->lblIsCondition->IsShown());
  ASSERT_TRUE(mail->lblDataSource->IsShown());
  mail->AddAttachment(m_root + "/offre.pdf", false, false);

  const wxSize own = m_main->GetSize();
  for (const wxSize size : {own, m_main->GetMinSize()}) {
    m_main->SetSize(size);
    nuvtest::PumpRounds(10);
    for (bool html : {true, false}) {
      mail->GetAppearence(html);
      nuvtest::PumpRounds(5);
      ExpectEveryControlInItsOwnBox(*mail, std::string(html ? "HTML" : "plain text") + " at " +
                                               std::to_string(size.x) + "x" + std::to_string(size.y));
    }
    mail->GetAppearence(true);
  }
  m_main->SetSize(own);
  nuvtest::PumpRounds(10);
  nuvtest::KeepPicture(*m_main, "postrel-mail-window-linked");
  mail->m_isEdit = false;
}

// A whole mailing written in the windows alone, as a first-time user does,
// saved, reopened from the recent files and sent to the loopback server.
TEST_F(SendMailWindowTest, AWholeMailingWrittenInTheWindowsArrivesAsEachRecipientRowHasIt) {
  // A server that offers STARTTLS under the test's own CA and takes the
  // log-in only after it.
  Start(true, true);
  if (IsSkipped()) return;
  UseServer();
  g_sSMTPUserName = "nuv";
  g_sSMTPPassword = "s3cret";
  // 1. Options: the company CA file chosen on the Set-up tab and applied
  {
    ChooseFromBar("mnuOption");
    COptionsWindow* o = COptionsWindow::Current();
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return o->IsShownOnScreen(); }, 30000));
    steps::ClickTab(o->sstabOptions, COptionsWindow::kSetup);
    nuvtest::Prompter().AnswerFile({server_.caFile});
    steps::ClickOn(o->cmdCaFile);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    steps::ClickOn(o->cmdApply[1]);
    EXPECT_EQ(ReadSetting("Settings", "sSMTPCaFile"), server_.caFile);
    o->Close();
    nuvtest::PumpRounds(5);
  }
  ASSERT_TRUE(WriteSetting("Options", "isUseDynamicAttachment", "1"));
  g_isUseDynamicAttachment = true;
  auto text = [](wxTextCtrl* t) { return std::string(t->GetValue().utf8_str()); };
  wxUIActionSimulator keys;
  const std::string sign = m_root + "/sign.html";
  ASSERT_TRUE(platform::files::WriteFileAtomic(sign, "<b>Service Etudes</b>"));
  ASSERT_TRUE(WriteSetting("Sign", "Sign0", sign + "|Etudes"));
  m_main->LoadSignMenu();

  // 1. a new mail, its recipients linked through the tool bar with a condition
  ChooseFromBar("mnuNew");
  CMailWindow* mail = m_main->MailWindows().back();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->txtFromName->IsShownOnScreen(); }, 30000));
  steps::TypeInto(mail->txtFromName, "Etudes");
  steps::TypeInto(mail->txtFromMail, "etudes@example.org");
  m_main->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->tbDatabase->IsShownOnScreen(); }, 30000));
  nuvtest::PumpRounds(10);
  const int selDatabase = mail->tbDatabase->ButtonId(mail->tbDatabase->IndexOfKey("cmdSelDatabase"));
  ASSERT_TRUE(nuvtest::CMenuUser().ClickToolId(*mail->tbDatabase, selDatabase));
  nuvtest::PumpUntil([] { return wxWindow::FindWindowByName("frmSelDatabase") != nullptr; }, 30000);
  auto* picker = dynamic_cast<CSelDatabaseWindow*>(wxWindow::FindWindowByName("frmSelDatabase"));
  ASSERT_NE(picker, nullptr);
  picker->objDir->SetPath(wxString::FromUTF8(m_db));
  if (picker->lstTable->IsEmpty()) picker->FileClicked(m_db);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return picker->lstTable->IsShownOnScreen(); }, 30000));
  nuvtest::PumpRounds(10);
  steps::ClickRow(picker->lstTable, "Clients");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return picker->lstFields->FindString("Email") != wxNOT_FOUND; }, 30000));
  steps::ClickRow(picker->lstFields, "Email");
  // A choice list opened with a click and walked with the keys: Home takes
  // the first entry whatever the pointer points at.
  auto chooseInChoice = [&](wxChoice* list, int index) {
    auto grab = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gtk_grab_get_current"));
    ASSERT_NE(grab, nullptr);
    steps::ClickOn(list);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return grab() != nullptr; }, 30000));
    keys.Char(WXK_HOME);
    nuvtest::PumpRounds(10);
    for (int i = 0; i < index; ++i) {
      keys.Char(WXK_DOWN);
      nuvtest::PumpRounds(10);
    }
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() == index; }, 30000)) << list->GetSelection();
    nuvtest::PumpRounds(10);
  };
  // The condition builder, modal, used from inside its own loop: the Name
  // row clicked, "different from" chosen from the keys, Chloe typed, Insert
  // and Apply clicked.
  bool built = false;
  wxTimer builder;
  builder.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    CSQLQueryDialog* d = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* q = dynamic_cast<CSQLQueryDialog*>(top); q && q->IsShownOnScreen() && q->IsModal()) d = q;
    if (!d || built) return;
    built = true;
    builder.Stop();
    nuvtest::PumpRounds(10);
    wxRect row;
    ASSERT_TRUE(d->lvwField->GetItemRect(0, row));
    ASSERT_EQ(d->lvwField->GetItemText(0), "Name");
    keys.MouseMove(d->lvwField->ClientToScreen(row.GetPosition() + wxPoint(10, row.height / 2)));
    nuvtest::PumpRounds(5);
    keys.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return d->lvwField->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 0; }, 30000));
    chooseInChoice(d->cmbMathOperator, 1);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->cmbMathOperator->GetSelection() == 1; }, 30000));
    EXPECT_EQ(std::string(d->cmbMathOperator->GetStringSelection().utf8_str()), LoadResString(431));
    steps::TypeInto(d->txtValue, "Chloe");
    steps::ClickOn(d->cmdIns);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->lvwCondition->GetItemCount() == 1; }, 30000));
    steps::ClickOn(d->cmdApply);
  });
  builder.Start(50);
  steps::ClickOn(picker->cmdSetCondition);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return built; }, 5000));
  nuvtest::PumpRounds(5);
  builder.Stop();
  ASSERT_EQ(picker->m_strCondition, " WHERE  [Name]<>'Chloe'");
  steps::ClickOn(picker->cmdApply);
  ASSERT_TRUE(nuvtest::PumpUntil([] { return wxWindow::FindWindowByName("frmSelDatabase") == nullptr; }, 30000));
  ASSERT_EQ(mail->m_strCondition, " WHERE  [Name]<>'Chloe'");
  ASSERT_EQ(mail->lstFields->GetCount(), 2u);

  // 2. two fields double-clicked into the body with text typed between them,
  // one merged into the subject from the fields' pop-up, each after a click
  // in the preview; then a tag of the tag list double-clicked in
  mail->txtMailBody->SetValue("<html>\r\n <head>\r\n </head>\r\n<body>\r\n<p>Cher </p>\r\n</body>\r\n</html>");
  m_main->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->lstFields->IsShownOnScreen(); }, 30000));
  nuvtest::PumpRounds(10);
  // the caret put before "</p>" by a click on that place of the source
  {
    const long at = static_cast<long>(text(mail->txtMailBody).find("</p>"));
    const wxPoint p = mail->txtMailBody->PositionToCoords(at);
    ASSERT_NE(p, wxDefaultPosition);
    keys.MouseMove(mail->txtMailBody->ClientToScreen(p + wxPoint(1, mail->txtMailBody->GetCharHeight() / 2)));
    nuvtest::PumpRounds(5);
    keys.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->txtMailBody->GetInsertionPoint() == at; }, 30000))
        << mail->txtMailBody->GetInsertionPoint() << " for " << at;
  }
  auto clickInPreview = [&] {
    if (mail->wbViewHTML) steps::ClickOn(mail->wbViewHTML);
  };
  auto rowPoint = [&](int row) {
    const wxSize size = mail->lstFields->GetClientSize();
    for (int y = 1; y < size.y; ++y)
      if (mail->lstFields->HitTest(wxPoint(size.x / 2, y)) == row) return wxPoint(size.x / 2, y + 3);
    ADD_FAILURE() << "no row " << row;
    return wxPoint(size.x / 2, 2);
  };
  auto doubleClick = [&](int field) {
    clickInPreview();
    keys.MouseMove(mail->lstFields->ClientToScreen(rowPoint(field)));
    nuvtest::PumpRounds(5);
    keys.MouseDblClick();
    nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == mail->txtMailBody; }, 30000);
    nuvtest::PumpRounds(10);
  };
  auto typed = [&](const char* letters, const std::string& expected) {
    keys.Text(letters);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return text(mail->txtMailBody).find(expected) != std::string::npos; }, 30000))
        << text(mail->txtMailBody);
  };
  const int nameAt = mail->lstFields->FindString("Name"), emailAt = mail->lstFields->FindString("Email");
  ASSERT_GE(nameAt, 0);
  ASSERT_GE(emailAt, 0);
  doubleClick(nameAt);
  EXPECT_EQ(wxWindow::FindFocus(), mail->txtMailBody);
  typed(", (", "<p>Cher [Name], (</p>");
  doubleClick(emailAt);
  typed(")", "<p>Cher [Name], ([Email])</p>");
  // End, then the "<hr>" row of the tag list double-clicked: the rule after
  // the paragraph. The list shows its first rows: a click on the first and
  // End bring the last, "<hr>", into view.
  keys.Char(WXK_END);
  nuvtest::PumpRounds(10);
  {
    const long hr = mail->lstTag->FindItem(-1, "<hr>");
    ASSERT_EQ(hr, mail->lstTag->GetItemCount() - 1);
    wxRect rowBox;
    ASSERT_TRUE(mail->lstTag->GetItemRect(0, rowBox));
    keys.MouseMove(mail->lstTag->ClientToScreen(rowBox.GetPosition() + wxPoint(10, rowBox.height / 2)));
    nuvtest::PumpRounds(5);
    keys.MouseClick();
    nuvtest::PumpUntil([&] { return mail->lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 0; }, 30000);
    keys.Char(WXK_END);
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      return mail->lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == hr &&
             mail->lstTag->GetItemRect(hr, rowBox) && rowBox.GetBottom() < mail->lstTag->GetClientSize().y;
    }, 30000));
    keys.MouseMove(mail->lstTag->ClientToScreen(rowBox.GetPosition() + wxPoint(10, rowBox.height / 2)));
    nuvtest::PumpRounds(5);
    keys.MouseDblClick();
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return text(mail->txtMailBody).find("([Email])</p><hr>") != std::string::npos; }, 30000))
        << text(mail->txtMailBody);
  }
  // the subject typed, then the Name row's pop-up: "merge with subject"
  steps::TypeInto(mail->txtSubject, "Bonjour ");
  clickInPreview();
  {
    wxMenuItem* item = m_main->PopupMenuOf("mnuMergingText")->FindItem(m_main->MenuId("mnuMergeWithSubject"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*mail->lstFields, rowPoint(nameAt),
                                                     std::string(item->GetItemLabelText().utf8_str())));
    nuvtest::PumpRounds(5);
  }
  EXPECT_EQ(text(mail->txtSubject), "Bonjour [Name]");
  EXPECT_EQ(text(mail->txtMailBody).find("[Name]"), text(mail->txtMailBody).rfind("[Name]"));
  nuvtest::KeepPicture(*m_main, "postrel-mail-walk-fields");

  // 3. a 3 x 3 table with its first row merged, kept, exported, imported and
  // inserted, all with the pointer and the keys
  // The caret put before "</body>" as a user puts it: a click in the source,
  // Ctrl+End, the line above, its end, seven characters back (the source
  // ends "</body>" CR LF "</html>").
  auto beforeBodyEnd = [&] {
    m_main->Raise();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->txtMailBody->IsShownOnScreen(); }, 30000));
    steps::ClickOn(mail->txtMailBody);
    keys.Char(WXK_END, wxMOD_CONTROL);
    keys.Char(WXK_UP);
    keys.Char(WXK_END);
    for (int i = 0; i < 7; ++i) keys.Char(WXK_LEFT);
    const long want = static_cast<long>(text(mail->txtMailBody).rfind("</body>"));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->txtMailBody->GetInsertionPoint() == want; }, 30000))
        << mail->txtMailBody->GetInsertionPoint() << " for " << want;
  };
  beforeBodyEnd();
  ChooseFromBar("mnuInsertTable");
  CTableDesignerWindow* d = m_main->Designer();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->IsShownOnScreen(); }, 30000));
  nuvtest::PumpRounds(10);
  auto typeNumber = [&](wxTextCtrl* box, const char* number) {
    box->SetFocus();
    nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == box; }, 30000);
    box->SelectAll();
    keys.Text(number);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return std::string(box->GetValue().utf8_str()) == number; }, 30000))
        << box->GetName() << ": " << box->GetValue();
  };
  typeNumber(d->txtNRows, "3");
  typeNumber(d->txtNCols, "3");
  // the rows' option, row 1 in the list, its three cells clicked and shift-clicked
  steps::ClickOn(d->optSelDetails[0]);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->optSelDetails[0]->GetValue(); }, 30000));
  chooseInChoice(d->cmbSel, 0);
  nuvtest::PumpRounds(5);
  ASSERT_EQ(d->lstSelDetails->GetItemCount(), 3);
  auto cellPoint = [&](long item) {
    wxRect box;
    EXPECT_TRUE(d->lstSelDetails->GetItemRect(item, box));
    return box.GetPosition() + wxPoint(10, box.height / 2);
  };
  keys.MouseMove(d->lstSelDetails->ClientToScreen(cellPoint(0)));
  nuvtest::PumpRounds(5);
  keys.MouseClick();
  nuvtest::PumpRounds(10);
  keys.MouseMove(d->lstSelDetails->ClientToScreen(cellPoint(2)));
  nuvtest::PumpRounds(5);
  keys.KeyDown(WXK_SHIFT);
  keys.MouseClick();
  keys.KeyUp(WXK_SHIFT);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->lstSelDetails->GetSelectedItemCount() == 3; }, 30000))
      << d->lstSelDetails->GetSelectedItemCount();
  {
    wxMenuItem* merge = d->mnuRightClickInLst->FindItem(d->MenuId(CTableDesignerWindow::ID_MERGE));
    ASSERT_NE(merge, nullptr);
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*d->lstSelDetails, cellPoint(1),
                                                     std::string(merge->GetItemLabelText().utf8_str())));
  }
  nuvtest::PumpRounds(5);
  for (long cell : {1, 2}) EXPECT_EQ(d->lstSelDetails->GetItemText(cell, 1), "-1") << cell << " merged into A1";
  // the library: a name typed, Save, Export, the rows changed, Import
  auto libTool = [&](int id) {
    ASSERT_TRUE(nuvtest::CMenuUser().ClickToolId(*d->tbLib, d->MenuId(id))) << id;
    nuvtest::PumpRounds(5);
  };
  d->cmbTableLib->SetFocus();
  nuvtest::PumpRounds(5);
  d->cmbTableLib->SelectAll();
  keys.Text("Prix");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return std::string(d->cmbTableLib->GetValue().utf8_str()) == "Prix"; }, 30000))
      << d->cmbTableLib->GetValue();
  libTool(CTableDesignerWindow::ID_LIB_SAVE);
  const std::string crlb = m_root + "/prix.crlb";
  nuvtest::Prompter().AnswerFile({crlb});
  libTool(CTableDesignerWindow::ID_EXPORT);
  ASSERT_TRUE(platform::files::FileExists(crlb));
  typeNumber(d->txtNRows, "2");
  nuvtest::Prompter().AnswerFile({crlb});
  libTool(CTableDesignerWindow::ID_IMPORT);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(std::string(d->cmbTableLib->GetValue().utf8_str()), " Prix");
  EXPECT_EQ(std::string(d->txtNRows->GetValue().utf8_str()), "3");
  nuvtest::KeepPicture(*d, "postrel-table-designer-walk");
  steps::ClickOn(d->cmdInsertTable);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_main->Designer() == nullptr; }, 30000));

  // 4. a picture after its notice, a link by Ctrl+L, two attachments and a signature
  beforeBodyEnd();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(IDOK);
        user.WaitClosed();
      },
      CMsgWindow::IDD);
  const std::string picture = m_root + "/logo.png";
  ASSERT_TRUE(platform::files::WriteFileAtomic(picture, "png"));
  nuvtest::Prompter().AnswerFile({picture});
  ChooseFromBar("mnuInsertPicture");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // "Cher" selected as a user does: the source scrolled to its top, a click
  // before the word, Shift+Right four times
  const long word = static_cast<long>(text(mail->txtMailBody).find("Cher"));
  steps::ClickOn(mail->txtMailBody);
  keys.Char(WXK_HOME, wxMOD_CONTROL);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->txtMailBody->GetInsertionPoint() == 0; }, 30000));
  // the view at its top once the toolkit has scrolled it all the way
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    const wxPoint top = mail->txtMailBody->PositionToCoords(0);
    return top != wxDefaultPosition && top.y >= 0 && top.y <= 4;
  }, 30000));
  nuvtest::PumpRounds(10);
  {
    const wxPoint p = mail->txtMailBody->PositionToCoords(word);
    keys.MouseMove(mail->txtMailBody->ClientToScreen(p + wxPoint(1, mail->txtMailBody->GetCharHeight() / 2)));
    nuvtest::PumpRounds(5);
    keys.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->txtMailBody->GetInsertionPoint() == word; }, 30000))
        << mail->txtMailBody->GetInsertionPoint() << " for " << word;
    for (int i = 0; i < 4; ++i) keys.Char(WXK_RIGHT, wxMOD_SHIFT);
    long from = 0, to = 0;
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      mail->txtMailBody->GetSelection(&from, &to);
      return from == word && to == word + 4;
    }, 30000)) << from << "-" << to << " for " << word;
  }
  forms::SetInputBoxHandler([](const forms::InputBoxRequest&) -> std::optional<std::string> {
    return std::string("http://example.org/offre");
  });
  keys.Char('L', wxMOD_CONTROL);
  nuvtest::PumpUntil([&] { return text(mail->txtMailBody).find("example.org/offre") != std::string::npos; }, 30000);
  forms::SetInputBoxHandler({});
  EXPECT_NE(text(mail->txtMailBody).find("<a href=\"http://example.org/offre\">Cher</a>"), std::string::npos)
      << text(mail->txtMailBody);
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const std::string plan = m_root + "/plan.bin", offer = m_root + "/offre.txt";
  ASSERT_TRUE(platform::files::WriteFileAtomic(plan, bytes));
  ASSERT_TRUE(platform::files::WriteFileAtomic(offer, "Offre pour [Name]"));
  for (const std::string& file : {plan, offer}) {
    nuvtest::Prompter().AnswerFile({file});
    steps::ClickOn(mail->cmdSelAttachment);
  }
  ASSERT_EQ(mail->lstAttachment->GetItemCount(), 2);
  // the first row clicked, then the second right-clicked and its pop-up's
  // "dynamic" chosen with the pointer: the second row alone changes
  wxRect rowBox;
  ASSERT_TRUE(mail->lstAttachment->GetItemRect(0, rowBox));
  keys.MouseMove(mail->lstAttachment->ClientToScreen(rowBox.GetPosition() + wxPoint(10, rowBox.height / 2)));
  keys.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->lstAttachment->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 0; }, 30000));
  ASSERT_TRUE(mail->lstAttachment->GetItemRect(1, rowBox));
  // the click's release handled before the right button goes down
  ASSERT_TRUE(nuvtest::PumpUntil([] { return !wxGetMouseState().LeftIsDown(); }, 30000));
  // The list shows a row and a half: the second row's lower half lies under
  // the horizontal scroll bar, which widens under a pointer near it and takes
  // the click. The user right-clicks the part of the row in view.
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*mail->lstAttachment, rowBox.GetPosition() + wxPoint(10, 3),
                                                   DynamicAttachmentLabel()));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->lstAttachment->GetItemText(1, 2) == "1"; }, 30000));
  EXPECT_EQ(mail->lstAttachment->GetItemText(0, 2), "0");
  nuvtest::KeepPicture(*m_main, "postrel-mail-walk-attachments");
  // The signature chosen from its submenu with the pointer.
  auto label = [&](int id) {
    wxMenuItem* item = m_main->GetMenuBar()->FindItem(id);
    return item ? std::string(item->GetItemLabelText().utf8_str()) : std::string("<no item>");
  };
  {
    wxMenu* layout = nullptr;
    wxMenuItem* signs = m_main->GetMenuBar()->FindItem(m_main->IndexedMenuId("mnuSign", 0), &layout);
    ASSERT_TRUE(signs && layout);
    wxMenuItem* parent = nullptr;
    for (wxMenuItem* item : m_main->GetMenuBar()->GetMenu(m_main->GetMenuBar()->FindMenu("Layout"))->GetMenuItems())
      if (item->GetSubMenu() == layout) parent = item;
    ASSERT_TRUE(parent);
    const std::string path = "Layout > " + std::string(parent->GetItemLabelText().utf8_str()) + " > " +
                             label(m_main->IndexedMenuId("mnuSign", 0));
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*m_main, path)) << path;
    nuvtest::PumpRounds(5);
  }
  const std::string written = text(mail->txtMailBody);
  EXPECT_LT(written.find("<b>Service Etudes</b>"), written.rfind("</body>"));

  // 4b. a paragraph of 100,000 characters pasted before </body>, then Ctrl+H:
  // every "ENQUETE" of it replaced through the window's Replace All
  std::string filler;
  while (filler.size() < 100000) filler += "ENQUETE du mois, ";
  const size_t sought = filler.size() / 17;
  beforeBodyEnd();
  {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8("<p>" + filler + "</p>")));
    wxTheClipboard->Close();
    keys.Char('V', wxMOD_CONTROL);
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return text(mail->txtMailBody).find(filler + "</p></body>") != std::string::npos; }, 5000));
  }
  nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == mail->txtMailBody; }, 30000);
  keys.Char('H', wxMOD_CONTROL);
  ASSERT_TRUE(nuvtest::PumpUntil([] { return CFindReplaceWindow::Current() && CFindReplaceWindow::Current()->IsShownOnScreen(); }, 30000));
  CFindReplaceWindow* f = CFindReplaceWindow::Current();
  steps::TypeInto(f->txtWordFind, "ENQUETE");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return f->txtWordReplace->IsShownOnScreen(); }, 30000));
  steps::TypeInto(f->txtWordReplace, "sondage");
  steps::ClickOn(f->cmdReplaceAll);
  nuvtest::PumpRounds(5);
  f->Close();
  nuvtest::PumpRounds(5);
  {
    const std::string replaced = text(mail->txtMailBody);
    EXPECT_EQ(replaced.find("ENQUETE"), std::string::npos);
    size_t found = 0;
    for (size_t at = replaced.find("sondage du mois"); at != std::string::npos; at = replaced.find("sondage du mois", at + 1))
      ++found;
    EXPECT_EQ(found, sought);
  }
  // 4c. the body's colour picked in the colour picker with the pointer
  const bool colours = wxWebView::IsBackendAvailable(wxWebViewBackendDefault);
  if (colours) {
    bool picked = false;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          steps::CPickerUser u(window);
          ASSERT_TRUE(u.User().Ready());
          ASSERT_TRUE(u.Loaded(1));
          u.Pick(1);
          picked = u.User().WaitClosed();
        },
        CColorHexaWindow::IDD);
    m_main->Raise();
    nuvtest::PumpRounds(10);
    const int bodyColour = mail->tbHTML->ButtonId(mail->tbHTML->IndexOfKey("cmdBodyColor"));
    ASSERT_TRUE(nuvtest::CMenuUser().ClickToolId(*mail->tbHTML, bodyColour));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return picked; }, 10000));
    EXPECT_NE(text(mail->txtMailBody).find("<body bgcolor=\"aqua\">"), std::string::npos);
  }

  // 5. saved under a name, closed, reopened from the recent files, sent
  const std::string saved = m_root + "/mailing.htm";
  nuvtest::Prompter().AnswerFile({saved});
  ChooseFromBar("mnuSaveAs");
  ASSERT_EQ(mail->m_strPathFileOpen, saved);
  mail->Close(true);
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(m_main->MailWindows().empty());
  // Reopened from the recent files of the File menu, with the pointer.
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*m_main, "File > " + label(m_main->IndexedMenuId("mnuRecentFile", 0))));
  nuvtest::PumpUntil([&] { return m_main->MailWindows().size() == 1u; }, 30000);
  ASSERT_EQ(m_main->MailWindows().size(), 1u);
  mail = m_main->MailWindows()[0];
  EXPECT_EQ(mail->m_strCondition, " WHERE  [Name]<>'Chloe'");
  ASSERT_EQ(mail->lstAttachment->GetItemCount(), 2);
  EXPECT_EQ(mail->lstAttachment->GetItemText(1, 2), "1");

  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(296));
  ChooseFromBar("mnuSendMailing");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  for (int i = 0; i < 5 && w->Session().Run().Processed() < 6u; ++i) Tick(*w, CSendMailWindow::kTimerWait);
  EXPECT_EQ(w->Session().Run().Processed(), 6u);
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(196));
  Tick(*w, CSendMailWindow::kTimerClock);
  ASSERT_TRUE(w->Session().IsEnded());
  ASSERT_EQ(Received(), 6);
  // TLS first, then the log-in: nothing of it went in clear
  EXPECT_TRUE(LogInTried());
  const std::string wire = Wire();
  EXPECT_NE(wire.find("STARTTLS"), std::string::npos);
  for (const char* clear : {"AUTH", "s3cret", "czNjcmV0", "AG51dgBzM2NyZXQ="}) EXPECT_EQ(wire.find(clear), std::string::npos);
  // 6. the report printed (to a PostScript file), then Fermer clicked
  {
    const std::string ps = m_root + "/walk.ps";
    auto keep = CSendMailWindow::ReportPrinter;
    CSendMailWindow::ReportPrinter = [&](wxWindow* parent, const std::vector<std::string>& l) {
      return CSendMailWindow::PrintReportToFile(parent, l, ps);
    };
    Tool(*w, "cmdPrintReport");
    CSendMailWindow::ReportPrinter = keep;
    std::string printed;
    ASSERT_TRUE(platform::files::ReadFile(ps, printed));
    EXPECT_EQ(printed.rfind("%!PS", 0), 0u);
    steps::ClickOn(w->cmdClose);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return SendWindow() == nullptr; }, 30000));
    EXPECT_TRUE(m_main->IsShown());
  }

  // the table's rows as an HTML parser sees them: each row's cells with their column spans
  const std::string parser = m_root + "/cells.py";
  ASSERT_TRUE(platform::files::WriteFileAtomic(parser, R"PY(
import sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr':
            self.rows.append([])
        elif tag == 'td':
            self.cell = [dict(attrs).get('colspan', '1'), '']
    def handle_data(self, data):
        if self.cell is not None:
            self.cell[1] += data.strip()
    def handle_endtag(self, tag):
        if tag == 'td' and self.cell is not None:
            self.rows[-1].append(self.cell[0] + ':' + self.cell[1])
            self.cell = None
p = Cells()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print('|'.join(' '.join(r) for r in p.rows))
)PY"));
  auto cells = [&](const std::string& html) {
    const std::string page = m_root + "/page.html";
    EXPECT_TRUE(platform::files::WriteFileAtomic(page, html));
    std::string out;
    if (FILE* p = ::popen(("python3 '" + parser + "' '" + page + "'").c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  std::set<std::string> names;
  for (int n = 1; n <= 6; ++n) {
    std::map<std::string, std::string> m = Read(n);
    const std::string to = m["to"];
    const std::string name = to.substr(0, to.find('@'));
    names.insert(name);
    EXPECT_EQ(to, name + "@example.net");
    EXPECT_EQ(m["from_addr"], "etudes@example.org");
    EXPECT_EQ(m["subject"], "Bonjour " + name);
    EXPECT_EQ(m["body_type"], "text/html");
    const std::string body = m["body"];
    EXPECT_NE(body.find("<a href=\"http://example.org/offre\">Cher</a> " + name + ", (" + to + ")</p><hr>"),
              std::string::npos)
        << body;
    EXPECT_EQ(cells(body), "3:A1|1:A2 1:B2 1:C2|1:A3 1:B3 1:C3");
    EXPECT_NE(body.find("<img src=\"" + picture + "\">"), std::string::npos);
    const size_t signAt = body.find("<b>Service Etudes</b>");
    ASSERT_NE(signAt, std::string::npos);
    EXPECT_GT(signAt, body.find("<body"));
    if (colours) EXPECT_NE(body.find("<body bgcolor=\"aqua\">"), std::string::npos);
    EXPECT_LT(signAt, body.rfind("</body>"));
    ASSERT_EQ(m["attachments"], "2");
    EXPECT_EQ(m["att0_name"], "plan.bin");
    EXPECT_EQ(nuvsmtp::FromHexText(m["att0_data"]), bytes);
    EXPECT_EQ(m["att1_name"], "offre.txt");
    EXPECT_EQ(nuvsmtp::FromHexText(m["att1_data"]), "Offre pour " + name);
    EXPECT_EQ(m["defects"], "0");
    EXPECT_NE(body.find("<p>sondage du mois, sondage du mois, "), std::string::npos);
    EXPECT_EQ(body.find("ENQUETE"), std::string::npos);
    EXPECT_LE(LongestLine(n), 998u) << "a 100,000-character paragraph";
  }
  EXPECT_EQ(names, (std::set<std::string>{"Anne", "Bob", "Dan", "Eve", "Fred", "Gus"}));
}

TEST_F(SendMailWindowTest, WhatTheOptionsDialogAppliesIsWhatTheNextTestSendUsesAndNoPasswordGoesInClear) {
  Start(true);
  if (IsSkipped()) return;
  Menu("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  o->txtFromName->SetValue("Etudes Quorlen");
  o->txtFromMail->SetValue("etudes@example.org");
  o->txtSendTestTo->SetValue("tester@example.net");
  ClickButton(o->cmdApply[0]);
  o->txtSmtp->SetValue(server_.host);
  o->txtPort->SetValue(std::to_string(server_.port));
  o->txtPlainLoginHost->SetValue("127.0.0.1");
  ClickButton(o->cmdApply[1]);
  ClickButton(o->cmdParam);
  ASSERT_NE(o->m_paramPop, nullptr);
  o->m_paramPop->SetDlgItemText(CParamPop::kName, "nuv");
  o->m_paramPop->SetDlgItemText(CParamPop::kPassWord, "s3cret");
  ClickButton(o->m_paramPop->Item<wxButton>(IDOK));
  EXPECT_EQ(g_sSMTPUserName, "nuv");
  o->Close();
  nuvtest::PumpRounds(5);

  std::vector<std::string> proposed;
  forms::SetInputBoxHandler([&](const forms::InputBoxRequest& r) -> std::optional<std::string> {
    proposed.push_back(r.proposed);
    return r.proposed;
  });
  Menu("mnuNew");
  CMailWindow* mail = m_main->MailWindows().back();
  EXPECT_EQ(std::string(mail->txtFromName->GetValue().utf8_str()), "Etudes Quorlen");
  mail->txtFromMail->SetValue("etudes@example.org");
  mail->txtSubject->SetValue("Options");
  mail->txtMailBody->SetValue("<p>x</p>");
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(196));
  Menu("mnuSendTest");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  ASSERT_EQ(Received(), 1);
  EXPECT_EQ(proposed, (std::vector<std::string>{"tester@example.net"}));
  auto f = Read(1);
  EXPECT_EQ(f["from_name"], "Etudes Quorlen");
  EXPECT_EQ(f["to"], "tester@example.net");
  EXPECT_TRUE(LogInTried());  // the log-in of the parameters window, in clear to the allowed host
  EXPECT_FALSE(f["message_id"].empty());
  w->CloseWindow();
  nuvtest::PumpRounds(5);

  // the allowed host emptied: the server offers no TLS, so nothing is sent and the window says why
  Menu("mnuOption");
  o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  o->txtPlainLoginHost->SetValue("");
  ClickButton(o->cmdApply[1]);
  o->Close();
  nuvtest::PumpRounds(5);
  const std::string before = Wire();
  std::remove((dir_ + "/auth-tried").c_str());
  nuvtest::Prompter().AnswerMessage(IDOK);
  mail->Raise();
  Menu("mnuSendTest");
  w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  EXPECT_EQ(Received(), 1);
  EXPECT_FALSE(LogInTried());
  const std::string wire = Wire().substr(before.size());
  for (const char* secret : {"s3cret", "czNjcmV0", "AG51dgBzM2NyZXQ="}) EXPECT_EQ(wire.find(secret), std::string::npos);
  bool reason = false;
  for (const std::string& l : Lines(*w)) reason = reason || l.find("TLS refused") != std::string::npos;
  EXPECT_TRUE(reason);
  w->CloseWindow();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Every setting of the options dialog, made there as a user makes it, is what
// the next test send and mailing use: sender, server, port, log-in, the
// edited default signature, a new tag and a dynamic attachment.
TEST_F(SendMailWindowTest, EveryOptionSetInTheDialogReachesTheNextTestSendAndMailing) {
  namespace steps = postrel::steps;
  Start(true);
  if (IsSkipped()) return;
  g_nMailInGroup = 10;
  g_nMinInterval = g_nHourInterval = 0;
  g_isUpdateDbDuringSending = true;
  Menu("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  nuvtest::PumpUntil([&] { return o->IsShownOnScreen() && o->txtFromName->IsShownOnScreen(); }, 30000);
  nuvtest::PumpRounds(10);

  // 1. General
  steps::TypeInto(o->txtFromName, "Etudes Quorlen");
  steps::TypeInto(o->txtFromMail, "etudes@example.org");
  steps::TypeInto(o->txtSendTestTo, "tester@example.net");
  steps::ClickOn(o->cmdApply[0]);
  EXPECT_FALSE(o->cmdApply[0]->IsEnabled());

  // 2. Set-up, and the log-in in the parameters window
  steps::ClickTab(o->sstabOptions, COptionsWindow::kSetup);
  steps::TypeInto(o->txtSmtp, server_.host);
  steps::TypeInto(o->txtPort, std::to_string(server_.port));
  steps::TypeInto(o->txtPlainLoginHost, "127.0.0.1");
  if (!o->chkDynamicAttachment->GetValue()) steps::ClickOn(o->chkDynamicAttachment);
  steps::ClickOn(o->cmdApply[1]);
  EXPECT_FALSE(o->cmdApply[1]->IsEnabled());
  steps::ClickOn(o->cmdParam);
  ASSERT_NE(o->m_paramPop, nullptr);
  wxWindow* pop = o->m_paramPop->GetSafeHwnd();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return pop && pop->IsShownOnScreen(); }, 30000));
  nuvtest::PumpRounds(10);
  steps::TypeInto(o->m_paramPop->Item<wxTextCtrl>(CParamPop::kName), "nuv");
  steps::TypeInto(o->m_paramPop->Item<wxTextCtrl>(CParamPop::kPassWord), "s3cret");
  steps::ClickOn(o->m_paramPop->GetDlgItem(IDOK));
  nuvtest::PumpUntil([&] { return !pop->IsShown(); }, 30000);

  // 3. Sign: a second one added and saved, made the default, the first deleted,
  // the remaining one edited and saved, renamed
  steps::ClickTab(o->sstabOptions, COptionsWindow::kSign);
  ASSERT_EQ(o->cmbSignName->GetCount(), 1u);
  // a row of the signature list clicked
  auto chooseSign = [&](int k) {
    ChooseInList(o->cmbSignName, std::string(o->cmbSignName->GetString(k).utf8_str()));
  };
  auto writeSignature = [&](const std::string& body) {
    CMailWindow* editor = m_main->MailWindows().back();
    EXPECT_TRUE(editor->m_isSign);
    editor->txtMailBody->SetValue(wxString::FromUTF8(body));
    Menu("mnuSave");
    EXPECT_FALSE(editor->m_isEdit);
    editor->Close();
    nuvtest::PumpUntil([&] { return o->IsShown(); }, 30000);
  };
  steps::ClickOn(o->cmdAddSign);
  const std::string second = ProgramFile("Sign") + "/ventes.html";
  nuvtest::Prompter().AnswerFile({second});
  writeSignature("<i>Second</i>");
  ASSERT_EQ(o->cmbSignName->GetCount(), 2u);
  chooseSign(1);
  steps::ClickOn(o->cmdDefaultSign);
  chooseSign(0);
  steps::ClickOn(o->cmdDelSign);
  ASSERT_EQ(o->cmbSignName->GetCount(), 1u);
  EXPECT_EQ(ReadSetting("Sign", "Default Sign"), "0");  // the default followed its signature
  chooseSign(0);
  steps::ClickOn(o->cmdEditSign);
  writeSignature("<b>Service Etudes</b> <i>Quorlen</i>");
  forms::SetInputBoxHandler([](const forms::InputBoxRequest&) { return std::optional<std::string>("Ventes"); });
  chooseSign(0);
  steps::ClickOn(o->cmdRenSign);
  forms::SetInputBoxHandler({});
  EXPECT_EQ(o->cmbSignName->GetString(0), "Ventes (" + LoadResString(241) + ")");

  // 4. Tags: one deleted, the defaults restored, a new one saved and edited
  steps::ClickTab(o->sstabOptions, COptionsWindow::kTags);
  ASSERT_EQ(o->lstTag->GetItemCount(), 4);
  o->lstTag->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  steps::ClickOn(o->cmdDelTag);
  EXPECT_EQ(o->lstTag->GetItemCount(), 3);
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(297));
  steps::ClickOn(o->cmdDefaultTag);
  EXPECT_EQ(o->lstTag->GetItemCount(), 4);
  steps::ClickOn(o->cmdNewTag);
  steps::TypeInto(o->txtTag, "<span class='promo'>");
  steps::TypeInto(o->txtComment, "Promo");
  steps::ClickOn(o->cmdSaveTag);
  ASSERT_EQ(o->lstTag->GetItemCount(), 5);
  steps::ClickOn(o->cmdEditTag);
  steps::TypeInto(o->txtComment, "Promotion");
  steps::ClickOn(o->cmdSaveTag);
  EXPECT_EQ(o->lstTag->GetItemText(4, 1), "Promotion");
  o->Close();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // 5. a mail: the tag and the default signature put in, a dynamic attachment
  Menu("mnuNew");
  CMailWindow* mail = m_main->MailWindows().back();
  EXPECT_EQ(std::string(mail->txtFromName->GetValue().utf8_str()), "Etudes Quorlen");
  mail->txtFromMail->SetValue("etudes@example.org");
  mail->txtSubject->SetValue("Offre [Name]");
  mail->txtMailBody->SetValue("<html>\r\n<body>\r\n<p>Cher [Name] </p>\r\n</body>\r\n</html>");
  mail->m_strDatabasePath = m_db;
  mail->m_strDatabaseTable = "Clients";
  mail->m_strDatabaseFields = "Email";
  int promo = -1;
  for (int i = 0; i < mail->lstTag->GetItemCount(); ++i)
    if (mail->lstTag->GetItemText(i, 0) == "<span class='promo'>") promo = i;
  ASSERT_GE(promo, 0);
  const std::string before(mail->txtMailBody->GetValue().utf8_str());
  mail->txtMailBody->SetInsertionPoint(static_cast<long>(before.find("</p>")));
  {
    // the tag's row double-clicked, then the formatting bar's "Insert default sign"
    m_main->Raise();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->lstTag->IsShownOnScreen(); }, 30000));
    mail->lstTag->EnsureVisible(promo);
    nuvtest::PumpRounds(10);
    wxRect row;
    ASSERT_TRUE(mail->lstTag->GetItemRect(promo, row));
    wxUIActionSimulator hand;
    hand.MouseMove(mail->lstTag->ClientToScreen(row.GetPosition() + wxPoint(10, row.height / 2)));
    nuvtest::PumpRounds(5);
    hand.MouseDblClick();
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return std::string(mail->txtMailBody->GetValue().utf8_str()).find("<span class='promo'></p>") != std::string::npos; },
        30000));
    ASSERT_TRUE(nuvtest::PumpUntil([] { return !wxGetMouseState().LeftIsDown(); }, 30000));
    nuvtest::PumpUntil([] { return false; }, 500);  // the double click let age
    // At the window's own size the bar's last three tools lie past its end:
    // the toolkit's overflow arrow, at the bar's right end, lists them, the
    // default sign last.
    auto grab = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gtk_grab_get_current"));
    ASSERT_NE(grab, nullptr);
    const wxRect bar = mail->tbHTML->GetScreenRect();
    hand.MouseMove(bar.GetRight() - 8, bar.y + bar.height / 2);
    nuvtest::PumpRounds(5);
    hand.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return grab() != nullptr; }, 30000)) << "no overflow menu";
    nuvtest::PumpRounds(10);
    for (int i = 0; i < 3; ++i) {
      hand.Char(WXK_DOWN);
      nuvtest::PumpRounds(5);
    }
    hand.Char(WXK_RETURN);
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return std::string(mail->txtMailBody->GetValue().utf8_str()).find("Service Etudes") != std::string::npos; },
        30000));
  }
  const std::string written(mail->txtMailBody->GetValue().utf8_str());
  EXPECT_NE(written.find("<span class='promo'></p>"), std::string::npos) << written;
  EXPECT_NE(written.find("<b>Service Etudes</b> <i>Quorlen</i>"), std::string::npos) << written;
  const std::string offer = m_root + "/offre.txt";
  ASSERT_TRUE(platform::files::WriteFileAtomic(offer, "Offre pour [Name]"));
  nuvtest::Prompter().AnswerFile({offer});
  steps::ClickOn(mail->cmdSelAttachment);
  ASSERT_EQ(mail->lstAttachment->GetItemCount(), 1);
  {
    wxRect rowBox;
    ASSERT_TRUE(mail->lstAttachment->GetItemRect(0, rowBox));
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*mail->lstAttachment,
                                                     rowBox.GetPosition() + wxPoint(10, rowBox.height / 2),
                                                     DynamicAttachmentLabel()));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->lstAttachment->GetItemText(0, 2) == "1"; }, 30000));
  }

  // 6. the test send goes to the Options' test address, logged in to the Options' server and port
  std::vector<std::string> proposed;
  forms::SetInputBoxHandler([&](const forms::InputBoxRequest& r) -> std::optional<std::string> {
    proposed.push_back(r.proposed);
    return r.proposed;
  });
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(196));
  Menu("mnuSendTest");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  forms::SetInputBoxHandler({});
  ASSERT_EQ(Received(), 1);
  EXPECT_EQ(proposed, (std::vector<std::string>{"tester@example.net"}));
  EXPECT_TRUE(LogInTried());
  auto expectMail = [&](std::map<std::string, std::string> m, const std::string& to) {
    EXPECT_EQ(m["to"], to);
    EXPECT_EQ(m["from_name"], "Etudes Quorlen");
    EXPECT_EQ(m["from_addr"], "etudes@example.org");
    EXPECT_NE(m["body"].find("<span class='promo'></p>"), std::string::npos);
    EXPECT_NE(m["body"].find("<b>Service Etudes</b> <i>Quorlen</i>"), std::string::npos);
    EXPECT_EQ(m["attachments"], "1");
    EXPECT_EQ(m["att0_name"], "offre.txt");
    EXPECT_FALSE(m["message_id"].empty());
    EXPECT_EQ(m["defects"], "0");
    return m;
  };
  expectMail(Read(1), "tester@example.net");
  w->CloseWindow();
  nuvtest::PumpRounds(5);

  // 7. the mailing: each row's own copy of the attachment
  mail->Raise();
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(296));
  Menu("mnuSendMailing");
  w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  for (int i = 0; i < 5 && w->Session().Run().Processed() < 7u; ++i) Tick(*w, CSendMailWindow::kTimerWait);
  nuvtest::Prompter().AnswerMessage(IDOK, "BadMail");  // the refused address is in the log
  Tick(*w, CSendMailWindow::kTimerClock);
  ASSERT_TRUE(w->Session().IsEnded());
  ASSERT_EQ(Received(), 7);  // the test, then every row but the refused address
  std::set<std::string> names, ids;
  for (int n = 1; n <= 7; ++n) ids.insert(Read(n)["message_id"]);
  EXPECT_EQ(ids.size(), 7u);
  for (int n = 2; n <= 7; ++n) {
    std::map<std::string, std::string> m = Read(n);
    const std::string name = m["to"].substr(0, m["to"].find('@'));
    names.insert(name);
    expectMail(m, name + "@example.net");
    EXPECT_EQ(m["subject"], "Offre " + name);
    EXPECT_EQ(nuvsmtp::FromHexText(m["att0_data"]), "Offre pour " + name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Anne", "Bob", "Dan", "Eve", "Fred", "Gus"}));
  w->CloseWindow();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A server whose certificate a company CA signed: refused, naming the
// certificate, until the Set-up tab names the CA's PEM file; then STARTTLS
// and the log-in pass, the log-in never in clear.
TEST_F(SendMailWindowTest, ACompanyCaNamedInTheSetUpTabLetsStartTlsAndTheLogInPass) {
  Start(true, true);
  if (IsSkipped()) return;
  const std::string caFile = server_.caFile;
  UseServer();
  g_sSMTPUserName = "nuv";
  g_sSMTPPassword = "s3cret";
  forms::SetInputBoxHandler(
      [](const forms::InputBoxRequest&) -> std::optional<std::string> { return std::string("tester@example.net"); });
  CMailWindow* mail = Mail();
  nuvtest::Prompter().AnswerMessage(IDOK);
  Menu("mnuSendTest");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  EXPECT_EQ(Received(), 0);
  bool named = false;
  for (const std::string& l : Lines(*w))
    named = named || (l.rfind(LoadResString(1011), 0) == 0 && l.find("certificate") != std::string::npos);
  EXPECT_TRUE(named);
  // the wait line gave way to the refusal, wrapped whole; the list scrolls sideways
  wxString headline = w->lblSendMail->GetLabel();
  headline.Replace("\n", " ");
  EXPECT_EQ(std::string(headline.utf8_str()), w->Session().Run().RefusedReason());
  EXPECT_TRUE(w->lstStatus->HasFlag(wxLB_HSCROLL));
  w->CloseWindow();
  nuvtest::PumpRounds(5);

  Menu("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  o->sstabOptions->SetSelection(COptionsWindow::kSetup);
  nuvtest::Prompter().AnswerFile({caFile});
  ClickButton(o->cmdCaFile);
  EXPECT_EQ(std::string(o->txtCaFile->GetValue().utf8_str()), caFile);
  ClickButton(o->cmdApply[1]);
  EXPECT_EQ(ReadSetting("Settings", "sSMTPCaFile"), caFile);
  o->Close();
  nuvtest::PumpRounds(5);

  const std::string before = Wire();
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(196));
  mail->Raise();
  Menu("mnuSendTest");
  w = SendWindow();
  ASSERT_NE(w, nullptr);
  Tick(*w, CSendMailWindow::kTimerConnect);
  forms::SetInputBoxHandler({});
  ASSERT_EQ(Received(), 1);
  EXPECT_TRUE(LogInTried());
  EXPECT_EQ(Read(1)["to"], "tester@example.net");
  const std::string wire = Wire().substr(before.size());
  EXPECT_NE(wire.find("STARTTLS"), std::string::npos);
  for (const char* clear : {"AUTH", "s3cret", "czNjcmV0", "AG51dgBzM2NyZXQ="}) EXPECT_EQ(wire.find(clear), std::string::npos);
  w->CloseWindow();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

namespace {

// The program started under French, as a French user runs it.
class SendMailWindowFrenchTest : public SendMailWindowTest {
 protected:
  SendMailWindowFrenchTest() { m_locale = "fr_FR.UTF-8"; }
};

// Where the sample's EMAIL answers are kept: the response table and column
// the picker shows, and each interview's address the mailer takes.
struct SSampleAddresses {
  std::string table, column;
  std::map<long, std::string> byInterview;
};
SSampleAddresses SampleAddresses(const std::string& survey) {
  SSampleAddresses out;
  jet::Database db = jet::Database::Open(survey, true);
  jet::Recordset q = db.OpenRecordset(
      "SELECT CodeQuestion, NroTableReponse FROM Questionnaire WHERE LibelleCourt = 'EMAIL' AND EstSupprime = 0",
      jet::dbOpenSnapshot);
  if (q.IsEOF()) return out;
  out.table = "NUV Reponse" + std::to_string(q.GetField("NroTableReponse").AsLong());
  out.column = std::to_string(q.GetField("CodeQuestion").AsLong()) + ";1";
  jet::Recordset rs = db.OpenRecordset("SELECT * FROM [" + out.table + "]", jet::dbOpenSnapshot);
  for (; !rs.IsEOF(); rs.MoveNext()) {
    std::string address = rs.GetField(out.column).IsNull() ? "" : rs.GetText(out.column);
    address.erase(0, address.find_first_not_of(' '));
    address.erase(address.find_last_not_of(' ') + 1);
    if (MailingRun::IsValidAddress(address)) out.byInterview[rs.GetField("Cle1").AsLong()] = address;
  }
  return out;
}

}  // namespace

// One user's afternoon under French on the sample survey's first wave: the
// server, its port, the company CA and the log-in set in Outils > Options;
// a new mail linked to the survey's e-mail answers, a field merged into the
// subject and the body; Fichier > Envoyer le mailing over STARTTLS; the
// report printed to a PostScript file from the print dialog, then Print on a
// print system with no printer, which says so; then Fermer gives the main
// window back. Each window is brought up before its click, with or without
// a window manager; the tip of the day, over the main window, is closed first.
TEST_F(SendMailWindowFrenchTest, TheSampleIsMailedOverStartTlsThenThePrintoutAndFermerAlwaysLetTheUserGo) {
  Start(true, true);
  if (IsSkipped()) return;
  steps::CloseTip();
  const std::string survey = m_root + "/cafe-wave1.qes";
  {
    std::string bytes;
    const std::string wave1 = nuvtest::BuildDir() + "samples/cafe-wave1.qes";
    ASSERT_TRUE(platform::files::ReadFile(wave1, bytes)) << wave1;
    ASSERT_TRUE(platform::files::WriteFileAtomic(survey, bytes));
  }
  const SSampleAddresses sample = SampleAddresses(survey);
  ASSERT_FALSE(sample.table.empty());
  ASSERT_FALSE(sample.byInterview.empty());
  EXPECT_EQ(std::string(m_main->GetMenuBar()->GetMenuLabelText(0).utf8_str()), "Fichier");

  // Outils > Options: the server, its port and one group on the Set-up tab, the CA file, the log-in
  ChooseFromBar("mnuOption");
  COptionsWindow* o = COptionsWindow::Current();
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return o->IsShownOnScreen(); }, 10000));
  steps::ClickTab(o->sstabOptions, COptionsWindow::kSetup);
  steps::TypeInto(o->txtSmtp, server_.host);
  steps::TypeInto(o->txtPort, std::to_string(server_.port));
  steps::TypeInto(o->txtNGroup, "500");
  nuvtest::Prompter().AnswerFile({server_.caFile});
  steps::ClickOn(o->cmdCaFile);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  steps::ClickOn(o->cmdApply[1]);
  EXPECT_EQ(g_sSMTP, server_.host);
  EXPECT_EQ(g_nSMTPPort, server_.port);
  EXPECT_EQ(ReadSetting("Settings", "sSMTPCaFile"), server_.caFile);
  steps::ClickOn(o->cmdParam);
  ASSERT_NE(o->m_paramPop, nullptr);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return o->m_paramPop->Item<wxTextCtrl>(CParamPop::kName)->IsShownOnScreen(); },
                                 10000));
  steps::TypeInto(o->m_paramPop->Item<wxTextCtrl>(CParamPop::kName), "nuv");
  steps::TypeInto(o->m_paramPop->Item<wxTextCtrl>(CParamPop::kPassWord), "s3cret");
  steps::ClickRaised(o->m_paramPop->Item<wxButton>(IDOK));
  EXPECT_EQ(g_sSMTPUserName, "nuv");
  steps::ClickRaised(o->cmdClose);
  ASSERT_TRUE(nuvtest::PumpUntil([] { return COptionsWindow::Current() == nullptr; }, 10000));

  // Fichier > Nouveau, the sender typed, the survey's e-mail answers linked in the picker
  ChooseFromBar("mnuNew");
  CMailWindow* mail = m_main->MailWindows().back();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->txtFromName->IsShownOnScreen(); }, 10000));
  steps::TypeInto(mail->txtFromName, "Etudes");
  steps::TypeInto(mail->txtFromMail, "etudes@example.org");
  steps::TypeInto(mail->txtSubject, "Cafe [Cle1]");
  CSelDatabaseWindow* picker = OpenPicker(*m_main, *mail);
  ASSERT_NE(picker, nullptr);
  picker->objDir->SetPath(wxString::FromUTF8(survey));
  if (picker->lstTable->IsEmpty()) picker->FileClicked(survey);
  // a row of a long list, as a user reaches it: the first row clicked, then Down to it
  auto choose = [&](wxListBox* list, const std::string& row) {
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->FindString(wxString::FromUTF8(row)) != wxNOT_FOUND; }, 10000))
        << row;
    const int at = list->FindString(wxString::FromUTF8(row));
    ChooseInList(list, std::string(list->GetString(0).utf8_str()));
    wxUIActionSimulator keys;
    for (int i = 1; i <= at; ++i) {
      keys.Char(WXK_DOWN);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() == i; }, 10000)) << row << " at " << i;
    }
    nuvtest::PumpRounds(5);
  };
  choose(picker->lstTable, sample.table);
  choose(picker->lstFields, sample.column);
  steps::ClickRaised(picker->cmdApply);
  ASSERT_TRUE(nuvtest::PumpUntil([] { return wxWindow::FindWindowByName("frmSelDatabase") == nullptr; }, 10000));
  ASSERT_EQ(mail->m_strDatabaseTable, sample.table);
  // the interview's key double-clicked into the body, text typed after it
  mail->txtMailBody->SetValue("<p>Interview </p>");
  mail->txtMailBody->SetFocus();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == mail->txtMailBody; }, 10000));
  mail->txtMailBody->SetInsertionPoint(static_cast<long>(std::string("<p>Interview ").size()));
  m_main->Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return mail->lstFields->IsShownOnScreen(); }, 10000));
  nuvtest::PumpRounds(10);
  {
    const int key = mail->lstFields->FindString("Cle1");
    ASSERT_NE(key, wxNOT_FOUND);
    mail->lstFields->EnsureVisible(key);
    nuvtest::PumpRounds(10);
    const wxSize size = mail->lstFields->GetClientSize();
    wxPoint at(-1, -1);
    for (int y = 1; y < size.y && at.y < 0; ++y)
      if (mail->lstFields->HitTest(wxPoint(size.x / 2, y)) == key) at = wxPoint(size.x / 2, y + 3);
    ASSERT_GE(at.y, 0);
    wxUIActionSimulator user;
    user.MouseMove(mail->lstFields->ClientToScreen(at));
    nuvtest::PumpRounds(5);
    user.MouseDblClick();
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return std::string(mail->txtMailBody->GetValue().utf8_str()).find("[Cle1]") != std::string::npos; },
        10000));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == mail->txtMailBody; }, 10000));
    user.Text(" ok");
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return std::string(mail->txtMailBody->GetValue().utf8_str()) == "<p>Interview [Cle1] ok</p>"; }, 10000))
        << mail->txtMailBody->GetValue();
  }

  // Fichier > Envoyer le mailing, asked and confirmed, in one group
  nuvtest::Prompter().AnswerMessage(IDYES, LoadResString(296));
  ChooseFromBar("mnuSendMailing");
  CSendMailWindow* w = SendWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(m_main->IsShown());
  Tick(*w, CSendMailWindow::kTimerConnect);
  nuvtest::Prompter().AnswerMessage(IDOK);
  Tick(*w, CSendMailWindow::kTimerClock);
  ASSERT_TRUE(w->Session().IsEnded());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const int sent = static_cast<int>(sample.byInterview.size());
  ASSERT_EQ(Received(), sent);
  EXPECT_TRUE(LogInTried());
  const std::string wire = Wire();
  EXPECT_NE(wire.find("STARTTLS"), std::string::npos);
  for (const char* clear : {"AUTH", "s3cret", "czNjcmV0", "AG51dgBzM2NyZXQ="}) EXPECT_EQ(wire.find(clear), std::string::npos);
  std::set<std::string> addresses;
  for (int n = 1; n <= sent; ++n) {
    auto f = Read(n);
    const std::string subject = f["subject"];
    ASSERT_EQ(subject.rfind("Cafe ", 0), 0u) << subject;
    const long key = std::atol(subject.c_str() + 5);
    ASSERT_EQ(sample.byInterview.count(key), 1u) << subject;
    EXPECT_EQ(f["to"], sample.byInterview.at(key)) << subject;
    EXPECT_NE(f["body"].find("Interview " + std::to_string(key) + " ok"), std::string::npos) << f["body"];
    EXPECT_EQ(f["defects"], "0") << subject;
    addresses.insert(f["to"]);
  }
  EXPECT_EQ(addresses.size(), sample.byInterview.size());
  // the report and what was asked on the way are French
  const std::vector<std::string> report = Lines(*w);
  auto inReport = [&](const std::string& line) {
    return std::find(report.begin(), report.end(), line) != report.end();
  };
  EXPECT_TRUE(inReport(std::to_string(sent) + " " + LoadResString(202))) << ::testing::PrintToString(report);
  EXPECT_EQ(LoadResString(202), " mails envoy\xC3\xA9s");
  const std::string asked[] = {LoadResString(296), LoadResString(196), LoadResString(314)};
  for (const auto& shown : nuvtest::Prompter().History())
    if (shown.kind == platform::ui::CTestPrompter::Kind::Message)
      EXPECT_TRUE(std::any_of(std::begin(asked), std::end(asked),
                              [&](const std::string& french) { return shown.text.rfind(french, 0) == 0; }))
          << shown.text;
  EXPECT_EQ(LoadResString(296).rfind("Etes-vous s\xC3\xBBr", 0), 0u);

  // Imprimer, the print dialog's file printer, PostScript: every report line in the file
  const std::string backends = printing::SetBackends("file");
  const std::string filePrinter = printing::FirstPrinterName();
  ASSERT_FALSE(filePrinter.empty());
  const std::string ps = m_root + "/rapport.ps";
  CSendMailWindow::ReportPrintData().SetPrinterName(wxString::FromUTF8(filePrinter));
  {
    // the file and its kind as the user sets them in the dialog
    wxPrintData& data = CSendMailWindow::ReportPrintData();
    data.ConvertToNative();
    void* settings = static_cast<wxGtkPrintNativeData*>(data.GetNativeData())->GetPrintConfig();
    auto set = printing::Gtk<void (*)(void*, const char*, const char*)>("gtk_print_settings_set");
    set(settings, "output-uri", ("file://" + ps).c_str());
    set(settings, "output-file-format", "ps");
  }
  {
    bool greyed = false;
    printing::CDialogAnswer answer(printing::kPrint, [&](void*) { greyed = !w->cmdClose->IsEnabled(); });
    Tool(*w, "cmdPrintReport");
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return answer.Clicked() && !w->IsPrinting() && !w->IsLookingForPrinter(); }, 30000));
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(w->cmdClose->IsEnabled());
  }
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return platform::files::FileExists(ps); }, 30000));
  {
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(ps, bytes));
    EXPECT_EQ(bytes.rfind("%!PS", 0), 0u);
    const std::string text = m_root + "/rapport.txt";
    ASSERT_EQ(std::system(("ps2ascii '" + ps + "' '" + text + "' 2>/dev/null").c_str()), 0);
    std::string got;
    ASSERT_TRUE(platform::files::ReadFile(text, got));
    // the reader lays words out by their place: runs of blanks and line ends compare as one blank
    auto words = [](const std::string& t) {
      std::string out;
      for (char c : t) {
        if (c == '\n' || c == '\r') c = ' ';
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
      }
      return out;
    };
    got = words(got);
    for (const std::string& l : report) {
      const std::string line = words(l);
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_NE(got.find(line.substr(line.find_first_not_of(' '))), std::string::npos) << l;
    }
  }

  CSendMailWindow::ReportPrintData() = wxPrintData();  // no PostScript file for the next printout

  // Imprimer on a print system with no printer at all: told so in French, the window stays usable
  printing::SetBackends("");
  nuvtest::Prompter().AnswerMessage(IDOK, LoadResString(1019));
  EXPECT_EQ(LoadResString(1019).rfind("Aucune imprimante", 0), 0u);
  Tool(*w, "cmdPrintReport");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u && !w->IsLookingForPrinter(); },
                                 10000));
  printing::SetBackends(backends);
  EXPECT_FALSE(w->IsPrinting());
  ASSERT_TRUE(w->cmdClose->IsEnabled());

  // Fermer: the sending window goes and the main window is back
  EXPECT_EQ(std::string(w->cmdClose->GetLabelText().utf8_str()), "Fermer");
  steps::ClickRaised(w->cmdClose);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return SendWindow() == nullptr; }, 10000));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return m_main->IsShownOnScreen(); }, 10000));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The condition builder opened on a file that is not a suite database says so
// in French, the database's own words after it.
TEST_F(SendMailWindowFrenchTest, TheConditionBuilderRefusesANonDatabaseInFrench) {
  const std::string notes = m_root + "/notes.mdb";
  ASSERT_TRUE(platform::files::WriteFileAtomic(notes, "Nom;Email\nAnne;anne@example.net\n"));
  std::string condition, crypted;
  CSQLQueryDialog builder(m_main, {&condition, &crypted, nullptr}, notes, "Clients", "Email");
  nuvtest::Prompter().AnswerMessage(IDOK, "Ce fichier n'est pas une base de donn\xC3\xA9" "es de la suite");
  EXPECT_FALSE(builder.Load(""));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string said = nuvtest::Prompter().History().back().text;
  EXPECT_NE(said.find(" ("), std::string::npos) << said;
  EXPECT_EQ(said.back(), ')') << said;
}

// The table designer's refusal of a count that is not a number is French;
// the program then ends with the designer still open.
TEST_F(SendMailWindowFrenchTest, TheTableDesignerRefusesALetterInFrenchAndTheProgramEndsWithItOpen) {
  ChooseFromBar("mnuNew");
  ChooseFromBar("mnuInsertTable");
  CTableDesignerWindow* d = m_main->Designer();
  ASSERT_NE(d, nullptr);
  nuvtest::Prompter().AnswerMessage(IDOK, "Ce n'est pas un nombre");
  d->txtNRows->SetValue("x");
  EXPECT_EQ(d->txtNRows->GetValue(), "2");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  m_main->Destroy();
  m_main = nullptr;
  for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  EXPECT_EQ(wxWindow::FindWindowByName("frmCreateHtmlTable"), nullptr);
}
