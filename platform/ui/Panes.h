// Docked and tabbed panes of a frame, as the command-bar kit's docking
// bars were: panes by control id with a caption and a dock side, over
// wxAuiManager; the layout is kept in the program's profile.
#pragma once

#include <string>

class wxAuiManager;
class wxAuiNotebook;
class wxWindow;

namespace platform::ui {

enum class DockSide { Left, Right, Top, Bottom, Center };

struct CPaneOptions {
  unsigned id = 0;          // the bar's control id; the pane's name is "Pane<id>"
  std::string caption;
  DockSide side = DockSide::Left;
  int width = 200, height = 100;  // the default size (the docked extent)
  bool toolbar = false;     // a command bar: no caption, not resized
  int row = 0;              // bars of one side on the same row sit beside each other
};

std::string PaneName(unsigned id);
// Adds `window` (owned by the frame) as a pane; call Update() afterwards.
void AddPane(wxAuiManager& manager, wxWindow* window, const CPaneOptions& options);
wxWindow* FindPane(wxAuiManager& manager, unsigned id);
void ShowPane(wxAuiManager& manager, unsigned id, bool show);
bool IsPaneShown(wxAuiManager& manager, unsigned id);
// The docked extent of a pane (its width on a side, its height at the top or
// bottom), -1 when it is not docked; setting it lays the frame out again.
int GetDockedExtent(wxAuiManager& manager, unsigned id);
void SetDockedExtent(wxAuiManager& manager, unsigned id, int extent);

// The layout of every pane in `entry` of `section` of the running program's
// profile; restoring a missing or damaged layout leaves the panes as they are.
bool SaveLayout(wxAuiManager& manager, const std::string& section, const std::string& entry);
bool RestoreLayout(wxAuiManager& manager, const std::string& section, const std::string& entry);

// A tab titled with string `titleId`; returns its index.
int AddTab(wxAuiNotebook& tabs, wxWindow* page, unsigned titleId);

}  // namespace platform::ui
