// CMergeOptionsDlg, dialog 170 "Fusion": how a definition's results are laid
// out and where they go, on a copy of the options it was given; OK can also
// keep them as the user's defaults (settings section "Fusion").
#pragma once

#include "analysis/tables/TypeFusion.h"
#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CMergeOptionsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 170,
    IDC_NEW_WINDOW = 1040,
    IDC_PORTFOLIO = 1041,
    IDC_ONE_TAB = 1037,
    IDC_COLUMNS_FUSION = 1038,
    IDC_LINES_FUSION = 1039,
    IDC_LEGEND = 1016,
    IDC_TAB_PER_LINE = 1017,
    IDC_TAB_PER_COLUMN = 1018,
    IDC_EMPTY_LINE = 1019,
    IDC_AS_DEFAULT = 1130
  };
  CMergeOptionsDlg(const CTypeFusion& options, wxWindow* parent);
  // After IDOK: the options as the user left them.
  const CTypeFusion& GetMergeOptions() const { return m_options; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  CTypeFusion m_options{CTypeFusion::NoDefaults{}};
  int m_destination = 0, m_mode = 0, m_legend = 0, m_tabPerLine = 0, m_tabPerColumn = 0,
      m_emptyLine = 0, m_asDefault = 0;
};

}  // namespace zizuzoz
