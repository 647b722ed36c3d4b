// frmTip: one tip of "TipOfDay.txt" at a time, stepped forward and back in a
// circle whose place is kept in the settings; a box stops the tips at start.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace postrel {

class CTipWindow : public platform::ui::CDialog {
 public:
  enum {
    IDD = 3240,
    IDC_LBLDOYOUKNOW = 1001,
    IDC_LBLTIPTEXT = 1002,
    IDC_PICTURE1 = 1003,
    IDC_CHKLOADTIPSATSTARTUP = 1004,
    IDC_CMDNEXTTIP = 1005,
    IDC_CMDPREVTIP = 1006,
  };

  explicit CTipWindow(wxWindow* parent);
  // Shown not modal; the window deletes itself when it closes.
  static CTipWindow* Open(wxWindow* parent);
  // The tip window on screen, if any.
  static CTipWindow* Current();
  int CurrentTip() const { return m_nCurrentTip; }
  // The tip as shown, before the label wraps it to its width.
  const std::string& TipShown() const { return m_tipShown; }

  std::string m_strTipFile;
  std::vector<std::string> m_strTips;
  int m_nLastTip = -1;
  int m_nCurrentTip = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void ShowTip();
  void ArrangeBottomRow();
  void Close();
  std::string m_tipShown;
  void Step(int next);
};

}  // namespace postrel
