// CTableOptionsDlg: the table options (dialog 284): lines and columns per
// table in the Word export, portrait and landscape; the total at the start
// of a table; columns broken before lines in profiles; the two spreadsheet
// export choices. OK checks the four counts and writes all eight settings.
#pragma once

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CTableOptionsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 284,
    IDC_LINES_PORTRAIT = 1005,
    IDC_LINES_LANDSCAPE = 1006,
    IDC_COLUMNS_PORTRAIT = 1007,
    IDC_COLUMNS_LANDSCAPE = 1008,
    IDC_TOTAL_BEFORE = 1199,
    IDC_BREAK_COLUMNS_FIRST = 1200,
    IDC_ONE_SHEET_PER_TABLE = 1201,
    IDC_FAST_EXPORT = 1202,
  };

  explicit CTableOptionsDlg(wxWindow* parent);

  int m_linesPortrait, m_linesLandscape, m_columnsPortrait, m_columnsLandscape;
  int m_totalBefore, m_breakColumnsFirst, m_oneSheetPerTable, m_fastExport;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
};

}  // namespace zizuzoz
