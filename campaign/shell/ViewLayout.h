// The three panes of Tide's main frame, meanwhile plain windows that
// remember their size: each implements CViewLayout over the profile
// section "Layout".
#pragma once

#include <wx/panel.h>

#include <string>

namespace tide {

class CViewLayout {
 public:
  virtual ~CViewLayout() = default;
  // Writes the pane's client size under "<Name>Width"/"<Name>Height".
  virtual void SaveLayout() = 0;
  // The saved size, -1 for each part when none was saved.
  virtual void GetSavedSize(int& width, int& height) const = 0;
  // Restores the pane's inner layout (nothing inside yet).
  virtual void ApplyLayout() = 0;
};

class CPaneView : public wxPanel, public CViewLayout {
 public:
  // `name`: "LeftView", "RightView" or "BottomView".
  CPaneView(wxWindow* parent, std::string name);
  void SaveLayout() override;
  void GetSavedSize(int& width, int& height) const override;
  void ApplyLayout() override {}

 private:
  std::string m_name;
};

}  // namespace tide
