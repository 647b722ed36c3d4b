// CGridSettingDlg: the screen editor's grid (shown, snapping, its steps in
// pixels). The caller stores the grid when the dialog ends with OK.
#pragma once

#include "authoring/screens/designer/ScreenView.h"
#include "platform/ui/Dialog.h"

namespace duvodi {

class CGridSettingDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 131, IDC_SNAP = 1007, IDC_SHOW = 1332, IDC_WIDTH = 1005, IDC_HEIGHT = 1006 };
  explicit CGridSettingDlg(const SDesignerGrid& grid, wxWindow* parent = nullptr);
  SDesignerGrid GetGrid() const { return {m_width, m_height, m_snap != 0, m_show != 0}; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  int m_snap = 1, m_show = 1, m_width = 5, m_height = 5;
};

}  // namespace duvodi
