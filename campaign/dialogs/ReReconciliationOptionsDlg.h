// CReReconciliationOptionsDlg (dialog 152): the warning before a wave is
// reconciled again, and whether the chapters added in Duvodi stay.
#pragma once

#include <functional>

#include "platform/ui/Dialog.h"

namespace tide {

class CReReconciliationOptionsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 152,
    IDC_BANNER = 1272,
    IDC_ICON = 1273,
    IDC_WARNING = 1223,
    IDC_APPLY_LIBRARY = 1090,
    IDC_KEEP_CHAPTERS = 1102,
  };

  // `openCaptionLibrary` runs the caption-library dialog in its reconcile
  // mode when "Apply caption library" gets ticked; without it the box stays
  // disabled.
  explicit CReReconciliationOptionsDlg(wxWindow* parent,
                                       std::function<void()> openCaptionLibrary = {});

  // Read after OK ("Reconcile"): 0 or 1.
  int m_applyCaptionLibrary = 0;
  int m_keepChapters = 0;

  // The tooltip of a control, empty for none.
  static std::string ToolTipOf(int id);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  wxWindow* m_banner = nullptr;
  std::function<void()> m_openCaptionLibrary;
};

}  // namespace tide
