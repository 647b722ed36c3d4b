#include "mailer/editor/MainWindow.h"

#include <wx/artprov.h>
#include <wx/datetime.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/taskbar.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "mailer/editor/MailWindow.h"
#include "mailer/editor/OptionsWindow.h"
#include "mailer/editor/AboutWindow.h"
#include "mailer/editor/FindReplaceWindow.h"
#include "mailer/editor/MainCommands.h"
#include "mailer/editor/TableDesignerWindow.h"
#include "mailer/editor/TipWindow.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/TagLibrary.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/Commands.h"
#include "mailer/sending/Captions.h"
#include "mailer/sending/CommandLine.h"
#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/Helpers.h"
#include "mailer/sending/MailBody.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/CommonDialog.h"
#include "platform/ui/forms/FormToolBar.h"
#include "platform/ui/forms/InputBox.h"
#include "platform/ui/Timers.h"
#include "mailer/sending/ConnectionWatch.h"
#include "mailer/sending/Signatures.h"

namespace postrel {

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }

class CMailDropTarget : public wxFileDropTarget {
 public:
  explicit CMailDropTarget(CMdiMenu* main) : m_main(main) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::string> paths;
    for (const wxString& n : names) paths.push_back(std::string(n.utf8_str()));
    m_main->DropFiles(paths);
    return true;
  }

 private:
  CMdiMenu* m_main;
};

// The menus as the form lays them out: top-level name, then its items ("-"
// a separator with its own name, "name#n" item n of a control array, "+name"
// a sub-menu whose items follow up to "+"). Their texts come from the caption
// list; the shortcuts are the items' own.
struct MenuLayout {
  const char* top;
  std::vector<const char*> items;
};
const MenuLayout kMenus[] = {
    {"mnuFile", {"mnuNew", "mnuOpen", "mnuClose", "-mnuSep15", "mnuSave", "mnuSaveAs", "-mnuSep10", "mnuSendTest",
                 "mnuSendMailing", "-mnuSep1", "mnuRecentFile#0", "mnuRecentFile#1", "mnuRecentFile#2",
                 "mnuRecentFile#3", "-mnuSep2", "mnuInTask", "mnuEnd"}},
    {"mnuEdit", {"mnuCut", "mnuCopy", "mnuPaste", "-mnuSep25", "mnuDelAllTag", "-mnuSep20", "mnuFind",
                 "mnuFindNext", "mnuReplace", "-mnuSep7", "mnuSelAll"}},
    {"mnuPresentation", {"mnuBold", "mnuItalic", "mnuUnderlign", "-mnuSep12", "+mnuStyle", "mnuEditLinkStyle",
                         "mnuInsertTable", "+", "-mnuSep19", "mnuInsertLink", "mnuInsertMailLink", "-mnuSep4",
                         "mnuInsertPicture", "mnuInsertSign"}},
    {"mnuView", {"mnuPrevious", "mnuRefresh", "-mnuSep5", "mnuShowMail", "-mnuSep6", "mnuToolBar",
                 "mnuStatusBar"}},
    {"mnuTools", {"mnuTagLibrary", "-mnuSep13", "mnuDelTempFile", "-mnuSep11", "mnuOption"}},
    {"mnuWindows", {"mnuArrangeWindowHori", "mnuArrangeWindowVerti", "mnuArrangeWindow", "-mnuSepWindows",
                    "mnuWindowList#0", "mnuWindowList#1", "mnuWindowList#2", "mnuWindowList#3", "mnuWindowList#4",
                    "mnuWindowList#5", "mnuWindowList#6", "mnuWindowList#7", "mnuWindowList#8"}},
    {"mnuHelp", {"mnuViewHelp", "mnuTipOfDay", "-mnuSep24", "mnuAbout"}},
};
// The pop-ups, hidden from the menu bar.
const MenuLayout kPopups[] = {
    {"mnuRightClickLstAttachment", {"mnuIsDynamicAttachment#0", "mnuIsDynamicAttachment#1"}},
    {"mnuMergingText", {"mnuMergeWithFromName", "mnuMergeWithFrom", "mnuMergeWithText", "mnuMergeWithSubject",
                        "mnuMergeWithAttachment"}},
};
const std::pair<const char*, const char*> kShortcuts[] = {
    {"mnuNew", "Ctrl+N"},        {"mnuOpen", "Ctrl+O"},        {"mnuSave", "Ctrl+S"},
    {"mnuCut", "Ctrl+X"},        {"mnuCopy", "Ctrl+C"},        {"mnuPaste", "Ctrl+V"},
    {"mnuFind", "Ctrl+F"},       {"mnuFindNext", "F3"},        {"mnuReplace", "Ctrl+H"},
    {"mnuSelAll", "Ctrl+A"},     {"mnuBold", "Ctrl+B"},        {"mnuItalic", "Ctrl+I"},
    {"mnuUnderlign", "Ctrl+U"},  {"mnuInsertLink", "Ctrl+L"},  {"mnuInsertMailLink", "Ctrl+M"},
    {"mnuInsertPicture", "Ctrl+P"}, {"mnuViewHelp", "F1"},
};
// Texts the caption list does not set: the form's own.
const std::pair<const char*, const char*> kFormTexts[] = {{"mnuHelp", "&?"}, {"mnuStyle", "Styles"}};
// The programs' command ids of the menu items, in order of creation.
constexpr unsigned kFirstCommand = 0x8100;
// Items the menu builds hidden, shown once they have something to offer.
bool StartsHidden(const std::string& item) {
  return item.rfind("mnuRecentFile#", 0) == 0 || item.rfind("mnuWindowList#", 0) == 0 ||
         item == "-mnuSepWindows";
}
std::string ShortcutOf(const std::string& name) {
  for (const auto& [item, key] : kShortcuts)
    if (name == item) return key;
  return "";
}
std::string WithoutAmpersands(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}
wxString WithShortcut(const std::string& name, const wxString& text) {
  const std::string key = ShortcutOf(name);
  return key.empty() ? text : text + "\t" + key;
}
}  // namespace

CMdiMenu::CMdiMenu() : wxMDIParentFrame(nullptr, wxID_ANY, "Postrel", wxDefaultPosition, wxSize(1000, 750)) {
  // below this the mail window's panes would run into each other
  SetMinSize(wxSize(900, 740));
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    e.Skip();
    if (!e.GetActive() || !m_tipTakesFocus) return;
    m_tipTakesFocus = false;
    CallAfter([] {
      if (CTipWindow* tip = CTipWindow::Current())
        if (wxWindow* w = tip->GetSafeHwnd()) w->Raise();
    });
  });
  CreateStatusBar(4);
  BuildMenus();
  BuildToolBars();
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) {
    if (id != kTimerConnect || !m_watch) return;
    m_watch->Tick();
    ShowWatch();
  });
  GetStatusBar()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
    wxStatusBar* bar = GetStatusBar();
    for (int i = 0; i < bar->GetFieldsCount(); ++i) {
      wxRect r;
      if (bar->GetFieldRect(i, r) && r.Contains(e.GetPosition())) StatusPanelDoubleClicked(i);
    }
  });
  Bind(wxEVT_CLOSE_WINDOW, &CMdiMenu::OnClose, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutClientArea(); });
  SetDropTarget(new CMailDropTarget(this));
  BindCommands();
}

CMailWindow* CMdiMenu::ActiveMail() const { return dynamic_cast<CMailWindow*>(GetActiveChild()); }

CommandState CMdiMenu::State() const {
  CommandState s;
  s.taskArea = wxTaskBarIcon::IsAvailable();
  if (CMailWindow* mail = ActiveMail()) {
    s.hasMail = true;
    s.isHtml = mail->m_isHtml;
    s.fieldSelected = mail->lstFields->IsShown() && mail->lstFields->GetSelection() != wxNOT_FOUND;
    s.trackingUnwritable = g_isUpdateDbDuringSending && !mail->m_strDatabasePath.empty() &&
                           platform::files::FileExists(mail->m_strDatabasePath) &&
                           !platform::jet::CanWriteFile(mail->m_strDatabasePath);
  }
  return s;
}

bool CMdiMenu::IsEnabled(const std::string& name) const { return IsCommandEnabled(name, State()); }

void CMdiMenu::OnCommand(const std::string& name, std::function<void(CMailWindow&)> action) {
  // A command that needs a mail does nothing without one, whatever sends it.
  OnCommand(name, [this, action = std::move(action)] {
    if (CMailWindow* mail = ActiveMail()) action(*mail);
  });
}

void CMdiMenu::OnCommand(const std::string& name, std::function<void()> action) {
  platform::ui::BindCommand(*this, platform::ui::CommandId(MenuId(name)), [this, name, action] {
    if (IsEnabled(name)) action();
  });
}

void CMdiMenu::BindCommands() {
  using platform::ui::CCmdUI;
  // Every item of the bar is greyed by its rule, asked of what is open.
  for (const auto& [name, id] : m_ids) {
    if (name.rfind("mnuSep", 0) == 0) continue;
    platform::ui::BindUpdate(*this, platform::ui::CommandId(id), [this, name = name](CCmdUI& ui) {
      ui.Enable(IsEnabled(name));
      if (name == "mnuToolBar") ui.SetCheck(tbMenu->IsShown());
      if (name == "mnuStatusBar") ui.SetCheck(GetStatusBar() && GetStatusBar()->IsShown());
    });
  }
  for (const auto& [key, id] : m_indexedIds) {
    const std::string name = key.first;
    if (name == "mnuIsDynamicAttachment") continue;  // set when the pop-up opens
    platform::ui::BindUpdate(*this, platform::ui::CommandId(id),
                             [this, name](CCmdUI& ui) { ui.Enable(IsEnabled(name)); });
  }
  OnCommand("mnuNew", [this] { NewMail(); });
  OnCommand("mnuOpen", [this] { OpenCommand(); });
  OnCommand("mnuClose", [](CMailWindow& mail) { mail.Close(); });
  OnCommand("mnuSave", [this](CMailWindow& mail) { SaveMail(mail); });
  OnCommand("mnuSaveAs", [this](CMailWindow& mail) { SaveMailAs(mail); });
  OnCommand("mnuSendTest", [](CMailWindow& mail) { mail.SendTestMail(); });
  OnCommand("mnuSendMailing", [](CMailWindow& mail) { mail.SendMail(); });
  for (int i = 0; i < 4; ++i)
    platform::ui::BindCommand(*this, platform::ui::CommandId(IndexedMenuId("mnuRecentFile", i)),
                              [this, i] { OpenRecentFile(i); });
  OnCommand("mnuInTask", [this] { HideToTaskArea(); });
  OnCommand("mnuEnd", [this] { Close(); });
  OnCommand("mnuCut", [this](CMailWindow& mail) { ClipboardCommand(mail, 'x'); });
  OnCommand("mnuCopy", [this](CMailWindow& mail) { ClipboardCommand(mail, 'c'); });
  OnCommand("mnuPaste", [this](CMailWindow& mail) { ClipboardCommand(mail, 'v'); });
  OnCommand("mnuDelAllTag", [](CMailWindow& mail) {
    if (platform::ui::Prompter().MessageBox(LoadResString(252), LoadResString(216),
                                            MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return;
    std::vector<std::string> tags;
    LibraryTags(tags);
    std::string body(mail.txtMailBody->GetValue().utf8_str());
    mail.txtMailBody->SetValue(W(RemoveAllTags(body, tags)));
  });
  OnCommand("mnuSelAll", [](CMailWindow& mail) {
    mail.txtMailBody->SetSelection(0, mail.txtMailBody->GetLastPosition());
    mail.txtMailBody->SetFocus();
  });
  OnCommand("mnuBold", [](CMailWindow& mail) { mail.SetToolbarValue("cmdBold"); });
  OnCommand("mnuItalic", [](CMailWindow& mail) { mail.SetToolbarValue("cmdItalic"); });
  OnCommand("mnuUnderlign", [](CMailWindow& mail) { mail.SetToolbarValue("cmdUnderlign"); });
  OnCommand("mnuInsertLink", [](CMailWindow& mail) { mail.AddLink(true); });
  OnCommand("mnuInsertMailLink", [](CMailWindow& mail) { mail.AddLink(false); });
  OnCommand("mnuInsertPicture", [](CMailWindow& mail) { mail.SetToolbarValue("cmdImg"); });
  OnCommand("mnuPrevious", [](CMailWindow& mail) {
    if (mail.wbViewHTML && mail.wbViewHTML->CanGoBack()) mail.wbViewHTML->GoBack();
  });
  OnCommand("mnuRefresh", [](CMailWindow& mail) {
    wxBusyCursor busy;
    if (mail.wbViewHTML) mail.wbViewHTML->Reload();
    else mail.RefreshBrowser();
  });
  OnCommand("mnuShowMail", [](CMailWindow& mail) { mail.ShowEmlFile(); });
  OnCommand("mnuToolBar", [this] {
    tbMenu->Show(!tbMenu->IsShown());
    SendSizeEvent();
  });
  OnCommand("mnuStatusBar", [this] {
    GetStatusBar()->Show(!GetStatusBar()->IsShown());
    SendSizeEvent();
  });
  OnCommand("mnuDelTempFile", [] {
    wxBusyCursor busy;
    DeleteOldTempFiles(ProgramFile("TempHtmFile"), std::string(wxDateTime::Now().Format("%m%d").utf8_str()));
  });
  for (int i = 0; i < kWindowItems; ++i)
    platform::ui::BindCommand(*this, platform::ui::CommandId(IndexedMenuId("mnuWindowList", i)), [this, i] {
      if (static_cast<size_t>(i) < m_mails.size()) m_mails[static_cast<size_t>(i)]->Activate();
    });
  OnCommand("mnuViewHelp", [this] { ShowHelp(); });
  OnCommand("mnuTipOfDay", [this] { CTipWindow::Open(this); });
  OnCommand("mnuFind", [this](CMailWindow& mail) { CFindReplaceWindow::Open(this, &mail, false); });
  OnCommand("mnuReplace", [this](CMailWindow& mail) { CFindReplaceWindow::Open(this, &mail, true); });
  OnCommand("mnuFindNext", [this](CMailWindow& mail) { CFindReplaceWindow::FindNext(this, &mail); });
  OnCommand("mnuAbout", [this] {
    CAboutWindow about(this, m_helpOpener);
    about.DoModal();
  });
  OnCommand("mnuOption", [this] { COptionsWindow::Open(this, COptionsWindow::kGeneral); });
  OnCommand("mnuTagLibrary", [this] { COptionsWindow::Open(this, COptionsWindow::kTags); });

  // The pop-ups act on the mail that opened them.
  wxMenu* merging = PopupMenuOf("mnuMergingText");
  const std::pair<const char*, void (CMailWindow::*)()> kMerges[] = {
      {"mnuMergeWithFromName", &CMailWindow::MergeTextWithFromName},
      {"mnuMergeWithFrom", &CMailWindow::MergeTextWithFrom},
      {"mnuMergeWithText", &CMailWindow::InsertSelectedField},
      {"mnuMergeWithSubject", &CMailWindow::MergeTextWithSubject},
      {"mnuMergeWithAttachment", &CMailWindow::MergeTextWithAttachment}};
  for (const auto& [name, action] : kMerges)
    platform::ui::BindCommand(*merging, platform::ui::CommandId(MenuId(name)), [this, action = action] {
      if (CMailWindow* mail = ActiveMail()) (mail->*action)();
    });
  wxMenu* attachment = PopupMenuOf("mnuRightClickLstAttachment");
  for (int i = 0; i < 2; ++i)
    platform::ui::BindCommand(*attachment, platform::ui::CommandId(IndexedMenuId("mnuIsDynamicAttachment", i)),
                              [this, i] {
                                if (CMailWindow* mail = ActiveMail()) mail->SetAttachmentDynamicOrNot(i == 0);
                              });

  // The tool bar's buttons run the menu's commands, greyed by the same rules.
  const std::pair<const char*, const char*> kToolCommands[] = {
      {"cmdNew", "mnuNew"},           {"cmdOpen", "mnuOpen"},         {"cmdSave", "mnuSave"},
      {"cmdCut", "mnuCut"},           {"cmdCopy", "mnuCopy"},         {"cmdPaste", "mnuPaste"},
      {"cmdFind", "mnuFind"},         {"cmdPrevious", "mnuPrevious"}, {"cmdRefresh", "mnuRefresh"},
      {"cmdViewEml", "mnuShowMail"},  {"cmdSendTest", "mnuSendTest"}, {"cmdSend", "mnuSendMailing"}};
  for (const auto& [key, menu] : kToolCommands) {
    const int menuId = MenuId(menu);
    const int toolId = tbMenu->ButtonId(tbMenu->IndexOfKey(key));
    tbMenu->Bind(wxEVT_TOOL, [this, menuId](wxCommandEvent&) {
      wxCommandEvent e(wxEVT_MENU, menuId);
      e.SetEventObject(this);
      ProcessWindowEvent(e);
    }, toolId);
    tbMenu->Bind(wxEVT_UPDATE_UI, [this, key = std::string(key)](wxUpdateUIEvent& e) { e.Enable(IsEnabled(key)); },
                 toolId);
  }
  // The table bar runs the designer's alignment groups by its keys' last digit.
  for (int index = 1; index <= tbHtmlTable->ButtonCount(); ++index) {
    const std::string key = tbHtmlTable->ButtonKey(index);
    if (key.empty()) continue;
    const int toolId = tbHtmlTable->ButtonId(index);
    tbHtmlTable->Bind(wxEVT_TOOL, [this, key](wxCommandEvent&) {
      CTableDesignerWindow* designer = Designer();
      if (!designer) return;
      const int i = key.back() - '0';
      if (key.rfind("cmdTableHAlign", 0) == 0) designer->mnuHAlignTable_Click(i);
      if (key.rfind("cmdTableVAlign", 0) == 0) designer->mnuVAlignTable_Click(i);
      if (key.rfind("cmdTextHAlign", 0) == 0) designer->mnuHAlignText_Click(i);
      if (key.rfind("cmdTextVAlign", 0) == 0) designer->mnuVAlignText_Click(i);
    }, toolId);
    tbHtmlTable->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(Designer() != nullptr); }, toolId);
  }
  OnCommand("mnuInsertTable", [](CMailWindow& mail) { mail.InsertTable(); });
  OnCommand("mnuEditLinkStyle", [](CMailWindow& mail) { mail.EditLinkSetUp(); });
  m_helpOpener = [](const std::string& path) { return platform::files::OpenWithAssociatedProgram(path); };
}

void CMdiMenu::OpenCommand() {
  platform::ui::forms::CCommonDialog dlg;
  dlg.DialogTitle = WithoutAmpersands(LoadResString(102));
  dlg.Filter = LoadResString(248) + "|*.htm;*.html|" + LoadResString(249) + "(*.txt)|*.txt;*.doc|" +
               LoadResString(253) + "(*.*)|*.*";
  if (!g_strLastPath.empty()) dlg.FileName = FolderPart(g_strLastPath) + "/";
  if (!dlg.ShowOpen()) return;
  g_strLastPath = dlg.FileName;
  if (FileHasData(dlg.FileName))
    OpenMailFile(dlg.FileName);
  else
    platform::ui::Prompter().MessageBox(dlg.FileName + "\r\n" + LoadResString(251), platform::ui::AppTitle(), MB_OK);
}

void CMdiMenu::ClipboardCommand(CMailWindow& mail, char action) {
  // The control of the mail that has the focus, whichever it is.
  wxWindow* focus = wxWindow::FindFocus();
  auto* text = dynamic_cast<wxTextCtrl*>(focus);
  if (!text || wxGetTopLevelParent(text) != wxGetTopLevelParent(&mail)) return;
  bool inMail = false;
  for (wxWindow* w = text; w && !inMail; w = w->GetParent()) inMail = w == &mail;
  if (!inMail) return;
  long from = 0, to = 0;
  text->GetSelection(&from, &to);
  if (action != 'v' && from == to) return;
  if (action == 'c') text->Copy();
  if (action == 'x') text->Cut();
  if (action == 'v') text->Paste();
  text->SetFocus();
}

void CMdiMenu::HideToTaskArea() {
  if (!wxTaskBarIcon::IsAvailable()) return;
  if (!m_taskIcon) {
    m_taskIcon = std::make_unique<wxTaskBarIcon>();
    m_taskIcon->Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) {
      Show();
      Raise();
      m_taskIcon->RemoveIcon();
    });
  }
  m_taskIcon->SetIcon(wxArtProvider::GetBitmapBundle(wxART_INFORMATION, wxART_OTHER, wxSize(16, 16)),
                      W(platform::ui::AppTitle()));
  Hide();
}

void CMdiMenu::ShowHelp() {
  const std::string path = ProgramFile(kHelpFile);
  if (FileHasData(path)) {
    if (m_helpOpener) m_helpOpener(path);  // a viewer that fails is not the user's concern here
    return;
  }
  platform::ui::Prompter().MessageBox(LoadResString(407), platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

void CMdiMenu::SetHelpOpener(std::function<bool(const std::string&)> opener) { m_helpOpener = std::move(opener); }

void CMdiMenu::BuildToolBars() {
  using platform::ui::forms::CFormToolBar;
  using platform::ui::forms::FormButton;
  const FormButton sep{"", true, ""};
  tbMenu = new CFormToolBar(this, {{"cmdNew", false, "wxART_NEW"}, {"cmdOpen", false, "wxART_FILE_OPEN"},
                                   {"cmdSave", false, "wxART_FILE_SAVE"}, sep,
                                   {"cmdCut", false, "wxART_CUT"}, {"cmdCopy", false, "wxART_COPY"},
                                   {"cmdPaste", false, "wxART_PASTE"}, {"cmdFind", false, "wxART_FIND"}, sep,
                                   {"cmdPrevious", false, "wxART_GO_BACK"}, {"cmdRefresh", false, "wxART_REDO"},
                                   sep, {"cmdViewEml", false, "wxART_REPORT_VIEW"}, sep,
                                   {"cmdSendTest", false, "wxART_GO_FORWARD"}, {"cmdSend", false, "wxART_GOTO_LAST"}});
  SetToolBar(tbMenu);
  std::vector<FormButton> table;
  for (int group = 0; group < 4; ++group) {
    if (group) table.push_back(sep);
    for (int i = 0; i < 3; ++i) {
      static const char* const kKeys[] = {"cmdTableVAlign", "cmdTableHAlign", "cmdTextVAlign", "cmdTextHAlign"};
      table.push_back({std::string(kKeys[group]) + std::to_string(i), false, ""});
    }
  }
  tbHtmlTable = new CFormToolBar(this, table);
  tbHtmlTable->Hide();
}

CMdiMenu::~CMdiMenu() {
  m_timers.reset();
  for (int j = 1; j < 5; ++j)
    if (!m_signShown[j]) delete m_signItems[j];
  // The table designer lets go of the bar as it goes; the bar may be gone before it.
  tbHtmlTable = nullptr;
  // The mail windows tell this window when they go: they go first.
  DestroyChildren();
  m_mails.clear();
  for (const SMenuPlace& p : m_order)
    if (!p.shown) delete p.item;
  if (!m_presentationShown) delete m_topMenus["mnuPresentation"];
}

void CMdiMenu::BuildMenus() {
  unsigned next = kFirstCommand;
  auto newId = [&next] { return platform::ui::WxId(next++); };
  auto* bar = new wxMenuBar;
  for (const MenuLayout& m : kMenus) {
    auto* top = new wxMenu;
    wxMenu* menu = top;
    for (const std::string item : m.items) {
      if (item == "+") {
        menu = top;
        continue;
      }
      wxMenuItem* added = nullptr;
      if (item[0] == '-') {
        added = menu->AppendSeparator();
        m_ids[item.substr(1)] = added->GetId();
      } else if (item[0] == '+') {
        menu = new wxMenu;
        const int id = newId();
        added = top->Append(id, W(FormText(item.substr(1))), menu);
        m_ids[item.substr(1)] = id;
      } else if (item == "mnuInsertSign") {
        // the signatures' sub-menu: item 0 shown at start, 1 to 4 once filled
        auto* signs = new wxMenu;
        for (int j = 0; j < 5; ++j) {
          const int signId = newId();
          m_indexedIds[{"mnuSign", j}] = signId;
          m_signItems[j] = new wxMenuItem(signs, signId, "mnuSign");
          platform::ui::BindCommand(*this, platform::ui::CommandId(signId), [this, j] {
            if (IsEnabled("mnuSign")) InsertSign(j);
          });
        }
        signs->Append(m_signItems[0]);
        m_signShown[0] = true;
        const int id = newId();
        added = menu->Append(id, item, signs);
        m_ids[item] = id;
      } else {
        const int id = newId();
        const bool check = item == "mnuToolBar" || item == "mnuStatusBar";
        added = menu->Append(id, WithShortcut(item, W(FormText(item))), "", check ? wxITEM_CHECK : wxITEM_NORMAL);
        if (check) added->Check(true);
        const size_t hash = item.find('#');
        if (hash == std::string::npos) m_ids[item] = id;
        else m_indexedIds[{item.substr(0, hash), std::stoi(item.substr(hash + 1))}] = id;
      }
      m_order.push_back({item[0] == '-' ? item.substr(1) : item, added, menu, true});
    }
    bar->Append(top, W(FormText(m.top)));
    m_topMenus[m.top] = top;
  }
  SetMenuBar(bar);
  for (const SMenuPlace& place : std::vector<SMenuPlace>(m_order))
    if (StartsHidden(place.name[0] == '-' ? place.name : place.name)) ShowItem(place.name, false);
  ShowItem("mnuSepWindows", false);
  for (const MenuLayout& m : kPopups) {
    auto menu = std::make_unique<wxMenu>();
    for (const std::string item : m.items) {
      const int id = newId();
      menu->Append(id, item);
      const size_t hash = item.find('#');
      if (hash == std::string::npos) m_ids[item] = id;
      else m_indexedIds[{item.substr(0, hash), item[hash + 1] - '0'}] = id;
    }
    m_popups[m.top] = std::move(menu);
  }
}

std::string CMdiMenu::FormText(const std::string& name) {
  for (const auto& [item, text] : kFormTexts)
    if (name == item) return text;
  return name;
}

void CMdiMenu::ShowItem(const std::string& name, bool show) {
  auto it = std::find_if(m_order.begin(), m_order.end(), [&](const SMenuPlace& p) { return p.name == name; });
  if (it == m_order.end() || it->shown == show) return;
  if (show) {
    // back in its place among the shown items of its menu
    size_t at = 0;
    for (auto p = m_order.begin(); p != it; ++p) at += p->menu == it->menu && p->shown;
    it->menu->Insert(at, it->item);
  } else {
    it->menu->Remove(it->item);
  }
  it->shown = show;
}

bool CMdiMenu::IsItemShown(const std::string& name) const {
  for (const SMenuPlace& p : m_order)
    if (p.name == name) return p.shown;
  return false;
}

wxMenu* CMdiMenu::PopupMenuOf(const std::string& name) const {
  auto it = m_popups.find(name);
  return it == m_popups.end() ? nullptr : it->second.get();
}

int CMdiMenu::IndexedMenuId(const std::string& name, int index) const {
  auto it = m_indexedIds.find({name, index});
  return it == m_indexedIds.end() ? wxID_NONE : it->second;
}

int CMdiMenu::MenuId(const std::string& name) const {
  auto it = m_ids.find(name);
  return it == m_ids.end() ? wxID_NONE : it->second;
}

wxMenuItem* CMdiMenu::MenuItem(const std::string& name) const {
  int id = MenuId(name);
  if (id == wxID_NONE) return nullptr;
  for (const auto& [popupName, popup] : m_popups)
    if (wxMenuItem* item = popup->FindItem(id)) return item;
  return GetMenuBar() ? GetMenuBar()->FindItem(id) : nullptr;
}

void CMdiMenu::ApplyCaptions() {
  wxMenuBar* bar = GetMenuBar();
  for (const CaptionEntry& e : CaptionsOf("SetCaptionsMdiMenu")) {
    if (e.kind == CaptionKind::ButtonTip) {
      auto* toolBar = std::string(e.control) == "tbMenu" ? tbMenu : tbHtmlTable;
      toolBar->SetButtonToolTip(e.index, CaptionText(e));
      continue;
    }
    if (e.kind != CaptionKind::Menu) continue;
    const wxString text = W(CaptionText(e));
    if (e.index >= 0) {
      auto it = m_indexedIds.find({e.control, e.index});
      if (it == m_indexedIds.end()) continue;
      for (const auto& [popupName, popup] : m_popups)
        if (wxMenuItem* item = popup->FindItem(it->second)) item->SetItemLabel(text);
      continue;
    }
    size_t pos = 0;
    for (const MenuLayout& m : kMenus) {
      if (e.control == std::string(m.top)) bar->SetMenuLabel(pos, text);
      ++pos;
    }
    for (SMenuPlace& p : m_order)
      if (p.name == e.control) p.item->SetItemLabel(WithShortcut(p.name, text));
    for (const auto& [popupName, popup] : m_popups)
      if (wxMenuItem* item = popup->FindItem(MenuId(e.control))) item->SetItemLabel(text);
  }
}

bool CMdiMenu::Load(const std::string& commandLine) {
  g_nLanguage = 0;
  g_strVersion = kVersion;
  g_nEmailValidation = 1;
  ApplyCaptions();
  bool ok = LoadRegistrySettings([] {
    return platform::ui::forms::InputBox(LoadResString(244), "SMTP SERVER");
  });
  if (!ok) {
    platform::ui::Prompter().MessageBox(LoadResString(269) + "\r\n" + LoadResString(270),
                                        platform::ui::AppTitle(), MB_OK | MB_ICONWARNING);
    return false;
  }
  StartConnectionWatch();
  LoadSignMenu();
  LoadRecentFiles();
  ConfigStart start = OpenConfigAtStart();
  if (!start.opened)
    platform::ui::Prompter().MessageBox(LoadResString(1002) + "\r\n" + start.error,
                                        platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
  // each start shows the tip after the one last stepped to
  if (g_isShowTip) {
    ++g_nTipPos;
    // a child kept above this window, so shown with it or after it
    if (IsShown())
      CTipWindow::Open(this);
    else
      m_tipAtShow = true;
  }
  if (!commandLine.empty()) {
    CommandLineRequest r = ParseCommandLine(commandLine);
    g_isIntegration = r.integration;
    if (r.integration) g_arrIntegrationFields = r.fields;
    if (r.hasSender) {
      g_sFromName = r.fromName;
      g_sFromMail = r.fromMail;
    } else if (r.senderRefused) {
      platform::ui::Prompter().MessageBox(LoadResString(1001), platform::ui::AppTitle(),
                                          MB_OK | MB_ICONEXCLAMATION);
    }
    if (!r.document.empty()) {
      OpenMailFile(r.document);
      if (r.integration) g_strLastPath = r.document;
    }
  }
  return true;
}

bool CMdiMenu::Show(bool show) {
  const bool changed = wxMDIParentFrame::Show(show);
  if (show && m_tipAtShow) {
    m_tipAtShow = false;
    CTipWindow::Open(this);
    // A window manager may give this window the keyboard after the tip
    // came: the first time it does, the tip takes it back.
    m_tipTakesFocus = true;
  }
  return changed;
}

CMailWindow* CMdiMenu::NewMail() {
  auto* w = new CMailWindow(this);
  m_mails.push_back(w);
  w->m_isHtml = g_isHtml;
  w->Load();
  w->Show();
  w->Activate();
  RefreshWindowList();
  return w;
}

CMailWindow* CMdiMenu::NewSignEditor(int slot, bool edit, const std::string& path, const std::string& name,
                                     wxWindow* opener) {
  auto* w = new CMailWindow(this);
  m_mails.push_back(w);
  w->m_isSign = true;
  w->m_isHtml = true;
  w->m_isSignEdit = edit;
  w->m_nIndexSignEdit = slot;
  w->m_signOpener = opener;
  if (edit) {
    g_isOpenRequest = true;
    w->m_isSave = true;
    w->m_strPathFileOpen = path;
    w->m_strTitleFileOpen = name;
  }
  w->Load();
  w->txtSignName->ChangeValue(W(name));
  w->Maximize();
  w->Show();
  w->Activate();
  RefreshWindowList();
  return w;
}

CMailWindow* CMdiMenu::OpenMailFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  if (ext != "html" && ext != "htm" && ext != "txt") return nullptr;
  g_isOpenRequest = true;
  auto* w = new CMailWindow(this);
  m_mails.push_back(w);
  w->m_isHtml = ext != "txt";
  w->m_strPathFileOpen = path;
  w->m_strTitleFileOpen = FileNamePart(path);
  w->m_isSave = true;
  w->Load();
  w->Maximize();
  w->Show();
  w->Activate();
  RefreshWindowList();
  return w;
}

namespace {
bool WriteMail(CMailWindow& window, const std::string& path) {
  std::string error;
  const std::string body(window.txtMailBody->GetValue().utf8_str());
  // The header is left out for a signature, in integration mode and when the settings say so.
  const bool withHeader = !window.m_isSign && !g_isIntegration && g_isSaveHeader;
  const std::string text = withHeader ? BuildMailDocument(window.CurrentHeader(), body) : body + "\r\n";
  if (!WriteMailDocument(path, text, window.m_isHtml, &error)) {
    platform::ui::Prompter().MessageBox(error, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}
}  // namespace

bool CMdiMenu::SaveMail(CMailWindow& window) {
  if (!window.m_isSave || window.m_strPathFileOpen.empty()) return SaveMailAs(window);
  if (!WriteMail(window, window.m_strPathFileOpen)) return false;
  window.m_isEdit = false;
  if (window.m_isSign) {
    WriteSetting("Sign", "Sign" + std::to_string(window.m_nIndexSignEdit),
                 window.m_strPathFileOpen + "|" + std::string(window.txtSignName->GetValue().utf8_str()));
    LoadSignMenu();
    window.SetTitle(window.txtSignName->GetValue());
  } else {
    AddRecentFile(window.m_strPathFileOpen);
  }
  return true;
}

bool CMdiMenu::SaveMailAs(CMailWindow& window) {
  platform::ui::forms::CCommonDialog dlg;
  dlg.DialogTitle = WithoutAmpersands(LoadResString(105));
  dlg.Filter = LoadResString(248) + "(*.html,*.htm)|*.html;*.htm|" + LoadResString(249) + "(*.txt)|*.txt";
  const std::string folder = window.m_isSign ? ProgramFile("Sign")
                             : !g_strLastPath.empty() ? FolderPart(g_strLastPath)
                                                      : ProgramFile("TempHtmFile");
  dlg.FileName = folder + "/";
  if (!dlg.ShowSave()) return false;
  const std::string path = dlg.FileName;
  g_strLastPath = path;
  if (FileHasData(path) &&
      platform::ui::Prompter().MessageBox(FileNamePart(path) + "\r\n" + LoadResString(250), LoadResString(216),
                                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return false;
  if (!WriteMail(window, path)) return false;
  window.m_strTitleFileOpen = FileNamePart(path);
  window.m_strPathFileOpen = path;
  window.m_isSave = true;
  window.m_isEdit = false;
  window.SetTitle(W(window.m_strTitleFileOpen));
  SetStatusText(W(window.m_strTitleFileOpen), 0);
  if (window.m_isSign) {
    if (!window.m_isSignEdit) m_lastSign = window.m_nIndexSignEdit;
    WriteSetting("Sign", "Sign" + std::to_string(window.m_nIndexSignEdit),
                 path + "|" + std::string(window.txtSignName->GetValue().utf8_str()));
    LoadSignMenu();
    window.SetTitle(window.txtSignName->GetValue());
  } else {
    AddRecentFile(path);
  }
  RefreshWindowList();
  return true;
}

void CMdiMenu::AddRecentFile(const std::string& path) {
  AddRecentMailFile(path);
  LoadRecentFiles();
}

void CMdiMenu::LoadRecentFiles() {
  const std::vector<std::string> files = RecentMailFiles();
  for (int i = 0; i < 4; ++i) {
    if (files[static_cast<size_t>(i)].empty()) continue;  // an emptied entry keeps its item
    m_recentPaths[i] = files[static_cast<size_t>(i)];
    const std::string name = "mnuRecentFile#" + std::to_string(i);
    for (SMenuPlace& p : m_order)
      if (p.name == name) p.item->SetItemLabel(W(FileNamePart(m_recentPaths[i])));
    ShowItem(name, true);
  }
}

void CMdiMenu::OpenRecentFile(int index) {
  if (index < 0 || index > 3 || m_recentPaths[index].empty()) return;
  const std::string path = m_recentPaths[index];
  if (!FileHasData(path)) {
    platform::ui::Prompter().MessageBox(path + "\r\n" + LoadResString(251), platform::ui::AppTitle(), MB_OK);
    ShowItem("mnuRecentFile#" + std::to_string(index), false);
    return;
  }
  g_isOpenRequest = true;
  auto* w = new CMailWindow(this);
  m_mails.push_back(w);
  const std::string ext = FileExtension(path);
  w->m_isHtml = ext == "html" || ext == "htm";
  w->m_strPathFileOpen = path;
  w->m_strTitleFileOpen = FileNamePart(path);
  w->m_isSave = true;
  w->Load();
  w->Maximize();
  w->Show();
  w->Activate();
  RefreshWindowList();
}

void CMdiMenu::RefreshWindowList() {
  for (int i = 0; i < kWindowItems; ++i) {
    const std::string name = "mnuWindowList#" + std::to_string(i);
    const bool shown = static_cast<size_t>(i) < m_mails.size();
    if (shown)
      for (SMenuPlace& p : m_order)
        if (p.name == name) p.item->SetItemLabel(W(std::to_string(i + 1) + " ") + m_mails[static_cast<size_t>(i)]->GetTitle());
    ShowItem(name, shown);
  }
  ShowItem("mnuSepWindows", !m_mails.empty());
}

wxMenu* CMdiMenu::PreparedPopup(const std::string& name) {
  wxMenu* menu = PopupMenuOf(name);
  if (!menu) return nullptr;
  CMailWindow* mail = ActiveMail();
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (name == "mnuRightClickLstAttachment") {
      // a plain row may become dynamic, a dynamic one plain
      const bool dynamic = mail && mail->SelectedAttachmentIsDynamic();
      item->Enable(mail && (item->GetId() == IndexedMenuId("mnuIsDynamicAttachment", 0)) != dynamic);
    } else {
      for (const auto& [itemName, id] : m_ids)
        if (id == item->GetId()) item->Enable(IsEnabled(itemName));
    }
  }
  return menu;
}

void CMdiMenu::DropFiles(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) OpenMailFile(p);
}

void CMdiMenu::DoIntegrationRWT() {
  for (int index : {tbMenu->IndexOfKey("cmdSendTest"), tbMenu->IndexOfKey("cmdSend"), 14})
    tbMenu->SetButtonVisible(index, false);
  for (const char* name : {"mnuSaveAs", "mnuSep10", "mnuSendTest", "mnuSendMailing", "mnuSep1"}) ShowItem(name, false);
}

void CMdiMenu::ShowPresentationMenu(bool show) {
  wxMenuBar* bar = GetMenuBar();
  if (!bar || show == m_presentationShown) return;
  // The menu is taken out of the bar and kept, to come back in its place.
  if (show)
    bar->Insert(2, m_topMenus["mnuPresentation"], W(LoadResString(119)));
  else
    bar->Remove(2);
  m_presentationShown = show;
}

void CMdiMenu::LayoutClientArea() {
  // The frame fills its client area only when it has one child; the table
  // designer's second tool bar makes two, so the mails' area is placed here.
  wxWindow* client = GetClientWindow();
  if (!client) return;
  const wxSize area = GetClientSize();
  int top = 0;
  if (tbHtmlTable && tbHtmlTable->IsShown()) {
    top = tbHtmlTable->GetBestSize().y;
    tbHtmlTable->SetSize(0, 0, area.x, top);
  }
  client->SetSize(0, top, std::max(1, area.x), std::max(1, area.y - top));
}

CTableDesignerWindow* CMdiMenu::Designer() const {
  return dynamic_cast<CTableDesignerWindow*>(m_designer.get());
}

void CMdiMenu::ShowTableBar(CTableDesignerWindow* designer) {
  m_designer = designer;
  if (!tbHtmlTable) return;
  tbHtmlTable->Show(designer != nullptr);
  LayoutClientArea();
}

void CMdiMenu::ClearScheduleNotice() {
  SetStatusText("", 2);
  g_isScheduledMailing = false;
}
void CMdiMenu::LoadSignMenu() {
  SSignMenu menu = LoadSign();
  wxMenu* signs = m_signItems[0]->GetMenu();
  for (size_t j = 0; j < menu.texts.size() && j < 5; ++j) {
    m_signItems[j]->SetItemLabel(W(menu.texts[j]));
    if (!m_signShown[j]) {
      // shown in position order, after the items already shown
      size_t at = 0;
      for (size_t k = 0; k < j; ++k) at += m_signShown[k];
      signs->Insert(at, m_signItems[j]);
      m_signShown[j] = true;
    }
  }
  for (size_t j = 0; j < 5; ++j) m_signPaths[j] = j < menu.entries.size() ? menu.entries[j].path : "";
  m_defaultSign = menu.defaultSign;
}

void CMdiMenu::InsertSign(int position) {
  auto* child = dynamic_cast<CMailWindow*>(GetActiveChild());
  if (!child || position < 0 || position >= 5 || m_signPaths[position].empty()) return;
  std::string sign;
  if (!ReadSignature(m_signPaths[position], sign)) return;  // a missing file does nothing
  child->txtMailBody->SetValue(W(AppendSignature(std::string(child->txtMailBody->GetValue().utf8_str()), sign, child->m_isHtml)));
  child->RefreshBrowser();
}

std::string CMdiMenu::SignItemText(int position) const {
  if (position < 0 || position >= 5 || !m_signShown[position]) return "";
  return std::string(m_signItems[position]->GetItemLabel().utf8_str());
}

void CMdiMenu::StartConnectionWatch() {
  // asked at once, watched at each tick when the interval is set
  m_timers->KillTimer(kTimerConnect);
  m_watch = std::make_unique<CConnectionWatch>(g_sSMTP, g_nSMTPPort);
  m_watch->Start();
  if (g_nMiliSecCheckConnect > 0) m_timers->SetTimer(kTimerConnect, static_cast<unsigned>(g_nMiliSecCheckConnect));
}

void CMdiMenu::ShowWatch() {
  if (!m_watch || m_watch->Picture() == 0) return;
  const std::string& tip = m_watch->Tip();
  SetStatusText(W(tip.substr(0, tip.find('\r'))), 3);
}

void CMdiMenu::StatusPanelDoubleClicked(int panel) {
  if (panel != 3 || !m_watch) return;
  platform::ui::Prompter().MessageBox(m_watch->Tip(), LoadResString(268), MB_OK);
}

void CMdiMenu::SetScheduleNotice(const std::string& text) { SetStatusText(W(text), 2); }

std::string CMdiMenu::StatusPanel(int panel) const {
  return std::string(GetStatusBar()->GetStatusText(panel).utf8_str());
}

void CMdiMenu::MailWindowGone(CMailWindow* window) {
  m_mails.erase(std::remove(m_mails.begin(), m_mails.end(), window), m_mails.end());
  RefreshWindowList();
}

void CMdiMenu::OnClose(wxCloseEvent& event) {
  // Every mail window is asked first; one that stays keeps the program open.
  for (CMailWindow* w : std::vector<CMailWindow*>(m_mails)) {
    if (!w->Close()) {
      if (event.CanVeto()) {
        event.Veto();
        return;
      }
    }
  }
  Destroy();
}

}  // namespace postrel
