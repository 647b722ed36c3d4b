// CInvertLoopDlg (159 "Inverser boucle"): a question inside a loop, one of
// the loops around it and the shortcuts of what the inversion makes; OK runs
// the data engine's loop inversion.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

class wxBitmapComboBox;

namespace duvodi {
class CUtilArbre;
}

namespace nuvratools {

class CToolsData;

class CInvertLoopDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 159, IDC_TARGET = 1133, IDC_TARGET_SHORTCUT = 1063, IDC_LOOP = 1134, IDC_LOOP_SHORTCUT = 1064,
         IDC_HIDE = 1076 };
  CInvertLoopDlg(CToolsData& data, wxWindow* parent = nullptr);
  ~CInvertLoopDlg() override;

  std::string m_targetShortcut;
  std::string m_loopShortcut;
  int m_hide = 0;
  wxBitmapComboBox* TargetCombo() const { return m_target; }
  wxBitmapComboBox* LoopCombo() const { return m_loop; }
  // Empties the loop list and fills it with the loops around the chosen
  // target, the innermost first.
  void OnTargetChanged();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  CToolsData& m_data;
  std::unique_ptr<duvodi::CUtilArbre> m_targetIcons, m_loopIcons;
  wxBitmapComboBox* m_target = nullptr;
  wxBitmapComboBox* m_loop = nullptr;
};

}  // namespace nuvratools
