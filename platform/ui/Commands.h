// Numbered commands as the programs' framework had them: the framework's own
// command ids, the update object a handler enables or checks, handlers bound
// by id, menu items and toolbar tools built from the string table's prompts,
// and the routing of commands and updates through the active view, its
// document and child frame, the main frame and the application.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxAuiToolBar;
class wxBitmapBundle;
class wxEvent;
class wxEvtHandler;
class wxMenu;
class wxMenuItem;
class wxUpdateUIEvent;
class wxWindow;

namespace platform::ui {

// The framework's command and control ids the programs' resources refer to.
inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
inline constexpr unsigned ID_FILE_MRU_FILE16 = 57631;
// The open windows a "Window" menu lists, one id each: a block of the
// programs' own command ids, so its toolkit ids stay one contiguous range.
inline constexpr unsigned ID_WINDOW_LIST_FIRST = 0x8F00;
inline constexpr unsigned ID_WINDOW_LIST_LAST = 0x8F3F;
inline constexpr unsigned ID_EDIT_CLEAR = 57632;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_FIND = 57636;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
inline constexpr unsigned ID_EDIT_UNDO = 57643;
inline constexpr unsigned ID_EDIT_REDO = 57644;
inline constexpr unsigned ID_WINDOW_NEW = 57648;
inline constexpr unsigned ID_WINDOW_CASCADE = 57650;
inline constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_HELP_INDEX = 57666;
inline constexpr unsigned ID_HELP = 57670;
inline constexpr unsigned ID_CONTEXT_HELP = 57669;
inline constexpr unsigned ID_VIEW_TOOLBAR = 59392;
inline constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
inline constexpr unsigned ID_SEPARATOR = 0;
inline constexpr unsigned ID_INDICATOR_CAPS = 59137;
inline constexpr unsigned ID_INDICATOR_NUM = 59138;
inline constexpr unsigned ID_INDICATOR_SCRL = 59139;
inline constexpr unsigned AFX_IDW_STATUS_BAR = 59393;
inline constexpr unsigned AFX_IDW_TOOLBAR = 59392;
inline constexpr unsigned AFX_IDW_PANE_FIRST = 59648;

// wxWidgets takes menu ids below 0x7FFF only, so the programs' command ids
// (0x8000 to 0x8FFF) and the framework's (0xE000 to 0xEFFE) travel in wx
// events as 0x6000 to 0x6FFF and 0x7000 to 0x7FFE; other ids from 0x7FFF
// up (string ids used as commands) from 0x5000 on, in order of first use;
// smaller ids as they are.
// Every function here converts; code that builds wx menus, tools or events
// itself uses WxId, and CommandId for an event's id.
int WxId(unsigned id);
unsigned CommandId(int wxId);

// What a command's update handler says about the command. Built over a
// wxUpdateUIEvent for menus and toolbars, or alone where a test or a
// status pane asks directly.
class CCmdUI {
 public:
  explicit CCmdUI(unsigned id) : m_nID(id) {}
  explicit CCmdUI(wxUpdateUIEvent& event);

  void Enable(bool on = true);
  // 0 unchecked, 1 checked, 2 indeterminate (shown as unchecked).
  void SetCheck(int check = 1);
  void SetRadio(bool on = true);
  void SetText(const std::string& text);

  unsigned m_nID;
  // What the handler set; unset parts leave the item as it is.
  bool m_enableSet = false, m_enabled = true;
  bool m_checkSet = false;
  int m_check = 0;
  bool m_textSet = false;
  std::string m_text;

 private:
  wxUpdateUIEvent* m_event = nullptr;
};

using CommandHandler = std::function<void()>;
using RangeCommandHandler = std::function<void(unsigned id)>;
using UpdateHandler = std::function<void(CCmdUI&)>;

// Handlers by command id on a window or any event handler (menu and tool
// clicks, accelerators and SendCommand all arrive as the same event). A
// command with a handler and no update handler is enabled; a command with
// neither is disabled, as the framework did with menu items of no handler.
void BindCommand(wxEvtHandler& handler, unsigned id, CommandHandler command);
void BindCommandRange(wxEvtHandler& handler, unsigned first, unsigned last, RangeCommandHandler command);
void BindUpdate(wxEvtHandler& handler, unsigned id, UpdateHandler update);
void BindUpdateRange(wxEvtHandler& handler, unsigned first, unsigned last, UpdateHandler update);

// Routes the frame's commands and updates, in this order: the window that
// raised it (a popup's owner, else the focused window) and its parents below
// the frame, the active view, the handlers registered for the view's
// document, the active child frame, then the frame itself and the
// application (the frame's own processing, which the router leaves alone).
// A frame calls Route from its TryBefore.
class CCommandRouter {
 public:
  CCommandRouter();
  ~CCommandRouter();
  CCommandRouter(const CCommandRouter&) = delete;
  CCommandRouter& operator=(const CCommandRouter&) = delete;

  // The view that receives commands first; cleared when it is destroyed.
  void SetActiveView(wxWindow* view);
  wxWindow* GetActiveView() const;
  // Handlers asked after the view (its document); none by default.
  void SetDocumentHandlers(std::vector<wxEvtHandler*> handlers);
  // The active child frame, asked after the document.
  void SetActiveChildFrame(wxWindow* child);
  wxWindow* GetActiveChildFrame() const;

  // True when a target handled the event (the frame then stops). Only
  // command and update events are routed; a command that no target takes
  // is left to the frame. An update no target answers is worked out here:
  // enabled when some target, the frame or the application has a command
  // handler for the id, disabled otherwise.
  bool Route(wxEvent& event, wxEvtHandler* frame);

 private:
  struct Impl;
  bool TryTargets(wxEvent& event, wxEvtHandler* frame);

  std::unique_ptr<Impl> m_impl;
  wxEvent* m_routing = nullptr;
};

// Sends command `id` to `window` as a menu choice would; true when handled.
bool SendCommand(wxWindow& window, unsigned id);
// Asks `window` for the update of command `id` as a menu about to open
// would; the result holds what the handlers set.
CCmdUI QueryUpdate(wxWindow& window, unsigned id);

// A menu item for command `id`: the status prompt (text before the line
// feed of string `id`) is the item's help, shown in the frame's status bar.
enum class ItemKind { Normal, Check, Radio };
wxMenuItem* AppendCommand(wxMenu& menu, unsigned id, const std::string& text, ItemKind kind = ItemKind::Normal);
// A toolbar tool for command `id`: the tooltip is the text after the line
// feed, the status prompt the long help.
void AddCommandTool(wxAuiToolBar& bar, unsigned id, const wxBitmapBundle& bitmap, ItemKind kind = ItemKind::Normal);

}  // namespace platform::ui
