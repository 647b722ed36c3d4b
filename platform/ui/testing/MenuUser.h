// A user reading and choosing menus with the real pointer on the test
// display: a right click opens a window's popup (on the press, or on the
// release for a window that tells a right drag from a right click), a click on a title one menu
// of the frame's bar, hovering opens a submenu (the toolkit opens only a
// sensitive one), a click chooses. What is read is what the toolkit shows.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/gdicmn.h>

class wxAuiToolBar;
class wxFrame;
class wxToolBar;
class wxTreeCtrl;
class wxTreeItemId;
class wxWindow;

namespace nuvtest {

// One item as shown: its path from the menu opened ("Présentations >
// Aligner > à droite"), its command id (0 for a submenu's own entry) and
// whether it is sensitive.
struct SShownItem {
  std::string path;
  unsigned id = 0;
  bool enabled = false;
  bool submenu = false;
  // A submenu's entry: whether one of the submenu's own entries shows
  // sensitive (read from the toolkit, opened or not).
  bool entryEnabled = false;
  // A check or radio item (or tool): whether it shows ticked.
  bool checked = false;
  // The label as the toolkit shows it, the accelerator after a tab
  // ("Undo add w1\tCtrl+Z"). Filled by ShowMenuId only.
  std::string text;
};

class CMenuUser {
 public:
  // Every item of the popup a right click at `at` (client coordinates of
  // `window`) opens, and of each submenu in it that opens; the popup is
  // then closed. Empty when no popup came.
  // With `picture` named and NUV_SCREENSHOT_DIR set, the window's top-level
  // window is kept with the popup open over it, as `picture`.png.
  std::vector<SShownItem> ReadPopup(wxWindow& window, wxPoint at, const std::string& picture = "");
  // Every menu of the frame's bar, each opened by a click on its title,
  // paths starting with the title.
  std::vector<SShownItem> ReadMenuBar(wxFrame& frame);
  // A right click, then each submenu of `path` hovered and its last item
  // clicked. False when a step is missing or does not open, or the item is
  // greyed (the menu is then closed unchosen). `hovered` runs with every
  // menu of the path open and the pointer on the last item, before the click.
  bool ChoosePopupItem(wxWindow& window, wxPoint at, const std::string& path,
                       const std::function<void()>& hovered = {});
  // The item of toolkit id `wxId` of the popup a right click at `at` opens,
  // chosen as ChoosePopupItem does (the submenus on its way hovered open).
  // False when the popup holds no such item or it (or a submenu on its way)
  // is greyed.
  bool ChoosePopupId(wxWindow& window, wxPoint at, int wxId, const std::function<void()>& hovered = {});
  // The item of toolkit id `wxId` as that popup shows it (read as ReadPopup
  // reads it); empty path when the popup holds no such item.
  SShownItem ShowPopupId(wxWindow& window, wxPoint at, int wxId);
  // The menu a left click on `button` opens (a button that shows a menu of
  // its own at the pointer), its item of toolkit id `wxId` chosen as
  // ChoosePopupId does. False when no menu came, it holds no such item or
  // the item is greyed.
  bool ChooseButtonMenuId(wxWindow& button, int wxId);
  // The same menu's item of `path` (submenus hovered open), for a menu whose
  // ids are made afresh each time it opens.
  bool ChooseButtonMenuItem(wxWindow& button, const std::string& path);
  // The menu the arrow of a drop-down tool (toolkit id `wxId`) opens, read
  // or chosen from as a popup is. Empty or false when the bar shows no such
  // tool, it is greyed or no menu came.
  std::vector<SShownItem> ReadDropDown(wxToolBar& bar, int wxId);
  bool ChooseDropDownItem(wxToolBar& bar, int wxId, const std::string& path,
                          const std::function<void()>& hovered = {});
  // The popup the keyboard's menu key (Shift+F10) opens with the focus in
  // `window` (the pointer over its middle), read or its item chosen, as
  // above: how a user opens a list's popup with nothing selected.
  std::vector<SShownItem> ReadKeyPopup(wxWindow& window);
  bool ChooseKeyPopupId(wxWindow& window, int wxId);
  // The same from the frame's bar, the path starting with the menu's title.
  bool ChooseMenuItem(wxFrame& frame, const std::string& path, const std::function<void()>& hovered = {});
  // The item of the frame's bar with toolkit id `wxId`, chosen as
  // ChooseMenuItem does, the frame first shown and brought to the top
  // (without a window manager every window opens at the same corner, over
  // the bar). False when the bar holds no such item or it is greyed.
  bool ChooseMenuId(wxFrame& frame, int wxId, const std::function<void()>& hovered = {});
  // One click on the bar's title of the menu holding the item of toolkit id
  // `wxId`, the frame brought up first, as a user checks whether the bar
  // answers at all (a modal dialog open over it): whether that menu opened.
  // Clicked once, never again: a menu that does not open is the answer.
  bool TitleOpensMenu(wxFrame& frame, int wxId);
  // The item of the frame's bar with toolkit id `wxId` as it shows once
  // its menu is opened from the bar (the submenus on its way hovered open),
  // the frame first brought to the top; the menus are then closed unchosen.
  // Empty path when the bar holds no such item or a menu on the way does
  // not open. With `hovered`, a sensitive item is pointed at until the
  // toolkit lights it, and `hovered` runs then, the menus still open (what
  // the window shows while the pointer crosses the item).
  SShownItem ShowMenuId(wxFrame& frame, int wxId, const std::function<void()>& hovered = {});
  // Every tool a tool bar shows (separators and hidden tools left out), read
  // as the toolkit draws it once the window's updates ran; each named
  // `prefix` and the tool's tip, else its label.
  std::vector<SShownItem> ReadToolBar(wxToolBar& bar, const std::string& prefix);
  // Points at the tool so named (as ReadToolBar names it, without the
  // prefix) and clicks it. False when it is not shown or greyed.
  bool ClickTool(wxToolBar& bar, const std::string& name);
  // The tool of toolkit id `wxId` clicked so.
  bool ClickToolId(wxToolBar& bar, int wxId);
  // The same for a bar that draws its own tools: what it draws is read
  // (tools past its end, in the overflow, left out).
  std::vector<SShownItem> ReadToolBar(wxAuiToolBar& bar, const std::string& prefix);
  bool ClickTool(wxAuiToolBar& bar, const std::string& name);
  // The tool of toolkit id `wxId` clicked so; `pressing` runs once the
  // pointer rests on the tool, just before the button goes down (where a
  // benchmark starts its clock).
  bool ClickToolId(wxAuiToolBar& bar, int wxId, const std::function<void()>& pressing = {});
  // The drop-down arrow of the tool of toolkit id `toolWxId` pressed, and
  // the item of toolkit id `wxId` chosen in the menu it opens. False when the
  // tool has no drop-down or is greyed, or the menu holds no such item.
  bool ChooseToolDropDownId(wxAuiToolBar& bar, int toolWxId, int wxId);
};

// Brings the top-level window holding `window` up as a user does before
// acting on it at `at` (client coordinates of `window`; its middle when
// left out): shown, viewable as the server reports, the window a click there
// meets first and, with `focus`, the one holding the keyboard. Without a
// window manager it is raised; under one, a window below another or without
// the focus is clicked forward on its frame's title. False, the running
// test failed naming what lies over it, when it does not come up (a window
// the program keeps above it: the test answers that one first).
bool BringUp(wxWindow& window, bool focus = false);
bool BringUp(wxWindow& window, wxPoint at, bool focus);

// The top-level window holding `window` given the screen rectangle `rect`
// (its outer size, as wxWindow::SetSize takes it) as a user gives it: under
// a window manager a maximized window restored first (the manager keeps a
// maximized window's size), then the size asked for and waited for until the server
// reports it. False, the running test failed, when it does not take it.
bool SizeWindow(wxWindow& window, const wxRect& rect);

// How a user answers a window the program opens above another (a tip of the
// day over the main window) when it is in the way of what BringUp brings
// up: while this lives, `answer` is handed each of this program's top-level
// windows found over the point, and gives true once it answered (closed) it.
class CAnswerInTheWay {
 public:
  explicit CAnswerInTheWay(std::function<bool(wxWindow& inTheWay)> answer);
  ~CAnswerInTheWay();
  CAnswerInTheWay(const CAnswerInTheWay&) = delete;
  CAnswerInTheWay& operator=(const CAnswerInTheWay&) = delete;

 private:
  std::function<bool(wxWindow&)> m_answer;
};

// Presses the keys of `accelerator` ("Ctrl+Z", "F12", "Ctrl+Shift+V") as
// the keyboard does, with the focus in `window`: its top-level window shown
// and brought up, the pointer over `window` (the test display gives keys to
// the window under the pointer). False when the focus does not go there or
// the text names no key.
bool PressKeys(wxWindow& window, const std::string& accelerator);

// A left click (`clicks` 2: a double click) at `at`, client coordinates of
// `window` (its middle by default), as a hand gives it: the window's
// top-level window shown and brought over any other under the pointer, the
// pointer there on the server, the press and the release handled. False
// when the window is not shown or does not come on top.
bool ClickAt(wxWindow& window, wxPoint at = wxDefaultPosition, int clicks = 1);

// The toolkit takes a press of the button of the last one, near its spot
// and within its double-click time, for the second click of a double click
// (and wx then drops the press itself): a hand that means a new click at
// `at` (screen coordinates) waits until that time is over since the last
// press it noted there, serving the toolkit meanwhile.
void AwaitClickApart(wxMouseButton button, wxPoint at);
// Notes a press of `button` at `at` that the toolkit has handled.
void NotePressed(wxMouseButton button, wxPoint at);

// A left drag from `from` through each point of `path` (client coordinates
// of `window`), as a hand gives it: started as ClickAt starts, each move on
// the server and handled before the next, then the release handled.
bool DragAlong(wxWindow& window, wxPoint from, const std::vector<wxPoint>& path);

// The middle of a tree's item, in the tree's client coordinates, the item
// first scrolled into view: where a user right-clicks it.
wxPoint ItemPoint(wxTreeCtrl& tree, const wxTreeItemId& item);

// The path from the frame's bar to its item of toolkit id `wxId`, as
// ChooseMenuItem takes it ("Fichier > Importer > Base Access"); empty when
// the bar holds no such item.
std::string MenuPath(wxFrame& frame, int wxId);

// The items of `shown` that differ from `expected` (path, enabled), each
// as "path: shown enabled, expected disabled"; items of one missing from the
// other are named too. Empty when they agree.
using ShownTable = std::vector<std::pair<std::string, bool>>;
std::vector<std::string> Differences(const std::vector<SShownItem>& shown, const ShownTable& expected);

// A program's menus in one state, kept in the source tree where anyone
// reads what is live: one line an item, "on" or "off", a tab, its path, a
// tab and why it is so in that state ("#" starts a comment). `table` is
// relative to the checkout.
ShownTable ReadShownTable(const std::string& table);
// Fails the running test once for each item shown otherwise than the table
// says, naming its path, and once for each row without its reason. With
// NUV_WRITE_MENU_TABLES set the table is written from what is shown instead,
// keeping the reasons of the rows that stay (then read and completed by a
// person).
void ExpectShownAsTable(const std::vector<SShownItem>& shown, const std::string& table);

}  // namespace nuvtest
