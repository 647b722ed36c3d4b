// Menus, toolbars and keys built from the program's command table
// (platform/strings/CommandTable.h), so no window writes its own menu texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/strings/CommandTable.h"

class wxAcceleratorTable;
class wxAuiToolBar;
class wxBitmapBundle;
class wxMenu;
class wxMenuBar;
class wxPoint;
class wxWindow;

namespace platform::ui {

// Menu `id` as a menu bar, one menu a popup; null when the table lacks it.
wxMenuBar* BuildMenuBar(const strings::CCommandTable& table, unsigned id);
// Popup `index` of menu `id` appended to `menu` (a context menu); false when missing.
bool BuildPopupMenu(wxMenu& menu, const strings::CCommandTable& table, unsigned id, std::size_t index = 0);

// Shows `menu` as `window`'s popup at `at` (client coordinates, the
// pointer's place by default); the item chosen runs once the popup is down,
// reaching `window` as the popup's choice does. A dialog it opens then gets
// the keyboard, which the popup holds while it is up.
void PopupAndRun(wxWindow& window, wxMenu& menu, const wxPoint& at);
void PopupAndRun(wxWindow& window, wxMenu& menu);

// The buttons of toolbar `id` added to `bar` with their icons; `control`
// adds the tool of an id that is a control (a combo box) and returns true,
// else the id becomes a button. The bar is realised and shows its prompts
// (ShowToolPrompts). False when missing.
using IconFor = std::function<wxBitmapBundle(unsigned id)>;
using ControlFor = std::function<bool(wxAuiToolBar& bar, unsigned id)>;
bool BuildToolBar(wxAuiToolBar& bar, const strings::CCommandTable& table, unsigned id, const IconFor& icon,
                  const ControlFor& control = {});

// While the pointer rests on a tool of `bar`, the status bar of the frame
// below it shows the tool's long help, as a menu item's highlight shows its
// prompt; the text it covered comes back when the pointer leaves the tool.
void ShowToolPrompts(wxAuiToolBar& bar);

// Accelerator table `id`; false with the key that did not parse in `error`.
bool BuildAccelerators(const strings::CCommandTable& table, unsigned id, wxAcceleratorTable& keys,
                       std::string* error = nullptr);

// Runs `hook` on each menu of the frame as it opens, before it shows: the
// place to rebuild entries that change between openings.
using MenuOpenHook = std::function<void(wxMenu& menu)>;
void BindMenuOpen(wxWindow& frame, MenuOpenHook hook);

// Makes the entries of ids `first` to `last` of `menu` one per title, ids
// from `first` in order, where the table's placeholder `first` stood (the
// entries of an earlier rebuild are replaced; other items of those ids are
// left alone). Titles past the range are left out. False when the menu
// never held the placeholder.
bool RebuildMenuEntries(wxMenu& menu, unsigned first, unsigned last, const std::vector<std::string>& titles);

}  // namespace platform::ui
