#include "platform/ui/CommandBars.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/clntdata.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/Commands.h"

namespace platform::ui {

namespace {

using strings::CMenuEntry;

ItemKind KindOf(strings::CommandKind kind) {
  switch (kind) {
    case strings::CommandKind::Check: return ItemKind::Check;
    case strings::CommandKind::Radio: return ItemKind::Radio;
    default: return ItemKind::Normal;
  }
}

void Fill(wxMenu& menu, const std::vector<CMenuEntry>& entries) {
  for (const CMenuEntry& entry : entries) {
    switch (entry.type) {
      case CMenuEntry::Type::Separator: menu.AppendSeparator(); break;
      case CMenuEntry::Type::Item: AppendCommand(menu, entry.id, entry.text, KindOf(entry.kind)); break;
      case CMenuEntry::Type::Popup: {
        auto* sub = new wxMenu;
        Fill(*sub, entry.entries);
        menu.AppendSubMenu(sub, wxString::FromUTF8(entry.text.c_str()));
        break;
      }
    }
  }
}

// The frame whose status bar shows the bar's prompts: a floating bar's own
// frame has none, so the search goes on to the frame it floats over.
wxFrame* PromptFrame(wxWindow& bar) {
  for (wxWindow* w = bar.GetParent(); w; w = w->GetParent())
    if (auto* frame = wxDynamicCast(w, wxFrame); frame && frame->GetStatusBar()) return frame;
  return nullptr;
}

}  // namespace

void ShowToolPrompts(wxAuiToolBar& bar) {
  // The tool whose prompt shows, so a move within it writes nothing.
  auto shown = std::make_shared<int>(wxID_NONE);
  auto show = [&bar, shown](const wxAuiToolBarItem* tool) {
    const int id = tool && !tool->GetLongHelp().empty() ? tool->GetId() : wxID_NONE;
    if (id == *shown) return;
    wxFrame* frame = PromptFrame(bar);
    if (!frame) return;
    // As a menu item's highlight does: the first prompt keeps the text it
    // covers, which comes back once no tool is under the pointer.
    if (id != wxID_NONE)
      frame->DoGiveHelp(tool->GetLongHelp(), true);
    else
      frame->DoGiveHelp(wxString(), false);
    *shown = id;
  };
  bar.Bind(wxEVT_MOTION, [&bar, show](wxMouseEvent& event) {
    event.Skip();
    show(bar.FindToolByPosition(event.GetX(), event.GetY()));
  });
  bar.Bind(wxEVT_LEAVE_WINDOW, [show](wxMouseEvent& event) {
    event.Skip();
    show(nullptr);
  });
}

wxMenuBar* BuildMenuBar(const strings::CCommandTable& table, unsigned id) {
  const std::vector<CMenuEntry>* popups = table.Menu(id);
  if (!popups) return nullptr;
  auto* bar = new wxMenuBar;
  for (const CMenuEntry& popup : *popups) {
    if (popup.type != CMenuEntry::Type::Popup) continue;
    auto* menu = new wxMenu;
    Fill(*menu, popup.entries);
    bar->Append(menu, wxString::FromUTF8(popup.text.c_str()));
  }
  return bar;
}

bool BuildPopupMenu(wxMenu& menu, const strings::CCommandTable& table, unsigned id, std::size_t index) {
  const CMenuEntry* popup = table.Popup(id, index);
  if (!popup) return false;
  Fill(menu, popup->entries);
  return true;
}

bool BuildToolBar(wxAuiToolBar& bar, const strings::CCommandTable& table, unsigned id, const IconFor& icon,
                  const ControlFor& control) {
  const std::vector<unsigned>* buttons = table.Toolbar(id);
  if (!buttons) return false;
  for (unsigned button : *buttons) {
    if (button == 0)
      bar.AddSeparator();
    else if (!control || !control(bar, button))
      AddCommandTool(bar, button, icon(button), KindOf(table.Info(button).kind));
  }
  bar.Realize();
  ShowToolPrompts(bar);
  return true;
}

bool BuildAccelerators(const strings::CCommandTable& table, unsigned id, wxAcceleratorTable& keys, std::string* error) {
  const std::vector<strings::CAcceleratorEntry>* entries = table.Accelerators(id);
  if (!entries) {
    if (error) *error = "no accelerator table " + std::to_string(id);
    return false;
  }
  std::vector<wxAcceleratorEntry> parsed;
  for (const strings::CAcceleratorEntry& entry : *entries) {
    wxAcceleratorEntry key;
    if (!key.FromString(wxString::FromUTF8(entry.key.c_str()))) {
      if (error) *error = "key \"" + entry.key + "\" of command " + std::to_string(entry.id) + " does not parse";
      return false;
    }
    key.Set(key.GetFlags(), key.GetKeyCode(), WxId(entry.id));
    parsed.push_back(key);
  }
  keys = wxAcceleratorTable(static_cast<int>(parsed.size()), parsed.data());
  return true;
}

namespace {

// Where the entries went in a menu and how many there are, kept with the
// menu once its placeholder has been replaced (a menu may then hold none).
class CEntriesPlace : public wxClientData {
 public:
  CEntriesPlace(std::size_t position, std::size_t count) : m_position(position), m_count(count) {}
  std::size_t m_position;
  std::size_t m_count;
};

}  // namespace

void BindMenuOpen(wxWindow& frame, MenuOpenHook hook) {
  frame.Bind(wxEVT_MENU_OPEN, [hook = std::move(hook)](wxMenuEvent& event) {
    if (wxMenu* menu = event.GetMenu()) hook(*menu);
    event.Skip();
  });
}

bool RebuildMenuEntries(wxMenu& menu, unsigned first, unsigned last, const std::vector<std::string>& titles) {
  auto inRange = [&](const wxMenuItem* item) {
    const int id = item->GetId();
    return id >= WxId(first) && id <= WxId(last);
  };
  // Only the placeholder names the place: another menu may use the same
  // ids for its own items.
  std::vector<wxMenuItem*> old;
  std::size_t position = 0;
  if (auto* kept = dynamic_cast<CEntriesPlace*>(menu.GetClientObject())) {
    position = std::min(kept->m_position, menu.GetMenuItemCount());
    for (std::size_t i = position; i < position + kept->m_count && i < menu.GetMenuItemCount(); ++i)
      if (wxMenuItem* item = menu.FindItemByPosition(i); inRange(item)) old.push_back(item);
  } else {
    wxMenuItem* placeholder = nullptr;
    for (wxMenuItem* item : menu.GetMenuItems()) {
      if (item->GetId() == WxId(first)) {
        placeholder = item;
        break;
      }
      ++position;
    }
    if (!placeholder) return false;
    old.push_back(placeholder);
  }
  for (wxMenuItem* item : old) menu.Destroy(item);
  std::size_t count = 0;
  for (; count < titles.size() && first + count <= last; ++count)
    menu.Insert(position + count, WxId(static_cast<unsigned>(first + count)), wxString::FromUTF8(titles[count]));
  menu.SetClientObject(new CEntriesPlace(position, count));
  return true;
}

void PopupAndRun(wxWindow& window, wxMenu& menu, const wxPoint& at) {
  int chosen = wxID_NONE;
  bool down = false;
  menu.Bind(wxEVT_MENU, [&chosen, &down](wxCommandEvent& event) {
    if (down) {
      event.Skip();  // the menu's own handlers, once the popup is down
      return;
    }
    chosen = event.GetId();
  });
  window.PopupMenu(&menu, at);
  if (chosen == wxID_NONE) return;
  down = true;
  // The menu's own handlers first, then the window's, as the popup's choice
  // would have gone.
  wxCommandEvent event(wxEVT_MENU, chosen);
  event.SetEventObject(&menu);
  event.SetWillBeProcessedAgain();  // not the application's before the window's
  if (menu.ProcessEvent(event)) return;
  wxCommandEvent again(wxEVT_MENU, chosen);
  again.SetEventObject(&window);
  window.GetEventHandler()->ProcessEvent(again);
}

void PopupAndRun(wxWindow& window, wxMenu& menu) { PopupAndRun(window, menu, wxDefaultPosition); }

}  // namespace platform::ui
