#include "mailer/editor/MainWindow.h"

#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "mailer/editor/MailWindow.h"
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
// a separator with its own name). Their texts come from the caption list.
struct MenuLayout {
  const char* top;
  std::vector<const char*> items;
};
const MenuLayout kMenus[] = {
    {"mnuFile", {"mnuNew", "mnuOpen", "mnuClose", "mnuSave", "mnuSaveAs", "-mnuSep10", "mnuSendTest",
                 "mnuSendMailing", "-mnuSep1", "mnuInTask", "mnuEnd"}},
    {"mnuEdit", {"mnuCut", "mnuCopy", "mnuPaste", "mnuFind", "mnuFindNext", "mnuReplace", "mnuSelAll"}},
    {"mnuPresentation", {"mnuBold", "mnuItalic", "mnuUnderlign", "mnuInsertLink", "mnuInsertMailLink",
                         "mnuInsertPicture", "mnuEditLinkStyle", "mnuInsertTable", "mnuInsertSign"}},
    {"mnuView", {"mnuToolBar", "mnuStatusBar", "mnuPrevious", "mnuRefresh"}},
    {"mnuTools", {"mnuShowMail", "mnuTagLibrary", "mnuDelAllTag", "mnuDelTempFile", "mnuOption"}},
    {"mnuWindows", {"mnuArrangeWindowHori", "mnuArrangeWindowVerti", "mnuArrangeWindow"}},
    {"mnuViewHelp", {"mnuTipOfDay", "mnuAbout"}},
};
// The pop-ups, hidden from the menu bar; "name#n" is item n of a control array.
const MenuLayout kPopups[] = {
    {"mnuRightClickLstAttachment", {"mnuIsDynamicAttachment#0", "mnuIsDynamicAttachment#1"}},
    {"mnuMergingText", {"mnuMergeWithFromName", "mnuMergeWithFrom", "mnuMergeWithText", "mnuMergeWithSubject",
                        "mnuMergeWithAttachment"}},
};
}  // namespace

CMdiMenu::CMdiMenu() : wxMDIParentFrame(nullptr, wxID_ANY, "Postrel", wxDefaultPosition, wxSize(1000, 750)) {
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
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { NewMail(); }, MenuId("mnuNew"));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (auto* child = dynamic_cast<CMailWindow*>(GetActiveChild())) child->Close();
  }, MenuId("mnuClose"));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (auto* child = dynamic_cast<CMailWindow*>(GetActiveChild())) SaveMail(*child);
  }, MenuId("mnuSave"));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    platform::ui::forms::CCommonDialog dlg;
    dlg.Filter = LoadResString(248) + " (*.htm;*.html)|*.htm;*.html|" + LoadResString(249) +
                 " (*.txt)|*.txt|" + LoadResString(253) + " (*.*)|*.*";
    if (dlg.ShowOpen()) OpenMailFile(dlg.FileName);
  }, MenuId("mnuOpen"));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, MenuId("mnuEnd"));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (auto* child = dynamic_cast<CMailWindow*>(GetActiveChild())) child->ShowEmlFile();
  }, MenuId("mnuShowMail"));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (auto* child = dynamic_cast<CMailWindow*>(GetActiveChild())) child->SendTestMail();
  }, MenuId("mnuSendTest"));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (auto* child = dynamic_cast<CMailWindow*>(GetActiveChild())) child->SendMail();
  }, MenuId("mnuSendMailing"));
  // The tool bar's buttons run the menu's commands.
  const std::pair<int, const char*> kToolCommands[] = {{1, "mnuNew"}, {2, "mnuOpen"}, {3, "mnuSave"},
                                                       {tbMenu->IndexOfKey("cmdShowMail"), "mnuShowMail"},
                                                       {tbMenu->IndexOfKey("cmdSendTest"), "mnuSendTest"},
                                                       {tbMenu->IndexOfKey("cmdSend"), "mnuSendMailing"}};
  for (const auto& [index, menu] : kToolCommands) {
    const int menuId = MenuId(menu);
    Bind(wxEVT_TOOL, [this, menuId](wxCommandEvent&) {
      wxCommandEvent e(wxEVT_MENU, menuId);
      e.SetEventObject(this);
      ProcessWindowEvent(e);
    }, tbMenu->ButtonId(index));
  }
}

void CMdiMenu::BuildToolBars() {
  using platform::ui::forms::CFormToolBar;
  using platform::ui::forms::FormButton;
  const FormButton sep{"", true, ""};
  tbMenu = new CFormToolBar(this, {{"cmdNew", false, "wxART_NEW"}, {"cmdOpen", false, "wxART_FILE_OPEN"},
                                   {"cmdSave", false, "wxART_FILE_SAVE"}, sep,
                                   {"cmdCut", false, "wxART_CUT"}, {"cmdCopy", false, "wxART_COPY"},
                                   {"cmdPaste", false, "wxART_PASTE"}, {"cmdFind", false, "wxART_FIND"}, sep,
                                   {"cmdPrevious", false, "wxART_GO_BACK"}, {"cmdRefresh", false, "wxART_REDO"},
                                   sep, {"cmdShowMail", false, "wxART_REPORT_VIEW"}, sep,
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
  // The mail windows tell this window when they go: they go first.
  DestroyChildren();
  m_mails.clear();
  if (!m_presentationShown) delete m_topMenus["mnuPresentation"];
}

void CMdiMenu::BuildMenus() {
  auto* bar = new wxMenuBar;
  for (const MenuLayout& m : kMenus) {
    auto* menu = new wxMenu;
    for (const char* item : m.items) {
      if (item[0] == '-') {
        m_ids[item + 1] = menu->AppendSeparator()->GetId();
        continue;
      }
      int id = wxWindow::NewControlId();
      if (std::string(item) == "mnuInsertSign") {
        // the signatures' sub-menu: item 0 shown at start, 1 to 4 once filled
        auto* signs = new wxMenu;
        for (int j = 0; j < 5; ++j) {
          const int signId = wxWindow::NewControlId();
          m_indexedIds[{"mnuSign", j}] = signId;
          m_signItems[j] = new wxMenuItem(signs, signId, "mnuSign");
          Bind(wxEVT_MENU, [this, j](wxCommandEvent&) { InsertSign(j); }, signId);
        }
        signs->Append(m_signItems[0]);
        m_signShown[0] = true;
        menu->Append(id, item, signs);
      } else {
        menu->Append(id, item);
      }
      m_ids[item] = id;
    }
    bar->Append(menu, m.top);
    m_topMenus[m.top] = menu;
  }
  SetMenuBar(bar);
  for (const MenuLayout& m : kPopups) {
    auto menu = std::make_unique<wxMenu>();
    for (const std::string item : m.items) {
      const int id = wxWindow::NewControlId();
      menu->Append(id, item);
      const size_t hash = item.find('#');
      if (hash == std::string::npos) m_ids[item] = id;
      else m_indexedIds[{item.substr(0, hash), item[hash + 1] - '0'}] = id;
    }
    m_popups[m.top] = std::move(menu);
  }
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
    if (wxMenuItem* item = MenuItem(e.control)) item->SetItemLabel(text);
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
  ConfigStart start = OpenConfigAtStart();
  if (!start.opened)
    platform::ui::Prompter().MessageBox(LoadResString(1002) + "\r\n" + start.error,
                                        platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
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

CMailWindow* CMdiMenu::NewMail() {
  auto* w = new CMailWindow(this);
  m_mails.push_back(w);
  w->m_isHtml = g_isHtml;
  w->Load();
  w->Show();
  w->Activate();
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
  return w;
}

bool CMdiMenu::SaveMail(CMailWindow& window) {
  std::string path = window.m_isSave ? window.m_strPathFileOpen : std::string();
  if (path.empty()) {
    platform::ui::forms::CCommonDialog dlg;
    dlg.Filter = LoadResString(248) + " (*.htm)|*.htm|" + LoadResString(249) + " (*.txt)|*.txt";
    dlg.DefaultExt = window.m_isHtml ? "htm" : "txt";
    dlg.Flags = platform::ui::forms::cdlOFNOverwritePrompt;
    if (!dlg.ShowSave()) return false;
    path = dlg.FileName;
  }
  std::string error;
  const std::string body(window.txtMailBody->GetValue().utf8_str());
  // The header is left out for a signature, in integration mode and when the settings say so.
  const bool withHeader = !window.m_isSign && !g_isIntegration && g_isSaveHeader;
  const std::string text = withHeader ? BuildMailDocument(window.CurrentHeader(), body) : body + "\r\n";
  if (!WriteMailDocument(path, text, window.m_isHtml, &error)) {
    platform::ui::Prompter().MessageBox(error, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  window.m_strPathFileOpen = path;
  window.m_isSave = true;
  window.m_isEdit = false;
  return true;
}

void CMdiMenu::DropFiles(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) OpenMailFile(p);
}

void CMdiMenu::DoIntegrationRWT() {
  for (int index : {tbMenu->IndexOfKey("cmdSendTest"), tbMenu->IndexOfKey("cmdSend"), 14})
    tbMenu->SetButtonVisible(index, false);
  for (const char* name : {"mnuSaveAs", "mnuSep10", "mnuSendTest", "mnuSendMailing", "mnuSep1"}) {
    wxMenuItem* item = MenuItem(name);
    if (item && item->GetMenu()) item->GetMenu()->Remove(item);
  }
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
}

void CMdiMenu::InsertSign(int position) {
  auto* child = dynamic_cast<CMailWindow*>(GetActiveChild());
  if (!child || position < 0 || position >= 5 || m_signPaths[position].empty()) return;
  std::string sign;
  if (!ReadSignature(m_signPaths[position], sign)) return;  // a missing file does nothing
  child->txtMailBody->SetValue(W(AppendSignature(std::string(child->txtMailBody->GetValue().utf8_str()), sign)));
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
