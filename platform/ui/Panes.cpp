#include "platform/ui/Panes.h"

#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>

namespace platform::ui {

namespace {

wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

int WxDirection(DockSide side) {
  switch (side) {
    case DockSide::Right: return wxAUI_DOCK_RIGHT;
    case DockSide::Top: return wxAUI_DOCK_TOP;
    case DockSide::Bottom: return wxAUI_DOCK_BOTTOM;
    case DockSide::Center: return wxAUI_DOCK_CENTER;
    default: return wxAUI_DOCK_LEFT;
  }
}

// The manager keeps its docks' sizes to itself: a pointer to the protected
// member, taken where it may be, reads them on any manager.
struct DockAccess : wxAuiManager {
  static constexpr wxAuiDockInfoArray wxAuiManager::*kDocks = &DockAccess::m_docks;
};

wxAuiDockInfo* DockOf(wxAuiManager& manager, unsigned id) {
  wxAuiPaneInfo& info = manager.GetPane(Wx(PaneName(id)));
  if (!info.IsOk() || !info.IsShown() || !info.IsDocked()) return nullptr;
  wxAuiDockInfoArray& docks = manager.*DockAccess::kDocks;
  for (size_t i = 0; i < docks.GetCount(); ++i) {
    wxAuiDockInfo& dock = docks.Item(i);
    if (dock.dock_direction == info.dock_direction && dock.dock_layer == info.dock_layer && dock.dock_row == info.dock_row)
      return &dock;
  }
  return nullptr;
}

}  // namespace

int GetDockedExtent(wxAuiManager& manager, unsigned id) {
  const wxAuiDockInfo* dock = DockOf(manager, id);
  return dock ? dock->size : -1;
}

void SetDockedExtent(wxAuiManager& manager, unsigned id, int extent) {
  wxAuiDockInfo* dock = DockOf(manager, id);
  if (!dock || dock->size == extent) return;
  dock->size = extent;
  manager.Update();
}

std::string PaneName(unsigned id) { return "Pane" + std::to_string(id); }

void AddPane(wxAuiManager& manager, wxWindow* window, const CPaneOptions& options) {
  wxAuiPaneInfo info;
  info.Name(Wx(PaneName(options.id))).Caption(Wx(options.caption)).Direction(WxDirection(options.side)).Row(options.row);
  if (options.toolbar) {
    info.ToolbarPane().Gripper().Resizable(false);
  } else if (options.side == DockSide::Center) {
    info.CenterPane();
  } else {
    info.BestSize(options.width, options.height).MinSize(40, 40).CloseButton(true).MaximizeButton(false);
  }
  manager.AddPane(window, info);
}

wxWindow* FindPane(wxAuiManager& manager, unsigned id) {
  wxAuiPaneInfo& info = manager.GetPane(Wx(PaneName(id)));
  return info.IsOk() ? info.window : nullptr;
}

void ShowPane(wxAuiManager& manager, unsigned id, bool show) {
  wxAuiPaneInfo& info = manager.GetPane(Wx(PaneName(id)));
  if (!info.IsOk()) return;
  info.Show(show);
  manager.Update();
}

bool IsPaneShown(wxAuiManager& manager, unsigned id) {
  wxAuiPaneInfo& info = manager.GetPane(Wx(PaneName(id)));
  return info.IsOk() && info.IsShown();
}

bool SaveLayout(wxAuiManager& manager, const std::string& section, const std::string& entry) {
  return profile::WriteProfileString(section, entry, std::string(manager.SavePerspective().utf8_str()));
}

bool RestoreLayout(wxAuiManager& manager, const std::string& section, const std::string& entry) {
  std::string layout = profile::GetProfileString(section, entry);
  if (layout.empty()) return false;
  wxString saved = manager.SavePerspective();
  // A layout of another version of the program may name panes that are no
  // longer there, or miss new ones: those keep their places.
  if (manager.LoadPerspective(Wx(layout), true)) return true;
  manager.LoadPerspective(saved, true);
  return false;
}

int AddTab(wxAuiNotebook& tabs, wxWindow* page, unsigned titleId) {
  tabs.AddPage(page, Wx(strings::LoadString(titleId)));
  return static_cast<int>(tabs.GetPageCount()) - 1;
}

}  // namespace platform::ui
