// CRemoveWaveDlg (dialog 161): the warning before a wave leaves the
// campaign, and whether the chapters added in Duvodi stay.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace tide {

class CRemoveWaveDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 161,
    IDC_ICON = 1274,
    IDC_WARNING = 1275,
    IDC_KEEP_CHAPTERS = 1090,
  };

  explicit CRemoveWaveDlg(wxWindow* parent);

  // Read after OK: 0 or 1.
  int m_keepChapters = 0;
  // Set before DoModal: the box is offered only when the campaign holds
  // another wave to keep the chapters for.
  int m_keepChaptersAllowed = 1;

  // The tooltip of a control in the dialog's present state, empty for none.
  std::string ToolTipOf(int id) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
};

}  // namespace tide
