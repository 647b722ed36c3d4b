// mdiMenu: the mailer's main window, in which each mail has its own child
// window, and the start-up it runs when it loads.
#pragma once

#include <wx/mdi.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mailer/editor/CommandRules.h"

class wxTaskBarIcon;

namespace platform::ui::forms {
class CFormToolBar;
}

namespace platform::ui {
class CWindowTimers;
}

namespace postrel {

class CMailWindow;
class CConnectionWatch;

class CMdiMenu : public wxMDIParentFrame {
 public:
  CMdiMenu();
  ~CMdiMenu() override;

  // The main window's load. False when the program is to end (no SMTP server).
  // Run before the window is shown, its questions are the only window on the
  // screen; the tip of the day then waits for the window to be shown.
  bool Load(const std::string& commandLine);
  bool Show(bool show = true) override;

  // A new mail in a new child window (HTML unless the settings say plain text).
  CMailWindow* NewMail();
  // A signature editor on slot `slot`, maximised; `path` opened when editing.
  // Closing it shows `opener` again.
  CMailWindow* NewSignEditor(int slot, bool edit, const std::string& path, const std::string& name,
                             wxWindow* opener);
  // Opens a mail document in a new maximised editor window when its
  // extension is "html", "htm" or "txt" (with case); null otherwise.
  CMailWindow* OpenMailFile(const std::string& path);
  // The save command on a window: its file, or a file asked for when it has
  // none. False when the save was cancelled or failed (the window stays).
  bool SaveMail(CMailWindow& window);
  // Save As: a file asked for (a name that holds data is confirmed first).
  bool SaveMailAs(CMailWindow& window);
  // The File menu's recent entries from the profile; entry i reopened.
  void LoadRecentFiles();
  void OpenRecentFile(int index);
  // The mail window whose commands the menus run; null with none open.
  CMailWindow* ActiveMail() const;
  // What the open windows offer the commands' rules, and a command's rule.
  CommandState State() const;
  bool IsEnabled(const std::string& name) const;
  // Whether an item that can be hidden (recent files, window list) is in its menu.
  bool IsItemShown(const std::string& name) const;
  // The pop-up of `name` with its items enabled for the active mail.
  wxMenu* PreparedPopup(const std::string& name);
  // The Window menu's entries follow the open mails.
  void RefreshWindowList();
  // Help opens the program's help file with this (tests replace it).
  void SetHelpOpener(std::function<bool(const std::string&)> opener);
  static constexpr const char* kHelpFile = "Postrel.html";
  static constexpr int kWindowItems = 9;
  // Files dropped on the window: each is opened as the Open command would.
  void DropFiles(const std::vector<std::string>& paths);
  void DoIntegrationRWT();
  void ShowPresentationMenu(bool show);
  // Panel 3 (the armed schedule's notice) is emptied; the connection panel stays.
  void ClearScheduleNotice();
  // Places the mails' area (and the table designer's bar when shown) in the client area.
  void LayoutClientArea();
  // The table bar in place of the main tool bar while the designer is in
  // front; null puts the main tool bar back.
  void ShowTableBar(class CTableDesignerWindow* designer);
  class CTableDesignerWindow* Designer() const;
  void SetScheduleNotice(const std::string& text);
  std::string StatusPanel(int panel) const;
  // The SMTP connection watch of panel 4 on the settings' server and port,
  // started by Load; its timer's id.
  void StartConnectionWatch();
  CConnectionWatch* Watch() { return m_watch.get(); }
  platform::ui::CWindowTimers* Timers() { return m_timers.get(); }
  static constexpr unsigned kTimerConnect = 1;
  // The signatures' sub-menu read again from the store (LoadSign), and a
  // signature appended to the active mail; the text of a shown item ("" hidden).
  void LoadSignMenu();
  void InsertSign(int position);
  void InsertDefaultSign() { InsertSign(m_defaultSign); }
  std::string SignItemText(int position) const;
  // A double-click on a panel of the status bar (0-based).
  void StatusPanelDoubleClicked(int panel);

  const std::vector<CMailWindow*>& MailWindows() const { return m_mails; }
  void MailWindowGone(CMailWindow* window);
  // The menu item of a form name ("mnuNew"), for captions and tests.
  wxMenuItem* MenuItem(const std::string& name) const;
  int MenuId(const std::string& name) const;

  // The pop-up menus the mail windows show over their lists: the
  // attachment list's (dynamic or not) and the field list's (merge with).
  // Their titles are never shown; their items are captioned as the menus.
  wxMenu* PopupMenuOf(const std::string& name) const;
  // The id of item `index` of a control array of menu items.
  int IndexedMenuId(const std::string& name, int index) const;

  platform::ui::forms::CFormToolBar* tbMenu = nullptr;
  platform::ui::forms::CFormToolBar* tbHtmlTable = nullptr;  // shown by the table designer

 private:
  void BuildMenus();
  void BuildToolBars();
  void BindCommands();
  // A command bound by its item's name; the mail form runs only with an
  // active mail. Both run only while the item's rule allows it.
  void OnCommand(const std::string& name, std::function<void(CMailWindow&)> action);
  void OnCommand(const std::string& name, std::function<void()> action);
  void OpenCommand();
  void ClipboardCommand(CMailWindow& mail, char action);
  void HideToTaskArea();
  void ShowHelp();
  void ShowItem(const std::string& name, bool show);
  static std::string FormText(const std::string& name);
  void AddRecentFile(const std::string& path);
  void ApplyCaptions();
  void OnClose(wxCloseEvent& event);

  std::map<std::string, int> m_ids;
  std::map<std::string, wxMenu*> m_topMenus;
  std::map<std::string, std::unique_ptr<wxMenu>> m_popups;
  // Items of the pop-ups with an index of their own ("mnuIsDynamicAttachment" 0 and 1).
  std::map<std::pair<std::string, int>, int> m_indexedIds;
  std::vector<CMailWindow*> m_mails;
  // Every item of the bar in menu order, to put a hidden one back in its place.
  struct SMenuPlace {
    std::string name;
    wxMenuItem* item;
    wxMenu* menu;
    bool shown;
  };
  std::vector<SMenuPlace> m_order;
  std::string m_recentPaths[4];
  int m_lastSign = -1;
  int m_defaultSign = 0;  // g_nLastSign after a new signature's Save As
  std::unique_ptr<wxTaskBarIcon> m_taskIcon;
  std::function<bool(const std::string&)> m_helpOpener;
  wxWeakRef<wxWindow> m_designer;
  bool m_presentationShown = true;
  std::unique_ptr<CConnectionWatch> m_watch;
  bool m_tipAtShow = false, m_tipTakesFocus = false;
  wxMenuItem* m_signItems[5] = {};
  bool m_signShown[5] = {};
  std::string m_signPaths[5];
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
  void ShowWatch();
};

}  // namespace postrel
